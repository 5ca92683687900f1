#pragma once

#include "backgroundthread.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class Clock;
class NoticeFile;
class QSettings;

// How long the poller waits: between looks at the advertisement flag, and between cycles.
struct PollerTiming {
    qint64 advertisementWaitMs = 10000;
    qint64 cycleMs = 300000;
};

// Fetches the maker's notice file and the voicemail count on schedule and announces what is
// new. The worker thread only keeps time: its signals reach this object's slots queued on the
// GUI thread, where the requests, parsing and settings access happen.
class ThreadKivanoInformations : public BackgroundThread {
    Q_OBJECT
public:
    explicit ThreadKivanoInformations(PollerTiming timing = {}, Clock* clock = nullptr);

    // The process's poller, created on first use with the default timing.
    static ThreadKivanoInformations* instance();
    // The poller if one exists, else null (never creates one).
    static ThreadKivanoInformations* existing();

    // Requests go through the session owned by this object (the main window).
    void setSessionOwner(QObject* owner) { sessionOwner = owner; }

    // The advertisement phase is over: the regular cycle runs.
    bool promovaShown() const { return promovaShow->load(); }
    // The same flag, for the mail checker, which examines no mailbox before it is set; it
    // outlives this object.
    std::shared_ptr<const std::atomic<bool>> advertisementFlag() const { return promovaShow; }

    // The program's own version, against which announced versions are compared.
    static QString programVersion() { return QStringLiteral("4.0"); }

signals:
    void requestInformations();
    void requestMessages();
    void alert(const QString& text);
    void programUpdate(int validity, const QDateTime& date, const QString& message);
    void programUpdating(int validity, const QDateTime& date, const QString& address);
    void orvaboxUpdate(int validity, const QDateTime& date, const QString& text);
    void orvaneActualityUpdate(int validity, const QDateTime& date, const QString& text);
    void teamMessageUpdate(int validity, const QDateTime& date, const QString& text);
    void kivanoAnnonce(int validity, const QDateTime& date, const QString& address,
                       const QString& size);
    void newMessages(int count);
    // Emitted just before programUpdate or programUpdating: the version they offer. The
    // updater checks the downloaded program against it; "Version/Kivano" is stored only once
    // that version is installed or refused.
    void programVersionAnnounced(const QString& version);

public slots:
    void setPromovaShow();
    void requestInformationsFile();
    void readKivanoInformations(const QByteArray& file, bool error);
    void requestMessagesFile();
    void readLogin(QSettings* settings, bool error);
    void readMessages(const QByteArray& page, bool error);

protected:
    void run() override;

private:
    void endAdvertisementPhase();
    void readProgramVersion(const NoticeFile& file);
    void readAdvertisement(const NoticeFile& file, const QDateTime& now);

    PollerTiming timing;
    Clock* clock;
    QPointer<QObject> sessionOwner;
    std::shared_ptr<std::atomic<bool>> promovaShow = std::make_shared<std::atomic<bool>>(false);
};
