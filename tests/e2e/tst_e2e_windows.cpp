// The main window's buttons and the windows they open, under a window manager, against the
// simulated console.

#include "e2ecase.h"
#include "notifypages.h"
#include "programwindows.h"
#include "simulatedconsole.h"

#include <csignal>

using namespace e2e;
using namespace e2e::windows;

class WindowCases : public Case {
    Q_OBJECT

    // The demo's main window, and the window its `button` opens.
    struct Opened {
        std::optional<WindowId> main;
        std::optional<WindowId> window;
    };
    Opened openFromTheMainWindow(QPoint button, const QString& title) {
        Opened opened;
        opened.main = launchDemo();
        if (!opened.main)
            return opened;
        user::click(*opened.main, button);
        opened.window = waitForWindow(title, 10000);
        return opened;
    }

private slots:
    // Later windows add their rows here as they are wired.
    void buttonOpensItsWindowOnce_data() {
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("kvInvoice") << mainWindow::kInvoice << kInvoices;
        QTest::newRow("kvSubscribe") << mainWindow::kSubscribe << kLineFeatures;
    }

    void buttonOpensItsWindowOnce() {
        QFETCH(QPoint, button);
        QFETCH(QString, title);
        const auto [main, opened] = openFromTheMainWindow(button, title);
        QVERIFY(main && opened);
        QVERIFY(uncover(*opened, *main));
        user::click(*main, button);
        // The compact layout comes after the second click has been handled.
        const QSize normalSize = XWindows::geometry(*main).size();
        user::click(*main, mainWindow::kSmall);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::geometry(*main).size() != normalSize, patience(5000));
        QCOMPARE(XWindows::managedWindows(title).size(), 1);
    }

    // Both windows are opened while the first login is still unanswered: each gets its own
    // login's answer, and every page they ask for goes out with the session's tokens.
    void windowsOpenedDuringOneLoginBothFill() {
        SimulatedConsole console;
        ConsoleSimulator& sim = console.simulator();
        sim.setSlowDelayMs(underValgrind() ? 8000 : 1500);
        sim.setFault("login/login.pl", ConsoleSimulator::Fault::Slow);
        console.prepare(program());
        QVERIFY(launch());
        const std::optional<WindowId> main = waitForWindow(kMain);
        QVERIFY(main);

        // Both clicks land before the program can answer the first: as on a busy machine.
        program().signal(SIGSTOP);
        user::click(*main, mainWindow::kInvoice);
        user::click(*main, mainWindow::kSubscribe);
        program().signal(SIGCONT);
        QVERIFY(waitForWindow(kInvoices, 5000));
        QVERIFY(waitForWindow(kLineFeatures, 5000));
        QCOMPARE(sim.count("conso/liste-factures.pl"), 0); // the first login is still out

        // The background voicemail check logs in on its own too: every login is answered by
        // the one page it was made for, each window's once.
        const auto pagesAfterLogin = [&sim] {
            return sim.count("conso/liste-factures.pl") + sim.count("suivi/suivi_techgrrr.pl") +
                   sim.count("admin/tel/notification_tel.pl");
        };
        QTRY_VERIFY_WITH_TIMEOUT(sim.count("conso/liste-factures.pl") == 1 &&
                                     sim.count("suivi/suivi_techgrrr.pl") == 1 &&
                                     sim.count("login/login.pl") == pagesAfterLogin(),
                                 patience(15000));
        // Console pages carry the session's tokens; the maker's site (its notices) never gets
        // them.
        QVERIFY(sim.count(sim::notify::kNoticePath) > 0);
        for (const ConsoleSimulator::Received& request : sim.received()) {
            if (request.path.startsWith("login/"))
                continue;
            const bool toMaker = request.path == sim::notify::kNoticePath;
            const bool tokens =
                !request.query.value("id").isEmpty() && !request.query.value("idt").isEmpty();
            const bool tokensSent = request.query.contains("id") || request.query.contains("idt");
            QVERIFY2(toMaker ? !tokensSent : tokens, request.path.constData());
        }
        QVERIFY(XWindows::shownWindows(kAlert).isEmpty());
        // And both show what they read: the invoice history, the line's address.
        QVERIFY(waitForView(kInvoices, [](const WindowView& window) {
            return !window.rows(QStringLiteral("twInvoices")).isEmpty();
        }));
        QVERIFY(waitForView(kLineFeatures, [](const WindowView& window) {
            return !window.text(QStringLiteral("lIP2")).isEmpty();
        }));
    }

    // The configuration dialog is modal for the main window; its alert stays above it when the
    // user clicks the dialog.
    void alertStaysAboveItsDialog() {
        SimulatedConsole console;
        console.prepare(program(), false); // no account: the dialog opens at start
        QVERIFY(launch());
        const std::optional<WindowId> dialog = waitForWindow(kConfigure, 10000);
        QVERIFY(dialog);
        user::click(*dialog, configureDialog::kSave); // no current account: an alert
        const std::optional<WindowId> alert = waitForWindow(kAlert, 5000);
        QVERIFY(alert);
        QVERIFY(XWindows::transientFor(*alert) == dialog);

        user::click(*dialog, configureDialog::kMenuOptions);
        QVERIFY(settle());
        const QList<WindowId> stack = XWindows::stacking();
        QVERIFY2(stack.indexOf(*alert) > stack.indexOf(*dialog), "the alert went below");
    }

    void draggingTheBackgroundMovesTheWindow() {
        const std::optional<WindowId> main = launchDemo();
        QVERIFY(main);
        const QRect before = XWindows::geometry(*main);
        const QPoint move(120, 90);
        user::drag(before.topLeft() + mainWindow::kBackground,
                   before.topLeft() + mainWindow::kBackground + move);
        QTRY_COMPARE_WITH_TIMEOUT(XWindows::geometry(*main).topLeft(), before.topLeft() + move,
                                  patience(5000));
    }

    void escapeClosesADialog_data() {
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("invoices") << mainWindow::kInvoice << kInvoices;
        QTest::newRow("configuration") << mainWindow::kConfigure << kConfigure;
    }

    void escapeClosesADialog() {
        QFETCH(QPoint, button);
        QFETCH(QString, title);
        const auto [main, dialog] = openFromTheMainWindow(button, title);
        QVERIFY2(main && dialog,
                 qPrintable(QStringLiteral("shown: ") + program().view().titles().join(u',')));
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::activeWindow() == dialog, patience(5000));
        user::key(QStringLiteral("Escape"));
        QVERIFY(waitForNoWindow(title, 5000));
        QVERIFY(XWindows::isViewable(*main));
        QVERIFY(program().isRunning());
    }

    void terminationDuringAPageLoadLeavesNothing() {
        SimulatedConsole console;
        ConsoleSimulator& sim = console.simulator();
        sim.setFault("conso/liste-factures.pl", ConsoleSimulator::Fault::Stall);
        console.prepare(program());
        QVERIFY(launch());
        const std::optional<WindowId> main = waitForWindow(kMain);
        QVERIFY(main);
        user::click(*main, mainWindow::kInvoice);
        QTRY_VERIFY_WITH_TIMEOUT(sim.count("conso/liste-factures.pl") == 1, patience(10000));
        program().signal(SIGTERM);
        QVERIFY(program().waitForExit(5000));
        QVERIFY(program().exitedNormally());
        QCOMPARE(program().exitCode(), 0);
        QCOMPARE(program().leftovers(), QStringList());
    }
};

KIVANO_E2E_MAIN(WindowCases)
#include "tst_e2e_windows.moc"
