/*
 * Counts unseen mail for every configured mailbox on a worker thread, with one ImapClient dialogue
 * per account per cycle. Each cycle, run first waits for the shared advertisement flag. It then
 * asks the GUI thread for a settings snapshot through settingsWanted and publishSettings, guarded
 * by handOffMutex and the published counter, and then checks the mailboxes. Per-mailbox state
 * lives only on the worker thread, is keyed by the lower-cased user name and is pruned to the
 * current accounts each cycle. An alert repeats only when a mailbox's failure changes, and the
 * total is signalled only when it changes.
 */
#include "threadmailchecker.h"

#include <QMutexLocker>

#include <numeric>
#include <utility>

using Failure = UnseenMail::Failure;

namespace {

// Held as a QPointer, so deleting the registered checker lets instance() create another.
QPointer<ThreadMailChecker>& shared() {
    static QPointer<ThreadMailChecker> checker;
    return checker;
}

// How often a wait for the GUI thread's snapshot looks for a stop request.
constexpr unsigned long kHandOffSliceMs = 100;

// Lower-casing makes "User@Host" and "user@host" one mailbox for failures, counts and the tracker.
QString mailboxKey(const QString& userName) {
    return userName.toLower();
}

} // namespace

ThreadMailChecker::ThreadMailChecker(MailCheckTiming timing)
    : timing(timing)
    , settingsSource(readMailCheckSettings) {
    // This object lives on the GUI thread: the worker's request is answered there.
    connect(this, &ThreadMailChecker::settingsWanted, this, &ThreadMailChecker::publishSettings,
            Qt::QueuedConnection);
    // Only the first checker built becomes the shared one.
    if (!shared())
        shared() = this;
}

ThreadMailChecker::~ThreadMailChecker() = default;

ThreadMailChecker* ThreadMailChecker::instance() {
    if (!shared())
        new ThreadMailChecker; // registers itself as the shared one
    return shared();
}

ThreadMailChecker* ThreadMailChecker::existing() {
    return shared();
}

void ThreadMailChecker::setAdvertisementFlag(std::shared_ptr<const std::atomic<bool>> flag) {
    advertisementFlag = std::move(flag);
}

void ThreadMailChecker::setSettingsSource(std::function<MailCheckSettings()> source) {
    settingsSource = std::move(source);
}

void ThreadMailChecker::setExtraAuthorities(const QList<QSslCertificate>& authorities) {
    extraAuthorities = authorities;
}

QString ThreadMailChecker::loginName(const QString& userName) {
    // "user@host" gives "user", a name without '@' is returned whole, and "@host" gives an empty
    // name.
    const qsizetype at = userName.indexOf(QLatin1Char('@'));
    return at < 0 ? userName : userName.left(at);
}

QString ThreadMailChecker::alertText(Failure failure, const QString& userName) {
    switch (failure) {
    case Failure::None:
    case Failure::Stopped:
    // A dialogue that broke while the mailbox was opened is not told.
    case Failure::MailboxLost:
        return {};
    case Failure::Unreachable:
        return QStringLiteral("Impossible de contacter le serveur de messagerie");
    case Failure::NoGreeting:
        return QStringLiteral("Read OK Response: Error");
    case Failure::Communication:
        return QStringLiteral("Verification messagerie: erreur de communication avec le serveur");
    case Failure::LoginRejected:
        return QStringLiteral("Verification messagerie: Echec a l'identification pour %1")
            .arg(userName);
    case Failure::TlsFailed:
        return QStringLiteral("Verification messagerie: connexion chiffrée impossible, le "
                              "certificat du serveur n'a pas pu être vérifié. Mot de passe non "
                              "envoyé pour %1")
            .arg(userName);
    case Failure::CleartextRefused:
        return QStringLiteral("Verification messagerie: le serveur refuse l'identification sans "
                              "chiffrement et n'en propose pas. Mot de passe non envoyé pour %1")
            .arg(userName);
    case Failure::MailboxRefused:
    case Failure::SearchFailed:
        return QStringLiteral("Verification messagerie: Impossible de compter les emails non lu "
                              "pour %1")
            .arg(userName);
    }
    // Reached only for a value outside the listed enumerators, which gives no alert.
    return {};
}

bool ThreadMailChecker::advertisementOver() const {
    // Without a flag the checker never waits; with one, the atomic load sees the poller's store
    // made on another thread.
    return !advertisementFlag || advertisementFlag->load();
}

void ThreadMailChecker::run() {
    bool toldWaiting = false;
    while (!stopRequested()) {
        if (!advertisementOver()) {
            // std::exchange sets toldWaiting and returns its old value, so waitingForAdvertisement
            // is emitted once per run however many slices pass.
            if (!std::exchange(toldWaiting, true))
                emit waitingForAdvertisement();
            if (!waitFor(timing.advertisementWaitMs))
                return;
            continue;
        }
        const std::optional<MailCheckSettings> settings = takeSettings();
        // No snapshot means a stop was requested during the hand-off.
        if (!settings)
            return;
        if (settings->enabled) {
            checkMailboxes(*settings);
            // A stop during the check ends run before cycleEnded, so a partial cycle is never
            // reported as ended.
            if (stopRequested())
                return;
        } else {
            // With the check off the total drops to 0, which is signalled only if it was not
            // already 0; the per-mailbox state is kept.
            setUnreadTotal(0);
        }
        emit cycleEnded();
        if (!waitFor(timing.cycleMs))
            return;
    }
}

// GUI thread.
void ThreadMailChecker::publishSettings() {
    // An empty source falls back to default settings. The snapshot is published before the counter
    // moves, so the worker, which reads it only after seeing the new count, gets this cycle's
    // settings.
    snapshot.publish(settingsSource ? settingsSource() : MailCheckSettings{});
    const QMutexLocker lock(&handOffMutex);
    ++published;
    handedOff.wakeAll();
}

// Asks the GUI thread for this cycle's snapshot and waits for it; nothing once stopped.
std::optional<MailCheckSettings> ThreadMailChecker::takeSettings() {
    QMutexLocker lock(&handOffMutex);
    // The count is read under the lock before the request goes out, and publishSettings increments
    // it under the same lock. A reply can therefore be neither missed nor mistaken for an earlier
    // one: if published is 3 here, the loop ends when it becomes 4.
    const quint64 before = published;
    emit settingsWanted();
    while (published == before) {
        if (stopRequested())
            return std::nullopt;
        // wait releases the mutex while sleeping, which lets publishSettings take it; the 100 ms
        // timeout is what lets a stop request end the loop.
        handedOff.wait(&handOffMutex, kHandOffSliceMs);
    }
    lock.unlock();
    return snapshot.current();
}

void ThreadMailChecker::checkMailboxes(const MailCheckSettings& settings) {
    QStringList mailboxes;
    for (const MailAccount& account : settings.accounts)
        mailboxes.append(mailboxKey(account.userName));
    // Drops the counts and last failures of mailboxes no longer in the settings, and passes the
    // same list to the tracker.
    tracker.keepOnly(mailboxes);
    for (auto it = unreadCounts.begin(); it != unreadCounts.end();)
        it = mailboxes.contains(it.key()) ? std::next(it) : unreadCounts.erase(it);
    for (auto it = lastFailure.begin(); it != lastFailure.end();)
        it = mailboxes.contains(it.key()) ? std::next(it) : lastFailure.erase(it);

    ImapServer server;
    server.host = settings.imapHost;
    // Clamps the port into quint16 range instead of wrapping: 70000 becomes 65535 and -1 becomes
    // 0.
    server.port = quint16(qBound(0, settings.imapPort, 65535));
    server.extraAuthorities = extraAuthorities;
    // The client gets the stop predicate, so a long dialogue can end when the thread is asked to
    // stop.
    ImapClient client(server, timing.imap, [this] { return stopRequested(); });
    for (const MailAccount& account : settings.accounts) {
        const UnseenMail result = client.checkUnseen(loginName(account.userName), account.password);
        // Either test ends the cycle without reporting or updating the total, so a half-checked
        // set of mailboxes never changes the signalled sum.
        if (result.failure == Failure::Stopped || stopRequested())
            return;
        report(account, result);
    }
    // After a full pass, a configured mailbox is in unreadCounts only if its check succeeded.
    // Accounts sharing a lower-cased key count once, with the last result.
    setUnreadTotal(std::accumulate(unreadCounts.cbegin(), unreadCounts.cend(), 0));
}

void ThreadMailChecker::report(const MailAccount& account, const UnseenMail& result) {
    const QString key = mailboxKey(account.userName);
    // The same failure of the same mailbox is told once, not at every cycle, until the mailbox
    // has been checked again or fails otherwise.
    const Failure previous = lastFailure.value(key, Failure::None);
    // Stored before deciding, so the next cycle compares against this result. For example,
    // Unreachable then Unreachable gives one alert, while Unreachable then LoginRejected gives
    // two.
    lastFailure.insert(key, result.failure);
    if (!result.ok()) {
        // A failed mailbox drops out of the total instead of keeping its last count.
        unreadCounts.remove(key);
        const QString text = alertText(result.failure, account.userName);
        if (!text.isEmpty() && result.failure != previous)
            emit alert(text);
        return;
    }
    unreadCounts.insert(key, result.count());
    // Whether the unseen messages are new is decided by the tracker from the UID validity and the
    // unseen UIDs.
    if (tracker.shouldAnnounce(account.userName, result.uidValidity, result.unseenUids))
        emit newEmails(account.userName, result.count());
}

void ThreadMailChecker::setUnreadTotal(int total) {
    // Only a change emits unreadTotalChanged, so a steady count is signalled once.
    if (total == unreadTotal)
        return;
    unreadTotal = total;
    emit unreadTotalChanged(total);
}
