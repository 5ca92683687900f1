#include "emergencydial.h"

#include "dialup.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool writeWhole(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qWarning().noquote() << "Erreur lors de l'ouverture du fichier" << path;
        return false;
    }
    return true;
}

// A peer we wrote when the password still went on pppd's command line: the dial would fail
// with it, so it is written again. Anybody else's peer is left alone.
bool isOutdatedOwnPeer(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           platform::isOutdatedEmergencyPeer(QString::fromUtf8(file.read(64 * 1024)));
}

QString lastLine(const QString& output) {
    const QStringList lines = output.trimmed().split(u'\n');
    return lines.constLast().trimmed();
}

} // namespace

EmergencyDialer::EmergencyDialer(std::shared_ptr<platform::DialupSystem> system,
                                 const QString& number, int dialTimeoutMs)
    : system(std::move(system))
    , number(number)
    , timeoutMs(dialTimeoutMs) {}

QString EmergencyDialer::findDialupDevice() const {
    const QStringList devices = system->modemDevices();
    return devices.isEmpty() ? QString() : devices.constFirst();
}

void EmergencyDialer::ensurePeer(const QString& device) const {
    const QString folder = system->peersFolder();
    const QString peerPath = folder + u'/' + QLatin1String(platform::EmergencyPeer);
    if (QFileInfo::exists(peerPath) && !isOutdatedOwnPeer(peerPath))
        return;

    // Both values end up in files pppd, chat and a shell read: refuse what would need quoting.
    const QString chatPath = folder + u'/' + QLatin1String(platform::EmergencyChatScript);
    const QString digits = platform::dialString(number);
    if (digits.isEmpty()) {
        qWarning() << "Emergency access: the number" << number
                   << "is not a dialable number; no peer written";
        return;
    }
    if (!platform::isDevicePath(device) || !platform::isPlainPath(chatPath)) {
        qWarning() << "Emergency access: the device" << device << "or the folder" << folder
                   << "holds characters a peer cannot carry; no peer written";
        return;
    }
    // The chat script first: a peer is only ever there with its script.
    if (writeWhole(chatPath, platform::emergencyChatScriptText(digits)))
        writeWhole(peerPath, platform::emergencyPeerText(device, chatPath));
}

bool EmergencyDialer::dialEmergency(const QString& userName, const QString& password,
                                    const QString& device) const {
    ensurePeer(device);
    // With updetach pppd ends once the link is up (exit code 0) or has failed (any other
    // code), and leaves the connection running in the background. The password goes on a
    // pipe: on the command line every user of the machine would see it.
    QString output;
    const QStringList arguments =
        QStringList{QStringLiteral("call"), QLatin1String(platform::EmergencyPeer),
                    QStringLiteral("updetach")} +
        credentialArguments(userName);
    const int code = system->runAndWait(QStringLiteral("pppd"), arguments, timeoutMs, &output,
                                        password.toLocal8Bit());
    if (code != 0)
        qWarning().nospace() << "Emergency dial failed (pppd exit code " << code
                             << "): " << lastLine(output);
    return code == 0;
}

QStringList EmergencyDialer::credentialArguments(const QString& userName) {
    return {QStringLiteral("user"), userName, QStringLiteral("passwordfd"),
            QLatin1String(platform::SecretDescriptor)};
}

int EmergencyDialer::connectEmergency(const QString& userName, const QString& password) const {
    const QString device = findDialupDevice();
    if (device.isEmpty())
        return NoDevice;
    return dialEmergency(userName, password, device) ? Dialled : DialFailed;
}
