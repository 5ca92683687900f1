#include "autostart.h"
#include "options.h"
#include "settings.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestOptions : public QObject {
    Q_OBJECT

private:
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static QStringList corruptCopies(const TestHome& home) {
        return QDir(home.dataPath())
            .entryList({QStringLiteral("Kivano.ini.corrupt-*")}, QDir::Files);
    }

private slots:
    void freshProfileIsPrivate() {
        TestHome home;
        QCOMPARE(userDataPath(), home.dataPath());
        QCOMPARE(Options::instance()->fileName(), home.iniPath());
        writeSetting(Setting::FirstLaunch, true);
        Options::instance()->sync();
        QCOMPARE(QFileInfo(home.dataPath()).permissions() & 0x0777, QFile::Permissions(0x0700));
        QCOMPARE(QFileInfo(home.iniPath()).permissions() & 0x0777, QFile::Permissions(0x0600));
        TestHome::reloadOptions();
        QCOMPARE(readSetting(Setting::FirstLaunch).toBool(), true);
    }

    void roundTripOfEveryKey() {
        TestHome home;
        const QVariant samples[] = {true, 7, QStringLiteral("C:/vidéos"), QPoint(12, 34),
                                    QDateTime(QDate(2026, 12, 1), QTime(8, 30))};
        for (int i = 0; i <= int(Setting::DownloadDeadline); ++i) {
            const Setting setting = Setting(i);
            QVariant value = samples[i % 5];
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
            QCOMPARE(readSetting(setting).toString(), expected.toString());
        }
    }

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

    void leadingSlashIsInsignificant() {
        TestHome home;
        Options::instance()->setValue(QStringLiteral("/Kivano/Notifications/Emails"), false);
        QCOMPARE(Options::instance()
                     ->value(QStringLiteral("Kivano/Notifications/Emails"), true)
                     .toBool(),
                 false);
        QCOMPARE(readSetting(Setting::NotifyEmails).toBool(), false);
    }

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

    void damagedFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("survivingKey");
        const QByteArray good = "[Kivano]\nIdentify\\Login=camille\n";
        QTest::newRow("truncated") << good + "Options\\FirstLa" << true << "Kivano/Identify/Login";
        QTest::newRow("nul bytes") << good + QByteArray("Options\\X=1\0\0\0Options\\Y=2\n", 24)
                                   << true << "Kivano/Identify/Login";
        QTest::newRow("open section") << "[broken\nx=1\n" + good << true << "Kivano/Identify/Login";
        QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe\x00\x7f", 6) << true << "";
        QTest::newRow("bom") << "\xEF\xBB\xBF" + good << false << "Kivano/Identify/Login";
        QTest::newRow("crlf") << QByteArray(good).replace("\n", "\r\n") << false
                              << "Kivano/Identify/Login";
    }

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

    void unreadableFileBehavesAsEmpty() {
        TestHome home;
        QVERIFY(QDir().mkpath(home.iniPath())); // a folder in place of the file
        TestHome::reloadOptions();
        QCOMPARE(readSetting(Setting::AutoStartMode).toInt(), 0);
        writeSetting(Setting::AutoStartMode, 2);
        Options::instance()->sync(); // must not crash; the write simply fails
        QVERIFY(Options::instance()->status() != QSettings::NoError);
    }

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
    }

    void autostartExecQuoting() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(platform::desktopExecArgument(path), exec);
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
