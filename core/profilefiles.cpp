/*
 * Finds the user's home folder and keeps private folders and files owner-only, using POSIX calls.
 * The password database is read only when $HOME is not usable. keepPrivate removes group and other
 * bits from paths that already exist, while makePrivateFolder and createPrivateFile give
 * owner-only modes to what they create.
 */
#include "profilefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lookup uses a fixed 16 KiB buffer. A failed call, a missing entry or a null folder all give
// an empty string.
QString passwordDatabaseHome() {
    passwd entry;
    passwd* found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 ||
        !found || !found->pw_dir)
        return QString();
    return QFile::decodeName(found->pw_dir);
}

// Cleaning rejects paths that only resolve to the root, so "/home/.." counts as unusable, like any
// relative path.
bool isUsableHome(const QString& path) {
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) != QDir::rootPath();
}

} // namespace

// stat follows links and ownership is compared with the effective user. The chmod mask keeps the
// owner bits and the setuid, setgid and sticky bits, so 0644 becomes 0600 and 0755 becomes 0700.
void keepPrivate(const QString& path) {
    struct stat status;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &status) != 0)
        return;
    if ((status.st_mode & 077) == 0)
        return;
    if (status.st_uid != ::geteuid()) {
        qWarning("%s belongs to another user and others may read it: Kivano cannot make it "
                 "private",
                 native.constData());
        return;
    }
    if (::chmod(native.constData(), status.st_mode & 07700) != 0)
        qWarning("Could not make %s private", native.constData());
}

QString userHomePath() {
    const QString home = qEnvironmentVariable("HOME");
    if (isUsableHome(home))
        return QDir::cleanPath(home);
    const QString fromDatabase = passwordDatabaseHome();
    return isUsableHome(fromDatabase) ? QDir::cleanPath(fromDatabase) : QString();
}

// An existing folder keeps its mode. Missing parents get default permissions, and only the last
// folder is made 0700. A file at the path makes mkdir fail.
bool makePrivateFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QDir parent = info.dir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// O_EXCL makes open fail on an existing file, which then keeps its content and mode. Failures are
// silent.
void createPrivateFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}
