/*
 * Qt Test suite for UIMain, the home window. Each test first creates a TestHome, then writes
 * settings and accounts, builds a UIMain, and checks it through its children found by object name,
 * its tray icon and menus, and the top-level UIAlert windows. Data-driven tests pair a `_data`
 * slot, whose rows QFETCH reads back, with the slot that checks them. The helpers below store
 * accounts and count or remove alerts between steps. Tests that close, hide or minimise the window
 * run the event loop through QApplication::exec or the QTRY macros, because those changes land
 * through queued events.
 */
#include "accounts.h"
#include "kvlabel.h"
#include "options.h"
#include "recorder.h"
#include "settings.h"
#include "testhome.h"
#include "uialert.h"
#include "uimain.h"
#include "uimonitor.h"
#include "uinotify.h"
#include "uitelevision.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTimer>

class TestUIMain : public QObject {
    Q_OBJECT

private:
    // Builds one OrvaneAccount per name, all with the password "pw" and 1 as the third field, and
    // stores the whole list in one call. Names are passed through as given, duplicates included.
    static void storeAccountNames(const QStringList& names) {
        QList<OrvaneAccount> accounts;
        for (const QString& name : names)
            accounts.append({name, QStringLiteral("pw"), 1});
        storeOrvaneAccounts(accounts);
    }
    // A widget adds 1 only when it is a UIAlert and also visible, because each bool converts to 0
    // or 1 before the sum. Hidden alerts are therefore not counted.
    static int openAlerts() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<UIAlert*>(widget) && widget->isVisible();
        return count;
    }
    // Deletes every top-level UIAlert so the next count starts from zero. topLevelWidgets returns
    // a list by value, so deleting inside the loop does not disturb the iteration.
    static void closeAlerts() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<UIAlert*>(widget))
                delete widget;
        }
    }

private slots:
    // Expected positions follow the order of the names array in the test. In normal mode the
    // buttons fill two columns, x 26 and 188, with rows 39 apart from y 88. In compact mode they
    // share one row at y 85, 42 apart: kvInvoice, kvPhone, kvEmail and kvTV take 18, 60, 102 and
    // 144, and the others take 186 through 312.
    void layoutSwitchPlacesEveryButton_data() {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QList<QPoint>>("positions");
        // kvInvoice, kvSubscribe, kvPhone, kvRate, kvEmail, kvRooterWifi, kvTV, kvNetwork
        QTest::newRow("normal") << false
                                << QList<QPoint>{{26, 88},  {188, 88},  {26, 127}, {188, 127},
                                                 {26, 166}, {188, 166}, {26, 205}, {188, 205}};
        QTest::newRow("compact") << true
                                 << QList<QPoint>{{18, 85},  {186, 85}, {60, 85},  {228, 85},
                                                  {102, 85}, {270, 85}, {144, 85}, {312, 85}};
    }

    void layoutSwitchPlacesEveryButton() {
        QFETCH(bool, small);
        QFETCH(QList<QPoint>, positions);
        TestHome home;
        UIMain window;
        // Switching to the opposite mode first means the checked layout always comes from a real
        // switch, whichever mode the window starts in.
        window.setSmall(!small);
        window.setSmall(small);
        const char* names[] = {"kvInvoice", "kvSubscribe",  "kvPhone", "kvRate",
                               "kvEmail",   "kvRooterWifi", "kvTV",    "kvNetwork"};
        // Every one of the eight buttons must exist, sit at its expected place and have both its
        // normal and its pushed picture loaded.
        for (int i = 0; i < 8; ++i) {
            auto* button = window.findChild<kvLabel*>(QLatin1String(names[i]));
            QVERIFY2(button, names[i]);
            QCOMPARE(button->pos(), positions[i]);
            QVERIFY2(!button->buttonNormalPixmap().isNull(), names[i]);
            QVERIFY2(!button->buttonPushedPixmap().isNull(), names[i]);
        }
        // The close button keeps the same place in both modes. The window must be exactly as large
        // as its background picture.
        QCOMPARE(window.findChild<kvLabel*>(QStringLiteral("kvClose"))->pos(), QPoint(348, 6));
        QCOMPARE(window.size(), window.backgroundPixmap().size());
    }

    void smallButtonToggles() {
        TestHome home;
        UIMain window;
        auto* toggle = window.findChild<kvLabel*>(QStringLiteral("kvSmall"));
        const QSize normalSize = window.size();
        // Clicks at (2, 2) inside the toggle. A second click must bring back the exact size the
        // window had before.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(window.isSmall());
        QVERIFY(window.size() != normalSize);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!window.isSmall());
        QCOMPARE(window.size(), normalSize);
    }

    void subscribePicturesFollowTheSetting() {
        TestHome home;
        UIMain window;
        auto* subscribe = window.findChild<kvLabel*>(QStringLiteral("kvSubscribe"));
        const QImage lineFeatures = subscribe->buttonNormalPixmap().toImage();
        // Turning the setting on and then laying the window out again must change the subscribe
        // picture. The test therefore expects the picture to be chosen again when the layout is
        // set, not only at construction.
        writeSetting(Setting::ShowSubscribe, true);
        window.setSmall(false);
        QVERIFY(subscribe->buttonNormalPixmap().toImage() != lineFeatures);
    }

    void trayMenuEntriesInOrder_data() {
        QTest::addColumn<QStringList>("mailboxes");
        QTest::addColumn<QStringList>("submenu");
        // With no mailbox saved, the e-mail submenu holds a single placeholder entry instead of
        // addresses.
        QTest::newRow("no mailbox") << QStringList() << QStringList{"Aucun e-mail configuré"};
        QTest::newRow("two mailboxes") << QStringList{"a@orvane.example", "b@orvane.example"}
                                       << QStringList{"a@orvane.example", "b@orvane.example"};
    }

    void trayMenuEntriesInOrder() {
        QFETCH(QStringList, mailboxes);
        QFETCH(QStringList, submenu);
        TestHome home;
        // Mailboxes are saved before the window exists, because the test expects the menu to be
        // built from the stored accounts at construction.
        for (const QString& name : mailboxes)
            saveMailAccount(name, QStringLiteral("pw"), QStringLiteral("imap"));
        UIMain window;
        QStringList texts;
        for (QAction* action : window.trayMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        QCOMPARE(texts,
                 (QStringList{"Factures", "E-mails", "Débit", "Moniteur", "Caractéristiques",
                              "Routeur / Wifi", "Téléphonie", "Infos réseau", "Télévision",
                              "Notifications récentes", "Vérifier maintenant", "--", "Quitter"}));
        // No tray entry may carry a keyboard shortcut.
        for (QAction* action : window.trayMenu()->actions())
            QVERIFY(action->shortcut().isEmpty());
        QStringList subTexts;
        for (QAction* action : window.emailMenu()->actions())
            subTexts << action->text();
        QCOMPARE(subTexts, submenu);
        QCOMPARE(window.trayIcon()->toolTip(), QStringLiteral("Kivano 4"));
    }

    // The tray tells the unread mail the mail checker counted, and stops when it is read.
    void trayToolTipTellsUnreadMail_data() {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("none") << 0 << QStringLiteral("Kivano 4");
        // One unread mail uses the singular wording, three use the plural, and zero leaves only
        // the plain name.
        QTest::newRow("one") << 1 << QStringLiteral("Kivano 4 — 1 e-mail non lu");
        QTest::newRow("three") << 3 << QStringLiteral("Kivano 4 — 3 e-mails non lus");
    }
    void trayToolTipTellsUnreadMail() {
        QFETCH(int, unread);
        QFETCH(QString, toolTip);
        TestHome home;
        UIMain window;
        window.setUnreadMailTotal(unread);
        QCOMPARE(window.trayIcon()->toolTip(), toolTip);
        // Going back to zero must restore the plain tooltip, not keep the last count.
        window.setUnreadMailTotal(0);
        QCOMPARE(window.trayIcon()->toolTip(), QStringLiteral("Kivano 4"));
    }

    // From the menu alone (tray hosts that never deliver a click), with the home window hidden:
    // "Moniteur" shows the one bandwidth monitor, again and again.
    void trayMenuOpensTheBandwidthMonitor() {
        TestHome home;
        UIMain window;
        QAction* monitor = nullptr;
        for (QAction* action : window.trayMenu()->actions())
            if (action->text() == QStringLiteral("Moniteur"))
                monitor = action;
        QVERIFY(monitor);
        QVERIFY(!monitor->icon().isNull());
        monitor->trigger();
        // A second trigger must reuse the open monitor, so exactly one UIMonitor child exists
        // afterwards.
        monitor->trigger();
        const QList<UIMonitor*> opened = window.findChildren<UIMonitor*>();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first()->isVisible());
        QVERIFY(!window.isVisible());
        // The opened monitor must be the object that UIMonitor::instance returns for this window.
        QCOMPARE(opened.first(), UIMonitor::instance(&window));
        delete opened.first();
    }

    void selectorsShowAccountsAndCurrentOne() {
        TestHome home;
        // Selects the second account before the window is built, so the selector has to open on it
        // rather than on the first entry.
        storeAccountNames({QStringLiteral("camille"), QStringLiteral("dominique")});
        selectOrvaneAccount(QStringLiteral("dominique"));
        UIMain window;
        window.show();
        auto* accounts = window.findChild<QComboBox*>(QStringLiteral("cbOrvaneAccounts"));
        auto* mails = window.findChild<QComboBox*>(QStringLiteral("cbEmailAccounts"));
        // Emitting textActivated below directly acts as the user picking "camille" in the combo
        // box.
        QCOMPARE(accounts->count(), 2);
        QCOMPARE(accounts->currentText(), QStringLiteral("dominique"));
        QCOMPARE(mails->count(), 1);
        QCOMPARE(mails->itemText(0), QStringLiteral("Aucun compte email."));

        // Picking another account makes it the identity.
        accounts->textActivated(QStringLiteral("camille"));
        QCOMPARE(currentIdentity().userName, QStringLiteral("camille"));
    }

    // An account is stored but none is selected, so the test expects the account selector to stay
    // empty.
    void incompleteIdentityLeavesSelectorsEmpty() {
        TestHome home;
        storeAccountNames({QStringLiteral("camille")});
        UIMain window;
        window.show();
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cbOrvaneAccounts"))->count(), 0);
    }

    void televisionOfferCheck_data() {
        QTest::addColumn<int>("connexion");
        QTest::addColumn<int>("alerts");
        // Each row maps an IdentifyConnexion value to the number of alerts expected: 2 and 3 raise
        // one, while 0, 1 and 5 raise none.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("5") << 5 << 0;
    }

    void televisionOfferCheck() {
        QFETCH(int, connexion);
        QFETCH(int, alerts);
        TestHome home;
        writeSetting(Setting::IdentifyConnexion, connexion);
        UIMain window;
        window.on_kvTV_clicked();
        QCOMPARE(openAlerts(), alerts);
        closeAlerts();
        // Offers 0 and 1 open the television window; the recorder exists from construction.
        QVERIFY(Recorder::instance());
        const QList<UITelevision*> television = window.findChildren<UITelevision*>();
        // The television window must be open and visible exactly when connexion is below 2. With 5
        // there is neither an alert nor a window.
        QCOMPARE(television.size() == 1 && television.first()->isVisible(), connexion < 2);
        for (UITelevision* opened : television)
            delete opened;
    }

    void trayClickShowsOnlyOnTrigger_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("shown");
        // Only QSystemTrayIcon::Trigger shows the home window; double, middle and context clicks
        // leave it hidden.
        QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << false;
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
        QTest::newRow("context") << int(QSystemTrayIcon::Context) << false;
    }

    void trayClickShowsOnlyOnTrigger() {
        QFETCH(int, reason);
        QFETCH(bool, shown);
        TestHome home;
        UIMain window;
        window.activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(window.isVisible(), shown);
    }

    void trayButtonWithoutTrayMinimises_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }

    void trayButtonWithoutTrayMinimises() {
        QFETCH(bool, tray);
        TestHome home;
        // Overrides tray detection for this window. Resetting it to nullopt at the end lets later
        // tests see the real availability again.
        UIMain::forceTrayAvailability(tray);
        UIMain window;
        window.show();
        window.on_kvSystray_clicked();
        // With a tray, the button hides the window. Without one, the window stays visible and must
        // be minimised.
        QCOMPARE(window.isVisible(), !tray);
        if (!tray)
            QVERIFY(window.windowState() & Qt::WindowMinimized);
        UIMain::forceTrayAvailability(std::nullopt);
    }

    // A minimised window is still "visible": the tray click restores it.
    void trayClickRestoresAMinimisedWindow() {
        TestHome home;
        UIMain window;
        QCOMPARE(window.windowType(), Qt::Window); // not a dialog: it has a taskbar entry
        window.show();
        window.showMinimized();
        // QTRY waits, because the minimised state arrives through the window system after
        // showMinimized returns.
        QTRY_VERIFY(window.isMinimized());
        window.activated(QSystemTrayIcon::Trigger);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    // The close button ends the run when no other window is open; with one open it only hides
    // the home window, and the run ends when that window closes.
    // A notification pop-up on screen does not count: it is no window the user works in.
    void closeButtonEndsTheRunOnceAlone_data() {
        QTest::addColumn<bool>("otherOpen");
        QTest::addColumn<bool>("popupShown");
        QTest::newRow("alone") << false << false;
        QTest::newRow("another window open") << true << false;
        QTest::newRow("a notification pop-up shown") << false << true;
    }

    void closeButtonEndsTheRunOnceAlone() {
        QFETCH(bool, otherOpen);
        QFETCH(bool, popupShown);
        TestHome home;
        storeAccountNames({QStringLiteral("camille")}); // no configuration dialog at show
        selectOrvaneAccount(QStringLiteral("camille"));
        // QPointer turns null if the window is deleted during the run. The delete at the end of
        // the test is then a no-op.
        QPointer<UIMain> window = new UIMain;
        window->show();
        QPointer<kvDialog> other;
        if (otherOpen) {
            other = new kvDialog(window, Qt::Dialog | Qt::FramelessWindowHint);
            other->show();
        }
        if (popupShown) {
            // The pop-up is parented to the home window and shown before the close click. It must
            // not keep the run alive.
            auto* popup = new UINotify(PopupKind::TeamMessage, window);
            popup->show();
        }
        bool hiddenMeanwhile = false;
        // A zero timer defers the click until exec is running, so the end of the run can be
        // observed. Without another window the lambda stops there. Otherwise it records whether
        // the home window was hidden, then closes the other window 50 ms later, which should end
        // the run.
        QTimer::singleShot(0, window, [&] {
            window->findChild<kvLabel*>(QStringLiteral("kvClose"))->clicked();
            if (!other)
                return;
            hiddenMeanwhile = !window->isVisible();
            QTimer::singleShot(50, other, [&] { other->close(); });
        });
        // A watchdog that exits with code 1 makes the next comparison fail instead of hanging the
        // suite.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); }); // never ends
        QCOMPARE(QApplication::exec(), 0);
        // hiddenMeanwhile is set only on the path where another window is open, so it stays false
        // in the other two rows.
        QCOMPARE(hiddenMeanwhile, otherOpen);
        delete window.data();
    }

    void webmailArrowNeedsAnAddress() {
        TestHome home;
        UIMain window;
        window.show();
        // No mail account is stored, so the arrow must neither open an alert nor fail.
        window.on_kvGoEmail_clicked(); // "Aucun compte email.": nothing happens, nothing breaks
        QCOMPARE(openAlerts(), 0);
    }

    void closeFlushesSettingsAndRemovesTheTray() {
        TestHome home;
        // Created on the heap because closing is expected to delete it; the guard below checks
        // that.
        auto* window = new UIMain;
        // Watches the tray icon so the test can see it hidden at once and destroyed later.
        QPointer<QSystemTrayIcon> tray = window->trayIcon();
        window->show();
        Options::instance()->setValue(QStringLiteral("Invoices/Path"), QStringLiteral("/tmp/x"));
        QPointer<UIMain> guard(window);
        window->close();
        QVERIFY(!tray || !tray->isVisible());
        // The tray may be gone already or only hidden at first; it must be destroyed once queued
        // events run.
        QTRY_VERIFY(!tray);
        QFile file(home.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The written ini file must contain the option value, so closing writes pending options to
        // disk.
        QVERIFY(file.readAll().contains("/tmp/x"));
        QTRY_VERIFY(!guard);
    }

    void instanceIsSingle() {
        TestHome home;
        // Two calls must return the same window. After deleting it, instance must build a new one,
        // which is deleted again so no window is left behind.
        UIMain* first = UIMain::instance();
        QCOMPARE(UIMain::instance(), first);
        delete first;
        QVERIFY(UIMain::instance() != nullptr);
        delete UIMain::instance();
    }
};

// QTEST_MAIN builds the QApplication that the widgets and the tray icon need.
QTEST_MAIN(TestUIMain)
#include "tst_uimain.moc"
