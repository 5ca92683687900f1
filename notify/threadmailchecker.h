#pragma once

#include "backgroundthread.h"
#include "imapclient.h"
#include "newmailtracker.h"
#include "settingssnapshot.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

// How long the checker waits: between looks at the advertisement flag, between cycles, and how
// long one mailbox's dialogue may take.
struct MailCheckTiming {
    qint64 advertisementWaitMs = 10000;
    qint64 cycleMs = 300000;
    ImapLimits imap;
};

// Counts the unseen messages of every stored mailbox every five minutes, on its own thread with
// blocking IMAP (ImapClient), and reports each mailbox that has new unseen mail. It reads no
// settings itself: at the start of each cycle it asks the GUI thread for a snapshot
// (MailCheckSettings) and waits for it.
class ThreadMailChecker : public BackgroundThread {
    Q_OBJECT
public:
    explicit ThreadMailChecker(MailCheckTiming timing = {});
    ~ThreadMailChecker() override;

    // The process's checker, created on first use with the default timing.
    static ThreadMailChecker* instance();
    // The checker if one exists, else null (never creates one).
    static ThreadMailChecker* existing();

    // Until this flag (the information poller's, set once the advertisement has been seen) is
    // true, no mailbox is examined. Without a flag the checker does not wait.
    void setAdvertisementFlag(std::shared_ptr<const std::atomic<bool>> flag);
    // Where the GUI thread reads the snapshot; the settings store unless replaced (tests).
    void setSettingsSource(std::function<MailCheckSettings()> source);
    // Authorities trusted besides the system's (tests: a throw-away certificate).
    void setExtraAuthorities(const QList<QSslCertificate>& authorities);

    // The French text of a failed check of `userName`; empty when nothing is to be told.
    static QString alertText(UnseenMail::Failure failure, const QString& userName);
    // The name LOGIN is given: the user name up to its first "@".
    static QString loginName(const QString& userName);

signals:
    void alert(const QString& text);
    void newEmails(const QString& userName, int count);
    // The unseen messages of every mailbox counted in the last cycle, added up; emitted when
    // the sum changes.
    void unreadTotalChanged(int total);
    // Asks the GUI thread for the settings of the next cycle (queued to publishSettings).
    void settingsWanted();
    // The advertisement phase is not over: no mailbox is looked at until it is.
    void waitingForAdvertisement();
    // A cycle has ended (every mailbox reported, or the check switched off).
    void cycleEnded();

protected:
    void run() override;

private slots:
    void publishSettings();

private:
    bool advertisementOver() const;
    std::optional<MailCheckSettings> takeSettings();
    void checkMailboxes(const MailCheckSettings& settings);
    void report(const MailAccount& account, const UnseenMail& result);
    void setUnreadTotal(int total);

    MailCheckTiming timing;
    std::shared_ptr<const std::atomic<bool>> advertisementFlag;
    std::function<MailCheckSettings()> settingsSource;
    QList<QSslCertificate> extraAuthorities;

    // The hand-off of the settings snapshot from the GUI thread.
    SnapshotSlot<MailCheckSettings> snapshot;
    QMutex handOffMutex;
    QWaitCondition handedOff;
    quint64 published = 0; // under handOffMutex

    // Worker thread only.
    NewMailTracker tracker;
    QHash<QString, UnseenMail::Failure> lastFailure; // per mailbox, lower-cased
    QHash<QString, int> unreadCounts;                // per mailbox, lower-cased
    int unreadTotal = 0;
};
