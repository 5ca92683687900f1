/*
 * Drives the UIRate speed-test window end to end against a local SpeedTestServer and its upload
 * sink, then checks the figures in resultView() and the text of its labels. Each case gets a fresh
 * TestHome and server from init() and opens the window with openWindow(), pointed at the server's
 * base URL with short spans. The case starts a test with getServer() and waits on testFinished.
 * Cases that pass a ManualClock drive the spans themselves with advance(), while the rest run on
 * real time; rates and faults are set on the server before the window starts. cleanup() deletes
 * the window, then the server, then the home, and fails any case that left the busy cursor set.
 */
#include "clock.h"
#include "speedtestserver.h"
#include "testhome.h"
#include "uirate.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Short spans, so a test takes seconds and not the user's 20.
SpeedTestDurations quick(qint64 downloadMs = 3000, qint64 uploadMs = 3000) {
    SpeedTestDurations durations;
    durations.downloadMs = downloadMs;
    durations.uploadMs = uploadMs;
    // Lookup and connect bounds stay fixed at 5 s and 3 s, and only the two measured spans vary
    // per call. For example, quick(3000, 1000) gives a 3 s download and a 1 s upload.
    durations.lookupMs = 5000;
    durations.connectMs = 3000;
    return durations;
}

// Reads one integer from the nested result object, as view["download"]["bytes"]. A missing phase
// or key reads as 0, which is what the failure cases compare against.
qint64 field(const QJsonObject& view, const char* phase, const char* key) {
    return view.value(QLatin1String(phase)).toObject().value(QLatin1String(key)).toInteger();
}

// Tolerance is relative to expected. within(1950, 2000, 0.05) passes because |−50| ≤ 100, while
// 2101 fails; with expected 0, only an exact 0 passes.
bool within(double value, double expected, double share) {
    return qAbs(value - expected) <= expected * share;
}

} // namespace

// Each slot is a Qt Test case with init() and cleanup() around it, so no rate, fault or upload
// reply carries over from one case to the next.
class TestUIRate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void downloadAtTheSetRateAgreesWithCurl();
    void uploadCountsWhatTheSinkReceived();
    void unthrottledUploadStopsAtTheLastByte();
    void barFollowsTheClock();
    void stalledServerIsBounded();
    void failures_data();
    void failures();
    void uploadTargets_data();
    void uploadTargets();
    void newTestStartsClean();
    void closingMidTestStopsIt();

private:
    UIRate* openWindow(Clock* clock = nullptr);
    QJsonObject runTest(int timeoutMs = 60000);
    QString text(const char* label) const;

    std::unique_ptr<TestHome> home;
    std::unique_ptr<SpeedTestServer> server;
    // A QPointer reads null once the window has deleted itself, so cleanup()'s delete then does
    // nothing.
    QPointer<UIRate> window;
};

void TestUIRate::init() {
    home = std::make_unique<TestHome>();
    server = std::make_unique<SpeedTestServer>();
    QVERIFY(server->start());
}

void TestUIRate::cleanup() {
    delete window;
    server.reset();
    home.reset();
    // Runs after every case, including a failed one, so a busy cursor left behind by any path
    // fails here.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Every window starts with quick() spans; cases that need other spans call setDurations again
// before starting.
UIRate* TestUIRate::openWindow(Clock* clock) {
    window = new UIRate(nullptr, clock);
    window->setServer(server->base());
    window->setDurations(quick());
    window->show();
    return window;
}

QJsonObject TestUIRate::runTest(int timeoutMs) {
    // The spy is made before getServer(), so a testFinished emitted during the call is still
    // counted. On timeout an empty object is returned, which callers reject with
    // QVERIFY(!view.isEmpty()).
    QSignalSpy finished(window, &UIRate::testFinished);
    window->getServer();
    if (!finished.wait(timeoutMs))
        return {};
    return window->resultView();
}

// Finds a QLabel by object name anywhere among the window's children, such as lResult or lComment.
QString TestUIRate::text(const char* label) const {
    return window->findChild<QLabel*>(QLatin1String(label))->text();
}

void TestUIRate::downloadAtTheSetRateAgreesWithCurl() {
    const qint64 rate = 2000 * 1000; // 2 MB/s: 2000 bytes per millisecond
    server->setDownloadRate(rate);
    openWindow();
    // A 3 s download at 2000 bytes/ms should carry about 6,000,000 bytes; the 1 s upload only
    // shortens the run.
    window->setDurations(quick(3000, 1000));
    const QJsonObject view = runTest();
    QVERIFY(!view.isEmpty());
    // Bytes per millisecond as the window recorded them: 6,000,000 bytes over 3000 ms gives 2000,
    // which must be the set rate within 5%.
    const double measured =
        double(field(view, "download", "bytes")) / field(view, "download", "ms");
    QVERIFY2(within(measured, 2000, 0.05), qPrintable(QString::number(measured)));
    QVERIFY2(text("lResult").startsWith(QStringLiteral("Test descendant : ")),
             qPrintable(text("lResult")));
    QVERIFY(text("lResult").contains(QStringLiteral("\nLatence : ")));
    // The verdict label must equal rateVerdict() fed the integer quotient of bytes by milliseconds
    // from the same view.
    QCOMPARE(text("lComment"),
             rateVerdict(float(field(view, "download", "bytes") / field(view, "download", "ms"))));

    // Bytes on the line, asked without compression, and no console tokens on the way.
    const QList<SpeedTestServer::Received> requests = server->received();
    // up.php is asked once for the lookup and kLatencyProbes more times for latency, while the
    // file is fetched exactly once.
    QCOMPARE(server->count("up.php"), 1 + kLatencyProbes);
    QCOMPARE(server->count("32m.rnd"), 1);
    for (const SpeedTestServer::Received& request : requests) {
        QVERIFY(!request.rawQuery.contains("id="));
        if (request.path == "32m.rnd")
            QCOMPARE(request.headers.value("accept-encoding"), QByteArray("identity"));
    }

    // curl, a real peer, on the same server for the same time.
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        QSKIP("curl is not installed (scripts/setup installs it)");
    QProcess process;
    // -o /dev/null discards the body, and -w prints only the byte count and the seconds taken,
    // which are split on the space below. --max-time 3 stops curl after the same 3 s the window
    // downloaded for.
    process.start(curl, {"-s", "-o", "/dev/null", "--max-time", "3", "-w",
                         "%{size_download} %{time_total}",
                         server->base().resolved(QUrl("32m.rnd")).toString()});
    QSignalSpy ended(&process, &QProcess::finished);
    QVERIFY(ended.wait(20000));
    const QList<QByteArray> figures = process.readAllStandardOutput().split(' ');
    QCOMPARE(figures.size(), 2);
    // Seconds times 1000 gives milliseconds, so 6,000,000 bytes in 3.0 s gives 2000 bytes/ms, the
    // same unit as measured.
    const double curlRate = figures.at(0).toDouble() / (figures.at(1).toDouble() * 1000);
    QVERIFY2(within(curlRate, 2000, 0.05), qPrintable(QString::number(curlRate)));
    // Agreeing with curl as well as with the set rate ties the window's figure to what a separate
    // client sees on the same server.
    QVERIFY2(within(measured, curlRate, 0.05),
             qPrintable(QStringLiteral("%1 against curl's %2").arg(measured).arg(curlRate)));
}

void TestUIRate::uploadCountsWhatTheSinkReceived() {
    // The sink reads 1,000,000 bytes/s, or 1000 bytes/ms, so the upload is held to that pace
    // whatever the client writes.
    server->sink()->setReadRate(1000 * 1000);
    openWindow();
    window->setDurations(quick(3000, 4000));
    const QJsonObject view = runTest();
    QVERIFY(!view.isEmpty());
    // The reported upload must be within 10% of what the sink actually read, not of what the
    // client pushed into its socket.
    const qint64 sent = field(view, "upload", "bytes");
    const qint64 received = server->sink()->bytesReceived();
    QVERIFY2(within(double(sent), double(received), 0.10),
             qPrintable(QStringLiteral("%1 sent, the sink received %2").arg(sent).arg(received)));
    // For example, about 4,000,000 bytes over 4000 ms gives 1000 bytes/ms.
    const double rate = double(sent) / field(view, "upload", "ms");
    QVERIFY2(within(rate, 1000, 0.10), qPrintable(QString::number(rate)));
    QVERIFY(text("lResult").contains(QStringLiteral("\nTest remontant : ")));
}

// With no throttle, the 12 s download brings the whole file, and the upload sends those same bytes
// back, so both counts equal DownloadSize.
void TestUIRate::unthrottledUploadStopsAtTheLastByte() {
    openWindow();
    window->setDurations(quick(12000, 8000));
    const QJsonObject view = runTest();
    QVERIFY(!view.isEmpty());
    QCOMPARE(field(view, "download", "bytes"), SpeedTestServer::DownloadSize);
    QCOMPARE(field(view, "upload", "bytes"), SpeedTestServer::DownloadSize);
    // Ended when the last byte was acknowledged, long before the 8 s.
    QVERIFY2(field(view, "upload", "ms") < 6000,
             qPrintable(QString::number(field(view, "upload", "ms"))));
    // QTRY, because the sink may still be reading after testFinished; all the bytes must arrive
    // over a single connection.
    QTRY_COMPARE(server->sink()->bytesReceived(), SpeedTestServer::DownloadSize);
    QCOMPARE(server->sink()->connections(), 1);
}

void TestUIRate::barFollowsTheClock() {
    // From here on, only advance() moves the spans, while the sockets still run in real time.
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    server->setDownloadRate(4000 * 1000);
    server->sink()->setReadRate(10 * 1000); // far slower than what there is to send
    openWindow(&clock);
    // Default spans: the advances below come to 12 s of download and then 8 s of upload.
    window->setDurations(SpeedTestDurations{});
    QSignalSpy finished(window, &UIRate::testFinished);
    window->getServer();
    QLabel* bar = window->findChild<QLabel*>(QStringLiteral("kvProgressBar"));
    QVERIFY(bar->isVisible());
    // Phase 2 is the download; the steps before it finish without the clock moving.
    QTRY_COMPARE(window->phase(), 2);
    clock.advance(6000);
    // timeout() is called by hand so the bar is redrawn for the new clock time.
    window->timeout();
    // The widths 101, 235 and 336 fit 336 × elapsed / 20000 ms, rounded. 6000 ms gives 100.8,
    // 14000 ms gives 235.2, and 20000 ms fills the bar.
    QCOMPARE(bar->width(), 101);
    // Waits in real time for over 6 MiB to be downloaded, so the upload that follows has megabytes
    // to send.
    QTRY_VERIFY(server->downloadBytesSent() > 6 * 1024 * 1024);
    clock.advance(6000); // the download span ends
    // Checked at once, not with QTRY: advancing past the span is expected to switch to the upload
    // within the advance() call.
    QCOMPARE(window->phase(), 3);
    QTRY_VERIFY(server->sink()->bytesReceived() > 0);
    clock.advance(2000);
    window->timeout();
    QCOMPARE(bar->width(), 235);
    clock.advance(6000); // the upload span ends
    // The upload ends on the clock, not on the last byte, because the sink at 10 kB/s cannot take
    // what was downloaded.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(bar->width(), 336);
    // Megabytes went into the socket; the sink had far less, and only that counts.
    const qint64 uploaded = field(window->resultView(), "upload", "bytes");
    // Under 1 MiB is counted although several MiB went into the socket, and the count must still
    // be at least what the sink read.
    QVERIFY2(uploaded < 1024 * 1024, qPrintable(QString::number(uploaded)));
    QVERIFY2(uploaded >= server->sink()->bytesReceived(), qPrintable(QString::number(uploaded)));
}

void TestUIRate::stalledServerIsBounded() {
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    // Both paths stall, so the lookup, the probes and the download never get an answer, and only
    // the clock bounds them.
    server->setFault("up.php", SpeedTestServer::Fault::Stall);
    server->setFault("32m.rnd", SpeedTestServer::Fault::Stall);
    openWindow(&clock);
    window->setDurations(SpeedTestDurations{});
    QSignalSpy finished(window, &UIRate::testFinished);
    window->getServer();
    // A busy cursor is set while a test runs.
    QVERIFY(QApplication::overrideCursor());
    QTRY_COMPARE(server->count("up.php"), 1);
    // 10 s on the clock ends the stalled lookup, and the window still moves on to the download.
    clock.advance(10000); // the lookup's bound
    QTRY_COMPARE(window->phase(), 2);
    // 12 s more, the download span, ends the stalled download; testFinished must then follow with
    // no further advance.
    clock.advance(12000);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(text("lResult"), QStringLiteral("\nErreur lors du test de téléchargement"
                                             "\nErreur lors du test remontant"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // kvRate is enabled once the failed test has ended.
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("kvRate"))->isEnabled());
}

// Each row names the path that gets the fault and which halves must report an error. A download
// that fails outright also fails the upload, since there is nothing to send back. A body cut short
// still counts as a download, and any fault on up.php leaves the download intact and fails only
// the upload.
void TestUIRate::failures_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<SpeedTestServer::Fault>("fault");
    QTest::addColumn<bool>("downloadFails");
    QTest::addColumn<bool>("uploadFails");
    using F = SpeedTestServer::Fault;
    QTest::newRow("32m.rnd 404") << QByteArray("32m.rnd") << F::NotFound << true << true;
    QTest::newRow("32m.rnd 500") << QByteArray("32m.rnd") << F::ServerError << true << true;
    QTest::newRow("32m.rnd empty") << QByteArray("32m.rnd") << F::Empty << true << true;
    QTest::newRow("32m.rnd cut") << QByteArray("32m.rnd") << F::DropMidBody << false << false;
    QTest::newRow("up.php 404") << QByteArray("up.php") << F::NotFound << false << true;
    QTest::newRow("up.php 500") << QByteArray("up.php") << F::ServerError << false << true;
    QTest::newRow("up.php empty") << QByteArray("up.php") << F::Empty << false << true;
    QTest::newRow("up.php cut") << QByteArray("up.php") << F::DropMidBody << false << true;
}

void TestUIRate::failures() {
    QFETCH(QByteArray, path);
    QFETCH(SpeedTestServer::Fault, fault);
    QFETCH(bool, downloadFails);
    QFETCH(bool, uploadFails);
    // Only the named path misbehaves; every other request is served normally.
    server->setFault(path, fault);
    openWindow();
    const QJsonObject view = runTest();
    QVERIFY(!view.isEmpty());
    const QString result = text("lResult");
    QCOMPARE(result.contains(QStringLiteral("Erreur lors du test de téléchargement")),
             downloadFails);
    QCOMPARE(result.contains(QStringLiteral("Erreur lors du test remontant")), uploadFails);
    if (downloadFails) {
        QCOMPARE(field(view, "download", "bytes"), 0); // an error page is not measured
        QCOMPARE(server->sink()->connections(), 0);    // nothing to upload
        QCOMPARE(text("lComment"), QString());
    }
    // A cut download still counts the bytes that arrived, which must come to at most half of
    // DownloadSize.
    if (fault == SpeedTestServer::Fault::DropMidBody && path == "32m.rnd")
        QVERIFY(field(view, "download", "bytes") <= SpeedTestServer::DownloadSize / 2);
}

// reply is the up.php body that names the upload target. "SINK" becomes the sink's URL, and an
// empty reply leaves the server's own reply in place. Only the sink's address, with or without a
// trailing CRLF, leads to an upload. A refused port, port 0, a URL without a port, an HTML page
// and a 5 MiB body must each end in an upload error.
void TestUIRate::uploadTargets_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("uploads");
    QTest::newRow("sink") << QByteArray() << true;
    QTest::newRow("sink with CRLF") << QByteArray("SINK\r\n") << true;
    QTest::newRow("refused port") << QByteArray("http://127.0.0.1:1/") << false;
    QTest::newRow("port 0") << QByteArray("http://127.0.0.1:0/") << false;
    QTest::newRow("no port") << QByteArray("http://127.0.0.1/") << false;
    QTest::newRow("HTML") << QByteArray("<html><body>Maintenance</body></html>") << false;
    QTest::newRow("5 MB") << QByteArray(5 * 1024 * 1024, 'x') << false;
}

void TestUIRate::uploadTargets() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, uploads);
    const QByteArray sink = "http://127.0.0.1:" + QByteArray::number(server->sink()->port()) + "/";
    reply.replace("SINK", sink);
    if (!reply.isEmpty())
        server->setUploadReply(reply);
    openWindow();
    window->setDurations(quick(1000, 2000));
    QVERIFY(!runTest().isEmpty());
    QCOMPARE(!text("lResult").contains(QStringLiteral("Erreur lors du test remontant")), uploads);
    // A rejected target must not open any connection to the sink.
    QCOMPARE(server->sink()->connections(), uploads ? 1 : 0);
}

// At 200,000 bytes/s the first download is still running when the second test is started.
void TestUIRate::newTestStartsClean() {
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    server->setDownloadRate(200 * 1000);
    openWindow(&clock);
    window->setDurations(SpeedTestDurations{});
    window->getServer();
    // The first test's download span starts here, and 5 s of its 12 s then pass on the clock.
    QTRY_COMPARE(window->phase(), 2);
    clock.advance(5000);
    QTRY_VERIFY(server->downloadBytesSent() > 0);

    // A new test while the first downloads: the first one's 12 s must not cut the second.
    QSignalSpy finished(window, &UIRate::testFinished);
    window->getServer();
    QTRY_COMPARE(window->phase(), 2);
    // A second request for the file shows that the new test's download has begun.
    QTRY_COMPARE(server->count("32m.rnd"), 2);
    const qint64 before = server->downloadBytesSent();
    // 20,000 more bytes confirm the second download is flowing before the clock moves.
    QTRY_VERIFY(server->downloadBytesSent() > before + 20000);
    clock.advance(7000); // the first test's download would end here
    // 5 s + 7 s = 12 s from the first start, yet the second test, started after those 5 s, is
    // still downloading.
    QCOMPARE(window->phase(), 2);
    clock.advance(5000); // the second's ends here
    QCOMPARE(window->phase(), 3);
    QTRY_COMPARE(finished.size(), 1); // a few kilobytes to an unthrottled sink
    const QJsonObject view = window->resultView();
    // Exactly 12000 ms, timed from the second test's own start and not from the first's.
    QCOMPARE(field(view, "download", "ms"), 12000);
    // Only the second download is sent back.
    QCOMPARE(field(view, "upload", "bytes"), field(view, "download", "bytes"));
    QVERIFY(field(view, "download", "bytes") < 4 * 1024 * 1024);
}

void TestUIRate::closingMidTestStopsIt() {
    // 100,000 bytes/s keeps the download open long enough for the window to be closed during it.
    server->setDownloadRate(100 * 1000);
    openWindow();
    window->getServer();
    QTRY_COMPARE(window->phase(), 2);
    QVERIFY(QApplication::overrideCursor());
    // One open connection means the download is in progress.
    QTRY_COMPARE(server->openConnections(), 1);
    window->close();
    // The window deletes itself on close, which the QPointer shows as null.
    QTRY_VERIFY(window.isNull());
    // Closing mid-test must restore the cursor as well.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QTRY_COMPARE(server->openConnections(), 0); // the download went with the window
}

QTEST_MAIN(TestUIRate)
#include "tst_uirate.moc"
