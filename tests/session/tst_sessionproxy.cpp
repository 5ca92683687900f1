/*
 * Sends the session's requests through a local proxy process and checks, from both the simulator
 * side and the proxy log, that the proxy settings decide the route of each request. init builds a
 * fresh SessionFixture and Receiver for every test function and data row, and cleanup releases
 * them in reverse order. Each test issues requests through fetchFirstLaunchPage and compares the
 * delivery it gets back with what the simulator recorded and what the proxy logged. Tests that
 * need the proxy program skip when it is not installed. The closed-port test always runs, because
 * it only needs a loopback listener that it opens and closes itself.
 */
#include "sessionfixture.h"
#include "tinyproxyfixture.h"

#include <QTcpServer>
#include <QTest>

// The session through a real tinyproxy, as the proxy settings say, request by request.
class tst_SessionProxy : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestsGoThroughTheProxyUntilItIsSwitchedOff();
    void proxyCredentials_data();
    void proxyCredentials();
    void closedProxyPortFails();

private:
    // One kind 2 request of first.php; its delivery.
    Receiver::Delivery fetchFirstLaunchPage();

    // Recreated in init for every test function and every data row.
    std::unique_ptr<SessionFixture> fixture;
    // Collects every delivery in its deliveries list; fetchFirstLaunchPage spots a new answer only
    // because that list grows.
    std::unique_ptr<Receiver> receiver;
};

// Expands to a bare if statement, so it must stand as a statement on its own inside a test
// function; QSKIP returns from that function.
#define SKIP_WITHOUT_TINYPROXY()                                                                   \
    if (TinyProxyFixture::executable().isEmpty())                                                  \
    QSKIP("tinyproxy is not installed (Debian package tinyproxy): the proxy road is not tested")

void tst_SessionProxy::init() {
    fixture = std::make_unique<SessionFixture>();
    QVERIFY(fixture->isReady());
    receiver = std::make_unique<Receiver>();
}

// Releases the receiver before the fixture, the reverse of the order in which init creates them.
void tst_SessionProxy::cleanup() {
    receiver.reset();
    fixture.reset();
}

// Notes the delivery count before asking, then waits up to 15 seconds for it to grow. On timeout
// it returns a default-constructed Delivery instead of failing here, so the caller's comparisons
// give the verdict.
Receiver::Delivery tst_SessionProxy::fetchFirstLaunchPage() {
    const qsizetype before = receiver->deliveries.size();
    fixture->session()->request(receiver.get(), "readBytes",
                                fixture->makerUrl(QStringLiteral("first.php")),
                                QStringLiteral("GET"), ReplyKind::Bytes);
    if (!QTest::qWaitFor([&] { return receiver->deliveries.size() > before; }, 15000))
        return {};
    return receiver->deliveries.last();
}

void tst_SessionProxy::requestsGoThroughTheProxyUntilItIsSwitchedOff() {
    SKIP_WITHOUT_TINYPROXY();
    TinyProxyFixture proxy;
    QVERIFY2(proxy.start(), qPrintable(proxy.errorString()));
    ConsoleSimulator& sim = fixture->simulator();
    const QString target = fixture->makerUrl(QStringLiteral("first.php")).toString();

    SessionFixture::setProxy(true, proxy.port());
    const Receiver::Delivery proxied = fetchFirstLaunchPage();
    QCOMPARE(proxied.slot, QByteArray("readBytes"));
    QCOMPARE(proxied.error, false);
    QVERIFY(!proxied.body.isEmpty());
    // The simulator must have seen a Via header added by the proxy; the failure message prints the
    // Via value actually received.
    QVERIFY2(sim.received().last().headers.value("via").contains("kivano-test-proxy"),
             sim.received().last().headers.value("via").constData());
    // A client addresses a forward proxy with the absolute URL in the request line, so the log
    // must hold GET followed by the full target.
    QVERIFY2(proxy.log().contains(QStringLiteral("GET ") + target), qPrintable(proxy.log()));
    // The login travels the same road.
    fixture->session()->login(receiver.get(), "readLogin");
    // Two deliveries by now: the proxied page and this login.
    QTRY_COMPARE(receiver->deliveries.size(), 2);
    QCOMPARE(receiver->deliveries.last().error, false);
    QVERIFY(sim.received().last().headers.contains("via"));

    // Switched off in the settings: the very next request goes direct.
    SessionFixture::setProxy(false, proxy.port());
    // Counts the proxied requests so far, so the count taken after the direct fetch proves that
    // fetch added none.
    const qsizetype proxiedRequests = proxy.log().count(QStringLiteral("Request ("));
    const Receiver::Delivery direct = fetchFirstLaunchPage();
    QCOMPARE(direct.error, false);
    // Getting the same body both ways shows the proxy did not alter the page.
    QCOMPARE(direct.body, proxied.body);
    QVERIFY(!sim.received().last().headers.contains("via"));
    QCOMPARE(proxy.log().count(QStringLiteral("Request (")), proxiedRequests);
}

void tst_SessionProxy::proxyCredentials_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("error");

    // Only this row matches the login and password the proxy is started with; the last row sends
    // no credentials at all.
    QTest::newRow("right credentials") << "kivano"
                                       << "s3cret" << false;
    QTest::newRow("wrong password") << "kivano"
                                    << "wrong" << true;
    QTest::newRow("no credentials") << ""
                                    << "" << true;
}

void tst_SessionProxy::proxyCredentials() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, error);
    SKIP_WITHOUT_TINYPROXY();
    TinyProxyFixture proxy;
    QVERIFY2(proxy.start(QStringLiteral("kivano"), QStringLiteral("s3cret")),
             qPrintable(proxy.errorString()));
    SessionFixture::setProxy(true, proxy.port(), login, password);

    const Receiver::Delivery delivery = fetchFirstLaunchPage();
    QCOMPARE(delivery.slot, QByteArray("readBytes"));
    QCOMPARE(delivery.error, error);
    // A refused proxy login stops the request before it reaches the simulator, so the page is
    // counted only when the credentials are right.
    QCOMPARE(fixture->simulator().count("first.php"), error ? 0 : 1);
    // Neither a success nor a refusal may leave reply files behind.
    QCOMPARE(fixture->replyFiles(), QStringList());
}

// Listening on port 0 lets the system choose a free port, and closing it at once leaves a proxy
// address with nothing behind it, so the connection is refused.
void tst_SessionProxy::closedProxyPortFails() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    SessionFixture::setProxy(true, port);
    const Receiver::Delivery refused = fetchFirstLaunchPage();
    QCOMPARE(refused.slot, QByteArray("readBytes"));
    QCOMPARE(refused.error, true);
    QCOMPARE(fixture->simulator().count("first.php"), 0);

    // Switching the proxy off again must let the same session fetch directly, so the refused
    // connection did not break the session.
    SessionFixture::setProxy(false, port);
    QCOMPARE(fetchFirstLaunchPage().error, false);
}

QTEST_GUILESS_MAIN(tst_SessionProxy)
#include "tst_sessionproxy.moc"
