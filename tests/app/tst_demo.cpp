// `kivano --demo` keeps to its throw-away profile: nothing it saves lands among the user's
// own files.

#include "autostart.h"
#include "demo.h"
#include "dialup.h"
#include "emergencyaccess.h"
#include "options.h"
#include "settings.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestDemo : public QObject {
    Q_OBJECT

private:
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void savesStayInTheProfile() {
        TestHome home;
        // The user's own start-at-login entry, which the demo must leave as it is.
        const QString userEntry = platform::autostartEntryPath();
        QVERIFY(userEntry.startsWith(home.path()));
        QVERIFY(QDir().mkpath(QFileInfo(userEntry).absolutePath()));
        QFile file(userEntry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nExec=/usr/bin/kivano-of-the-user\n");
        file.close();

        DemoProfileReset restore;
        DemoEnvironment demo;
        QVERIFY(demo.start());
        const QString profile = demo.profilePath();

        setAutoStart(true);
        setAutoStart(false);
        setAutoStart(true);
        QCOMPARE(readFile(userEntry),
                 QByteArray("[Desktop Entry]\nExec=/usr/bin/kivano-of-the-user\n"));
        QVERIFY(QFileInfo::exists(profile + QStringLiteral("/.config/autostart/Kivano.desktop")));

        // Where files are saved by default, and where the dial-up peer would be written.
        for (const Setting folder : {Setting::InvoicesPath, Setting::RecordPath}) {
            const QString path = readSetting(folder).toString();
            QVERIFY2(path.startsWith(profile + u'/'), qPrintable(path));
            QVERIFY(QFileInfo(path).isDir());
        }
        const QString peers = systemDialup()->peersFolder();
        QVERIFY2(peers.startsWith(profile + u'/'), qPrintable(peers));
        QVERIFY(QFileInfo(peers).isDir());
    }

    void normalRunUsesTheSystemFolders() {
        TestHome home;
        QCOMPARE(throwAwayProfileRoot(), QString());
        QCOMPARE(systemDialup()->peersFolder(), QStringLiteral("/etc/ppp/peers"));
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
