/*
 * Drives the Notify dispatcher and its UINotify pop-ups in a real QApplication, with a manual
 * clock, a fixed screen area and a fresh home per test. dispatcher() points the shared Notify at
 * the current test's window, clock and area, because init rebuilds those while the singleton lives
 * on. Tests then raise notices, move or click pop-ups and advance the clock by hand. placePopup is
 * checked directly; link clicks are caught by UrlCatcher and by replaced link targets, and the
 * history and the recent-notifications window are read back afterwards.
 */
#include "clock.h"
#include "kvlabel.h"
#include "notificationhistory.h"
#include "notify.h"
#include "notifyfixture.h"
#include "popupplacement.h"
#include "safetextbrowser.h"
#include "settings.h"
#include "shownmarkup.h"
#include "testhome.h"
#include "uinotify.h"
#include "uirecentnotifications.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// The screen area every test uses; the placement rows compute from its 1280 by 800 size.
const QRect kScreen(0, 0, 1280, 800);
// The pop-up size that popupsNeverTakeFocusNorATaskbarEntry asserts and that every placement row
// uses.
const QSize kPopup(181, 116);

// Records the addresses handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for each scheme, so QDesktopServices::openUrl calls its open slot
    // instead of the desktop. Any URL of these schemes that would reach the desktop lands in urls.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto", "ftp", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Unregisters on destruction, so no handler is left pointing at a deleted object.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "ftp", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> urls;

public slots:
    // A slot, because setUrlHandler invokes it by name.
    void open(const QUrl& url) { urls.append(url); }
};

// Only visible top-level UINotify widgets are returned; hidden ones are not counted.
QList<UINotify*> openPopups() {
    QList<UINotify*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<UINotify*>(widget); popup && popup->isVisible())
            popups.append(popup);
    }
    return popups;
}

// Deleted directly, so no pop-up carries over into the next test.
void closeAllPopups() {
    for (UINotify* popup : openPopups())
        delete popup;
}

} // namespace

class TestNotify : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<ManualClock> clock;
    // Created in init and deleted in cleanup. It is the parent handed to pop-ups and to the
    // voicemail target.
    QWidget* window = nullptr;

    // Set again at every call because Notify::instance() is shared by every test.
    Notify* dispatcher() {
        Notify* notify = Notify::instance();
        notify->setWindow(window);
        notify->setClock(clock.get());
        notify->setScreenArea(kScreen);
        return notify;
    }

private slots:
    void init() {
        home = std::make_unique<TestHome>();
        clock = std::make_unique<ManualClock>(NotifyFixture::now());
        window = new QWidget;
        // Puts the program's own link targets back, since linkRouting and
        // recentNotificationsLinksWork replace them on the shared instance.
        Notify::instance()->setLinkTargets(PopupLinkTargets::program());
    }

    void cleanup() {
        // Pop-ups go first because they were built with the window and clock that are deleted
        // next.
        closeAllPopups();
        // Drains the alerts this test left, so the next test counts only its own.
        NotifyFixture::takeAlerts();
        delete window;
        clock.reset();
        home.reset();
    }

    void placement_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("previous"); // (-1, -1): none
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QPoint>("expected");
        // 1280 - 181 = 1099, the x that puts the pop-up's right edge on the area's right edge.
        const int right = 1280 - 181;
        const QPoint none(-1, -1);
        QTest::newRow("fresh") << kScreen << none << false << QPoint(right, 800 - 116 - 34);
        // An undragged stack goes up by one pop-up height: 650 - 116 = 534.
        QTest::newRow("stacked above")
            << kScreen << QPoint(right, 650) << false << QPoint(right, 534);
        QTest::newRow("stack goes on past the middle")
            << kScreen << QPoint(right, 302) << false << QPoint(right, 186);
        // From 150 the next step would pass the top, so placement wraps to the bottom edge: 800 -
        // 116 = 684.
        QTest::newRow("wrap at the top")
            << kScreen << QPoint(right, 150) << false << QPoint(right, 800 - 116);
        // A pop-up dragged high up puts the next one below it, keeping its x: 50 + 116 = 166.
        QTest::newRow("dragged up: below it")
            << kScreen << QPoint(100, 50) << true << QPoint(100, 166);
        // A pop-up dragged low puts the next one above it: 600 - 116 = 484.
        QTest::newRow("dragged down: above it")
            << kScreen << QPoint(100, 600) << true << QPoint(100, 484);
        // Below 100 the pop-up would end at 216 + 116, past the bottom at 300, so it is pulled up
        // to 300 - 116 = 184.
        QTest::newRow("past the bottom of a small area")
            << QRect(0, 0, 1280, 300) << QPoint(right, 100) << true << QPoint(right, 184);
        // An x past the right edge is pulled back to 1099, and y steps above as usual.
        QTest::newRow("dragged off the right edge")
            << kScreen << QPoint(1250, 650) << true << QPoint(right, 534);
        // The area's origin counts too: x ends at 48 + 1232 - 181 and y at 30 + 770 - 150.
        QTest::newRow("panel on the left and top")
            << QRect(48, 30, 1232, 770) << none << false << QPoint(1280 - 181, 30 + 770 - 150);
    }

    void placement() {
        QFETCH(QRect, area);
        QFETCH(QPoint, previous);
        QFETCH(bool, dragged);
        QFETCH(QPoint, expected);
        std::optional<PreviousPopup> last;
        if (previous != QPoint(-1, -1))
            last = PreviousPopup{previous, dragged};
        QCOMPARE(placePopup(area, kPopup, last), expected);
    }

    void aDraggedPopupPlacesTheNextBelowIt() {
        Notify* notify = dispatcher();
        notify->teamMessageUpdate(3, {}, "un");
        // Moving the pop-up by hand counts as a drag.
        notify->lastPopup()->move(300, 40);
        notify->teamMessageUpdate(3, {}, "deux");
        // 40 + 116 = 156, so the next pop-up goes below the dragged one.
        QCOMPARE(notify->lastPopup()->pos(), QPoint(300, 156));
        QCOMPARE(readSetting(Setting::NotifyLastPosition).toPoint(), QPoint(300, 156));
    }

    void threeNoticesStackUpwards() {
        Notify* notify = dispatcher();
        notify->orvaboxUpdate(3, {}, "un");
        notify->orvaneActualityUpdate(3, {}, "deux");
        notify->teamMessageUpdate(3, {}, "trois");
        const QList<UINotify*> popups = openPopups();
        QCOMPARE(popups.size(), 3);
        QList<int> heights;
        for (UINotify* popup : popups) {
            QCOMPARE(popup->x(), 1280 - 181);
            heights.append(popup->y());
        }
        std::sort(heights.begin(), heights.end());
        // From 650 each new notice goes 116 higher: 650, 534 and 418.
        QCOMPARE(heights, (QList<int>{650 - 2 * 116, 650 - 116, 650}));
        notify->orvaboxUpdate(3, {}, "quatre");
        notify->orvaboxUpdate(3, {}, "cinq");
        // The fifth pop-up sits at 650 - 464 = 186, already above the middle of the 800-pixel
        // area.
        QCOMPARE(notify->lastPopup()->y(), 650 - 4 * 116); // no turning back at the middle
        notify->orvaboxUpdate(3, {}, "six");
        // 186 - 116 = 70 would be too high, so the sixth wraps to 684, as in the wrap-at-the-top
        // placement row.
        QCOMPARE(notify->lastPopup()->y(), 800 - 116); // wrapped to the bottom edge
        // Moves are remembered, placement does not read them.
        QCOMPARE(readSetting(Setting::NotifyLastPosition).toPoint(), notify->lastPopup()->pos());
    }

    void popupsNeverTakeFocusNorATaskbarEntry() {
        dispatcher()->alert("Un message");
        UINotify* popup = dispatcher()->lastPopup();
        QVERIFY(popup);
        // Together these checks keep a pop-up from taking keyboard focus or adding a taskbar entry
        // when it appears.
        QVERIFY(popup->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(popup->windowType(), Qt::Tool);
        QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(popup->informations()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(popup->size(), kPopup);
        QCOMPARE(popup->windowTitle(), QStringLiteral("Notification"));
    }

    // An alert names a mailbox as it was typed, markup and all.
    void alertsAreText() {
        const QString text = QStringLiteral("Echec a l'identification pour ") + kHostileMarkup;
        // The fixture's hostile markup must come out verbatim as text and have no markup effect in
        // the document.
        dispatcher()->alert(text);
        SafeTextBrowser* shown = dispatcher()->lastPopup()->informations();
        QCOMPARE(shown->toPlainText(), text);
        QCOMPARE(markupEffects(shown->document()), 0);
    }

    void kindsAndContents() {
        Notify* notify = dispatcher();
        notify->newEmails("bob@orvane.example", 3);
        UINotify* mail = notify->lastPopup();
        QCOMPARE(mail->kind(), PopupKind::Email);
        // The mailbox and its count appear in the shown text.
        QVERIFY(mail->informations()->toPlainText().contains(
            "bob@orvane.example : 3 message(s) non lu(s)."));
        // samePicture compares the background with the mail picture from the resources.
        QVERIFY(kvDialog::samePicture(mail->backgroundPixmap(),
                                      QPixmap(":/notify/Pictures/notify/emails.png")));

        notify->newMessages(2);
        UINotify* voicemail = notify->lastPopup();
        QCOMPARE(voicemail->kind(), PopupKind::Voicemail);
        QVERIFY(voicemail->informations()->toPlainText().contains("Vous avez 2 message(s)"));

        // Counts of 0 and -1 create no pop-up: the voicemail pop-up is still the last one, and
        // only two are open.
        notify->newMessages(0);
        notify->newMessages(-1);
        QCOMPARE(notify->lastPopup(), voicemail);
        QCOMPARE(openPopups().size(), 2);
    }

    void missingPictureLeavesNoBackground() {
        // ignoreMessage also fails the test if this warning is never printed.
        QTest::ignoreMessage(QtWarningMsg,
                             "Background pixmap not found: :/notify/Pictures/notify/");
        UINotify popup(3, window, clock.get());
        // Built directly rather than through Notify. backgroundFor(3) yields a path with no
        // picture behind it, so the background stays null.
        popup.setPixmaps(UINotify::backgroundFor(3), ":/boutons/Pictures/boutons/btn-fermer01.png",
                         ":/boutons/Pictures/boutons/btn-fermer02.png");
        QVERIFY(popup.backgroundPixmap().isNull());
    }

    void closesAfterFifteenSecondsUnlessThePointerRests() {
        Notify* notify = dispatcher();
        notify->teamMessageUpdate(3, {}, "un");
        QPointer<UINotify> first = notify->lastPopup();
        notify->teamMessageUpdate(3, {}, "deux");
        QPointer<UINotify> second = notify->lastPopup();
        // The pointer enters the second pop-up only.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(second, &enter);

        // One millisecond short of the lifetime the first pop-up is still up; the next millisecond
        // closes it.
        clock->advance(UINotify::kLifetimeMs - 1);
        QVERIFY(first->isVisible());
        clock->advance(1);
        // QTRY lets the event loop carry out the deletion; the QPointer turns null once the object
        // is gone.
        QTRY_VERIFY(first.isNull());
        // A resting pointer keeps the second pop-up open past its lifetime.
        QVERIFY(second && second->isVisible());

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(second, &leave);
        // After the pointer leaves, kLingerMs more closes it.
        clock->advance(UINotify::kLingerMs);
        QTRY_VERIFY(second.isNull());
    }

    void linkRouting_data() {
        // Unsigned, matching the PopupKind values handed to the UINotify constructor.
        QTest::addColumn<unsigned>("kind");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // handed to the desktop
        QTest::addColumn<QString>("target"); // webmail user or "voicemail"
        QTest::addColumn<bool>("alerted");
        QTest::newRow("news http") << PopupKind::Actuality << "http://www.orvane.example/a"
                                   << "http://www.orvane.example/a"
                                   << "" << false;
        QTest::newRow("team https") << PopupKind::TeamMessage << "https://x.example/"
                                    << "https://x.example/"
                                    << "" << false;
        QTest::newRow("box mailto") << PopupKind::OrvaBox << "mailto:aide@orvane.example"
                                    << "mailto:aide@orvane.example"
                                    << "" << false;
        // file, ftp and unknown schemes never reach the desktop; exactly one alert is raised
        // instead.
        QTest::newRow("file refused") << PopupKind::Actuality << "file:///etc/passwd"
                                      << ""
                                      << "" << true;
        QTest::newRow("ftp refused") << PopupKind::Alert << "ftp://x.example/"
                                     << ""
                                     << "" << true;
        QTest::newRow("unknown scheme") << PopupKind::TeamMessage << "kivano-inconnu:x"
                                        << ""
                                        << "" << true;
        // A link starting with # names a mailbox, and the text after the # goes to openWebmail.
        QTest::newRow("mail") << PopupKind::Email << "#bob@orvane.example"
                              << ""
                              << "bob@orvane.example" << false;
        // In a voicemail pop-up the link text does not matter: openVoicemail is called with the
        // window as parent.
        QTest::newRow("voicemail") << PopupKind::Voicemail << "fakeUrl"
                                   << ""
                                   << "voicemail" << false;
    }

    void linkRouting() {
        QFETCH(unsigned, kind);
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QFETCH(QString, target);
        QFETCH(bool, alerted);
        UrlCatcher catcher;
        QString reached;
        QWidget* voicemailParent = nullptr;
        PopupLinkTargets targets;
        targets.openWebmail = [&reached](const QString& user) {
            reached = user;
        };
        targets.openVoicemail = [&](QWidget* parent) {
            reached = QStringLiteral("voicemail");
            voicemailParent = parent;
        };
        Notify* notify = dispatcher();
        notify->setLinkTargets(targets);

        // Built by hand and wired to openLink as Notify's own pop-ups are, so the kind comes
        // straight from the row.
        QPointer<UINotify> popup = new UINotify(kind, window, clock.get());
        connect(popup, &UINotify::linkActivated, notify, &Notify::openLink);
        popup->show();
        // Calls the slot directly, as a click on the anchor would.
        popup->on_tbInformations_anchorClicked(QUrl(link));
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls.at(0), QUrl(opened));
        QCOMPARE(reached, target);
        if (target == QLatin1String("voicemail"))
            QCOMPARE(voicemailParent, window);
        const QStringList alerts = NotifyFixture::takeAlerts();
        QCOMPARE(alerts.size(), alerted ? 1 : 0);
        if (alerted)
            QCOMPARE(alerts.at(0),
                     QStringLiteral("Impossible de trouver l'application associée à ce schéma"));
        QTRY_VERIFY(popup.isNull()); // the pop-up closes in every case
    }

    // The update link is drawn on the pop-up's light panel: white would not show.
    void updateLinkStaysReadable() {
        Notify* notify = dispatcher();
        notify->programUpdate(-1, {}, "4.1 : <a href=\"http://maj.example/k\">l'installer</a>");
        const QString html = notify->lastPopup()->informations()->toHtml().toLower();
        QVERIFY(html.contains("l'installer"));
        // Lowercasing first makes the check catch #FFFFFF as well.
        QVERIFY2(!html.contains("#ffffff"), qPrintable(html));
    }

    void refusedUpdateIsNotOfferedAgain() {
        Notify* notify = dispatcher();
        // Records 4.1 as the announced version, which a refusal will store.
        notify->programVersionAnnounced("4.1");
        notify->programUpdate(-1, {}, "Nouvelle version");
        UINotify* popup = notify->lastPopup();
        QCOMPARE(popup->kind(), PopupKind::ProgramUpdate);
        // Closing by its timer is not a refusal.
        clock->advance(UINotify::kLifetimeMs);
        // Nothing is stored once the lifetime has elapsed.
        QVERIFY(readSetting(Setting::VersionKivano).toString().isEmpty());

        notify->programUpdate(-1, {}, "Nouvelle version");
        // A click on the close button is the refusal, and it stores the announced version.
        QTest::mouseClick(notify->lastPopup()->closeButton(), Qt::LeftButton);
        QCOMPARE(readSetting(Setting::VersionKivano).toString(), QStringLiteral("4.1"));
    }

    void remoteTextLoadsNoLocalFile() {
        QTemporaryDir dir;
        const QString secret = dir.filePath(QStringLiteral("secret.png"));
        // A real picture that the text could load if local paths were honoured.
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(secret));
        const QString team = QStringLiteral(":/notify/Pictures/notify/team.png");
        Notify* notify = dispatcher();
        // Five img tags and one CSS import, pointing at a device, at file URLs and at the
        // temporary picture. Only the qrc resource may load.
        notify->teamMessageUpdate(3, {},
                                  "<img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
                                  "<style>@import url(/dev/zero);</style><img src=\"" +
                                      secret + "\"><img src=\"file://" + secret +
                                      "\"><img src=\"qrc" + team + "\">");
        UINotify* popup = notify->lastPopup();
        popup->grab(); // lays out and paints with the pictures it could load
        // Every picture that could not be loaded lays out as 1 by 1. The import adds no image,
        // which leaves five sizes.
        const QSize nothing(1, 1);
        QCOMPARE(pictureSizes(popup->informations()->document()),
                 (QList<QSize>{nothing, nothing, nothing, nothing, QImage(team).size()}));
    }

    void recentNotificationsKeepTheLastThirty() {
        Notify* notify = dispatcher();
        // Alerts are not kept in the history.
        notify->alert("Les alertes ne sont pas des notices");
        // One minute apart, so each entry gets its own time.
        for (int i = 0; i < 32; ++i) {
            clock->advance(60000);
            notify->teamMessageUpdate(3, {}, QStringLiteral("message %1").arg(i));
        }
        const QList<PastNotification> notices = NotificationHistory::load();
        // Of 32 notices, messages 31 down to 2 remain, newest first. That is 30 entries, so the
        // two oldest were dropped.
        QCOMPARE(notices.size(), NotificationHistory::kKept);
        QVERIFY(notices.first().html.contains("message 31"));
        QVERIFY(notices.last().html.contains("message 2"));
        // Each entry carries the clock time at which it was shown.
        QCOMPARE(notices.first().date, clock->now());
        QCOMPARE(notices.first().kind, PopupKind::TeamMessage);
    }

    void recentNotificationsLinksWork() {
        UrlCatcher catcher;
        QString reached;
        PopupLinkTargets targets;
        targets.openWebmail = [&reached](const QString& user) {
            reached = user;
        };
        Notify* notify = dispatcher();
        notify->setLinkTargets(targets);
        notify->newEmails("bob@orvane.example", 1);
        notify->orvaneActualityUpdate(3, {},
                                      "<a href=\"http://www.orvane.example/n?a=1&b=2\">lire</a>");

        UIRecentNotifications* recent = UIRecentNotifications::instance(window);
        const QString text = recent->browser()->toPlainText();
        // Newest first: the news added last comes before the mail.
        QVERIFY(text.indexOf("lire") < text.indexOf("bob@orvane.example")); // newest first
        // Each entry shows its date.
        QVERIFY(text.contains("2024"));

        QList<QUrl> links;
        QTextDocument* document = recent->browser()->document();
        // Walks every fragment of every block and keeps each anchor target: one for the mail entry
        // and one for the news link.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
                if (piece.fragment().charFormat().isAnchor())
                    links.append(QUrl(piece.fragment().charFormat().anchorHref()));
            }
        }
        QCOMPARE(links.size(), 2);
        for (const QUrl& link : std::as_const(links))
            emit recent->browser()->anchorClicked(link);
        // Only the http link reaches the desktop, with its query intact.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("http://www.orvane.example/n?a=1&b=2")});
        // The mail entry's link reaches webmail with the mailbox name.
        QCOMPARE(reached, QStringLiteral("bob@orvane.example"));
        delete recent;
    }
};

QTEST_MAIN(TestNotify)
#include "tst_notify.moc"
