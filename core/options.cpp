#include "options.h"

#include "autostart.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder and file names are fixed: they must not follow the executable's name.
const QString kApplicationName = QStringLiteral("Kivano");

QString& userDataPathOverride() {
    static QString path;
    return path;
}

// The file holds passwords under a reversible transformation, so nobody else may read it:
// the folder is made 0700 and the file 0600 before the first write (QSettings would create
// it 0644, and later saves keep whatever mode the file has).
bool makePrivateFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QDir parent = info.dir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void createPrivateFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

QString settingsFilePath() {
    const QString path = QStringLiteral("%1/%2.ini").arg(userDataPath(), kApplicationName);
    if (!QFileInfo::exists(path))
        createPrivateFile(path);
    return path;
}

// Qt's INI reader only reports some damage as FormatError: it also drops, without a word,
// lines that hold no "=" and everything after a NUL byte. Any of these means the next save
// would lose what the user had.
bool looksDamaged(const QSettings& settings, QByteArray content) {
    if (settings.status() == QSettings::FormatError || content.contains('\0'))
        return true;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') ? !line.endsWith(']') : !line.contains('='))
            return true;
    }
    return false;
}

bool alreadyKept(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    const QStringList copies = info.dir().entryList(
        {info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files, QDir::Name);
    for (const QString& copy : copies) {
        QFile file(info.dir().filePath(copy));
        if (file.size() == content.size() && file.open(QIODevice::ReadOnly) &&
            file.readAll() == content)
            return true;
    }
    return false;
}

QString freeCorruptCopyName(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("%1.corrupt-%2").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1.corrupt-%2-%3").arg(path, stamp, QString::number(n));
    return name;
}

// QSettings rewrites a file it could only partly parse from the keys it understood; keep the
// original aside before anything is written so nothing is lost silently.
void keepDamagedCopy(const QSettings& settings) {
    QFile file(settings.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    if (!looksDamaged(settings, content) || alreadyKept(file.fileName(), content))
        return;
    const QString copy = freeCorruptCopyName(file.fileName());
    if (QFile::copy(file.fileName(), copy))
        qWarning("Settings file %s could not be fully parsed; a copy was kept as %s",
                 qPrintable(file.fileName()), qPrintable(copy));
    else
        qWarning("Settings file %s could not be fully parsed and could not be copied to %s",
                 qPrintable(file.fileName()), qPrintable(copy));
}

} // namespace

Options::Options(QObject* parent)
    : QSettings(settingsFilePath(), QSettings::IniFormat, parent) {
    keepDamagedCopy(*this);
}

QPointer<Options>& Options::shared() {
    static QPointer<Options> object;
    return object;
}

Options* Options::instance() {
    if (!shared())
        shared() = new Options(nullptr);
    return shared();
}

void Options::releaseInstance() {
    delete shared().data();
}

QString userDataPath() {
    const QString& forced = userDataPathOverride();
    const QString path =
        forced.isEmpty() ? QDir::homePath() + QStringLiteral("/.") + kApplicationName : forced;
    if (makePrivateFolder(path))
        return path;
    qWarning("Could not create the folder %s; using the home folder", qPrintable(path));
    return QDir::homePath();
}

void setUserDataPathOverride(const QString& path) {
    userDataPathOverride() = path;
}

void setAutoStart(bool enabled) {
    platform::setAutostartEntry(enabled, QCoreApplication::applicationFilePath());
}

bool openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}
