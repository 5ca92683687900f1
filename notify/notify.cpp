/*
 * Builds the one pop-up dispatcher and turns mail, voicemail, notice and update events into
 * UINotify pop-ups or an advertisement window. showPopup places each new pop-up relative to the
 * latest one still open, wires its link and dismissal signals to openLink and popupDismissed, and
 * records it in the history unless it is an alert. Network text gets a black font and has its
 * links recoloured for the light panels, while the program's own alert text is HTML-escaped. The
 * version handed to the updater, and stored when the user dismisses the update pop-up, is the one
 * programVersionAnnounced last set; it stays empty until then.
 */
#include "notify.h"

#include "clock.h"
#include "htmlhelpers.h"
#include "notificationhistory.h"
#include "popupplacement.h"
#include "programupdater.h"
#include "safetextbrowser.h"
#include "settings.h"
#include "threadkivanoinformations.h"
#include "uialert.h"
#include "uinotify.h"
#include "uipublicity.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

namespace {

const QString kCloseNormal = QStringLiteral(":/boutons/Pictures/boutons/btn-fermer01.png");
const QString kClosePushed = QStringLiteral(":/boutons/Pictures/boutons/btn-fermer02.png");

// A function-local static, so it exists before first use. QPointer clears itself when the
// dispatcher is destroyed, and instance() then builds a new one.
QPointer<Notify>& shared() {
    static QPointer<Notify> dispatcher;
    return dispatcher;
}

QString recoloured(const QString& html, const char* colour) {
    return QString::fromUtf8(colorLinks(html.toUtf8(), QLatin1String(colour)));
}

// Links of notices and updates read on the pop-ups' light panels (white would vanish there).
constexpr char kNoticeLinkColour[] = "#0050A0";

QString noticeContent(const QString& text) {
    return recoloured(QStringLiteral("<font color=\"#000000\">%1</font>").arg(text),
                      kNoticeLinkColour);
}

// Links of notices from the network open in the browser or the mail program, nothing else.
bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

} // namespace

// `parent` counts only when the dispatcher is created; later calls return the existing one and
// ignore it.
Notify* Notify::instance(QObject* parent) {
    if (!shared())
        shared() = new Notify(parent);
    return shared();
}

Notify::Notify(QObject* parent)
    : QObject(parent)
    , clock(Clock::system())
    , links(PopupLinkTargets::program())
    , programUpdater(new ProgramUpdater(this)) {
    // Installed by the package manager: Kivano cannot replace itself, the user is told once.
    connect(programUpdater, &ProgramUpdater::packageManaged, this, [this](const QString& version) {
        alert(QStringLiteral("Une nouvelle version de Kivano est disponible. Kivano a été "
                             "installé par le gestionnaire de paquets : mettez-le à jour avec "
                             "celui-ci."));
        // Stored in the same setting that dismissing the update pop-up writes.
        if (!version.isEmpty())
            writeSetting(Setting::VersionKivano, version);
    });
}

void Notify::setWindow(QWidget* window) {
    owner = window;
    programUpdater->setWindow(window);
}

Notify::~Notify() = default;

UINotify* Notify::lastPopup() const {
    return latest;
}

void Notify::setClock(Clock* newClock) {
    // A null clock brings back the system clock, so showPopup never meets a null clock.
    clock = newClock ? newClock : Clock::system();
}

QRect Notify::screenArea() const {
    if (fixedArea.isValid())
        return fixedArea;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024x768 area at the origin is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

UINotify* Notify::showPopup(unsigned kind, const QString& content, bool remembered) {
    auto* popup = new UINotify(kind, owner, clock);
    popup->setPixmaps(UINotify::backgroundFor(kind), kCloseNormal, kClosePushed);
    std::optional<PreviousPopup> previous;
    // `latest` is a QPointer, so once the previous pop-up is closed there is no previous, and the
    // new one goes back to the corner. The previous pop-up counts as dragged when it no longer
    // sits where placePopup put it.
    if (latest)
        previous = PreviousPopup{latest->pos(), latest->pos() != latestPlacedAt};
    latestPlacedAt = placePopup(screenArea(), popup->size(), previous);
    popup->move(latestPlacedAt);
    latest = popup;
    popup->informations()->setNetworkHtml(content);
    connect(popup, &UINotify::linkActivated, this, &Notify::openLink);
    connect(popup, &UINotify::dismissed, this, &Notify::popupDismissed);
    popup->startLifetime();
    popup->show();
    // A failed history write is ignored: the pop-up is shown either way.
    if (remembered)
        NotificationHistory::record({kind, clock->now(), content});
    emit popupShown(popup);
    return popup;
}

// Alerts are the program's own sentences, some naming a mailbox from the settings: text.
void Notify::alert(const QString& text) {
    // Escaping makes a mailbox name from the settings show as typed. Alerts are not recorded in
    // the history.
    showPopup(PopupKind::Alert, text.toHtmlEscaped(), false);
}

void Notify::newEmails(const QString& userName, int count) {
    const QString name = userName.toHtmlEscaped();
    // The escaped name is both the link's fragment and its text; openLink reads the fragment back
    // as the mailbox to open.
    const QString content =
        QStringLiteral("<font color=\"#000000\"><a href=#%1>%2</a> : %3 message(s) non "
                       "lu(s).</font>")
            .arg(name, name, QString::number(count));
    showPopup(PopupKind::Email, recoloured(content, "#0000FF"));
}

void Notify::programUpdate(int validity, const QDateTime& date, const QString& message) {
    // Only the message is shown; validity and date are not used here.
    Q_UNUSED(validity);
    Q_UNUSED(date);
    showPopup(PopupKind::ProgramUpdate,
              recoloured(QStringLiteral("<font color=\"#0000FF\">%1</font>").arg(message),
                         kNoticeLinkColour));
}

void Notify::programUpdating(int validity, const QDateTime& date, const QString& address) {
    Q_UNUSED(validity);
    Q_UNUSED(date);
    // The address is passed as received (the updater replaces its %1), with the last announced
    // version, empty if none.
    programUpdater->start(address, announcedVersion);
}

void Notify::orvaboxUpdate(int validity, const QDateTime& date, const QString& text) {
    Q_UNUSED(validity);
    Q_UNUSED(date);
    showPopup(PopupKind::OrvaBox, noticeContent(text));
}

void Notify::orvaneActualityUpdate(int validity, const QDateTime& date, const QString& text) {
    Q_UNUSED(validity);
    Q_UNUSED(date);
    showPopup(PopupKind::Actuality, noticeContent(text));
}

void Notify::teamMessageUpdate(int validity, const QDateTime& date, const QString& text) {
    Q_UNUSED(validity);
    Q_UNUSED(date);
    showPopup(PopupKind::TeamMessage, noticeContent(text));
}

void Notify::kivanoAnnonce(int validity, const QDateTime& date, const QString& address,
                           const QString& size) {
    Q_UNUSED(validity);
    Q_UNUSED(date);
    // Only http and https pages are opened. Any other address, an empty one included, ends the
    // advertisement step at once so the poller is not left waiting.
    const QUrl page(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = page.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        emit advertisementFinished(); // nothing we would fetch: polling goes on
        return;
    }
    // Not modal: an advertisement must never keep the user from the program, its tray menu
    // ("Quitter" included) or its other windows, even while its page is still loading.
    UIPublicity* window = UIPublicity::instance(size, page, owner);
    // UniqueConnection keeps advertisementFinished to one emission per hide even if instance()
    // returns a window that is already connected.
    connect(window, &UIPublicity::hidden, this, &Notify::advertisementFinished,
            Qt::UniqueConnection);
    window->show();
}

void Notify::newMessages(int count) {
    // A zero or negative count shows no pop-up.
    if (count <= 0)
        return;
    // The link target is never read: openLink ignores the URL for voicemail pop-ups.
    const QString content = QStringLiteral("Vous avez <font color=\"red\">%1</font> message(s) "
                                           "sur votre répondeur.\nCliquez <a "
                                           "href=\"fakeUrl\">ici</a> pour les lire.")
                                .arg(count);
    showPopup(PopupKind::Voicemail, recoloured(content, "#000000"));
}

void Notify::programVersionAnnounced(const QString& version) {
    announcedVersion = version;
}

// The user closed the update pop-up: that version is not offered again.
void Notify::popupDismissed(unsigned kind) {
    // Only the update pop-up does this, and only once a version has been announced.
    if (kind == PopupKind::ProgramUpdate && !announcedVersion.isEmpty())
        writeSetting(Setting::VersionKivano, announcedVersion);
}

void Notify::openLink(unsigned kind, const QUrl& url) {
    switch (kind) {
    case PopupKind::Email:
        if (links.openWebmail)
            links.openWebmail(url.fragment(QUrl::FullyDecoded));
        return;
    case PopupKind::ProgramUpdate:
        // The link is the notice's address, %1 included (QUrl keeps it as "%251").
        programUpdating(-1, QDateTime(), QUrl::fromPercentEncoding(url.toEncoded()));
        return;
    case PopupKind::Voicemail:
        if (links.openVoicemail)
            links.openVoicemail(owner);
        return;
    default:
        // For the other kinds, only http, https and mailto links go to the desktop. Any other
        // scheme, or an open that fails, shows the same alert.
        if (!isWebLink(url) || !QDesktopServices::openUrl(url))
            UIAlert::alert(owner,
                           QStringLiteral("Impossible de trouver l'application associée à ce "
                                          "schéma"));
        return;
    }
}

// Qt's default connection type queues the slots into the notifier's thread when the poller lives
// in another thread.
void connectToNotify(ThreadKivanoInformations* poller, Notify* notify) {
    using T = ThreadKivanoInformations;
    QObject::connect(poller, &T::alert, notify, &Notify::alert);
    QObject::connect(poller, &T::programVersionAnnounced, notify, &Notify::programVersionAnnounced);
    QObject::connect(poller, &T::programUpdate, notify, &Notify::programUpdate);
    QObject::connect(poller, &T::programUpdating, notify, &Notify::programUpdating);
    QObject::connect(poller, &T::orvaboxUpdate, notify, &Notify::orvaboxUpdate);
    QObject::connect(poller, &T::orvaneActualityUpdate, notify, &Notify::orvaneActualityUpdate);
    QObject::connect(poller, &T::teamMessageUpdate, notify, &Notify::teamMessageUpdate);
    QObject::connect(poller, &T::kivanoAnnonce, notify, &Notify::kivanoAnnonce);
    QObject::connect(poller, &T::newMessages, notify, &Notify::newMessages);
    QObject::connect(notify, &Notify::advertisementFinished, poller, &T::setPromovaShow);
}
