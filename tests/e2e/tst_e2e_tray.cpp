// The tray icon and every way of leaving, on a desktop with a tray host and a window manager.

#include "e2ecase.h"
#include "programwindows.h"
#include "simulatedconsole.h"

#include <QFileInfo>
#include <QPixmap>

#include <csignal>

using namespace e2e;
using namespace e2e::windows;

namespace {

// Puts the tray host back when a case that removed it ends, failed or not.
struct TrayComesBack {
    ~TrayComesBack() { Case::desktop().startTray(); }
};

} // namespace

class TrayCases : public Case {
    Q_OBJECT

private slots:
    void iconDocksAtTheTraySize() {
        QVERIFY(launch({QStringLiteral("--demo")}));
        const std::optional<WindowId> icon = waitForTrayIcon();
        QVERIFY(icon);
        const QRect slot = XWindows::traySlot(*icon);
        QCOMPARE(XWindows::geometry(*icon).size(), slot.size());
        QVERIFY(slot.height() >= VirtualDesktop::trayHeight - 4);
    }

    // The menu on screen is pixel for pixel the menu rebuilt from the entries in their order,
    // with their icons.
    // Shown while the demo's advertisement is still open: it keeps the user from nothing.
    void menuShowsTheEntriesInOrder() {
        QVERIFY(launch({QStringLiteral("--demo")}));
        QVERIFY(waitForWindow(kAdvertisement, 10000));
        const std::optional<WindowId> popup = openTrayMenu();
        QVERIFY(popup);
        const QRect area = XWindows::geometry(*popup);
        const QImage shown = desktop().screenshot().copy(area);
        const double difference = ReferenceMenu::difference(shown, trayMenu().picture());
        QVERIFY2(difference < 0.02,
                 qPrintable(QStringLiteral("%1 of the pixels differ").arg(difference)));
    }

    // Later windows add their rows here as they are wired.
    void menuEntryOpensItsWindow_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Factures") << "Factures" << kInvoices;
        QTest::newRow("Caractéristiques") << "Caractéristiques"
                                          << "Caractéristiques de votre ligne";
    }

    void menuEntryOpensItsWindow() {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QVERIFY(launchDemo());
        QVERIFY(chooseFromTrayMenu(entry));
        QVERIFY(waitForWindow(title, 10000));
    }

    // The advertisement is still open, its page perhaps still loading.
    void quitFromTheMenuEndsTheRun() {
        QVERIFY(launch({QStringLiteral("--demo")}));
        QVERIFY(waitForWindow(kAdvertisement, 10000));
        const QString profile = program().demoProfile();
        QVERIFY(QFileInfo(profile).isDir());
        QVERIFY(chooseFromTrayMenu(QStringLiteral("Quitter")));
        QVERIFY(program().waitForExit(2000));
        QVERIFY(program().exitedNormally());
        QCOMPARE(program().exitCode(), 0);
        QVERIFY(!QFileInfo::exists(profile));
        QCOMPARE(program().leftovers(), QStringList());
    }

    void trayClickRestoresTheMinimisedWindow() {
        const std::optional<WindowId> main = launchDemo();
        QVERIFY(main);
        user::click(*main, mainWindow::kMinimize);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::isMinimised(*main), patience(5000));
        QVERIFY(user::clickTrayIcon(kKivanoClass));
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::isViewable(*main) && !XWindows::isMinimised(*main),
                                 patience(5000));
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::activeWindow() == main, patience(5000));
    }

    void startModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("picture"); // empty: no window until the tray is clicked
        QTest::newRow("0 classique") << 0 << true << "kivanoV4.png";
        QTest::newRow("1 reduit") << 1 << true << "kivanoV4-reduit.png";
        QTest::newRow("2 systray") << 2 << true << "";
        QTest::newRow("2 without a tray host") << 2 << false << "kivanoV4.png";
    }

    void startModes() {
        QFETCH(int, mode);
        QFETCH(bool, tray);
        QFETCH(QString, picture);
        TrayComesBack trayComesBack;
        if (!tray)
            desktop().stopTray();
        SimulatedConsole console;
        console.prepare(program());
        program().setSetting(QStringLiteral("Kivano/Options/AutoStartMode"), mode);

        const bool trayOnly = picture.isEmpty();
        QVERIFY(launch({}, trayOnly));
        if (trayOnly) {
            // The window would have been mapped before the icon could dock.
            QVERIFY(XWindows::managedWindows(kMain).isEmpty());
            QVERIFY(user::clickTrayIcon(kKivanoClass));
            picture = QStringLiteral("kivanoV4.png");
        }
        const std::optional<WindowId> main = waitForWindow(kMain, 10000);
        QVERIFY(main);
        const QSize size =
            QPixmap(QStringLiteral(":/principale/Pictures/principale/") + picture).size();
        QCOMPARE(XWindows::geometry(*main).size(), size);
    }

    // Alone, the close button (or the window manager's close) ends the run. With another window
    // open it only hides the main window: the tray brings it back, and the run ends when the
    // last window closes.
    void closeButtonEndsTheRunOnceAlone_data() {
        QTest::addColumn<QString>("how"); // "button" or the window manager's "alt+F4"
        QTest::addColumn<bool>("otherOpen");
        QTest::newRow("button, alone") << "button" << false;
        QTest::newRow("alt+F4, alone") << "alt+F4" << false;
        QTest::newRow("button, invoices open") << "button" << true;
    }

    void closeButtonEndsTheRunOnceAlone() {
        QFETCH(QString, how);
        QFETCH(bool, otherOpen);
        std::optional<WindowId> main = launchDemo();
        QVERIFY(main);
        const QString profile = program().demoProfile();
        // The notices that follow the advertisement are no windows of the user's: the run ends
        // all the same while they are on screen.
        QVERIFY(waitForView(kPopup, {}, 10000, QStringLiteral("répondeur")));
        const auto closeMain = [&] {
            if (how == QLatin1String("button")) {
                user::click(*main, mainWindow::kClose);
            } else {
                // Focused first: the window manager closes the window in front. A click that
                // lands while the window manager is still busy with a new pop-up may not focus
                // it: the user clicks again.
                bool focused = false;
                for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
                    user::click(*main, mainWindow::kBackground);
                    focused = QTest::qWaitFor([&] { return XWindows::activeWindow() == main; },
                                              patience(3000));
                }
                QVERIFY2(focused, "the main window never became the active window");
                user::key(how);
            }
        };

        std::optional<WindowId> invoices;
        if (otherOpen) {
            user::click(*main, mainWindow::kInvoice);
            invoices = waitForWindow(kInvoices, 10000);
            QVERIFY(invoices);
            // The invoices, kept above the main window, cover it: the user moves them down.
            QVERIFY(uncover(*invoices, *main));
            closeMain();
            QVERIFY(waitForNoWindow(kMain, 5000));
            QVERIFY(program().isRunning());
            // Still there: the tray brings the window back.
            QVERIFY(user::clickTrayIcon(kKivanoClass));
            main = waitForWindow(kMain, 5000);
            QVERIFY(main);
            closeMain();
            QVERIFY(waitForNoWindow(kMain, 5000));
            QVERIFY(XWindows::isViewable(*invoices));
            user::click(*invoices, closeButtonOf(*invoices));
        } else {
            closeMain();
        }
        QVERIFY(program().waitForExit(5000));
        QVERIFY(program().exitedNormally());
        QCOMPARE(program().exitCode(), 0);
        QVERIFY(!QFileInfo::exists(profile));
    }

    void secondLaunchRaisesTheFirst() {
        SimulatedConsole console;
        console.prepare(program());
        QVERIFY(launch());
        const std::optional<WindowId> main = waitForWindow(kMain);
        QVERIFY(main);
        user::click(*main, mainWindow::kMinimize);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::isMinimised(*main), patience(5000));

        const std::unique_ptr<KivanoProcess> second = program().sameProfile();
        QVERIFY(second->start());
        QVERIFY(second->waitForExit(10000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->output().contains(QStringLiteral("déjà lancé")));
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::isViewable(*main) && !XWindows::isMinimised(*main),
                                 patience(5000));
        QVERIFY(program().isRunning());
    }

    void terminationSignalsEndTheRunCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationSignalsEndTheRunCleanly() {
        QFETCH(int, signal);
        QVERIFY(launch({QStringLiteral("--demo")}));
        const QString profile = program().demoProfile();
        program().signal(signal);
        QVERIFY(program().waitForExit(5000));
        QVERIFY(program().exitedNormally());
        QCOMPARE(program().exitCode(), 0);
        QVERIFY(!QFileInfo::exists(profile));
        QCOMPARE(program().leftovers(), QStringList());
    }
};

KIVANO_E2E_MAIN(TrayCases)
#include "tst_e2e_tray.moc"
