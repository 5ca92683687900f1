/*
 * Table-driven Qt tests for the plain helpers behind the speed test, the bandwidth monitor and the
 * network bulletins, each called with fixed inputs and checked against fixed outputs. Each *_data
 * slot declares columns with QTest::addColumn and adds rows with QTest::newRow, and the slot of
 * the same name without the suffix runs once per row, reading it back with QFETCH. The speed-test
 * rows cover verdict thresholds, the result text, progress-bar widths, rate and median arithmetic,
 * and the checks on the upload address the server replies with. The monitor rows cover counter
 * differences, per-second rates, text formats, gauges and the JSON view, and the bulletin rows
 * cover byte-to-HTML conversion and which links may go to a browser. No slot keeps state for
 * another.
 */
#include "bulletin.h"
#include "monitormath.h"
#include "speedtestmath.h"
#include "toolextract.h"

#include <QJsonArray>
#include <QTest>

using platform::InterfaceCounters;

class TestToolMath : public QObject {
    Q_OBJECT
private slots:
    // Speed test
    void verdicts_data();
    void verdicts();
    void resultText_data();
    void resultText();
    void barWidths_data();
    void barWidths();
    void ratesAreIntegerQuotients();
    void median();
    void uploadTargets_data();
    void uploadTargets();
    void uploadAddresses_data();
    void uploadAddresses();

    // Bandwidth monitor
    void counterGrowth_data();
    void counterGrowth();
    void interfacesComeAndGo();
    void tickRates_data();
    void tickRates();
    void rateTexts_data();
    void rateTexts();
    void gauges();
    void netDevView();

    // Bulletins
    void bulletinHtml_data();
    void bulletinHtml();
    void hugeNestedBulletinIsQuick();
    void browserLinks();
};

// Rows come in pairs on either side of each threshold (9.99 and 10, 15.9 and 16, 69 and 70, 259
// and 260, 17999 and 18000). Moving a boundary by one step, or turning a < into a <=, therefore
// changes the result of a row.
void TestToolMath::verdicts_data() {
    QTest::addColumn<float>("rate");
    QTest::addColumn<QString>("verdict");
    // Most verdicts share this prefix and differ only in their tail, so each row adds just the
    // tail.
    const QString compared = QStringLiteral("Débit comparable à l'offre Orvane ");
    QTest::newRow("0") << 0.f << compared + "56 k.";
    QTest::newRow("9.99") << 9.99f << compared + "56 k.";
    QTest::newRow("10") << 10.f << QStringLiteral("Débit comparable à une offre  128 k.");
    QTest::newRow("15.9") << 15.9f << QStringLiteral("Débit comparable à une offre  128 k.");
    QTest::newRow("16") << 16.f << compared + "ADSL 512.";
    QTest::newRow("69") << 69.f << compared + "ADSL 512.";
    QTest::newRow("70") << 70.f << compared + "ADSL 1024.";
    QTest::newRow("130") << 130.f << compared + "ADSL 2 Mbits.";
    QTest::newRow("259") << 259.f << compared + "ADSL 2 Mbits.";
    QTest::newRow("260") << 260.f << compared + "ADSL dégroupé ou IP/MAX";
    QTest::newRow("580") << 580.f
                         << QStringLiteral("Débit exceptionnel comparable à une offre de 10 Mbits");
    QTest::newRow("980") << 980.f
                         << QStringLiteral("Débit exceptionnel correspondant à l'offre ADSL2+.");
    QTest::newRow("17999") << 17999.f
                           << QStringLiteral("Débit exceptionnel correspondant à l'offre ADSL2+.");
    QTest::newRow("18000") << 18000.f
                           << QStringLiteral("Débit correspondant à l'offre FTTH de Orvane");
}

void TestToolMath::verdicts() {
    QFETCH(float, rate);
    QFETCH(QString, verdict);
    QCOMPARE(rateVerdict(rate), verdict);
}

void TestToolMath::resultText_data() {
    QTest::addColumn<bool>("downloadFailed");
    QTest::addColumn<bool>("uploadFailed");
    QTest::addColumn<float>("down");
    QTest::addColumn<float>("up");
    QTest::addColumn<int>("latency");
    QTest::addColumn<QString>("text");
    // Traced: 12.9 Ko/s times 8 is 103.2, shown as 103 Kbits/s, and the Ko/s figure drops to 12,
    // so both numbers are truncated, not rounded. The latency of -1 leaves no latency line.
    QTest::newRow("both, truncated")
        << false << false << 12.9f << 1.f << -1
        << QStringLiteral("Test descendant : 103 Kbits/s, soit 12 Ko/s."
                          "\nTest remontant : 8 Kbits/s, soit 1 Ko/s.");
    QTest::newRow("upload failed")
        << false << true << 250.f << 0.f << 18
        << QStringLiteral("Test descendant : 2000 Kbits/s, soit 250 Ko/s."
                          "\nErreur lors du test remontant"
                          "\nLatence : 18 ms");
    // When the download fails, no download line is written, so the text starts with the newline
    // that comes before the upload error.
    QTest::newRow("both failed") << true << true << 0.f << 0.f << -1
                                 << QStringLiteral("\nErreur lors du test de téléchargement"
                                                   "\nErreur lors du test remontant");
}

void TestToolMath::resultText() {
    QFETCH(bool, downloadFailed);
    QFETCH(bool, uploadFailed);
    QFETCH(float, down);
    QFETCH(float, up);
    QFETCH(int, latency);
    QFETCH(QString, text);
    // The latency starts empty and is set only for a non-negative column value, so -1 stands for a
    // result with no latency.
    SpeedTestOutcome outcome{downloadFailed, uploadFailed, down, up, std::nullopt};
    if (latency >= 0)
        outcome.latencyMs = latency;
    QCOMPARE(speedTestResultText(outcome), text);
}

void TestToolMath::barWidths_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<qint64>("downloadMs");
    QTest::addColumn<qint64>("uploadMs");
    QTest::addColumn<int>("width");
    // Phases 0 and 1 give width 0 whatever the elapsed time, because the bar only moves in phases
    // 2 and 3.
    QTest::newRow("idle") << 0 << qint64(5000) << qint64(0) << 0;
    QTest::newRow("lookup") << 1 << qint64(5000) << qint64(0) << 0;
    // The download rows fit 0.0168 pixel per millisecond, rounded half away from zero. For
    // example, 6000 ms gives 100.8, which becomes 101, and 12000 ms gives 201.6, which becomes
    // 202.
    QTest::newRow("download 6 s") << 2 << qint64(6000) << qint64(0) << 101;
    QTest::newRow("download 12 s") << 2 << qint64(12000) << qint64(0) << 202;
    // Upload rows continue where a 12 s download ends: 2000 ms counts as 14000, so 14000 × 0.0168
    // = 235.2 gives 235, and 8000 ms gives 336.
    QTest::newRow("upload 2 s") << 3 << qint64(0) << qint64(2000) << 235;
    QTest::newRow("upload 8 s") << 3 << qint64(0) << qint64(8000) << 336;
    // 9000 ms would go past the end of the bar, so the width stays at the 8000 ms value of 336.
    QTest::newRow("late upload stays in the bar") << 3 << qint64(0) << qint64(9000) << 336;
    QTest::newRow("half: 10 ms") << 2 << qint64(10) << qint64(0) << 0;             // 0.168
    QTest::newRow("halves away from zero") << 2 << qint64(625) << qint64(0) << 11; // 10.5
}

void TestToolMath::barWidths() {
    QFETCH(int, phase);
    QFETCH(qint64, downloadMs);
    QFETCH(qint64, uploadMs);
    QFETCH(int, width);
    QCOMPARE(speedBarWidth(phase, downloadMs, uploadMs), width);
}

// Only the integer quotient is kept: 25799 / 2000 is 12.9, which gives 12, and 33554432 / 300
// gives 111848. A zero duration gives 0 instead of a division by zero.
void TestToolMath::ratesAreIntegerQuotients() {
    QCOMPARE(bytesPerMs(25799, 2000), 12.f);
    QCOMPARE(bytesPerMs(33554432, 300), 111848.f);
    QCOMPARE(bytesPerMs(1000, 0), 0.f);
}

void TestToolMath::median() {
    QCOMPARE(medianMs({}), std::nullopt);
    // Sorted, the values are 2, 5, 7, 30, 1000, so the middle value is 7. The outlier 1000 does
    // not move it.
    QCOMPARE(medianMs({30, 2, 7, 1000, 5}), 7);
    // With an even count, the two middle values are averaged: (4 + 8) / 2 = 6. An empty list has
    // no median and gives nullopt.
    QCOMPARE(medianMs({4, 8}), 6);
}

void TestToolMath::uploadTargets_data() {
    QTest::addColumn<QByteArray>("reply");
    // An empty expected target means the reply must be refused, so the test checks for nullopt
    // instead of comparing text.
    QTest::addColumn<QString>("target"); // empty: refused
    QTest::newRow("plain") << QByteArray("http://up.example:8080/") << "http://up.example:8080/";
    QTest::newRow("trailing CRLF")
        << QByteArray("http://up.example:8080\r\n") << "http://up.example:8080";
    // The explicit length keeps the bytes after the NUL in the array; without it, the char*
    // constructor would stop at the NUL. The parser has to cut there by itself.
    QTest::newRow("NUL inside") << QByteArray("http://10.0.0.1:81\0garbage", 26)
                                << "http://10.0.0.1:81";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("blanks") << QByteArray(" \r\n") << "";
    // A reply that starts with a NUL is empty once cut at that NUL, so it is refused.
    QTest::newRow("NUL first") << QByteArray("\0http://up.example:80", 21) << "";
    QTest::newRow("no scheme") << QByteArray("up.example:8080") << "";
    QTest::newRow("no port") << QByteArray("http://up.example/") << "";
    // A port must be present and lie in 1–65535, so 0 and 70000 are both refused.
    QTest::newRow("port 0") << QByteArray("http://up.example:0/") << "";
    QTest::newRow("port 70000") << QByteArray("http://up.example:70000/") << "";
    // Only the http scheme is accepted; https, file, no scheme and a missing host are all refused.
    QTest::newRow("https") << QByteArray("https://up.example:443/") << "";
    QTest::newRow("file") << QByteArray("file:///etc/passwd") << "";
    QTest::newRow("no host") << QByteArray("http://:8080/") << "";
    QTest::newRow("HTML page") << QByteArray("<html><body>Erreur 500</body></html>") << "";
    // This reply starts with a valid address, yet it is refused, so the length of the reply is
    // checked as well as its content.
    QTest::newRow("5 MB") << QByteArray(5 * 1024 * 1024, 'a').prepend("http://up.example:80/")
                          << "";
}

void TestToolMath::uploadTargets() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, target);
    const std::optional<QUrl> parsed = parseUploadTarget(reply);
    if (target.isEmpty()) {
        // If a reply is accepted by mistake, the failure message shows the URL it parsed into.
        QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString() : QString()));
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->toString(), target);
}

// The rows show this rule: a public target is always allowed, a private target only with a private
// server, and a loopback target only with a loopback server. Link-local, unique-local,
// mapped-loopback and unspecified targets are refused in the rows shown, and so is any target when
// no server address is known.
void TestToolMath::uploadAddresses_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("public, public server") << "203.0.113.7"
                                           << "198.51.100.2" << true;
    QTest::newRow("loopback, public server") << "127.0.0.1"
                                             << "198.51.100.2" << false;
    QTest::newRow("private, public server") << "192.168.1.1"
                                            << "198.51.100.2" << false;
    QTest::newRow("10/8, public server") << "10.1.2.3"
                                         << "198.51.100.2" << false;
    QTest::newRow("172.16/12, public server") << "172.20.0.1"
                                              << "198.51.100.2" << false;
    QTest::newRow("link-local, public server") << "169.254.169.254"
                                               << "198.51.100.2" << false;
    QTest::newRow("IPv6 loopback") << "::1"
                                   << "198.51.100.2" << false;
    QTest::newRow("IPv6 unique local") << "fd00::1"
                                       << "2001:db8::1" << false;
    QTest::newRow("mapped loopback") << "::ffff:127.0.0.1"
                                     << "198.51.100.2" << false;
    // The unspecified address is refused even when the server has the same address.
    QTest::newRow("unspecified") << "0.0.0.0"
                                 << "0.0.0.0" << false;
    QTest::newRow("loopback, loopback server") << "127.0.0.1"
                                               << "127.0.0.1" << true;
    QTest::newRow("private, private server") << "192.168.1.20"
                                             << "192.168.1.10" << true;
    QTest::newRow("loopback, private server") << "127.0.0.1"
                                              << "192.168.1.10" << false;
    QTest::newRow("public, loopback server") << "203.0.113.7"
                                             << "127.0.0.1" << true;
    QTest::newRow("server unknown") << "127.0.0.1"
                                    << "" << false;
}

void TestToolMath::uploadAddresses() {
    QFETCH(QString, target);
    QFETCH(QString, server);
    QFETCH(bool, allowed);
    QList<QHostAddress> servers;
    // An empty server column leaves the list empty, which is how the last row tests a server with
    // no known address.
    if (!server.isEmpty())
        servers << QHostAddress(server);
    QCOMPARE(uploadAddressAllowed(QHostAddress(target), servers), allowed);
}

void TestToolMath::counterGrowth_data() {
    QTest::addColumn<quint64>("previous");
    QTest::addColumn<quint64>("current");
    QTest::addColumn<quint64>("growth");
    QTest::newRow("steady") << quint64(1000) << quint64(103400) << quint64(102400);
    QTest::newRow("still") << quint64(5) << quint64(5) << quint64(0);
    // Traced as a 32-bit wrap: 296 bytes up to 2^32, plus the new 704, gives 1000.
    QTest::newRow("32-bit wrap") << quint64(4294967000u) << quint64(704) << quint64(1000);
    // A fall from 50000000 to 1200 is far from the 32-bit limit, so it reads as a reset and counts
    // 0 rather than about 4.2 GB. A fall from a value above 2^32 also counts 0.
    QTest::newRow("reset") << quint64(50000000) << quint64(1200) << quint64(0);
    QTest::newRow("64-bit reset") << quint64(9000000000ull) << quint64(10) << quint64(0);
    // Values above 2^32 subtract normally, so 64-bit counters are not cut to 32 bits.
    QTest::newRow("above 2^32") << quint64(4294967296ull) << quint64(4294968296ull)
                                << quint64(1000);
}

void TestToolMath::counterGrowth() {
    QFETCH(quint64, previous);
    QFETCH(quint64, current);
    QFETCH(quint64, growth);
    QCOMPARE(::counterGrowth(previous, current), growth);
}

void TestToolMath::interfacesComeAndGo() {
    const QList<InterfaceCounters> before = {
        {"lo", 100, 100}, {"eth0", 1000, 500}, {"tun0", 4000000000ull, 3000000000ull}};
    // tun0 went away, docker0 came, loopback moved a lot: only eth0 counts.
    const QList<InterfaceCounters> after = {
        {"lo", 90000000, 90000000}, {"eth0", 3000, 1500}, {"docker0", 777777, 888888}};
    // Only interfaces present in both lists are counted, and lo is left out. Here that leaves
    // eth0: 3000 - 1000 = 2000 received and 1500 - 500 = 1000 sent, while the gigabytes of tun0
    // and docker0 count nothing.
    const TrafficDelta delta = trafficBetween(before, after);
    QCOMPARE(delta.received, quint64(2000));
    QCOMPARE(delta.sent, quint64(1000));
    // Renamed: the old name vanishes, the new one appears; nothing counts.
    const TrafficDelta renamed = trafficBetween({{"eth0", 10, 10}}, {{"enp3s0", 5000, 5000}});
    QCOMPARE(renamed.received, quint64(0));
}

void TestToolMath::tickRates_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<double>("rate");
    // 102400 bytes per second gives 101.386, which is 102400 / 1010. Every row except the last
    // keeps that bytes-per-second ratio, so the rate is expected to stay the same.
    QTest::newRow("on time") << quint64(102400) << qint64(1000) << 101.386;
    // 1060 ms with the same 102400 bytes still gives 101.386, so a tick that is slightly late is
    // read as a full second. The 10 s, one-hour and 500 ms rows are instead divided by their own
    // length.
    QTest::newRow("a little late") << quint64(102400) << qint64(1060) << 101.386;
    QTest::newRow("a stalled loop") << quint64(1024000) << qint64(10000) << 101.386;
    QTest::newRow("suspended an hour") << quint64(368640000) << qint64(3600000) << 101.386;
    QTest::newRow("early") << quint64(51200) << qint64(500) << 101.386;
    // An elapsed time of zero gives a rate of 0 instead of a division by zero.
    QTest::newRow("no time") << quint64(5000) << qint64(0) << 0.0;
}

void TestToolMath::tickRates() {
    QFETCH(quint64, bytes);
    QFETCH(qint64, elapsed);
    QFETCH(double, rate);
    // A float is compared to within 0.01, and the actual value is printed when the check fails.
    QVERIFY2(qAbs(double(tickRate(bytes, elapsed)) - rate) < 0.01,
             qPrintable(QString::number(tickRate(bytes, elapsed))));
}

void TestToolMath::rateTexts_data() {
    QTest::addColumn<float>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.f << "0.00 Ko/s";
    QTest::newRow("12.5") << 12.5f << "12.50 Ko/s";
    QTest::newRow("102400 B/s") << tickRate(102400, 1000) << "101.39 Ko/s";
    QTest::newRow("1023") << 1023.f << "1023.00 Ko/s";
    // 1023 stays in Ko/s, but 1023.5 switches to Mo/s, where 1023.5 / 1024 rounds to 1.00.
    QTest::newRow("1023.5") << 1023.5f << "1.00 Mo/s";
    // tickRate(1048576, 1000) is about 1038.2 Ko/s; divided by 1024 that is about 1.014, shown as
    // 1.01 Mo/s.
    QTest::newRow("1 MiB/s") << tickRate(1048576, 1000) << "1.01 Mo/s";
}

void TestToolMath::rateTexts() {
    QFETCH(float, rate);
    QFETCH(QString, text);
    QCOMPARE(formatRate(rate), text);
}

void TestToolMath::gauges() {
    // A zero peak gives an empty gauge, whatever the current value.
    QCOMPARE(gaugeWidth(0, 0), 0);
    QCOMPARE(gaugeWidth(5, 0), 0);
    // The full width is 143: 50 / 100 of 143 is 71.5, which is cut to 71, and the peak itself
    // fills the gauge.
    QCOMPARE(gaugeWidth(50, 100), 71); // 71.5 truncated
    QCOMPARE(gaugeWidth(100, 100), 143);
    QCOMPARE(formatByteCount(512), QStringLiteral("512 o"));
    // The unit steps by 1024: 1536 / 1024 = 1.50 Ko, and 5 << 30 is 5.00 Go. Below 1024, the count
    // is shown as a whole number of bytes.
    QCOMPARE(formatByteCount(1536), QStringLiteral("1.50 Ko"));
    QCOMPARE(formatByteCount(5ull << 30), QStringLiteral("5.00 Go"));
}

void TestToolMath::netDevView() {
    // The totals leave lo out (5000000000 and 20 come from eth0 alone), but the interface list
    // still includes lo, in input order.
    const QJsonObject view = ::netDevView({{"lo", 7, 8}, {"eth0", 5000000000ull, 20}});
    QCOMPARE(view.value("rxTotal").toInteger(), 5000000000ll);
    QCOMPARE(view.value("txTotal").toInteger(), 20);
    const QJsonArray list = view.value("interfaces").toArray();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toObject().value("name").toString(), QStringLiteral("lo"));
    // A value above 2^32 survives the JSON round trip through toInteger, so the counters are not
    // stored as 32-bit values.
    QCOMPARE(list.at(1).toObject().value("rx").toInteger(), 5000000000ll);
}

void TestToolMath::bulletinHtml_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("html");
    QTest::newRow("two lines") << QByteArray("ligne 1\nligne 2") << "ligne 1<BR>ligne 2";
    // Only LF becomes <BR>, so the CR of a CRLF stays in front of it.
    QTest::newRow("CRLF keeps its CR") << QByteArray("a\r\nb") << "a\r<BR>b";
    // A NUL ends the bulletin; anything after it is dropped.
    QTest::newRow("NUL ends it") << QByteArray("avant\0apres", 11) << "avant";
    QTest::newRow("NUL first") << QByteArray("\0tout", 5) << "";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("UTF-8") << QByteArray("r\xc3\xa9seau") << QStringLiteral("réseau");
    // These bytes are not valid UTF-8, yet they come out as the same accented text, so invalid
    // UTF-8 is decoded some other way (Latin-1, as the row name says).
    QTest::newRow("Latin-1") << QByteArray("r\xe9seau \xe9tabli")
                             << QStringLiteral("réseau établi");
    QTest::newRow("markup kept") << QByteArray("<b>gras</b>\n<a href=\"http://x.example/\">x</a>")
                                 << "<b>gras</b><BR><a href=\"http://x.example/\">x</a>";
}

void TestToolMath::bulletinHtml() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, html);
    QCOMPARE(::bulletinHtml(bytes), html);
    // The JSON view keyed by the pane name must hold the same HTML as the direct conversion.
    QCOMPARE(bulletinView("tbNetwork", bytes).value("tbNetwork").toString(), html);
}

// About 1 MiB of nested open tags is followed by text. The tags are dropped and the text is still
// converted, while the "markup kept" row shows that shallow markup survives.
void TestToolMath::hugeNestedBulletinIsQuick() {
    QByteArray nested;
    while (nested.size() < 1024 * 1024)
        nested += "<table><tr><td><div><b>";
    nested += "fin\nligne";
    const QString html = ::bulletinHtml(nested);
    QVERIFY(html.endsWith(QLatin1String("fin<BR>ligne")));
    QVERIFY(!html.contains(QLatin1String("<table>"))); // only text is left
}

void TestToolMath::browserLinks() {
    // Only http and https links count as browser links, and the scheme is matched without regard
    // to case.
    QVERIFY(isBrowserLink(QUrl("http://www.orvane.example/")));
    QVERIFY(isBrowserLink(QUrl("HTTPS://www.orvane.example/a")));
    QVERIFY(!isBrowserLink(QUrl("javascript:alert(1)")));
    QVERIFY(!isBrowserLink(QUrl("file:///etc/passwd")));
    // A relative link has no scheme at all, so it is refused like javascript, file and mailto.
    QVERIFY(!isBrowserLink(QUrl("page.html")));
    QVERIFY(!isBrowserLink(QUrl("mailto:a@b.example")));
}

QTEST_MAIN(TestToolMath)
#include "tst_toolmath.moc"
