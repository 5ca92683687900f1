#include "options.h"

#include "autostart.h"
#include "profilefiles.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <atomic>

namespace {

// The folder and file names are fixed: they must not follow the executable's name.
const QString kApplicationName = QStringLiteral("Kivano");

QString& userDataPathOverride() {
    static QString path;
    return path;
}

// Who tells the user that settings cannot be written, and whether it was told this run.
struct FailureReporting {
    std::function<void(const QString&)> reporter;
    std::atomic_bool told = false;
};

FailureReporting& failureReporting() {
    static FailureReporting reporting;
    return reporting;
}

// The file holds passwords under a reversible transformation, so nobody else may read it:
// the folder is made 0700 and the file 0600 before the first write (QSettings would create
// it 0644, and later saves keep whatever mode the file has), and loose modes left by other
// programs or earlier versions are tightened each time the file is opened.
QString settingsFilePath() {
    const QString folder = userDataPath();
    if (folder.isEmpty())
        return QString(); // no home: nothing can be kept, and nothing lands in "/"
    const QString path = QStringLiteral("%1/%2.ini").arg(folder, kApplicationName);
    if (!QFileInfo::exists(path))
        createPrivateFile(path);
    if (folder != userHomePath()) // the home itself, when it stands in, is not ours to change
        keepPrivate(folder);
    keepPrivate(path);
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

// QSettings writes what is pending as it is destroyed.
Options::~Options() {
    prepareWrite();
}

void Options::sync() {
    prepareWrite();
    QSettings::sync();
    reportWriteFailure();
}

bool Options::event(QEvent* event) {
    if (event->type() != QEvent::UpdateRequest) // QSettings writes on this one
        return QSettings::event(event);
    prepareWrite();
    const bool handled = QSettings::event(event);
    reportWriteFailure();
    return handled;
}

void Options::prepareWrite() {
    const QString path = fileName();
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    makePrivateFolder(QFileInfo(path).absolutePath());
    createPrivateFile(path);
}

void Options::reportWriteFailure() {
    // The status keeps the first error it met: one report per settings object is enough.
    if (status() != QSettings::AccessError || writeFailureSeen)
        return;
    writeFailureSeen = true;
    qWarning("The settings file %s cannot be written", qPrintable(fileName()));
    FailureReporting& reporting = failureReporting();
    if (!reporting.reporter || reporting.told.exchange(true))
        return;
    const QString where = fileName().isEmpty() ? QStringLiteral("votre dossier personnel")
                                               : QStringLiteral("« %1 »").arg(fileName());
    reporting.reporter(QStringLiteral("Kivano ne peut pas enregistrer ses réglages dans %1 : "
                                      "vos comptes et vos choix ne seront pas conservés.")
                           .arg(where));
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
    const QString home = userHomePath();
    if (forced.isEmpty() && home.isEmpty()) {
        qWarning("No home folder: settings cannot be kept");
        return QString();
    }
    const QString path = forced.isEmpty() ? home + QStringLiteral("/.") + kApplicationName : forced;
    if (makePrivateFolder(path))
        return path;
    qWarning("Could not create the folder %s; using the home folder", qPrintable(path));
    return home;
}

void setUserDataPathOverride(const QString& path) {
    userDataPathOverride() = path;
}

QString throwAwayProfileRoot() {
    const QString& forced = userDataPathOverride();
    return forced.isEmpty() ? QString() : QFileInfo(forced).absolutePath();
}

void setSettingsFailureReporter(std::function<void(const QString& message)> reporter) {
    FailureReporting& reporting = failureReporting();
    reporting.reporter = std::move(reporter);
    reporting.told = false;
}

namespace {

QString autostartEntryLocation() {
    const QString root = throwAwayProfileRoot();
    return root.isEmpty() ? platform::autostartEntryPath()
                          : root + QStringLiteral("/.config/autostart/Kivano.desktop");
}

} // namespace

void setAutoStart(bool enabled) {
    platform::setAutostartEntry(enabled, QCoreApplication::applicationFilePath(),
                                autostartEntryLocation());
}

void repairAutoStart() {
    if (readSetting(Setting::AutoStart).toBool() &&
        platform::autostartEntryIsStale(autostartEntryLocation()))
        setAutoStart(true);
}

bool openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}
