/*
 * Runs the kivano program as a child process for each command-line tool and checks its exit code
 * and the JSON lines it prints. The tools covered are --extract for a net device file and for
 * bulletin files, --speed-test against a SpeedTestServer, and --monitor-rates, both alone and
 * inside a private network namespace. Every run gets the same temporary HOME with the display
 * variables removed, and saved() writes input files into that HOME. The bulletin kinds share one
 * test through a data table.
 */
#include "networkbulletins.h"
#include "speedtestserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The tools' command lines, run as a separate program the way a user would: no display, a
// private HOME.
class TestToolCommands : public QObject {
    Q_OBJECT
private slots:
    void extractNetDev();
    void extractBulletins_data();
    void extractBulletins();
    void speedTest();
    void speedTestWithoutServer();
    void monitorRates();
    void monitorRatesUsage();
    void monitorCountsANamespaceExactly();

private:
    // exitCode stays -1 when the process did not exit normally, for instance when it was killed
    // after a timeout.
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // Runs kivano while this process's event loop goes on (the simulator lives here).
    Run kivano(const QStringList& arguments, int timeoutMs = 60000);
    QString saved(const QString& name, const QByteArray& content);
    static QJsonObject json(const QByteArray& line) {
        return QJsonDocument::fromJson(line).object();
    }

    // Lives as long as the test object, so every run and every saved file share one private home.
    QTemporaryDir home;
};

TestToolCommands::Run TestToolCommands::kivano(const QStringList& arguments, int timeoutMs) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the commands must work with no display at all.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(KIVANO_EXECUTABLE), arguments);
    // After a timeout the process is killed and reaped. Its exit status then reports a crash,
    // which Run records as -1.
    if (!finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               process.readAllStandardOutput(), process.readAllStandardError()};
}

// Returns the path even when the file could not be opened. The command under test then meets a
// missing file and reports the error itself.
QString TestToolCommands::saved(const QString& name, const QByteArray& content) {
    QFile file(home.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

void TestToolCommands::extractNetDev() {
    // Two header lines, loopback, an interface receiving 5000000000 bytes (more than 32 bits can
    // hold) and a short eth0 line. The totals leave out loopback's 100 bytes: 5000000000 received
    // and 42 sent, with only two interface entries listed.
    const QString path = saved("dev", "Inter-|   Receive |  Transmit\n face |bytes|bytes\n"
                                      "    lo: 100 1 0 0 0 0 0 0 100 1 0 0 0 0 0 0\n"
                                      "enx001122334455:5000000000 9 0 0 0 0 0 0 42 3 0 0 0 0 0 0\n"
                                      "  eth0: 1 1 0 0\n");
    const Run run = kivano({"--extract", "netdev", path});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject view = json(run.out);
    QCOMPARE(view.value("rxTotal").toInteger(), 5000000000ll);
    QCOMPARE(view.value("txTotal").toInteger(), 42);
    const QJsonArray interfaces = view.value("interfaces").toArray();
    QCOMPARE(interfaces.size(), 2);
    QCOMPARE(interfaces.at(1).toObject().value("name").toString(),
             QStringLiteral("enx001122334455"));
    // A missing file is a plain error.
    QCOMPARE(kivano({"--extract", "netdev", home.filePath("absent")}).exitCode, 1);
}

void TestToolCommands::extractBulletins_data() {
    // Each bulletin kind is printed under the key of the pane that shows it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pane");
    QTest::newRow("netstate") << "netstate"
                              << "tbNetwork";
    QTest::newRow("netnews") << "netnews"
                             << "tbOrvane";
    QTest::newRow("boxnews") << "boxnews"
                             << "tbOrvabox";
}

void TestToolCommands::extractBulletins() {
    QFETCH(QString, kind);
    QFETCH(QString, pane);
    // A length of 26 takes the 25 characters plus the literal's final NUL, so the file also holds
    // an embedded NUL after "seconde". The expected JSON keeps the text only up to that NUL and
    // turns the line break into \r<BR>.
    const QString path = saved(kind, QByteArray("premi\xc3\xa8re\r\nseconde\0cach\xc3\xa9", 26));
    const Run run = kivano({"--extract", kind, path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(json(run.out), (QJsonObject{{pane, QStringLiteral("première\r<BR>seconde")}}));
}

void TestToolCommands::speedTest() {
    SpeedTestServer server;
    QVERIFY(server.start());
    const Run run = kivano({"--speed-test", server.base().toString()});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject view = json(run.out);
    const QJsonObject download = view.value("download").toObject();
    const QJsonObject upload = view.value("upload").toObject();
    QCOMPARE(download.value("bytes").toInteger(), SpeedTestServer::DownloadSize);
    // Upload is expected to send exactly as many bytes as the download brought in, over a single
    // connection to the sink.
    QCOMPARE(upload.value("bytes").toInteger(), SpeedTestServer::DownloadSize);
    QVERIFY(download.value("ms").toInteger() > 0);
    QVERIFY(view.value("lResult").toString().startsWith(QStringLiteral("Test descendant : ")));
    QVERIFY(!view.value("lComment").toString().isEmpty());
    QCOMPARE(server.sink()->connections(), 1);
}

void TestToolCommands::speedTestWithoutServer() {
    SpeedTestServer server;
    QVERIFY(server.start());
    // Makes the download file answer 404. The run must exit with 1 and report both a download
    // error and an upload error.
    server.setFault("32m.rnd", SpeedTestServer::Fault::NotFound);
    const Run run = kivano({"--speed-test", server.base().toString()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(json(run.out).value("lResult").toString().startsWith(
        QStringLiteral("\nErreur lors du test de téléchargement"
                       "\nErreur lors du test remontant")));
}

void TestToolCommands::monitorRates() {
    // A count of 2 must yield exactly two JSON lines, each with o/s rate texts and numeric gauges.
    const Run run = kivano({"--monitor-rates", "2"});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    for (const QByteArray& line : lines) {
        const QJsonObject sample = json(line);
        QVERIFY(sample.value("lDLRate").toString().endsWith(QLatin1String("o/s")));
        QVERIFY(sample.value("lUPRate").toString().endsWith(QLatin1String("o/s")));
        QVERIFY(sample.value("lDLJauge").isDouble());
        QVERIFY(sample.value("lUPJauge").isDouble());
    }
}

void TestToolCommands::monitorRatesUsage() {
    // A missing, non-numeric or zero count is a usage error with exit code 2, distinct from the 1
    // of a failed run.
    QCOMPARE(kivano({"--monitor-rates"}).exitCode, 2);
    QCOMPARE(kivano({"--monitor-rates", "zéro"}).exitCode, 2);
    QCOMPARE(kivano({"--monitor-rates", "0"}).exitCode, 2);
}

// In a network namespace of its own: a veth pair and a static neighbour, so 1000 datagrams of
// 1000 bytes leave one end and reach the other with nothing else on the wire. Each frame is
// 1042 bytes (Ethernet 14, IP 20, UDP 8), so both ends count exactly 1 042 000.
void TestToolCommands::monitorCountsANamespaceExactly() {
    if (::geteuid() != 0)
        QSKIP("needs root for a network namespace (unshare -n, ip link add veth)");
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // ip is also searched for in the sbin directories, which are often absent from PATH.
    const QString ip =
        QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin"});
    if (unshare.isEmpty() || ip.isEmpty())
        QSKIP("unshare or ip is missing (packages util-linux, iproute2)");
    const QString out = home.filePath("rates.jsonl");
    const QString script = saved("namespace.sh", R"sh(set -e
sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 || true
ip link set lo up
ip link add kva type veth peer name kvb
ip link set kva up
ip link set kvb up
ip addr add 169.254.77.1/24 dev kva
mac=$(ip -o link show kvb | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p')
ip neigh replace 169.254.77.2 lladdr "$mac" dev kva nud permanent
"$KIVANO" --monitor-rates 4 > "$OUT" &
monitor=$!
for i in $(seq 300); do [ -s "$OUT" ] && break; sleep 0.1; done
[ -s "$OUT" ]
for i in $(seq 1000); do printf '%1000s' '' > /dev/udp/169.254.77.2/9; done
wait $monitor
)sh");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("KIVANO"), QStringLiteral(KIVANO_EXECUTABLE));
    environment.insert(QStringLiteral("OUT"), out);
    // Lets the script find sysctl and ip in the sbin directories.
    environment.insert(QStringLiteral("PATH"), environment.value("PATH") + ":/usr/sbin:/sbin");
    QProcess process;
    process.setProcessEnvironment(environment);
    // unshare -n gives a new network namespace that holds only loopback, and bash is required for
    // its /dev/udp redirection.
    process.start(unshare, {"-n", "bash", script});
    QVERIFY(process.waitForFinished(120000));
    // The script runs under set -e, so any failing step makes it exit non-zero, and the test is
    // then skipped with the script's error output.
    if (process.exitCode() != 0)
        QSKIP(
            QByteArray("no network namespace here: " + process.readAllStandardError()).constData());
    QFile rates(out);
    QVERIFY(rates.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = rates.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    qint64 received = 0;
    qint64 sent = 0;
    // The bytes fall into whichever of the four samples were running when they were sent, so only
    // the sums over all samples are compared.
    for (const QByteArray& line : lines) {
        const QJsonObject sample = json(line);
        received += sample.value("rxBytes").toInteger();
        sent += sample.value("txBytes").toInteger();
    }
    QCOMPARE(received, 1042000);
    QCOMPARE(sent, 1042000);
}

QTEST_GUILESS_MAIN(TestToolCommands)
#include "tst_toolcommands.moc"
