// The webmail launch: the log-in page served once from the loopback address, through the
// desktop's URL handler and then through headless Chromium against the simulator's webmail;
// kind-1 pop-up links reach it.

#include "accountfixture.h"
#include "accounts.h"
#include "clock.h"
#include "consolesimulator.h"
#include "emailpages.h"
#include "notify.h"
#include "oneshotpageserver.h"
#include "options.h"
#include "settings.h"
#include "testhome.h"
#include "uinotify.h"
#include "webmail.h"
#include "webmailpage.h"
#include "webmailtest.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every direct server test serves this body. The first GET's body is compared byte for byte with
// it, and a 404 is checked to carry no "page".
const QByteArray kPage = "<html><body>page</body></html>\n";
// The trailing slash matters: tests expect "index.php" appended directly for both the log-out
// address and the form action.
const QString kWebmailBase = QStringLiteral("http://webmail.test.example/mail/");

// Builds a request head from free pieces so a test can choose method, target and Host lines.
// hostLines must end each line with CRLF itself, and an empty hostLines gives a request with no
// Host header.
QByteArray requestWith(const QByteArray& method, const QByteArray& target,
                       const QByteArray& hostLines) {
    return method + ' ' + target + " HTTP/1.1\r\n" + hostLines + "Accept: */*\r\n\r\n";
}

// Every file under `folder`, with its content.
QHash<QString, QByteArray> filesUnder(const QString& folder) {
    // Hidden and system files are included so a dotfile written by the launch still shows. An
    // unreadable file is recorded with a marker rather than skipped, so it still counts when two
    // snapshots are compared.
    QHash<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files.insert(file.fileName(),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

} // namespace

class tst_Webmail : public QObject {
    Q_OBJECT

private:
    // Drives the server's lifetime and linger timers, so expiry happens on advance() rather than
    // by real waiting.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<OneShotPageServer> server;

    // Replacing the pointers destroys any earlier server and clock first. The page lives 60000 ms,
    // and null is returned when listening fails, so callers wrap the call in QVERIFY.
    OneShotPageServer* startServer() {
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        server = std::make_unique<OneShotPageServer>(kPage, clock.get(), 60000);
        return server->listen() ? server.get() : nullptr;
    }

    // Taken from the advertised address, so the tests connect exactly where that address points.
    // It is valid only after startServer.
    quint16 port() const { return quint16(server->address().port()); }

    // After the page is spent, the server keeps listening for kLingerMs, then emits finished once
    // and stops. A last exchange must then fail to connect at all, not merely get a 404.
    void expectClosedAfterLinger() {
        QSignalSpy finished(server.get(), &OneShotPageServer::finished);
        QVERIFY(server->isListening());
        clock->advance(OneShotPageServer::kLingerMs);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!server->isListening());
        const RawAnswer refused = exchange(port(), getRequest(server->address()));
        QVERIFY(!refused.connected);
    }

private slots:
    // Runs after each test function. The server goes before the clock because it was handed the
    // clock's pointer. WebmailLaunch's static submit delay and clock are restored so one test's
    // settings do not reach the next.
    void cleanup() {
        server.reset();
        clock.reset();
        WebmailLaunch::setSubmitDelayMs(WebmailLaunch::kSubmitDelayMs);
        WebmailLaunch::setClock(nullptr);
    }

    void pageIsServedOnce() {
        QVERIFY(startServer());
        const QUrl address = server->address();
        QCOMPARE(address.scheme(), QStringLiteral("http"));
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(address.port() > 0);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^/[0-9a-f]{32}$")).match(address.path()).hasMatch(),
            qPrintable(address.path()));

        const RawAnswer first = exchange(port(), getRequest(address));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body, kPage);
        // The leading CRLF makes each header match only as a whole line, not inside another
        // header's value.
        QVERIFY(first.head.contains("\r\nCache-Control: no-store"));
        QVERIFY(first.head.contains("\r\nContent-Type: text/html; charset=utf-8"));
        QVERIFY(server->pageServed());

        const RawAnswer second = exchange(port(), getRequest(address));
        QCOMPARE(second.status, 404);
        QVERIFY(!second.body.contains("page"));
        expectClosedAfterLinger();
    }

    // Servers sharing one clock still draw different paths, so each launch's address is its own.
    void twoServersHaveTwoPaths() {
        ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        OneShotPageServer one(kPage, &clock, 1000);
        OneShotPageServer two(kPage, &clock, 1000);
        QVERIFY(one.listen() && two.listen());
        QVERIFY(one.address().path() != two.address().path());
    }

    void requestsForOtherThingsGet404_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target"); // %1: the page's path
        QTest::addColumn<QByteArray>("hostLines");
        const QByteArray ours = "Host: 127.0.0.1:%port\r\n";
        QTest::newRow("another path") << QByteArray("GET") << "/favicon.ico" << ours;
        QTest::newRow("the path cut short") << QByteArray("GET") << "%1x" << ours;
        QTest::newRow("the path and more") << QByteArray("GET") << "%1/" << ours;
        QTest::newRow("a query") << QByteArray("GET") << "%1?a=1" << ours;
        QTest::newRow("POST") << QByteArray("POST") << "%1" << ours;
        QTest::newRow("HEAD") << QByteArray("HEAD") << "%1" << ours;
        QTest::newRow("another host name")
            << QByteArray("GET") << "%1" << QByteArray("Host: evil.example:%port\r\n");
        QTest::newRow("localhost")
            << QByteArray("GET") << "%1" << QByteArray("Host: localhost:%port\r\n");
        QTest::newRow("no port") << QByteArray("GET") << "%1" << QByteArray("Host: 127.0.0.1\r\n");
        // An empty hostLines leaves the request with no Host line at all.
        QTest::newRow("no host") << QByteArray("GET") << "%1" << QByteArray();
        QTest::newRow("two hosts") << QByteArray("GET") << "%1"
                                   << QByteArray("Host: 127.0.0.1:%port\r\nHost: evil.example\r\n");
        // A 20000-byte header line. With the final blank line cut off, the server has to answer
        // 404 rather than keep waiting for the head to end.
        QTest::newRow("head without end")
            << QByteArray("GET") << "%1" << QByteArray("X-Pad: " + QByteArray(20000, 'a') + "\r\n");
    }

    // None of them spends the page: the browser's own request still gets it.
    void requestsForOtherThingsGet404() {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, hostLines);
        QVERIFY(startServer());
        const QUrl address = server->address();
        // The path is substituted into a copy of target. hostLines is changed in place, which is
        // harmless because it is this row's local copy.
        QByteArray request = requestWith(
            method, QString(target).replace(QStringLiteral("%1"), address.path()).toLatin1(),
            hostLines.replace("%port", QByteArray::number(address.port())));
        if (request.contains("X-Pad"))
            request.chop(4); // the head never ends
        const RawAnswer other = exchange(port(), request);
        QCOMPARE(other.status, 404);
        QVERIFY(!other.body.contains("page"));
        // The rejected request left the page unspent, so the correct GET that follows still gets
        // 200.
        QVERIFY(!server->pageServed());
        QCOMPARE(exchange(port(), getRequest(address)).status, 200);
    }

    // With a lifetime of 60000 ms, the page is live at 59999 and spent at 60000. pageServed stays
    // false, which tells expiry apart from delivery, and the server then lingers and closes just
    // as after serving.
    void pageExpiresAfterItsLifetime() {
        QVERIFY(startServer());
        clock->advance(59999);
        QVERIFY(!server->pageSpent());
        clock->advance(1);
        QVERIFY(server->pageSpent());
        QCOMPARE(exchange(port(), getRequest(server->address())).status, 404);
        QVERIFY(!server->pageServed());
        expectClosedAfterLinger();
    }

    // The expected user is the part before the @, or the whole name when there is none. Quotes,
    // angle brackets, ampersand and apostrophe become entities, with &#39; for the apostrophe.
    // Non-ASCII characters stay as raw UTF-8 bytes. Text that already looks like an entity is
    // escaped again, so "a&amp;b" becomes "a&amp;amp;b".
    void valuesAreEscapedInAUtf8Page_data() {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("pass");
        QTest::newRow("plain") << "lea.martin@orvane.example"
                               << "secret1" << QByteArray("lea.martin") << QByteArray("secret1");
        QTest::newRow("markup and quotes")
            << "o\"b<r>@orvane.example"
            << "p\"a<s&é€ '" << QByteArray("o&quot;b&lt;r&gt;")
            << QByteArray("p&quot;a&lt;s&amp;\xc3\xa9\xe2\x82\xac &#39;");
        QTest::newRow("entities stay text")
            << "a&amp;b"
            << "&#39;&lt;" << QByteArray("a&amp;amp;b") << QByteArray("&amp;#39;&amp;lt;");
        QTest::newRow("no @") << "bare"
                              << "" << QByteArray("bare") << QByteArray("");
    }

    // Builds the page directly, with no server, using a 5000 ms submit delay. The picture bytes
    // must reappear base64-encoded in a data URL, and 5000 must appear unchanged as the setTimeout
    // delay.
    void valuesAreEscapedInAUtf8Page() {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, pass);
        const QByteArray page =
            webmailLoginPage(webmailLoginAddress(kWebmailBase), webmailLoginName(userName),
                             password, pictureDataAddress("\x89PNG"), 5000);
        QVERIFY(page.contains("charset=utf-8"));
        QCOMPARE(hiddenValue(page, "_user"), user);
        QCOMPARE(hiddenValue(page, "_pass"), pass);
        QCOMPARE(hiddenValue(page, "_action"), QByteArray("login"));
        // hiddenValue returns "(absent)" for a missing field, so this also checks that imageField
        // exists.
        QCOMPARE(hiddenValue(page, "imageField"), QByteArray(""));
        QVERIFY(page.contains("<form name=\"form\" action=\"http://webmail.test.example/mail/"
                              "index.php\" method=\"post\""));
        QVERIFY(page.contains("<img src=\"data:image/png;base64,iVBORw==\">"));
        QVERIFY(page.contains("setTimeout( 'document.form.submit()', 5000)"));
    }

    // Through the desktop's URL handler: the log-out address first, then the page, which can be
    // fetched once; nothing of it is ever written to a file.
    void launchServesThePageOnceAndWritesNothing_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("pass");
        // The mailbox lookup ignores letter case. An unknown mailbox still launches, but with an
        // empty name and password.
        QTest::newRow("stored mailbox")
            << "lea.martin@orvane.example" << QByteArray("lea.martin")
            << QByteArray("p&quot;a&lt;s&amp;\xc3\xa9\xe2\x82\xac &#39;");
        QTest::newRow("other letter case")
            << "LEA.Martin@Orvane.example" << QByteArray("lea.martin")
            << QByteArray("p&quot;a&lt;s&amp;\xc3\xa9\xe2\x82\xac &#39;");
        QTest::newRow("unknown mailbox")
            << "nobody@orvane.example" << QByteArray("") << QByteArray("");
    }

    void launchServesThePageOnceAndWritesNothing() {
        QFETCH(QString, asked);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, pass);
        // A fresh home, working directory and TMPDIR, plus a snapshot of the home, make any file
        // the launch writes show up afterwards.
        TestHome home;
        QTemporaryDir workDir;
        QTemporaryDir tempDir;
        const QString oldWorkDir = QDir::currentPath();
        const QByteArray oldTemp = qgetenv("TMPDIR");
        QVERIFY(QDir::setCurrent(workDir.path()));
        qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
        // Restores the working directory and TMPDIR even when a QVERIFY returns early.
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(oldWorkDir);
            qputenv("TMPDIR", oldTemp);
        });
        overrideSettingForThisRun(Setting::WebmailBase, kWebmailBase);
        const auto clearOverrides = qScopeGuard([] { clearSettingOverrides(); });
        const QString password = QStringLiteral("p\"a<s&é€ '");
        saveMailAccount(QStringLiteral("lea.martin@orvane.example"), password,
                        QStringLiteral("pop.orvane.example"));
        // Flushes the settings written by saveMailAccount now, so they are not taken for files the
        // launch wrote.
        Options::instance()->sync();
        const auto before = filesUnder(home.path());

        UrlCatcher catcher;
        openWebmail(asked);
        // The log-out alone first: a browser still starting must not get the page before it.
        QCOMPARE(catcher.urls.size(), 1);
        // The page address is handed over only later, from the event loop, so this waits for the
        // second address.
        QTRY_COMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.at(0),
                 QUrl(kWebmailBase + QStringLiteral("index.php?_action=logout")));
        const QUrl address = catcher.urls.at(1);
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));
        // The latest server must be the one whose address was handed over.
        OneShotPageServer* served = WebmailLaunch::latestServer();
        QVERIFY(served);
        QCOMPARE(served->address(), address);

        const RawAnswer page = exchange(quint16(address.port()), getRequest(address));
        QCOMPARE(page.status, 200);
        QCOMPARE(hiddenValue(page.body, "_user"), user);
        QCOMPARE(hiddenValue(page.body, "_pass"), pass);
        QVERIFY(page.body.contains(
            "action=\"http://webmail.test.example/mail/index.php\" method=\"post\""));
        // The waiting picture travels inside the page.
        const qsizetype start = page.body.indexOf("data:image/png;base64,") + 22;
        // Takes the base64 text between the data URL prefix, which is 22 characters long, and the
        // closing quote, then compares its decoded bytes with the bundled resource.
        const QByteArray picture = page.body.mid(start, page.body.indexOf('"', start) - start);
        QFile resource(QStringLiteral(":/email/Pictures/email/webmail.png"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromBase64(picture), resource.readAll());
        // The first fetch spent the page, so the same address now gets 404.
        QCOMPARE(exchange(quint16(address.port()), getRequest(address)).status, 404);

        QVERIFY(
            QDir(workDir.path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        QVERIFY(
            QDir(tempDir.path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        // Synced again so anything the launch queued reaches disk. The home must then be
        // unchanged, and no file may hold the password's UTF-8 bytes.
        Options::instance()->sync();
        QCOMPARE(filesUnder(home.path()), before);
        for (const QByteArray& content : filesUnder(home.path()))
            QVERIFY(!content.contains(password.toUtf8()));
    }

    // The browser of the machine opens the page; the webmail receives the stored name and
    // password exactly, whatever characters they hold.
    void chromiumLogsIntoTheWebmail_data() {
        // The rows hold characters that could break markup, script or form encoding, a character
        // beyond the first plane, leading and trailing blanks, and names with a quote or <. The
        // webmail must receive each one byte for byte.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::newRow("markup, accents, quote, space")
            << "lea.martin@orvane.example" << QStringLiteral("p\"a<s&é€ '");
        QTest::newRow("backslash, braces, percent, plus")
            << "bob@orvane.example" << QStringLiteral("a\\b{c}%*+=");
        QTest::newRow("entities as text") << "c@orvane.example" << QStringLiteral("&amp;&#39;<!--");
        QTest::newRow("script end, blanks around")
            << "d@orvane.example" << QStringLiteral("  </script>x  ");
        QTest::newRow("beyond the first plane") << "e@orvane.example" << QStringLiteral("clé🔑");
        QTest::newRow("name with a double quote")
            << "o\"brien@orvane.example" << QStringLiteral("secret1");
        QTest::newRow("name with <") << "a<b>c@orvane.example" << QStringLiteral("secret1");
    }

    // The submit delay is cut to 200 ms so the form posts quickly, and cleanup restores it. The
    // test needs two browser launches, one for log-out and one for the page, then exactly one
    // login within 90 s and one log-out within 30 s.
    void chromiumLogsIntoTheWebmail() {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        if (ChromiumOpener::program().isEmpty())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        AccountFixture fixture;
        QVERIFY(fixture.isReady());
        ConsoleSimulator& sim = fixture.simulator();
        overrideSettingForThisRun(Setting::WebmailBase, sim::email::webmailBase(sim).toString());
        saveMailAccount(userName, password, QStringLiteral("pop.orvane.example"));
        WebmailLaunch::setSubmitDelayMs(200);

        ChromiumOpener browser;
        openWebmail(userName);
        QTRY_COMPARE(browser.urls.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!sim::email::webmailLogins(sim).isEmpty(), 90000);
        const QList<sim::email::WebmailLogin> logins = sim::email::webmailLogins(sim);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.at(0).action, QByteArray("login"));
        QCOMPARE(logins.at(0).user, webmailLoginName(userName).toUtf8());
        QCOMPARE(logins.at(0).password, password.toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(sim::email::webmailLogouts(sim), 1, 30000);
    }

    // A new-mail pop-up's link opens that mailbox's webmail.
    void mailPopupLinkOpensTheWebmail() {
        TestHome home;
        overrideSettingForThisRun(Setting::WebmailBase, kWebmailBase);
        const auto clearOverrides = qScopeGuard([] { clearSettingOverrides(); });
        saveMailAccount(QStringLiteral("lea.martin@orvane.example"), QStringLiteral("secret1"),
                        QStringLiteral("pop.orvane.example"));
        QWidget window;
        ManualClock popupClock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // The popup gets a window and a manual clock, so its timing is under the test's control.
        Notify* notify = Notify::instance();
        notify->setWindow(&window);
        notify->setClock(&popupClock);
        UrlCatcher catcher;
        // A popup for 3 new mails. Its link anchor is "#" plus the mailbox, and clicking it must
        // start the same two-step launch.
        notify->newEmails(QStringLiteral("lea.martin@orvane.example"), 3);
        QPointer<UINotify> popup = notify->lastPopup();
        QVERIFY(popup);
        popup->on_tbInformations_anchorClicked(QUrl(QStringLiteral("#lea.martin@orvane.example")));
        QTRY_COMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.at(0),
                 QUrl(kWebmailBase + QStringLiteral("index.php?_action=logout")));
        const RawAnswer page =
            exchange(quint16(catcher.urls.at(1).port()), getRequest(catcher.urls.at(1)));
        QCOMPARE(page.status, 200);
        QCOMPARE(hiddenValue(page.body, "_user"), QByteArray("lea.martin"));
        QCOMPARE(hiddenValue(page.body, "_pass"), QByteArray("secret1"));
        // QPointer becomes null once the popup is destroyed, so this waits for the popup to close
        // after its link was followed.
        QTRY_VERIFY(popup.isNull());
        // Deleting the instance keeps it from holding pointers to this function's window and clock
        // after they go.
        delete notify;
    }
};

// Creates the application object and runs each private slot as a test, with cleanup after each
// one.
QTEST_MAIN(tst_Webmail)
#include "tst_webmail.moc"
