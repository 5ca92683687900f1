#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QThread;
namespace platform {
class DialupSystem;
}

// The system's modems and pppd peers folder; in the demo the peers are kept in its throw-away
// profile, never in the system's folder.
std::shared_ptr<platform::DialupSystem> systemDialup();

// What the configuration dialog's emergency button does. The dial runs on a worker thread
// and may take up to dialTimeout(); the window stays responsive, and finished() tells the
// outcome. When the dial fails, the background connection (pon) is started, or stopped (poff)
// when the option "/Kivano/Options/Secours" says it was started, and the option follows.
class EmergencyAccess : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDialTimeoutMs = 60000;

    explicit EmergencyAccess(QObject* parent = nullptr);
    explicit EmergencyAccess(std::shared_ptr<platform::DialupSystem> system,
                             QObject* parent = nullptr);
    // A dial still running is left to end on its own; its outcome is dropped.
    ~EmergencyAccess() override;

    void setDialTimeout(int milliseconds) { timeoutMs = milliseconds; }
    int dialTimeout() const { return timeoutMs; }
    bool busy() const { return !worker.isNull(); }

    // Both return false, and do nothing, while a previous request is being handled.
    bool start(const QString& userName, const QString& password);
    // The current identity's user name as both user name and password.
    bool startForCurrentIdentity();

    // The text the alert window shows for a result; empty when nothing is to be shown.
    static QString message(int result);

signals:
    // `result` as EmergencyDialer::connectEmergency; `message` for the alert window, empty
    // when there is nothing to show. The option is already updated when this is emitted.
    void finished(int result, const QString& message);

private:
    void dialEnded(int result, const QString& userName, const QString& password);
    QString startOrStopFallback(const QString& userName, const QString& password);

    std::shared_ptr<platform::DialupSystem> system;
    QPointer<QThread> worker;
    int timeoutMs = DefaultDialTimeoutMs;
};
