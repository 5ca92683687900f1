/*
 * Polls the maker's notice file and the voicemail count through a single shared poller. The worker
 * thread's run loop only emits requestInformations and requestMessages, which the constructor
 * connects to this object's own slots; those slots start HTTP requests whose replies come back to
 * readKivanoInformations, readLogin and readMessages. A shared flag, promovaShow, splits the work
 * into two phases. While it is false, only the advertisement group is read. Once it is set, the
 * program version and the dated notices are read each cycle and voicemail is checked.
 */
#include "threadkivanoinformations.h"

#include "accounts.h"
#include "clock.h"
#include "noticefile.h"
#include "phttprequest.h"
#include "settings.h"
#include "voicemailcount.h"

#include <QUrl>

namespace {

// Held as a QPointer, so deleting the registered poller resets it to null and the next instance()
// builds a new one.
QPointer<ThreadKivanoInformations>& shared() {
    static QPointer<ThreadKivanoInformations> poller;
    return poller;
}

using NoticeSignal = void (ThreadKivanoInformations::*)(int, const QDateTime&, const QString&);

// The dated notices announced once the advertisement phase is over, in this order.
struct DatedKind {
    // Name of the group looked up in the notice file.
    const char* group;
    // enabled must be true for the signal to be emitted; stored holds the date last recorded for
    // this group.
    Setting enabled;
    Setting stored;
    NoticeSignal signal;
};
const DatedKind kDatedKinds[] = {
    {"MAJORVABOX", Setting::NotifyOrvaBox, Setting::VersionOrvaBox,
     &ThreadKivanoInformations::orvaboxUpdate},
    {"ACTUORVANE", Setting::NotifyActuality, Setting::VersionActuality,
     &ThreadKivanoInformations::orvaneActualityUpdate},
    {"MSGEQUIPE", Setting::NotifyMessage, Setting::VersionMessage,
     &ThreadKivanoInformations::teamMessageUpdate},
};

// Narrows a validity in days to int for the signals by saturating rather than wrapping: 3000000000
// gives INT_MAX and -3000000000 gives INT_MIN.
int clampedDays(qint64 days) {
    return int(qBound(qint64(INT_MIN), days, qint64(INT_MAX)));
}

} // namespace

ThreadKivanoInformations::ThreadKivanoInformations(PollerTiming timing, Clock* clock)
    : timing(timing)
    , clock(clock ? clock : Clock::system()) {
    connect(this, &ThreadKivanoInformations::requestInformations, this,
            &ThreadKivanoInformations::requestInformationsFile);
    connect(this, &ThreadKivanoInformations::requestMessages, this,
            &ThreadKivanoInformations::requestMessagesFile);
    // Only the first poller built becomes the shared one; later ones are independent and are not
    // returned by instance() or existing().
    if (!shared())
        shared() = this;
}

ThreadKivanoInformations* ThreadKivanoInformations::instance() {
    // The new object registers itself in its constructor, so shared() is non-null on the next
    // line.
    if (!shared())
        new ThreadKivanoInformations; // registers itself as the shared one
    return shared();
}

ThreadKivanoInformations* ThreadKivanoInformations::existing() {
    return shared();
}

void ThreadKivanoInformations::run() {
    // The first fetch happens at once, before any wait, so the advertisement is read as soon as
    // the thread starts.
    emit requestInformations();
    while (!stopRequested()) {
        // During the advertisement phase the loop only sleeps in advertisementWaitMs slices (10 s
        // by default) and rechecks the flag. endAdvertisementPhase wakes the wait, so the cycle
        // starts without finishing the slice.
        if (!*promovaShow) {
            // A false return from waitFor ends run without another request.
            if (!waitFor(timing.advertisementWaitMs))
                return;
            continue;
        }
        // On the first pass after the phase ends, the notice file is fetched again and is now read
        // for versions and dated notices instead of the advertisement.
        emit requestInformations();
        emit requestMessages();
        if (!waitFor(timing.cycleMs))
            return;
    }
}

void ThreadKivanoInformations::setPromovaShow() {
    endAdvertisementPhase();
}

// The cycle starts at once instead of after the current wait.
void ThreadKivanoInformations::endAdvertisementPhase() {
    // exchange makes the transition happen once: only the call that flips false to true wakes the
    // thread, and later calls do nothing.
    if (!promovaShow->exchange(true))
        wake();
}

void ThreadKivanoInformations::requestInformationsFile() {
    auto* http = pHttpRequest::instance(sessionOwner);
    http->request(this, "readKivanoInformations",
                  QUrl(http->makerBase + QStringLiteral("notif/index.php")), QStringLiteral("GET"),
                  ReplyKind::Bytes);
}

void ThreadKivanoInformations::readKivanoInformations(const QByteArray& bytes, bool error) {
    // Without the first answer there is no advertisement to wait for: the regular cycle runs
    // rather than waiting for ever.
    if (error || bytes.size() > kMaxNoticeFileSize) {
        // An oversized reply is treated like a failed one and is never parsed.
        endAdvertisementPhase();
        return;
    }
    const NoticeFile file = parseNoticeFile(bytes);
    const QDateTime now = clock->now();
    // The same reply is read one of two ways, chosen by the phase at the moment it arrives.
    if (!*promovaShow) {
        readAdvertisement(file, now);
        return;
    }
    readProgramVersion(file);
    for (const DatedKind& kind : kDatedKinds) {
        const DatedNotice notice = readDatedNotice(file, QLatin1String(kind.group));
        const NoticeOutcome outcome =
            judgeDatedNotice(notice, readSetting(kind.stored).toDateTime(), now);
        // Storing depends only on the outcome, not on the enabled setting, so a disabled kind
        // still has its notice dates recorded while staying silent.
        if (storesDate(outcome))
            writeSetting(kind.stored, notice.date);
        if (outcome == NoticeOutcome::Announce && readSetting(kind.enabled).toBool())
            emit(this->*kind.signal)(clampedDays(notice.validityDays), notice.date, notice.message);
    }
}

// "Version/Kivano" is stored by the updater once the version is installed, or when the user
// refuses it, so a failed download is offered again at the next cycle.
void ThreadKivanoInformations::readProgramVersion(const NoticeFile& file) {
    const QString version = file.value(QStringLiteral("MAJKIVANO"), QStringLiteral("Version"));
    // Returns early unless isNewerProgramVersion accepts the announced version against the stored
    // one and programVersion().
    if (!isNewerProgramVersion(version, readSetting(Setting::VersionKivano).toString(),
                               programVersion()))
        return;
    const QString address = file.value(QStringLiteral("MAJKIVANO"), QStringLiteral("Url"));
    // Sent before either update signal, with surrounding spaces trimmed; the message and the
    // address are not trimmed.
    emit programVersionAnnounced(version.trimmed());
    // NotifyKivano chooses between a message for the user, where each "%1" becomes the download
    // address, and programUpdating carrying the address. Both use -1 as the validity and the
    // current time as the date.
    if (readSetting(Setting::NotifyKivano).toBool()) {
        QString message = file.value(QStringLiteral("MAJKIVANO"), QStringLiteral("Message"));
        message.replace(QLatin1String("%1"), address);
        emit programUpdate(-1, clock->now(), message);
    } else {
        emit programUpdating(-1, clock->now(), address);
    }
}

void ThreadKivanoInformations::readAdvertisement(const NoticeFile& file, const QDateTime& now) {
    const QString group = QStringLiteral("ANNONCE");
    const DatedNotice notice = readDatedNotice(file, group);
    const NoticeOutcome outcome =
        judgeDatedNotice(notice, readSetting(Setting::VersionAnnonce).toDateTime(), now);
    if (storesDate(outcome))
        writeSetting(Setting::VersionAnnonce, notice.date);
    // Any outcome other than Announce, or an announced notice with a blank message, ends the phase
    // at once, so the regular cycle starts without waiting for a window.
    if (outcome != NoticeOutcome::Announce || notice.message.trimmed().isEmpty()) {
        endAdvertisementPhase();
        return;
    }
    // The advertisement window ends the phase when it is hidden.
    emit kivanoAnnonce(clampedDays(notice.validityDays), notice.date, notice.message,
                       file.value(group, QStringLiteral("Taille")));
}

void ThreadKivanoInformations::requestMessagesFile() {
    // While NotifyRepondeur is off, no request is made at all.
    if (!readSetting(Setting::NotifyRepondeur).toBool())
        return;
    const OrvaneAccount identity = currentIdentity();
    if (identity.userName.isEmpty() || identity.password.isEmpty())
        return; // nobody to log in as: no voicemail to check
    // The login reply arrives in readLogin, which only then asks for the voicemail page.
    pHttpRequest::instance(sessionOwner)->login(this, "readLogin");
}

void ThreadKivanoInformations::readLogin(QSettings* settings, bool error) {
    Q_UNUSED(settings);
    if (error) {
        emit alert(QStringLiteral(
            "Impossible de vous identifiez sur orvane, verification du repondeur impossible."));
        return;
    }
    auto* http = pHttpRequest::instance(sessionOwner);
    http->request(this, "readMessages",
                  QUrl(http->consoleBase + QStringLiteral("admin/tel/notification_tel.pl")),
                  QStringLiteral("GET"), ReplyKind::Bytes);
}

void ThreadKivanoInformations::readMessages(const QByteArray& page, bool error) {
    if (error) {
        emit alert(QStringLiteral("Impossible de verifier votre repondeur."));
        return;
    }
    // A page from which no count can be read gives neither a signal nor an alert.
    if (const std::optional<int> count = readVoicemailCount(page))
        emit newMessages(*count);
}
