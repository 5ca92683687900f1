/*
 * Writes or removes the desktop start-at-login entry. The entry lives under
 * $XDG_CONFIG_HOME/autostart when that variable holds an absolute path, and under
 * ~/.config/autostart otherwise. Its Exec value is the installed launcher's command without field
 * codes when a launcher matches the program, or else the program's path quoted for a desktop
 * entry.
 */
#include "autostart.h"

#include "launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QString autostartEntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/Kivano.desktop");
}

QString desktopExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        // A desktop entry has no way to write these; the three below have escapes.
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r') || c == u'\x7f')
            return QString();
        // Inside the double quotes these four characters need a backslash before them. Example:
        // a$b becomes a\$b here, and "a\\$b" after the escaping below.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // In an Exec value a literal percent sign is written twice; then the desktop-entry string
    // rules escape the quoted string's backslashes once more, and line breaks and tabs, which
    // would otherwise start lines of their own.
    quoted.replace(u'%', QStringLiteral("%%"));
    // Backslashes are doubled before the \n, \t and \r escapes are added; the other way round, the
    // backslashes of those escapes would be doubled too.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\n', QStringLiteral("\\n"));
    quoted.replace(u'\t', QStringLiteral("\\t"));
    quoted.replace(u'\r', QStringLiteral("\\r"));
    return u'"' + quoted + u'"';
}

QString autostartExec(const QString& executablePath) {
    if (const std::optional<InstalledLauncher> launcher = installedLauncher(executablePath))
        return execWithoutFieldCodes(launcher->exec);
    return desktopExecArgument(executablePath);
}

bool autostartEntryIsStale(const QString& entryPath) {
    // A missing entry is not stale; a present one is stale when its Exec program is not an
    // executable file.
    if (!QFileInfo::exists(entryPath))
        return false;
    const QFileInfo program(execProgram(desktopEntryExec(entryPath)));
    return !program.isFile() || !program.isExecutable();
}

void setAutostartEntry(bool enabled, const QString& executablePath, const QString& path) {
    // Removal comes first, so disabling deletes the entry and enabling replaces it; a failed
    // removal only warns.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qWarning("Could not remove the autostart entry %s", qPrintable(path));
    if (!enabled)
        return;
    const QString exec = autostartExec(executablePath);
    // The old entry is already gone at this point, so no entry is left at all.
    if (exec.isEmpty()) {
        qWarning("The program's path holds control characters: no autostart entry written");
        return;
    }

    // Creates the autostart folder when it does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves no half-written entry.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Could not write the autostart entry %s", qPrintable(path));
        return;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Kivano\n"
                                         "Comment=Compagnon des abonnés Orvane\n"
                                         "Exec=%1\n"
                                         "Icon=kivano\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    file.write(entry.toUtf8());
    if (!file.commit())
        qWarning("Could not write the autostart entry %s", qPrintable(path));
}

} // namespace platform
