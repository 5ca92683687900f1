/*
 * Checks the reading of Linux /proc/net/dev text into one record per interface holding its name,
 * received bytes and transmitted bytes. parseNetDev is given the text directly, and the test
 * expects it to skip the heading lines and drop any line it cannot use. ProcNetDevSource reads a
 * file, either one at a given path or, with no argument, the system's own. read() gives an empty
 * result when the file is missing, and a list when it succeeds.
 */
#include "netcounters.h"

#include <QTemporaryDir>
#include <QTest>

using platform::InterfaceCounters;

// QFETCH goes through QVariant, so the list type must be declared as a metatype before it can
// serve as a test column.
Q_DECLARE_METATYPE(QList<InterfaceCounters>)

namespace {

// The two heading lines of /proc/net/dev; the "headings only" row shows they give no records.
const QByteArray kHeading =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    "
    "packets errs drop fifo colls carrier compressed\n";

} // namespace

class TestNetCounters : public QObject {
    Q_OBJECT
private slots:
    void parsesLines_data();
    void parsesLines();
    void readsTheFile();
    void missingFileIsNothing();
};

void TestNetCounters::parsesLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<InterfaceCounters>>("expected");

    QTest::newRow("headings only") << kHeading << QList<InterfaceCounters>{};
    // Each record is {name, received bytes, transmitted bytes}, taken from the first and ninth
    // numbers after the colon. For eth0 that gives 9876543 and 1234567, while the drop count 3 and
    // the multicast count 12 are ignored.
    QTest::newRow("two interfaces")
        << kHeading + "    lo:  123456     100    0    0    0     0          0         0   123456  "
                      "   100    0    0    0     0       0          0\n"
                      "  eth0: 9876543   20000    0    3    0     0          0        12  1234567  "
                      " 10000    0    0    0     0       0          0\n"
        << QList<InterfaceCounters>{{"lo", 123456, 123456}, {"eth0", 9876543, 1234567}};
    // A long name touches the first number: the line is split at its colon.
    QTest::newRow("glued name") << kHeading +
                                       "enx00e04c680123:4294967296 5 0 0 0 0 0 0 77 1 0 0 0 0 0 0\n"
                                << QList<InterfaceCounters>{{"enx00e04c680123", 4294967296ull, 77}};
    // These are 2^64-1, and 2^53+1, which a double cannot hold exactly. Both must come through
    // unchanged, and the line parses with no heading before it.
    QTest::newRow("64-bit values")
        << QByteArray("wlan0: 18446744073709551615 1 0 0 0 0 0 0 9007199254740993 1 0 0 0 0 0 0\n")
        << QList<InterfaceCounters>{{"wlan0", 18446744073709551615ull, 9007199254740993ull}};
    // eth1 has only four numbers and is dropped. eth2 has no final newline and is still read.
    QTest::newRow("short line left out")
        << QByteArray("eth1: 12 1 0 0\neth2: 5 0 0 0 0 0 0 0 6 0 0 0 0 0 0 0")
        << QList<InterfaceCounters>{{"eth2", 5, 6}};
    // A word in place of a number drops its whole line. The line with nothing before its colon and
    // only nine numbers gives no record either.
    QTest::newRow("not a number left out")
        << QByteArray("eth1: x 1 0 0 0 0 0 0 9 0 0 0 0 0 0 0\n: 1 2 3 4 5 6 7 8 9\n")
        << QList<InterfaceCounters>{};
    QTest::newRow("empty") << QByteArray() << QList<InterfaceCounters>{};
}

void TestNetCounters::parsesLines() {
    QFETCH(QByteArray, text);
    QFETCH(QList<InterfaceCounters>, expected);
    QCOMPARE(platform::parseNetDev(text), expected);
}

void TestNetCounters::readsTheFile() {
    QTemporaryDir dir;
    QFile file(dir.filePath("dev"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kHeading + "eth0: 10 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0\n");
    file.close();
    const auto read = platform::ProcNetDevSource(file.fileName()).read();
    QVERIFY(read);
    QCOMPARE(*read, (QList<InterfaceCounters>{{"eth0", 10, 20}}));
}

void TestNetCounters::missingFileIsNothing() {
    QTemporaryDir dir;
    QVERIFY(!platform::ProcNetDevSource(dir.filePath("absent")).read());
    // The real one reads on this system, loopback at least.
    const auto real = platform::ProcNetDevSource().read();
    QVERIFY(real);
    QVERIFY(std::any_of(real->cbegin(), real->cend(),
                        [](const InterfaceCounters& c) { return c.name == QLatin1String("lo"); }));
}

QTEST_GUILESS_MAIN(TestNetCounters)
#include "tst_netcounters.moc"
