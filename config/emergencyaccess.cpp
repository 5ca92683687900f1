/*
 * Runs the emergency dial on a worker thread and reports back on the GUI thread. start() builds an
 * EmergencyDialer from the stored number and the timeout, then runs connectEmergency on a QThread.
 * When the thread finishes, a handler queued on this object clears the worker, turns the result
 * into alert text and emits finished(). A failed dial goes on to startOrStopFallback, which starts
 * or stops the background pon/poff connection and sets the Secours option to match. The worker
 * pointer is the only busy state: start() sets it and the finished handler clears it, so only one
 * request runs at a time.
 */
#include "emergencyaccess.h"

#include "accounts.h"
#include "dialup.h"
#include "emergencydial.h"
#include "options.h"
#include "settings.h"

#include <QThread>

// With a throw-away profile root, modems are still looked up in /dev but peers go under
// <root>/ppp/peers; with an empty root the dial-up system's own default folders are used.
std::shared_ptr<platform::DialupSystem> systemDialup() {
    const QString throwAway = throwAwayProfileRoot();
    if (throwAway.isEmpty())
        return std::make_shared<platform::LinuxDialupSystem>();
    return std::make_shared<platform::LinuxDialupSystem>(QStringLiteral("/dev"),
                                                         throwAway + QStringLiteral("/ppp/peers"));
}

EmergencyAccess::EmergencyAccess(QObject* parent)
    : EmergencyAccess(systemDialup(), parent) {}

EmergencyAccess::EmergencyAccess(std::shared_ptr<platform::DialupSystem> system, QObject* parent)
    : QObject(parent)
    , system(std::move(system)) {}

EmergencyAccess::~EmergencyAccess() {
    if (!worker)
        return;
    // A running thread cannot be deleted: it deletes itself once the dial has ended.
    worker->disconnect(this);
    // Unparented so that destroying this object does not also delete the still-running thread; the
    // finished-to-deleteLater connection frees it instead.
    worker->setParent(nullptr);
    connect(worker.data(), &QThread::finished, worker.data(), &QObject::deleteLater);
    // A thread that has already finished will not emit finished again, so deleteLater would never
    // be queued; it is deleted here directly.
    if (worker->isFinished())
        delete worker.data();
}

bool EmergencyAccess::startForCurrentIdentity() {
    const QString userName = currentIdentity().userName;
    return start(userName, userName);
}

bool EmergencyAccess::start(const QString& userName, const QString& password) {
    if (busy())
        return false;
    // Settings are read here, on the GUI thread; the worker gets copies.
    const EmergencyDialer dialer(system, readSetting(Setting::EmergencyNumber).toString(),
                                 timeoutMs);
    // Shared by the thread body and the finished handler, so it lives as long as either of them.
    // It starts as DialFailed, which is what is reported unless the body writes another value.
    auto result = std::make_shared<int>(EmergencyDialer::DialFailed);
    // The lambda captures copies of the dialer and credentials, so the worker thread touches no
    // member of this object.
    worker = QThread::create([dialer, userName, password, result] {
        *result = dialer.connectEmergency(userName, password);
    });
    worker->setParent(this);
    // The receiver is this, so the handler runs queued on the GUI thread after the body has
    // written *result. worker is cleared before dialEnded, so busy() is already false when
    // finished() is emitted and a slot may start a new dial.
    connect(worker.data(), &QThread::finished, this, [this, result, userName, password] {
        worker->deleteLater();
        worker.clear();
        dialEnded(*result, userName, password);
    });
    worker->start();
    return true;
}

QString EmergencyAccess::message(int result) {
    switch (result) {
    case EmergencyDialer::NoDevice:
        return QStringLiteral("Aucune connection trouvée");
    case EmergencyDialer::Dialled:
        return QStringLiteral("Connexion établie");
    // DialFailed also ends here: its text comes from the fallback in dialEnded.
    default:
        return QString();
    }
}

// Example: connectEmergency returns DialFailed (0). message gives empty text, the fallback then
// runs, and its error text (or empty text) is emitted together with result 0.
void EmergencyAccess::dialEnded(int result, const QString& userName, const QString& password) {
    QString text = message(result);
    if (result == EmergencyDialer::DialFailed)
        text = startOrStopFallback(userName, password);
    emit finished(result, text);
}

// The option only records a connection started here; a direct dial leaves it as it was.
QString EmergencyAccess::startOrStopFallback(const QString& userName, const QString& password) {
    // The stored option decides the direction: false starts pon with the credential arguments,
    // true stops it with poff. The password is handed to startDetached as bytes, never in the
    // argument list.
    const QString peer = QLatin1String(platform::EmergencyPeer);
    if (!readSetting(Setting::Secours).toBool()) {
        // pon hands what follows the peer's name on to pppd.
        if (!system->startDetached(QStringLiteral("pon"),
                                   QStringList{peer} +
                                       EmergencyDialer::credentialArguments(userName),
                                   password.toLocal8Bit()))
            return QStringLiteral("Impossible de lancer la connexion de secours");
        // The option changes only when the command started, so a failed pon or poff leaves it as
        // it was and returns the error text instead.
        writeSetting(Setting::Secours, true);
    } else {
        if (!system->startDetached(QStringLiteral("poff"), {peer}))
            return QStringLiteral("Impossible d'arrêter la connexion de secours");
        writeSetting(Setting::Secours, false);
    }
    return QString();
}
