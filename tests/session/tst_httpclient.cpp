/*
 * Tests HttpClient against RawHttpServer. A fresh server per test is scripted to delay, stall,
 * cut, close, drip or compress its answers. Each test checks what the server received, together
 * with the order and outcome of the client's requestStarted, requestFinished and done signals.
 * Host and proxy changes are queued operations with ids of their own, so they appear in those
 * signals alongside requests. The last test checks HttpResponseHeader name lookup on its own.
 */
#include "httpclient.h"
#include "rawhttpserver.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

namespace {

using Answer = RawHttpServer::Answer;

// What the client told, in the order it told it: "S<id>", "F<id>:<0|1>", "D<0|1>".
struct EventLog {
    QStringList events;

    // The connections use the client as their context, so they go away with it.
    explicit EventLog(HttpClient& client) {
        QObject::connect(&client, &HttpClient::requestStarted, &client,
                         [this](int id) { events << QStringLiteral("S%1").arg(id); });
        QObject::connect(&client, &HttpClient::requestFinished, &client, [this](int id, bool e) {
            events << QStringLiteral("F%1:%2").arg(id).arg(int(e));
        });
        QObject::connect(&client, &HttpClient::done, &client,
                         [this](bool e) { events << QStringLiteral("D%1").arg(int(e)); });
    }
    // The log counts as finished when its last event is a done; any later operation appends more.
    bool finished() const { return !events.isEmpty() && events.last().startsWith(u'D'); }
};

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    QRandomGenerator generator(42);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

HttpRequestHeader getHeader(const QString& path) {
    HttpRequestHeader header(QStringLiteral("GET"), path);
    header.setValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    return header;
}

} // namespace

class tst_HttpClient : public QObject {
    Q_OBJECT

private slots:
    void init();
    void operationsRunOneAtATimeInQueueOrder();
    void headerAndTargetGoOutAsGiven();
    void bodyGoesToTheDeviceOrStaysInTheClient();
    void httpStatusesAreReplies_data();
    void httpStatusesAreReplies();
    void failureEndsOnlyItsOwnRequest_data();
    void failureEndsOnlyItsOwnRequest();
    void refusedConnectionIsAnError();
    void abortEndsCurrentAndQueued();
    void abortFromRequestFinished();
    void unwritableDeviceFailsTheRequest();
    void compressedBodiesAreNeverAskedFor_data();
    void compressedBodiesAreNeverAskedFor();
    void drippingServerMeetsTheDeadline();
    void downloadsHaveTheirOwnDeadline();
    void httpsModeSpeaksTls();
    void headerLookupIgnoresCase();

private:
    std::unique_ptr<RawHttpServer> server;
};

void tst_HttpClient::init() {
    // init() runs before each test, so requests() and maxInFlight() always start empty.
    server = std::make_unique<RawHttpServer>();
    QVERIFY(server->start());
}

void tst_HttpClient::operationsRunOneAtATimeInQueueOrder() {
    // A slow server makes overlapping requests visible.
    server->setScript([](const RawHttpServer::Request& r) {
        Answer answer;
        // Echoing the target lets each buffer be matched to its request.
        answer.body = r.target;
        answer.delayMs = 15;
        return answer;
    });
    HttpClient client;
    EventLog log(client);
    // setHost is queued like a request and returns an id of its own.
    QList<int> ids{client.setHost(QStringLiteral("127.0.0.1"), server->port())};
    // QBuffer cannot be copied, so the list holds shared pointers.
    QList<std::shared_ptr<QBuffer>> buffers;
    for (int i = 0; i < 6; ++i) {
        buffers << std::make_shared<QBuffer>();
        buffers.last()->open(QIODevice::WriteOnly);
        ids << client.request(getHeader(QStringLiteral("/r%1").arg(i)), {}, buffers.last().get());
    }
    // setProxy is queued as well, behind the six requests.
    ids << client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QTRY_VERIFY(log.finished());

    QStringList expected;
    for (int i = 0; i < ids.size(); ++i) {
        if (i > 0)
            QVERIFY(ids[i] > ids[i - 1]);
        QVERIFY(ids[i] > 0);
        // Each operation, setHost and setProxy included, starts and finishes before the next one
        // starts. The 8 ids give 16 events, followed by a single D0.
        expected << QStringLiteral("S%1").arg(ids[i]) << QStringLiteral("F%1:0").arg(ids[i]);
    }
    expected << QStringLiteral("D0");
    QCOMPARE(log.events, expected);
    // With every answer delayed by 15 ms, any overlap would push this above 1.
    QCOMPARE(server->maxInFlight(), 1);
    const QList<RawHttpServer::Request> seen = server->requests();
    QCOMPARE(seen.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(seen[i].target, QByteArray("/r") + QByteArray::number(i));
        QCOMPARE(buffers[i]->data(), seen[i].target);
    }
    // 0 once no operation is current.
    QCOMPARE(client.currentId(), 0);
}

void tst_HttpClient::headerAndTargetGoOutAsGiven() {
    // Every escape that a careless URL round trip would change, and a '+' that must stay one.
    const QString target = QStringLiteral(
        "/login/login.pl?login=a%2Bb&pass=%2541%26%3D%20%C3%BC%23%3Bx+y&empty=&tpl=wifi");
    HttpClient client;
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    HttpRequestHeader header(QStringLiteral("GET"), target);
    // A Host that differs from the connected address shows the client sends the given value rather
    // than one of its own.
    header.setValue(QStringLiteral("Host"), QStringLiteral("console.orvane.example"));
    header.setContentLength(0);
    header.setValue(QStringLiteral("X-Kivano-Check"), QStringLiteral("yes"));
    client.request(header);
    QSignalSpy done(&client, &HttpClient::done);
    QVERIFY(done.wait());

    QCOMPARE(server->requests().size(), 1);
    const RawHttpServer::Request seen = server->requests().first();
    QCOMPARE(seen.method, QByteArray("GET"));
    QCOMPARE(seen.target, target.toLatin1());
    QCOMPARE(seen.headers.value("host"), QByteArray("console.orvane.example"));
    QCOMPARE(seen.headers.value("x-kivano-check"), QByteArray("yes"));
    QCOMPARE(seen.headers.value("content-length"), QByteArray("0"));
    // The Host name must appear exactly once, in either spelling; the head is printed on failure.
    QVERIFY2(seen.head.count("\r\nHost:") + seen.head.count("\r\nhost:") == 1,
             seen.head.constData());
}

void tst_HttpClient::bodyGoesToTheDeviceOrStaysInTheClient() {
    // 5 MiB plus 17 bytes of seeded random data.
    const QByteArray big = randomBytes(5 * 1024 * 1024 + 17);
    server->setScript([&big](const RawHttpServer::Request&) {
        Answer answer;
        answer.body = big;
        return answer;
    });
    HttpClient client;
    QSignalSpy progress(&client, &HttpClient::dataReadProgress);
    QSignalSpy readyRead(&client, &HttpClient::readyRead);
    QSignalSpy finished(&client, &HttpClient::requestFinished);
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    const int toDevice = client.request(getHeader(QStringLiteral("/big")), {}, &device);
    QByteArray kept;
    // The in-client body is read while requestFinished runs, which is when no destination device
    // is set.
    connect(&client, &HttpClient::requestFinished, this, [&](int, bool) {
        if (client.currentDestinationDevice() == nullptr)
            kept = client.readAll();
    });
    const int inClient = client.request(getHeader(QStringLiteral("/big")));
    // Index 0 is setHost's finish, 1 the request into the device, and 2 the request kept in the
    // client.
    QTRY_COMPARE(finished.size(), 3);

    QCOMPARE(finished.at(1).at(0).toInt(), toDevice);
    QCOMPARE(finished.at(1).at(1).toBool(), false);
    QVERIFY(device.data() == big);
    QCOMPARE(finished.at(2).at(0).toInt(), inClient);
    QCOMPARE(finished.at(2).at(1).toBool(), false);
    QVERIFY(kept == big);
    QVERIFY(!readyRead.isEmpty()); // only the request without a device reads through the client
    // The last progress report gives both done and total as the full body size.
    QCOMPARE(progress.last().at(0).toInt(), big.size());
    QCOMPARE(progress.last().at(1).toInt(), big.size());
}

void tst_HttpClient::httpStatusesAreReplies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<bool>("error");

    QTest::newRow("200") << 200 << QByteArray() << false;
    // The 302 is delivered as it is: its Location is not followed, so only one request reaches the
    // server.
    QTest::newRow("302 not followed") << 302 << QByteArray("/login/ok.pl?id=1&idt=2") << false;
    QTest::newRow("404") << 404 << QByteArray() << false;
    QTest::newRow("500") << 500 << QByteArray() << false;
    // 401 is the only row whose request counts as failed.
    QTest::newRow("401 credentials refused") << 401 << QByteArray() << true;
}

void tst_HttpClient::httpStatusesAreReplies() {
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    QFETCH(bool, error);
    server->setScript([&](const RawHttpServer::Request&) {
        Answer answer;
        answer.status = status;
        answer.reason = "Reason " + QByteArray::number(status);
        answer.body = "body of " + QByteArray::number(status);
        if (!location.isEmpty())
            answer.headers.append(qMakePair(QByteArray("Location"), location));
        if (status == 401)
            answer.headers.append(
                qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"console\"")));
        return answer;
    });
    HttpClient client;
    QSignalSpy finished(&client, &HttpClient::requestFinished);
    QSignalSpy headers(&client, &HttpClient::responseHeaderReceived);
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    client.request(getHeader(QStringLiteral("/page.pl")), {}, &device);
    // Two finishes: setHost, then the request.
    QTRY_COMPARE(finished.size(), 2);

    QCOMPARE(finished.at(1).at(1).toBool(), error);
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(client.lastResponse().statusCode(), status);
    // The response header is reported once, even for 401.
    QCOMPARE(headers.size(), 1);
    // For 401 only the status is compared; the reason and body are not checked.
    if (error)
        return;
    QCOMPARE(client.error(), HttpClient::NoError);
    QCOMPARE(client.lastResponse().reasonPhrase(), QStringLiteral("Reason %1").arg(status));
    // Looked up in upper case to show that lookup ignores case; the value is empty for rows
    // without a Location.
    QCOMPARE(client.lastResponse().value(QStringLiteral("LOCATION")).toLatin1(), location);
    QCOMPARE(device.data(), "body of " + QByteArray::number(status));
}

void tst_HttpClient::failureEndsOnlyItsOwnRequest_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expectedError");

    // The mode is stored as an int, a type the QTest column takes directly.
    QTest::newRow("stall") << int(Answer::Mode::Stall) << int(HttpClient::Timeout);
    QTest::newRow("drop mid-body")
        << int(Answer::Mode::DropMidBody) << int(HttpClient::UnexpectedClose);
    QTest::newRow("close without answer")
        << int(Answer::Mode::Close) << int(HttpClient::UnexpectedClose);
}

void tst_HttpClient::failureEndsOnlyItsOwnRequest() {
    QFETCH(int, mode);
    QFETCH(int, expectedError);
    server->setScript([mode](const RawHttpServer::Request& r) {
        Answer answer;
        // A 64 KiB body; in the DropMidBody row the server cuts it off after 32 KiB.
        answer.body = QByteArray(64 * 1024, 'x');
        if (r.target == "/bad")
            answer.mode = Answer::Mode(mode);
        return answer;
    });
    HttpClient client;
    // Short, so the stalled request runs out of time quickly.
    client.setTransferTimeout(300);
    EventLog log(client);
    QHash<int, HttpClient::Error> errors;
    int bad = 0;
    connect(&client, &HttpClient::requestFinished, this, [&](int id, bool) {
        errors.insert(id, client.error());
        if (id == bad) // only the broken request is meant to run out of time
            client.setTransferTimeout(10000);
    });
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    bad = client.request(getHeader(QStringLiteral("/bad")));
    QBuffer goodBody;
    goodBody.open(QIODevice::WriteOnly);
    const int good = client.request(getHeader(QStringLiteral("/good")), {}, &goodBody);
    QTRY_VERIFY_WITH_TIMEOUT(log.finished(), 10000);

    QVERIFY(log.events.contains(QStringLiteral("F%1:1").arg(bad)));
    QCOMPARE(int(errors.value(bad)), expectedError);
    QVERIFY(log.events.contains(QStringLiteral("F%1:0").arg(good)));
    QCOMPARE(goodBody.data().size(), 64 * 1024);
    // The final done reports an error, exactly once, because one request failed.
    QCOMPARE(log.events.last(), QStringLiteral("D1"));
    QCOMPARE(log.events.count(QStringLiteral("D1")), 1);
}

void tst_HttpClient::refusedConnectionIsAnError() {
    QTcpServer closed;
    // Binding and then closing yields a loopback port with nothing listening on it.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    HttpClient client;
    QHash<int, HttpClient::Error> errors;
    connect(&client, &HttpClient::requestFinished, this, [&](int id, bool failed) {
        errors.insert(id, failed ? client.error() : HttpClient::NoError);
    });
    QSignalSpy done(&client, &HttpClient::done);
    client.setHost(QStringLiteral("127.0.0.1"), closedPort);
    const int refused = client.request(getHeader(QStringLiteral("/x")));
    // Switching host in mid-queue: after the refusal, the second request goes to the live server.
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    const int served = client.request(getHeader(QStringLiteral("/y")));
    QVERIFY(done.wait());
    QCOMPARE(errors.value(refused), HttpClient::ConnectionRefused);
    QCOMPARE(errors.value(served), HttpClient::NoError);
    // After done, either no error is set or its text is filled in.
    QVERIFY(!client.errorString().isEmpty() || client.error() == HttpClient::NoError);
}

void tst_HttpClient::abortEndsCurrentAndQueued() {
    server->setScript([](const RawHttpServer::Request& r) {
        Answer answer;
        if (r.target == "/stall")
            answer.mode = Answer::Mode::Stall;
        return answer;
    });
    HttpClient client;
    EventLog log(client);
    QHash<int, HttpClient::Error> errors;
    connect(&client, &HttpClient::requestFinished, this,
            [&](int id, bool) { errors.insert(id, client.error()); });
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    const int stalled = client.request(getHeader(QStringLiteral("/stall")));
    const int queuedA = client.request(getHeader(QStringLiteral("/a")));
    // A queued setHost shows that abort also ends operations that are not requests.
    const int queuedB = client.setHost(QStringLiteral("127.0.0.1"), server->port());
    QSignalSpy received(server.get(), &RawHttpServer::requestReceived);
    // The test waits until /stall has reached the server, so the request is really in flight when
    // aborted.
    QVERIFY(received.wait());
    QCOMPARE(client.currentId(), stalled);
    client.abort();

    // Checked without waiting, because abort() has already emitted every finish and the done
    // before it returns.
    QVERIFY(log.finished());
    QCOMPARE(errors.value(stalled), HttpClient::Aborted);
    // From the stalled request's start onward: the current request and both queued operations fail
    // in order, then a single D1 follows.
    const QStringList tail = log.events.mid(log.events.indexOf(QStringLiteral("S%1").arg(stalled)));
    QCOMPARE(tail,
             (QStringList{QStringLiteral("S%1").arg(stalled), QStringLiteral("F%1:1").arg(stalled),
                          QStringLiteral("F%1:1").arg(queuedA),
                          QStringLiteral("F%1:1").arg(queuedB), QStringLiteral("D1")}));
    QVERIFY(!client.hasPendingRequests());

    // The client is usable again and the aborted request is not reported twice.
    log.events.clear();
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    const int after = client.request(getHeader(QStringLiteral("/after")));
    QTRY_VERIFY(log.finished());
    QVERIFY(log.events.contains(QStringLiteral("F%1:0").arg(after)));
    QCOMPARE(log.events.last(), QStringLiteral("D0"));
    QCOMPARE(log.events.filter(QStringLiteral("F%1:").arg(stalled)).size(), 0);
    // Only /stall and /after arrived; /a was never sent.
    QCOMPARE(server->requests().size(), 2);
}

void tst_HttpClient::abortFromRequestFinished() {
    HttpClient client;
    EventLog log(client);
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    const int first = client.request(getHeader(QStringLiteral("/first")));
    const int second = client.request(getHeader(QStringLiteral("/second")));
    connect(&client, &HttpClient::requestFinished, this, [&](int id, bool) {
        // The abort happens while the first request's finish is being delivered.
        if (id == first)
            client.abort();
    });
    QTRY_VERIFY(log.finished());
    QCOMPARE(log.events.filter(QStringLiteral("F%1:").arg(first)),
             QStringList{QStringLiteral("F%1:0").arg(first)});
    QCOMPARE(log.events.filter(QStringLiteral("F%1:").arg(second)),
             QStringList{QStringLiteral("F%1:1").arg(second)});
    // Exactly one done, with an error, and the second request never reaches the server.
    QCOMPARE(log.events.filter(QStringLiteral("D")), QStringList{QStringLiteral("D1")});
    QCOMPARE(server->requests().size(), 1);
}

void tst_HttpClient::unwritableDeviceFailsTheRequest() {
    HttpClient client;
    QHash<int, HttpClient::Error> errors;
    connect(&client, &HttpClient::requestFinished, this, [&](int id, bool failed) {
        errors.insert(id, failed ? client.error() : HttpClient::NoError);
    });
    QSignalSpy done(&client, &HttpClient::done);
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    QBuffer readOnly;
    // Opened read-only, so writing the response body into it fails.
    readOnly.open(QIODevice::ReadOnly);
    server->setScript([](const RawHttpServer::Request&) {
        Answer answer;
        answer.body = "payload";
        return answer;
    });
    // Qt warns when something writes to a QIODevice opened read-only; the test expects that
    // warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ReadOnly device")));
    const int failing = client.request(getHeader(QStringLiteral("/a")), {}, &readOnly);
    const int next = client.request(getHeader(QStringLiteral("/b")));
    QVERIFY(done.wait());
    // The device failure ends only its own request; the next one succeeds.
    QCOMPARE(errors.value(failing), HttpClient::DestinationWriteError);
    QCOMPARE(errors.value(next), HttpClient::NoError);
}

// A server that compresses when asked to, and whose compressed answer is cut or broken: the
// network layer would deliver it as an empty success. Nothing compressed is asked for, so the
// invoice arrives whole, in memory or in a file.
void tst_HttpClient::compressedBodiesAreNeverAskedFor_data() {
    QTest::addColumn<bool>("toFile");
    QTest::newRow("in memory") << false;
    QTest::newRow("to a file") << true;
}

void tst_HttpClient::compressedBodiesAreNeverAskedFor() {
    QFETCH(bool, toFile);
    const QByteArray invoice = "<html>facture</html>";
    server->setScript([&invoice](const RawHttpServer::Request& r) {
        Answer answer;
        answer.body = invoice;
        // When gzip is offered, the server answers with a 13-byte gzip-labelled body instead of
        // the invoice.
        if (r.headers.value("accept-encoding").contains("gzip")) {
            answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            answer.body = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03cut", 13);
        }
        return answer;
    });
    HttpClient client;
    QHash<int, bool> failed;
    QByteArray body;
    connect(&client, &HttpClient::requestFinished, this, [&](int id, bool error) {
        failed.insert(id, error);
        if (!toFile)
            body = client.readAll();
    });
    QSignalSpy done(&client, &HttpClient::done);
    QSignalSpy progress(&client, &HttpClient::dataReadProgress);
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    const int id =
        client.request(getHeader(QStringLiteral("/invoice")), {}, toFile ? &file : nullptr);
    QVERIFY(done.wait());
    // The client asks for identity, so the script's gzip branch never runs.
    QCOMPARE(server->requests().first().headers.value("accept-encoding"), QByteArray("identity"));
    QCOMPARE(failed.value(id), false);
    QCOMPARE(toFile ? file.data() : body, invoice);
    QCOMPARE(progress.last().at(1).toInt(), invoice.size()); // counted against Content-Length
}

// One byte every 100 ms keeps a transfer alive for ever: only the deadline ends it, and the
// request queued behind it then runs.
void tst_HttpClient::drippingServerMeetsTheDeadline() {
    server->setScript([](const RawHttpServer::Request& r) {
        Answer answer;
        answer.body = QByteArray(10000, 'x');
        if (r.target == "/drip")
            answer.mode = Answer::Mode::Drip;
        return answer;
    });
    HttpClient client;
    // The transfer timeout never fires, since a byte arrives every 100 ms.
    client.setTransferTimeout(5000);
    // 600 ms for requests and 60 s for downloads. Dripping 10000 bytes at 100 ms each would take
    // about 1000 s.
    client.setDeadlines(600, 60000);
    QCOMPARE(client.requestDeadline(), 600);
    EventLog log(client);
    QHash<int, HttpClient::Error> errors;
    connect(&client, &HttpClient::requestFinished, this, [&](int id, bool failed) {
        errors.insert(id, failed ? client.error() : HttpClient::NoError);
    });
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    const int dripping = client.request(getHeader(QStringLiteral("/drip")));
    const int behind = client.request(getHeader(QStringLiteral("/next")));
    QTRY_VERIFY_WITH_TIMEOUT(log.finished(), 20000);
    QCOMPARE(errors.value(dripping), HttpClient::Timeout);
    QCOMPARE(errors.value(behind), HttpClient::NoError);
}

void tst_HttpClient::downloadsHaveTheirOwnDeadline() {
    server->setScript([](const RawHttpServer::Request&) {
        Answer answer;
        answer.mode = Answer::Mode::Drip;
        answer.dripIntervalMs = 40;
        answer.body = "0123456789012345"; // about 700 ms
        return answer;
    });
    HttpClient client;
    // 200 ms for requests and 20 s for downloads. The same 16-byte drip therefore fails as a
    // request and succeeds as a download.
    client.setDeadlines(200, 20000);
    QHash<int, bool> failed;
    connect(&client, &HttpClient::requestFinished, this,
            [&](int id, bool error) { failed.insert(id, error); });
    QSignalSpy done(&client, &HttpClient::done);
    client.setHost(QStringLiteral("127.0.0.1"), server->port());
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    const int pageId = client.request(getHeader(QStringLiteral("/page")), {}, &page);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // download() runs under the second, longer deadline.
    const int fileId = client.download(getHeader(QStringLiteral("/update.bin")), &file);
    QVERIFY(done.wait(20000));
    QCOMPARE(failed.value(pageId), true);
    QCOMPARE(failed.value(fileId), false);
    QCOMPARE(file.data(), QByteArray("0123456789012345"));
}

void tst_HttpClient::httpsModeSpeaksTls() {
    if (!QSslSocket::supportsSsl())
        QSKIP("This Qt has no TLS backend");
    HttpClient client;
    QSignalSpy finished(&client, &HttpClient::requestFinished);
    // Https mode against a plain server, which receives TLS bytes it cannot parse as a head.
    client.setHost(QStringLiteral("127.0.0.1"), HttpClient::ConnectionModeHttps, server->port());
    client.get(QStringLiteral("/secure"));
    // A TLS handshake record starts with 0x16; a plain request would start with "GET".
    QTRY_VERIFY(server->strayBytes().startsWith('\x16'));
    // The handshake can never complete, so abort() is what ends the request.
    client.abort();
    // Two finishes: setHost and the get, the latter aborted.
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(1).toBool(), true);
    // No complete head arrived, so the handshake bytes appear only in strayBytes().
    QVERIFY(server->requests().isEmpty());
}

void tst_HttpClient::headerLookupIgnoresCase() {
    HttpResponseHeader header(302, QStringLiteral("Found"));
    header.addValue(QStringLiteral("Location"), QStringLiteral("/a"));
    header.addValue(QStringLiteral("Set-Cookie"), QStringLiteral("x=1"));
    QVERIFY(header.hasKey(QStringLiteral("location")));
    QCOMPARE(header.value(QStringLiteral("LOCATION")), QStringLiteral("/a"));
    // setValue with a differently cased name replaces the existing entry, so there are still two
    // values.
    header.setValue(QStringLiteral("location"), QStringLiteral("/b"));
    QCOMPARE(header.values().size(), 2);
    QCOMPARE(header.value(QStringLiteral("Location")), QStringLiteral("/b"));
    header.removeValue(QStringLiteral("SET-COOKIE"));
    QVERIFY(!header.hasKey(QStringLiteral("set-cookie")));
    // A default-constructed header is not valid.
    QVERIFY(!HttpResponseHeader().isValid());
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_HttpClient)
#include "tst_httpclient.moc"
