// `kivano --demo` keeps to its throw-away profile: nothing it saves lands among the user's
// own files.

#include "accountfixture.h"
#include "autostart.h"
#include "consolesimulator.h"
#include "demo.h"
#include "dialup.h"
#include "emergencyaccess.h"
#include "options.h"
#include "settings.h"
#include "testhome.h"
#include "uiemail.h"
#include "webmailtest.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// Checks that demo mode keeps its writes inside its own profile, that the e-mail window reaches
// the simulator's webmail, and that a normal run still uses the system folders.
class TestDemo : public QObject {
    Q_OBJECT

private:
    // Returns the whole file, or an empty array when it cannot be opened, so a missing file fails
    // the comparison instead of stopping the test.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void savesStayInTheProfile() {
        TestHome home;
        // The user's own start-at-login entry, which the demo must leave as it is.
        const QString userEntry = platform::autostartEntryPath();
        // The entry must lie under the test home, or the writes below would touch the real user's
        // files.
        QVERIFY(userEntry.startsWith(home.path()));
        QVERIFY(QDir().mkpath(QFileInfo(userEntry).absolutePath()));
        QFile file(userEntry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nExec=/usr/bin/kivano-of-the-user\n");
        file.close();

        // Declared before the demo environment, so it is destroyed after it, since locals are
        // destroyed in reverse order.
        DemoProfileReset restore;
        DemoEnvironment demo;
        QVERIFY(demo.start());
        const QString profile = demo.profilePath();

        // Switching on, off and on again exercises both writing and removing the entry; none of it
        // may change the user's file, yet the profile's copy must exist at the end.
        setAutoStart(true);
        setAutoStart(false);
        setAutoStart(true);
        QCOMPARE(readFile(userEntry),
                 QByteArray("[Desktop Entry]\nExec=/usr/bin/kivano-of-the-user\n"));
        QVERIFY(QFileInfo::exists(profile + QStringLiteral("/.config/autostart/Kivano.desktop")));

        // Where files are saved by default, and where the dial-up peer would be written.
        for (const Setting folder : {Setting::InvoicesPath, Setting::RecordPath}) {
            // The trailing slash in the prefix check matters: with profile "/tmp/p", a path
            // "/tmp/p2/x" would pass a bare startsWith but fails here.
            const QString path = readSetting(folder).toString();
            QVERIFY2(path.startsWith(profile + u'/'), qPrintable(path));
            // The folder must also already exist, not merely be named.
            QVERIFY(QFileInfo(path).isDir());
        }
        const QString peers = systemDialup()->peersFolder();
        QVERIFY2(peers.startsWith(profile + u'/'), qPrintable(peers));
        QVERIFY(QFileInfo(peers).isDir());
    }

    // The e-mail window lists both demo mailboxes; a webmail link leads to the simulator's
    // webmail, where the page's form logs that mailbox in.
    void emailWindowReachesTheWebmail() {
        TestHome home;
        DemoProfileReset restore;
        DemoEnvironment demo;
        QVERIFY(demo.start());
        UIEmail window;
        auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("twEmails"));
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("camille.demo@orvane.example"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("famille.demo@orvane.example"));

        UrlCatcher catcher;
        // Calling the slot directly for column 1 of the first mailbox is expected to open two
        // URLs: a logout page first, then a page served by the simulator.
        window.on_twEmails_itemClicked(tree->topLevelItem(0), 1);
        QTRY_COMPARE(catcher.urls.size(), 2);
        const QUrl webmail =
            demo.simulator()->makerBase().resolved(QUrl(QStringLiteral("webmail/")));
        QCOMPARE(catcher.urls.at(0),
                 webmail.resolved(QUrl(QStringLiteral("index.php?_action=logout"))));
        // The second URL is fetched with a raw request straight to the port it names, bypassing
        // any browser.
        const RawAnswer page =
            exchange(quint16(catcher.urls.at(1).port()), getRequest(catcher.urls.at(1)));
        QCOMPARE(page.status, 200);
        const QByteArray action =
            "action=\"" + webmail.resolved(QUrl(QStringLiteral("index.php"))).toEncoded() + '"';
        QVERIFY2(page.body.contains(action), page.body.constData());

        QNetworkAccessManager network;
        QNetworkRequest post(webmail.resolved(QUrl(QStringLiteral("index.php"))));
        post.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArray("application/x-www-form-urlencoded"));
        // The post replays what a browser would submit: the page's own hidden fields, plus an
        // empty imageField.
        const QByteArray form = "_action=" + hiddenValue(page.body, "_action") +
                                "&_user=" + hiddenValue(page.body, "_user") +
                                "&_pass=" + hiddenValue(page.body, "_pass") + "&imageField=";
        QNetworkReply* reply = network.post(post, form);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waits up to ten seconds for the reply to finish.
        QVERIFY(finished.wait(10000));
        QVERIFY(QString::fromUtf8(reply->readAll())
                    .contains(QStringLiteral("Connecté : camille.demo")));
        delete reply;
    }

    void normalRunUsesTheSystemFolders() {
        TestHome home;
        // Without a started demo there is no throw-away profile root, and the dial-up peers folder
        // is the system one.
        QCOMPARE(throwAwayProfileRoot(), QString());
        QCOMPARE(systemDialup()->peersFolder(), QStringLiteral("/etc/ppp/peers"));
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
