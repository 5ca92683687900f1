/*
 * Runs an update as a chain of asynchronous steps. start requests the download. readProgram stages
 * it beside the executable and requests address + ".sig". readSignature checks the staged bytes
 * against that signature, runVersionCheck runs the staged program with --version, and
 * versionChecked installs it. Every failing step ends in finish, which deletes any staged file,
 * clears busy and alerts the user; while busy is set, start ignores new calls. The destructor also
 * removes a staged file, so a chain cut short leaves none behind.
 */
#include "programupdater.h"

#include "phttprequest.h"
#include "settings.h"
#include "threadkivanoinformations.h"
#include "uialert.h"
#include "updateinstaller.h"
#include "updatesignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

namespace {

QString notInstalled(const QString& why) {
    return QStringLiteral("La mise à jour de Kivano n'a pas été installée : ") + why;
}

// Normalizing drops trailing zeros, so "4.0" equals "4". Text that does not parse gives a null
// version.
QVersionNumber versionOf(const QString& text) {
    return QVersionNumber::fromString(text).normalized();
}

} // namespace

ProgramUpdater::ProgramUpdater(QObject* parent)
    : QObject(parent)
    , executable(runningExecutable()) {}

ProgramUpdater::~ProgramUpdater() {
    if (!staged.isEmpty())
        QFile::remove(staged);
}

QString ProgramUpdater::runningExecutable() {
    // Inside an AppImage, the file to replace is the image named by APPIMAGE, not the path
    // applicationFilePath reports.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    return appImage.isEmpty() ? QCoreApplication::applicationFilePath() : appImage;
}

void ProgramUpdater::setWindow(QWidget* newWindow) {
    window = newWindow;
}

void ProgramUpdater::start(const QString& newAddress, const QString& version) {
    if (busy)
        return;
    // Checked before busy is set, so each call for a folder that cannot be written emits
    // packageManaged again and leaves the updater idle.
    if (!UpdateInstaller::canReplace(executable)) {
        emit packageManaged(version);
        return;
    }
    busy = true;
    // Replaced on a copy; for example ".../kivano-%1" becomes ".../kivano-" followed by the
    // platform suffix.
    address = QString(newAddress).replace(QLatin1String("%1"), UpdateInstaller::platformSuffix());
    expectedVersion = version;
    // The reply comes back through the slot named here, so readProgram must stay a slot with this
    // name and signature.
    pHttpRequest::instance(window)->request(this, "readProgram", QUrl(address, QUrl::TolerantMode),
                                            QStringLiteral("GET"), ReplyKind::FileName);
}

void ProgramUpdater::readProgram(const QString& fileName, bool error) {
    QFile download(fileName);
    if (error || !download.open(QIODevice::ReadOnly)) {
        finish(false,
               QStringLiteral("Can't get %1 update : %2").arg(QStringLiteral("Kivano"), address));
        return;
    }
    staged = UpdateInstaller::stage(download, executable);
    // An empty path means the download could not be written beside the executable.
    if (staged.isEmpty()) {
        finish(false, notInstalled(QStringLiteral("impossible de l'écrire à côté du programme "
                                                  "actuel.")));
        return;
    }
    // The signature is fetched from the same resolved address with ".sig" added.
    pHttpRequest::instance(window)->request(
        this, "readSignature", QUrl(address + QStringLiteral(".sig"), QUrl::TolerantMode),
        QStringLiteral("GET"), ReplyKind::Bytes);
}

void ProgramUpdater::readSignature(const QByteArray& signature, bool error) {
    if (error || signature.trimmed().isEmpty()) {
        finish(false, notInstalled(QStringLiteral("elle n'est pas signée.")));
        return;
    }
    QFile file(staged);
    bool valid = false;
    if (file.open(QIODevice::ReadOnly)) {
        // An empty download maps to nothing and so fails the check without calling verify.
        const uchar* data = file.size() > 0 ? file.map(0, file.size()) : nullptr;
        valid = data &&
                UpdateSignature::verify(data, file.size(), signature, UpdateSignature::publicKey());
    }
    if (!valid) {
        finish(false, notInstalled(QStringLiteral("sa signature n'est pas valable.")));
        return;
    }
    runVersionCheck();
}

void ProgramUpdater::runVersionCheck() {
    process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the staged GUI program start without a display and without
    // showing a window.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // The timer is a child of the process and is deleted with it. On timeout, kill ends the
    // process and finished reports a crash, so the check fails.
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [this] { process->kill(); });
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const QByteArray output = process->readAll();
        process->deleteLater();
        versionChecked(output, status == QProcess::NormalExit && code == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError failure) {
        // Crashes, kills and other errors still emit finished, which handles them; only a failure
        // to start never does.
        if (failure != QProcess::FailedToStart)
            return; // a crash or a kill ends with finished()
        process->deleteLater();
        versionChecked({}, false);
    });
    process->start(staged, {QStringLiteral("--version")});
    limit->start(versionTimeoutMs);
}

void ProgramUpdater::versionChecked(const QByteArray& output, bool ran) {
    static const QRegularExpression answer(QStringLiteral("Kivano (\\S+)"));
    const QRegularExpressionMatch match = answer.match(QString::fromUtf8(output));
    const QVersionNumber version = versionOf(match.captured(1));
    // An empty announced version accepts any answer. For example, announced "4.2" and an answer of
    // "Kivano 4.2.0" both normalize to 4.2; the update is then accepted only if 4.2 is newer than
    // our version.
    const bool expected = expectedVersion.isEmpty() || version == versionOf(expectedVersion);
    if (!ran || !match.hasMatch() || version.isNull() || !expected ||
        version <= versionOf(ThreadKivanoInformations::programVersion())) {
        const QString wanted = expectedVersion.isEmpty()
                                   ? QStringLiteral("une version plus récente")
                                   : QStringLiteral("la version ") + expectedVersion;
        finish(false, notInstalled(QStringLiteral("le programme téléchargé ne démarre pas ou "
                                                  "n'est pas ") +
                                   wanted + QStringLiteral(".")));
        return;
    }
    foundVersion = match.captured(1);
    const UpdateInstaller::Outcome outcome =
        UpdateInstaller::install(staged, executable, QDate::currentDate());
    // Cleared before finish so that finish does not delete the path install has just used.
    staged.clear();
    if (outcome.installed)
        writeSetting(Setting::VersionKivano, foundVersion);
    finish(outcome.installed, outcome.message);
}

void ProgramUpdater::finish(bool installed, const QString& message) {
    if (!staged.isEmpty()) {
        QFile::remove(staged);
        staged.clear();
    }
    busy = false;
    // The user is alerted before finished is emitted, so listeners run after the message has been
    // shown.
    UIAlert::alert(window, message);
    emit finished(installed, message);
}
