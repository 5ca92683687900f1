/*
 * Tests the settings layer and the login autostart entry against a throwaway home folder. Each
 * test creates a TestHome, which supplies the data folder and settings file paths. It then writes
 * and reads through writeSetting, readSetting and the Options singleton.
 * Options::instance()->sync() puts pending values on disk, and TestHome::reloadOptions() makes
 * later reads come from what the file holds, as a new start would. Checks cover folder and file
 * modes, removed, damaged, foreign or unwritable files, where the home and data folder resolve to,
 * per-run overrides, and how the autostart entry's Exec line is quoted, written, repaired and
 * removed.
 */
#include "autostart.h"
#include "options.h"
#include "profilefiles.h"
#include "settings.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestOptions : public QObject {
    Q_OBJECT

private:
    // Gives an empty array when the file cannot be opened, so a missing file reads like an empty
    // one; tests that care check existence separately.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Missing parent folders are created first, so files can be planted at depths such as
    // .config/autostart. A failed open is recorded by QVERIFY, which returns only from this
    // helper, not from the calling test.
    static void writeFile(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Side copies of a damaged settings file are found by name pattern in the data folder; only
    // plain files are listed.
    static QStringList corruptCopies(const TestHome& home) {
        return QDir(home.dataPath())
            .entryList({QStringLiteral("Kivano.ini.corrupt-*")}, QDir::Files);
    }

private slots:
    // With nothing on disk, the paths come from the test home, and the first sync creates the
    // folder and file with user-only modes.
    void freshProfileIsPrivate() {
        TestHome home;
        QCOMPARE(userDataPath(), home.dataPath());
        QCOMPARE(Options::instance()->fileName(), home.iniPath());
        writeSetting(Setting::FirstLaunch, true);
        Options::instance()->sync();
        // Qt permission flags are hex digits for owner, user, group and other. Masking with 0x0777
        // drops the owner digit, so 0x0700 means read, write and execute for the user and nothing
        // for group or other.
        QCOMPARE(QFileInfo(home.dataPath()).permissions() & 0x0777, QFile::Permissions(0x0700));
        QCOMPARE(QFileInfo(home.iniPath()).permissions() & 0x0777, QFile::Permissions(0x0600));
        // Reading after the reload shows the value reached the file, not just the in-memory
        // settings object.
        TestHome::reloadOptions();
        QCOMPARE(readSetting(Setting::FirstLaunch).toBool(), true);
    }

    // An earlier version, another program or a restored backup may have left them readable.
    void looseModesAreTightenedOnOpen() {
        TestHome home;
        QVERIFY(QDir().mkdir(home.dataPath()));
        writeFile(home.iniPath(), "[Kivano]\nOptions\\AutoStartMode=1\n");
        // 0x7755 and 0x6644 leave group and other able to read (and enter the folder); the reload
        // must keep the stored value while cutting both modes back to user-only.
        QVERIFY(QFile::setPermissions(home.dataPath(), QFile::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(home.iniPath(), QFile::Permissions(0x6644)));
        TestHome::reloadOptions();
        QCOMPARE(readSetting(Setting::AutoStartMode).toInt(), 1);
        QCOMPARE(QFileInfo(home.dataPath()).permissions() & 0x0777, QFile::Permissions(0x0700));
        QCOMPARE(QFileInfo(home.iniPath()).permissions() & 0x0777, QFile::Permissions(0x0600));
    }

    // The file is deleted mid-run, and the next sync recreates it; the recreated file must again
    // be user-only.
    void fileRemovedDuringARunComesBackPrivate() {
        TestHome home;
        writeSetting(Setting::AutoStartMode, 1);
        Options::instance()->sync();
        QVERIFY(QFile::remove(home.iniPath()));
        writeSetting(Setting::AutoStartMode, 2);
        Options::instance()->sync();
        QCOMPARE(QFileInfo(home.iniPath()).permissions() & 0x0777, QFile::Permissions(0x0600));

        // The same when QSettings writes on its own, from the event loop, into a removed folder.
        QVERIFY(QDir(home.dataPath()).removeRecursively());
        writeSetting(Setting::AutoStartMode, 0);
        // There is no sync here. QTRY_VERIFY keeps running the event loop until the settings
        // object's own deferred write brings the folder and file back, or its timeout ends.
        QTRY_VERIFY(QFileInfo::exists(home.iniPath()));
        QCOMPARE(QFileInfo(home.dataPath()).permissions() & 0x0777, QFile::Permissions(0x0700));
        QCOMPARE(QFileInfo(home.iniPath()).permissions() & 0x0777, QFile::Permissions(0x0600));
    }

    // Only root can give the file to another account, hence the skip. With the file owned by
    // "nobody", opening settings logs a warning and does not touch its mode.
    void someoneElsesFileIsLeftAsItIsWithAWarning() {
        if (::geteuid() != 0)
            QSKIP("Giving a file to another user needs root");
        TestHome home;
        QVERIFY(QDir().mkdir(home.dataPath()));
        writeFile(home.iniPath(), "");
        QVERIFY(QFile::setPermissions(home.iniPath(), QFile::Permissions(0x6644)));
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QCOMPARE(
            ::chown(QFile::encodeName(home.iniPath()).constData(), nobody->pw_uid, nobody->pw_gid),
            0);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("belongs to another user")));
        TestHome::reloadOptions();
        // Asking for the instance makes sure the settings object is built after the reload, so the
        // ownership check has run before the mode is read.
        Options::instance();
        // The planted 0x6644 masks to 0x0644, so an equal result shows the mode was left
        // unchanged.
        QCOMPARE(QFileInfo(home.iniPath()).permissions() & 0x0777, QFile::Permissions(0x0644));
    }

    // Every message meant for the user goes through the reporter. Two failing syncs, and then a
    // fresh settings object failing again, must produce a single message in total.
    void unwritableSettingsAreToldOncePerRun() {
        TestHome home;
        QStringList told;
        // The lambda holds the local list by reference, which is why the reporter is reset to
        // nullptr at the end.
        setSettingsFailureReporter([&told](const QString& message) { told << message; });
        // A plain file where the home's parent should be: neither the folder nor the file
        // can be made, whoever runs the test.
        writeFile(home.path() + QStringLiteral("/blocked"), "");
        // HOME points below the plain file, so no folder on that path can ever exist.
        qputenv("HOME", QFile::encodeName(home.path() + QStringLiteral("/blocked/home")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not create")));
        TestHome::reloadOptions();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written")));
        writeSetting(Setting::AutoStartMode, 1);
        Options::instance()->sync();
        writeSetting(Setting::AutoStartMode, 2);
        Options::instance()->sync();
        QCOMPARE(told.size(), 1);
        // QVERIFY2 prints the actual message when the expected user-facing phrase is missing.
        QVERIFY2(told.first().contains(QStringLiteral("ne peut pas enregistrer")),
                 qPrintable(told.first()));

        // A new settings object in the same run fails the same way without a second message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not create")));
        TestHome::reloadOptions();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written")));
        writeSetting(Setting::AutoStartMode, 3);
        Options::instance()->sync();
        QCOMPARE(told.size(), 1);
        setSettingsFailureReporter(nullptr);
    }

    // HOME is unset, set to an empty value, set to "/", or set to a relative path. Each row must
    // end with the same answer as the password database.
    void homeIsNeverTheRootFolder_data() {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<bool>("set");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("root") << QByteArray("/") << true;
        QTest::newRow("relative") << QByteArray("somewhere") << true;
    }

    // Without a usable HOME the password database says where the home is; the settings file
    // must not become /Kivano.ini. (Only paths are looked at: nothing is created there.)
    void homeIsNeverTheRootFolder() {
        QFETCH(QByteArray, home);
        QFETCH(bool, set);
        TestHome testHome;
        if (set)
            qputenv("HOME", home);
        else
            qunsetenv("HOME");
        // The expected home is the password entry for the real user id. If that entry is itself
        // "/", userHomePath must return an empty string instead.
        const passwd* entry = ::getpwuid(::getuid());
        QVERIFY(entry);
        const QString expected = QString::fromLocal8Bit(entry->pw_dir);
        QCOMPARE(userHomePath(), expected == QStringLiteral("/") ? QString() : expected);
        QVERIFY(userHomePath() != QStringLiteral("/"));
    }

    // Every Setting value from 0 through DownloadDeadline gets a value, cycling through the five
    // samples by index. For example, index 7 gets samples[2], a path string with an accented
    // letter.
    void roundTripOfEveryKey() {
        TestHome home;
        const QVariant samples[] = {true, 7, QStringLiteral("C:/vidéos"), QPoint(12, 34),
                                    QDateTime(QDate(2026, 12, 1), QTime(8, 30))};
        for (int i = 0; i <= int(Setting::DownloadDeadline); ++i) {
            const Setting setting = Setting(i);
            QVariant value = samples[i % 5];
            // Keys whose default is a QPoint get a point whatever their index, so the written type
            // fits the key.
            if (settingDefault(setting).typeId() == QMetaType::QPoint)
                value = QPoint(3, 4);
            writeSetting(setting, value);
        }
        Options::instance()->sync();
        TestHome::reloadOptions();
        for (int i = 0; i <= int(Setting::DownloadDeadline); ++i) {
            const Setting setting = Setting(i);
            QVariant expected = samples[i % 5];
            if (settingDefault(setting).typeId() == QMetaType::QPoint)
                expected = QPoint(3, 4);
            // Comparing through toString lets a value read back from the file as text, such as
            // "7", equal the int that was written.
            QCOMPARE(readSetting(setting).toString(), expected.toString());
        }
    }

    // Checks the values readSetting returns when no file exists. An invalid date for
    // VersionOrvaBox is the "never set" answer.
    void defaultsWhenAbsent() {
        TestHome home;
        QCOMPARE(readSetting(Setting::AutoStartMode).toInt(), 0);
        QCOMPARE(readSetting(Setting::NotifyRepondeur).toBool(), true);
        QCOMPARE(readSetting(Setting::NotifyKivano).toBool(), false);
        QCOMPARE(readSetting(Setting::ProxyPort).toInt(), 3128);
        QCOMPARE(readSetting(Setting::MonitorOpacity).toInt(), 100);
        QVERIFY(readSetting(Setting::ConsoleBase).toString().endsWith(QStringLiteral(".example/")));
        QVERIFY(!readSetting(Setting::VersionOrvaBox).toDateTime().isValid());
    }

    // A key written with a leading slash reads back under the same path without it. It reads back
    // both through the raw value and through the typed NotifyEmails setting.
    void leadingSlashIsInsignificant() {
        TestHome home;
        Options::instance()->setValue(QStringLiteral("/Kivano/Notifications/Emails"), false);
        QCOMPARE(Options::instance()
                     ->value(QStringLiteral("Kivano/Notifications/Emails"), true)
                     .toBool(),
                 false);
        QCOMPARE(readSetting(Setting::NotifyEmails).toBool(), false);
    }

    // The override changes what readSetting returns during the run, but sync must store only the
    // written value. After clearSettingOverrides, the stored value shows again.
    void overrideWinsForThisRunOnly() {
        TestHome home;
        writeSetting(Setting::ConsoleBase, QStringLiteral("http://stored.example/"));
        overrideSettingForThisRun(Setting::ConsoleBase, QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(readSetting(Setting::ConsoleBase).toString(),
                 QStringLiteral("http://127.0.0.1:1/"));
        Options::instance()->sync();
        QVERIFY(readFile(home.iniPath()).contains("stored.example"));
        QVERIFY(!readFile(home.iniPath()).contains("127.0.0.1"));
        clearSettingOverrides();
        QCOMPARE(readSetting(Setting::ConsoleBase).toString(),
                 QStringLiteral("http://stored.example/"));
    }

    // Each row gives content to plant, whether it counts as damaged, and a key expected to survive
    // (empty when nothing can). The cases are a truncated last line, NUL bytes, an unclosed
    // section header and raw binary. A UTF-8 byte order mark and CRLF line ends must be accepted
    // as undamaged.
    void damagedFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("survivingKey");
        const QByteArray good = "[Kivano]\nIdentify\\Login=camille\n";
        QTest::newRow("truncated") << good + "Options\\FirstLa" << true << "Kivano/Identify/Login";
        // The explicit length keeps the bytes after the embedded NULs, which a plain literal
        // conversion would cut at the first NUL.
        QTest::newRow("nul bytes") << good + QByteArray("Options\\X=1\0\0\0Options\\Y=2\n", 24)
                                   << true << "Kivano/Identify/Login";
        QTest::newRow("open section") << "[broken\nx=1\n" + good << true << "Kivano/Identify/Login";
        QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe\x00\x7f", 6) << true << "";
        QTest::newRow("bom") << "\xEF\xBB\xBF" + good << false << "Kivano/Identify/Login";
        QTest::newRow("crlf") << QByteArray(good).replace("\n", "\r\n") << false
                              << "Kivano/Identify/Login";
    }

    // Keys stored before the damage still read back. Damaged content gets exactly one side copy
    // holding the original bytes, and loading the same content again must not add a second copy.
    void damagedFileIsKeptAside() {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        QFETCH(QString, survivingKey);
        TestHome home;
        writeFile(home.iniPath(), content);
        TestHome::reloadOptions();

        if (!survivingKey.isEmpty())
            QCOMPARE(Options::instance()->value(survivingKey).toString(),
                     QStringLiteral("camille"));
        writeSetting(Setting::FirstLaunch, true);
        Options::instance()->sync();

        const QStringList copies = corruptCopies(home);
        QCOMPARE(copies.size(), damaged ? 1 : 0);
        if (damaged)
            QCOMPARE(readFile(home.dataPath() + u'/' + copies.first()), content);

        // A second start on the same damaged file does not pile up copies.
        writeFile(home.iniPath(), content);
        TestHome::reloadOptions();
        QCOMPARE(corruptCopies(home).size(), damaged ? 1 : 0);
    }

    // A plain file blocks the data folder path, so userDataPath falls back to the home folder
    // itself. Kivano.ini is then written there, still user-only.
    void unusableFolderFallsBackToHome() {
        TestHome home;
        // A plain file where the folder should be: it cannot be created.
        writeFile(home.dataPath(), "not a folder");
        TestHome::reloadOptions();
        QCOMPARE(userDataPath(), QDir::homePath());
        writeSetting(Setting::AutoStartMode, 1);
        Options::instance()->sync();
        QCOMPARE(QFileInfo(home.path() + QStringLiteral("/Kivano.ini")).permissions() & 0x0777,
                 QFile::Permissions(0x0600));
    }

    // A folder in the settings file's place can be neither read nor written. Reads give defaults,
    // and the failed sync shows in status().
    void unreadableFileBehavesAsEmpty() {
        TestHome home;
        QVERIFY(QDir().mkpath(home.iniPath())); // a folder in place of the file
        TestHome::reloadOptions();
        QCOMPARE(readSetting(Setting::AutoStartMode).toInt(), 0);
        writeSetting(Setting::AutoStartMode, 2);
        Options::instance()->sync(); // must not crash; the write simply fails
        QVERIFY(Options::instance()->status() != QSettings::NoError);
    }

    // HOME names a path that does not exist. The data folder is still HOME/.Kivano, and the first
    // save creates every missing parent.
    void missingHomeIsCreated() {
        TestHome home;
        const QString missing = home.path() + QStringLiteral("/gone/away");
        qputenv("HOME", QFile::encodeName(missing));
        TestHome::reloadOptions();
        QCOMPARE(userDataPath(), missing + QStringLiteral("/.Kivano"));
        writeSetting(Setting::AutoStart, true);
        Options::instance()->sync();
        QVERIFY(QFileInfo::exists(missing + QStringLiteral("/.Kivano/Kivano.ini")));
    }

    // With XDG_CONFIG_HOME unset, the entry lives under the home's .config/autostart. Switching on
    // twice leaves one [Desktop Entry] whose Exec holds the quoted path of the running test
    // binary. Switching off deletes the file.
    void autostartEntry() {
        TestHome home;
        qunsetenv("XDG_CONFIG_HOME");
        const QString entry = home.path() + QStringLiteral("/.config/autostart/Kivano.desktop");
        QCOMPARE(platform::autostartEntryPath(), entry);

        setAutoStart(false); // nothing there: nothing happens
        QVERIFY(!QFileInfo::exists(entry));
        setAutoStart(true);
        setAutoStart(true);
        const QByteArray text = readFile(entry);
        QCOMPARE(text.count("[Desktop Entry]"), 1);
        QVERIFY(text.contains(QByteArray(
            "Exec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"\n")));
        setAutoStart(false);
        QVERIFY(!QFileInfo::exists(entry));
    }

    // An entry left by a copy whose build folder is gone is written again at start-up when the
    // user asked to start at login, and again at the next save in any case; an entry starting
    // a program that is still there is the user's and stays.
    void staleAutostartEntryIsWrittenAgain_data() {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("rewritten");
        // A quoted absolute path under a removed folder plays the stale entry; the bare "sh" row
        // names a program that exists, so that entry counts as the user's.
        const QByteArray gone = "\"/tmp/removed-build-folder/app/kivano\"";
        QTest::newRow("gone, start at login") << gone << true << true;
        QTest::newRow("gone, not at login") << gone << false << false;
        QTest::newRow("program still there") << QByteArray("sh") << true << false;
    }

    // repairAutoStart rewrites a stale entry only when the AutoStart setting is on; otherwise the
    // file stays byte for byte as written. The later setAutoStart(true) writes this program's Exec
    // line in every row, and setAutoStart(false) removes the entry again.
    void staleAutostartEntryIsWrittenAgain() {
        QFETCH(QByteArray, exec);
        QFETCH(bool, autoStart);
        QFETCH(bool, rewritten);
        TestHome home;
        qunsetenv("XDG_CONFIG_HOME");
        const QString entry = home.path() + QStringLiteral("/.config/autostart/Kivano.desktop");
        const QByteArray old = "[Desktop Entry]\nType=Application\nExec=" + exec + "\n";
        writeFile(entry, old);
        writeSetting(Setting::AutoStart, autoStart);
        const QByteArray mine =
            "Exec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"\n";

        repairAutoStart();
        QCOMPARE(readFile(entry).contains(mine), rewritten);
        QCOMPARE(readFile(entry) == old, !rewritten);

        setAutoStart(true); // the configuration dialog's save
        QVERIFY(readFile(entry).contains(mine));
        setAutoStart(false);
    }

    // The path is wrapped in double quotes and a percent sign is doubled. A dollar sign or quote
    // gets a backslash that is itself escaped, so the file holds two backslashes. Line feed, tab
    // and carriage return become \n, \t and \r escapes. Any other control character yields an
    // empty string.
    void autostartExecQuoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/kivano"
                               << "\"/usr/bin/kivano\"";
        QTest::newRow("space") << "/opt/mon kivano/kivano"
                               << "\"/opt/mon kivano/kivano\"";
        QTest::newRow("percent") << "/opt/100%/kivano"
                                 << "\"/opt/100%%/kivano\"";
        QTest::newRow("dollar") << "/opt/$x/kivano"
                                << "\"/opt/\\\\$x/kivano\"";
        QTest::newRow("quote") << "/opt/a\"b/kivano"
                               << "\"/opt/a\\\\\"b/kivano\"";
        QTest::newRow("line feed") << "/opt/a\nX-Evil=1/kivano"
                                   << "\"/opt/a\\nX-Evil=1/kivano\"";
        QTest::newRow("tab and carriage return") << "/opt/a\tb\rc/kivano"
                                                 << "\"/opt/a\\tb\\rc/kivano\"";
        // The literal is split so the following "b" is not read as another hex digit of the \x01
        // escape.
        QTest::newRow("other control") << QStringLiteral("/opt/a\x01"
                                                         "b/kivano")
                                       << QString();
    }

    void autostartExecQuoting() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(platform::desktopExecArgument(path), exec);
    }

    // A path holding line breaks must not add lines (keys) of its own to the entry.
    void autostartEntryKeepsItsLines() {
        TestHome home;
        const QString entry = home.path() + QStringLiteral("/autostart/Kivano.desktop");
        // The target path is passed explicitly, so the entry is written inside the test home
        // whatever the environment says.
        platform::setAutostartEntry(true, QStringLiteral("/opt/a\nHidden=true\r\nX=1\t/kivano"),
                                    entry);
        const QList<QByteArray> lines = readFile(entry).split('\n');
        // split leaves an empty last element after the final newline, so nine parts mean eight
        // lines.
        QCOMPARE(lines.size(), 9); // eight lines and the final line end
        for (const QByteArray& line : lines)
            QVERIFY2(!line.startsWith("Hidden") && !line.startsWith("X="), line.constData());
        QVERIFY(lines.contains("Exec=\"/opt/a\\nHidden=true\\r\\nX=1\\t/kivano\""));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("control")));
        // The entry written just before is gone afterwards, so a path with a rejected control
        // character leaves no entry at all.
        platform::setAutostartEntry(true, QStringLiteral("/opt/a\x01/kivano"), entry);
        QVERIFY(!QFileInfo::exists(entry));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationFilePath needs for the expected
// Exec lines.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
