/*
 * Finds the package's desktop launcher in the applications subfolder of each data folder, reads
 * the Exec key of its [Desktop Entry] group, undoes the entry's escapes and quotes to get the
 * program, and compares canonical paths with the running executable. The first folder whose
 * launcher resolves to the same file wins. The Exec value can also be stripped of field codes, to
 * be run without any file or address to pass.
 */
#include "launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

const QString kLauncherName = QStringLiteral("kivano.desktop");

// The string rules of a desktop entry value: \s \n \t \r \\.
QString unescapeValue(const QString& value) {
    // An unknown escape keeps only the escaped character, so a doubled backslash gives one
    // backslash, and a lone trailing backslash is kept as is.
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            out += next;
        }
    }
    return out;
}

QString canonical(const QString& path) {
    // Resolves symbolic links, and gives an empty string for a path that does not exist.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QString desktopEntryExec(const QString& launcherPath) {
    QFile file(launcherPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Only keys up to the next group heading count, so an Exec in a [Desktop Action ...] group is
    // ignored; "Exec[de]=" and "TryExec=" do not match, since only blanks may separate Exec from
    // =.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QStringLiteral("Exec")) &&
                 line.mid(4).trimmed().startsWith(u'='))
            return line.mid(line.indexOf(u'=') + 1).trimmed();
    }
    return {};
}

QString execProgram(const QString& exec) {
    const QString value = unescapeValue(exec).trimmed();
    QString program;
    // A quoted program runs to the next unescaped quote, a backslash taking the character after it
    // literally; without a closing quote nothing is returned. Unquoted, the program ends at the
    // first space.
    if (value.startsWith(u'"')) {
        qsizetype i = 1;
        for (; i < value.size() && value.at(i) != u'"'; ++i) {
            if (value.at(i) == u'\\' && i + 1 < value.size())
                ++i; // \" \` \$ \\ inside quotes
            program += value.at(i);
        }
        if (i == value.size())
            return {};
    } else {
        program = value.section(u' ', 0, 0);
    }
    // %% is the field-code escape for a literal percent sign.
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (program.isEmpty() || program.contains(u'/'))
        return program;
    // A bare name is looked up on PATH, and an empty result makes installedLauncher skip this
    // launcher.
    return QStandardPaths::findExecutable(program);
}

QString execWithoutFieldCodes(const QString& exec) {
    QStringList kept;
    for (const QString& part : exec.split(u' ', Qt::SkipEmptyParts)) {
        // Drops every two-character word starting with % other than %%: "app --x %U" becomes "app
        // --x", and runs of spaces collapse to one.
        if (!(part.size() == 2 && part.at(0) == u'%' && part.at(1) != u'%'))
            kept += part;
    }
    return kept.join(u' ');
}

QStringList systemDataFolders() {
    QStringList folders = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    // An unset or empty XDG_DATA_DIRS falls back to the XDG default folders.
    if (folders.isEmpty())
        folders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return folders;
}

std::optional<InstalledLauncher> installedLauncher(const QString& executable,
                                                   const QStringList& dataFolders) {
    const QString running = canonical(executable);
    // An executable that cannot be resolved matches no launcher.
    if (running.isEmpty())
        return std::nullopt;
    for (const QString& folder : dataFolders) {
        const QString path = folder + QStringLiteral("/applications/") + kLauncherName;
        if (!QFileInfo(path).isFile())
            continue;
        const QString exec = desktopEntryExec(path);
        const QString program = execProgram(exec);
        if (!program.isEmpty() && canonical(program) == running)
            return InstalledLauncher{path, exec};
    }
    return std::nullopt;
}

} // namespace platform
