/*
 * Tests how Kivano starts and ends: the display mode and tray handling, closing every window and
 * flushing settings at the end, recovery from a damaged settings file, the one-time first-launch
 * notice sent to the maker server, and single-instance locking, both in-process and between
 * processes started from the built executable. Each slot gets a fresh TestHome in init. Cleanup
 * deletes the main window, lifts the forced tray availability and only then drops the home, so
 * settings written as windows close land in the home of the test that made them.
 */
#include "consolesimulator.h"
#include "options.h"
#include "phttprequest.h"
#include "settings.h"
#include "singleinstance.h"
#include "startup.h"
#include "testhome.h"
#include "uimain.h"

#include <QDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <optional>

class TestStartup : public QObject {
    Q_OBJECT

private:
    // Going through a QPointer makes an already destroyed window read as null, and deleting null
    // does nothing.
    static void closeMainWindow() {
        QPointer<UIMain> window = UIMain::instance();
        delete window;
    }

    // Each test runs in a private home that outlives its windows: they write the settings
    // as they close, which must never reach another home.
    std::optional<TestHome> privateHome;
    // Valid only between init and cleanup, while the optional holds a home.
    TestHome& home() { return *privateHome; }

private slots:
    void init() { privateHome.emplace(); }

    void cleanup() {
        closeMainWindow();
        UIMain::forceTrayAvailability(std::nullopt);
        // Dropped after the window is deleted, so the window's closing writes still reach this
        // home.
        privateHome.reset();
    }

    // Expected results: mode 2 hides the window only when a tray exists, and without a tray the
    // window stays visible; mode 1 gives the small window; the out-of-range mode 5 behaves like
    // mode 0.
    void displayMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("small");
        QTest::newRow("0 classique") << 0 << true << true << false;
        QTest::newRow("1 reduit") << 1 << true << true << true;
        QTest::newRow("2 systray") << 2 << true << false << false;
        QTest::newRow("2 without tray") << 2 << false << true << false;
        QTest::newRow("5 out of range") << 5 << true << true << false;
    }

    void displayMode() {
        QFETCH(int, mode);
        QFETCH(bool, tray);
        QFETCH(bool, visible);
        QFETCH(bool, small);
        // Marking the first launch as done keeps this start from sending the first-launch notice.
        writeSetting(Setting::FirstLaunch, true);
        writeSetting(Setting::AutoStartMode, mode);
        UIMain::forceTrayAvailability(tray);
        UIMain* window = startKivano();
        QCOMPARE(window->windowTitle(), QStringLiteral("Kivano 4"));
        QCOMPARE(window->isVisible(), visible);
        QCOMPARE(window->isSmall(), small);
        // The icon is expected visible in every row, including the row where the tray is forced
        // unavailable.
        QVERIFY(window->trayIcon()->isVisible());
    }

    // The end of every run: every window goes, the main window last, and the settings reach the
    // disk, those written by windows as they go included.
    void finishClosesEverythingAndFlushes() {
        // This local home nests inside the per-test one, and the on-disk check below reads this
        // home's ini file.
        TestHome home;
        writeSetting(Setting::FirstLaunch, true);
        QPointer<UIMain> window = startKivano();
        // A parentless dialog: finishing must also close top-level windows that are not children
        // of the main window.
        QPointer<QDialog> orphan = new QDialog;
        orphan->show();
        QPointer<QDialog> child = new QDialog(window);
        // This setting is written while the child is being destroyed, so the on-disk check proves
        // the flush happens after every window has gone.
        connect(child, &QObject::destroyed, [] {
            Options::instance()->setValue(QStringLiteral("Invoices/Path"), QStringLiteral("/x"));
        });
        finishKivano(window);
        QVERIFY(!window);
        QVERIFY(!orphan);
        QVERIFY(!child);
        // A fresh QSettings reads the file itself, not the in-memory options.
        QSettings onDisk(home.iniPath(), QSettings::IniFormat);
        QCOMPARE(onDisk.value(QStringLiteral("Invoices/Path")).toString(), QStringLiteral("/x"));
    }

    void damagedSettingsFileNeverStopsStartUp() {
        QDir().mkpath(home().dataPath());
        QFile file(home().iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content holds a NUL byte, a 0xff byte and an unclosed section header; writing sizeof
        // minus one keeps the embedded NUL, which a strlen-based write would cut off.
        static const char damaged[] = "[Kivano\x00\xff\nOptions\\AutoStartMode=\n[";
        file.write(damaged, sizeof(damaged) - 1);
        file.close();
        // Reloaded so the options actually parse the damaged file before start-up.
        TestHome::reloadOptions();
        writeSetting(Setting::FirstLaunch, true);
        UIMain* window = startKivano();
        QVERIFY(window->isVisible());
        // Exactly one copy matching Kivano.ini.corrupt-* is expected beside the settings file.
        QCOMPARE(QDir(home().dataPath()).entryList({QStringLiteral("Kivano.ini.corrupt-*")}).size(),
                 1);
    }

    void firstLaunchNoticeIsSentOnce() {
        ConsoleSimulator simulator;
        QVERIFY(simulator.start());
        // Points the maker base at the local simulator so the notice can be counted.
        overrideSettingForThisRun(Setting::MakerBase, simulator.makerBase().toString());
        QSignalSpy received(&simulator, &ConsoleSimulator::requestReceived);

        startKivano();
        QVERIFY(readSetting(Setting::FirstLaunch).toBool()); // set at once, not on the reply
        // The notice reaches the server exactly once for this first start.
        QTRY_COMPARE(simulator.count("first.php"), 1);

        closeMainWindow(); // the session goes with the main window
        startKivano();
        // The session sends in queue order: a notice sent at this start would arrive first.
        simulator.setMakerPage("later.txt", "ok");
        pHttpRequest* session = pHttpRequest::instance(UIMain::instance());
        // This request goes through the same session as any notice; once it has arrived, a notice
        // from this start would already be counted, so first.php staying at 1 proves none was
        // sent.
        session->request(nullptr, nullptr, QUrl(session->makerBase + QStringLiteral("later.txt")),
                         QStringLiteral("GET"), ReplyKind::Settings);
        QTRY_COMPARE(simulator.count("later.txt"), 1);
        QCOMPARE(simulator.count("first.php"), 1);
    }

    void firstLaunchFailureIsSilent() {
        // An address where no server is expected to answer: the flag must still be set and
        // start-up must go on.
        overrideSettingForThisRun(Setting::MakerBase, QStringLiteral("http://127.0.0.1:1/"));
        startKivano();
        QVERIFY(readSetting(Setting::FirstLaunch).toBool());
    }

    void secondCopyRaisesTheFirst() {
        // Locks are keyed by path: a second instance on the same path fails to acquire and makes
        // the first raise, while a different path acquires independently.
        SingleInstance first(home().path());
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(home().path());
        QVERIFY(!second.acquire());
        QTRY_COMPARE(raised.count(), 1);

        SingleInstance otherProfile(home().path() + QStringLiteral("/other"));
        QVERIFY(otherProfile.acquire());
    }

    void helpAndVersionNeedNoDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("version") << "--version" << QByteArray("Kivano 4.0");
        QTest::newRow("help") << "--help" << QByteArray("--demo");
    }

    void helpAndVersionNeedNoDisplay() {
        QFETCH(QString, option);
        QFETCH(QByteArray, expected);
        // With every display variable removed, a dependency on a display would make the process
        // fail instead of printing.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        QProcess kivano;
        kivano.setProcessEnvironment(environment);
        kivano.start(QStringLiteral(KIVANO_EXECUTABLE), {option});
        QVERIFY(kivano.waitForFinished(10000));
        QCOMPARE(kivano.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kivano.exitCode(), 0);
        // --version must print the version, and --help must mention the --demo option.
        QVERIFY(kivano.readAllStandardOutput().contains(expected));
    }

    void secondLaunchOfTheProgramRaisesTheFirst() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME points the child process at this test's home, and the offscreen platform lets it
        // run without a display.
        environment.insert(QStringLiteral("HOME"), home().path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No network at start: the notice counts as sent.
        QDir().mkpath(home().dataPath());
        {
            // The block scope destroys the QSettings before the child starts, and its destructor
            // writes the value to the file.
            QSettings ini(home().iniPath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Kivano/Options/FirstLaunch"), true);
        }

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(KIVANO_EXECUTABLE), {});
        QVERIFY(first.waitForStarted());
        SingleInstance probe(home().dataPath());
        // The lock file appearing shows the first process holds the single-instance lock.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(probe.lockFilePath()), 10000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(KIVANO_EXECUTABLE), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        // The second launch ends successfully after printing the already-running message, and
        // leaves the first one running.
        QVERIFY(second.readAllStandardOutput().contains("déjà lancé"));
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate(); // SIGTERM ends the event loop normally
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // After a normal exit the lock file is removed.
        QVERIFY(!QFile::exists(probe.lockFilePath()));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
