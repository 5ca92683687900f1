/*
 * Carries out program updates on a POSIX system. canReplace checks that the executable may be
 * replaced, and stage copies the download into a hidden temporary file beside it. install then
 * hard-links the old program to a backup name and renames the new file over the executable.
 * Staging in the same folder keeps the rename on one file system. install removes the staged file
 * on every failure and syncs the folder after success, so the rename is written to disk.
 */
#include "updateinstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Flushes the folder's entries so the rename is on disk; a folder that cannot be opened is skipped
// without a report.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace UpdateInstaller {

// For example "_linux-x86_64" on a 64-bit PC.
QString platformSuffix() {
    return QStringLiteral("_linux-") + QSysInfo::currentCpuArchitecture();
}

QString backupPath(const QString& executable, const QDate& today) {
    return executable + QStringLiteral(".bak.") +
           QLocale::system().toString(today, QStringLiteral("dddd dd MMMM yyyy"));
}

bool canReplace(const QString& executable) {
    const QFileInfo file(executable);
    if (!file.isFile())
        return false;
    // The system's folders belong to the package manager, even for an administrator.
    const QString folder = QFileInfo(file.canonicalFilePath()).absolutePath() + QLatin1Char('/');
    for (const char* system : {"/usr/", "/bin/", "/sbin/"}) {
        if (folder.startsWith(QLatin1String(system)))
            return false;
    }
    // Write and search rights are both needed to create the staged file and rename over the
    // executable; they are checked on the folder as given, not the resolved one.
    return ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK | X_OK) == 0;
}

QString stage(QIODevice& source, const QString& executable) {
    const QString folder = QFileInfo(executable).absolutePath();
    // XXXXXX becomes a unique suffix and the leading dot hides the file.
    QTemporaryFile staged(folder + QStringLiteral("/.kivano-update-XXXXXX"));
    if (!staged.open()) {
        qWarning("Cannot write the update beside %s: %s", qUtf8Printable(executable),
                 qUtf8Printable(staged.errorString()));
        return {};
    }
    qint64 total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = source.read(buffer, sizeof buffer);
        if (read == 0)
            break;
        total += read;
        // A read error, a running total over kMaxProgramSize or a short write abandons the copy;
        // auto-removal still deletes the partial file.
        if (read < 0 || total > kMaxProgramSize || staged.write(buffer, read) != read) {
            qWarning("Cannot copy the update: %s", qUtf8Printable(staged.errorString()));
            return {};
        }
    }
    // An empty download also fails; 0755 is set and the data synced before the file may replace
    // the program.
    const bool done = total > 0 && staged.flush() &&
                      staged.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther) &&
                      ::fsync(staged.handle()) == 0;
    if (!done) {
        qWarning("Cannot finish the update file %s", qUtf8Printable(staged.fileName()));
        return {};
    }
    // Only on success does the file outlive this function, for install to use.
    staged.setAutoRemove(false);
    return staged.fileName();
}

Outcome install(const QString& staged, const QString& executable, const QDate& today) {
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(executable);
    const QByteArray backup = QFile::encodeName(backupPath(executable, today));
    Outcome outcome;
    // link fails if the backup name already exists, for example after an earlier update the same
    // day; the update is then refused and the program is unchanged.
    if (::link(to.constData(), backup.constData()) != 0) {
        qWarning("Cannot keep %s as a backup: %s", backup.constData(), std::strerror(errno));
        QFile::remove(staged);
        outcome.message = QStringLiteral("Impossible de créer une sauvegarde de l'application "
                                         "actuelle.<br>Impossible d'appliquer la mise à jour.<br>");
        return outcome;
    }
    // rename swaps the directory entry in one step; if it fails, the backup link just made is
    // removed, leaving the folder as before.
    if (::rename(from.constData(), to.constData()) != 0) {
        qWarning("Cannot put the update in place: %s", std::strerror(errno));
        QFile::remove(staged);
        ::unlink(backup.constData());
        outcome.message = QStringLiteral("Impossible d'appliquer la mise à jour.<br>");
        return outcome;
    }
    syncFolder(QFileInfo(executable).absolutePath());
    outcome.installed = true;
    outcome.message =
        QStringLiteral("Mise à jour de Kivano accomplie.<br>Veuillez relancer Kivano.");
    return outcome;
}

} // namespace UpdateInstaller
