/*
 * Checks the Linux dial-up helpers: parsing mmcli output into modem paths and a dial port,
 * ordering serial device names, and how modemDevices merges ModemManager's answer with a scan of
 * the device folder. ScriptedLinux overrides findProgram and runAndWait, so modemDevices sees
 * scripted mmcli answers and every call is recorded. The last tests run real child processes
 * through LinuxDialupSystem. They check that arguments pass through unchanged, that exit codes
 * come back, that stdout and stderr are merged, that timeouts stop the child, and that a secret
 * reaches it on an inherited pipe descriptor.
 */
#include "dialup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Template for a ModemManager object path; %1 takes the modem index, so ModemPath.arg(3) ends in
// /Modem/3. The tests build both the input text and the expected paths from it.
const QString ModemPath = QStringLiteral("/org/freedesktop/ModemManager1/Modem/%1");

// mmcli -K -m of a USB analogue modem.
const QString KeyedAnalogue = QStringLiteral(
    "modem.dbus-path                                 : /org/freedesktop/ModemManager1/Modem/0\n"
    "modem.generic.manufacturer                      : Conexant\n"
    "modem.generic.device                            : /sys/devices/pci0000:00/usb1/1-2\n"
    "modem.generic.drivers.length                    : 1\n"
    "modem.generic.drivers.value[1]                  : cdc_acm\n"
    "modem.generic.plugin                            : generic\n"
    "modem.generic.primary-port                      : ttyACM0\n"
    "modem.generic.ports.length                      : 1\n"
    "modem.generic.ports.value[1]                    : ttyACM0 (at)\n"
    "modem.generic.state                             : disabled\n");

// mmcli -K -m of a mobile modem driven through QMI: the primary port is no tty.
const QString KeyedQmi =
    QStringLiteral("modem.generic.primary-port                      : cdc-wdm0\n"
                   "modem.generic.ports.length                      : 4\n"
                   "modem.generic.ports.value[1]                    : cdc-wdm0 (qmi)\n"
                   "modem.generic.ports.value[2]                    : ttyUSB1 (qcdm)\n"
                   "modem.generic.ports.value[3]                    : ttyUSB2 (at)\n"
                   "modem.generic.ports.value[4]                    : wwan0 (net)\n");

// mmcli -L answers to LinuxDialupSystem from a script instead of running it.
class ScriptedLinux : public platform::LinuxDialupSystem {
public:
    using LinuxDialupSystem::LinuxDialupSystem;
    // When false, findProgram returns a null string for mmcli; the test then expects modemDevices
    // to make no call at all.
    bool hasMmcli = true;
    // Exit code returned for the -K -L listing; a nonzero value stands for ModemManager not
    // answering, and the plain serial scan is expected then.
    int listExitCode = 0;
    // Text returned as the output of mmcli -K -L.
    QString list;
    // Keyed mmcli output per modem path; a path missing from the hash makes runAndWait return 1
    // with empty output.
    QHash<QString, QString> modems;
    // Each command run, as the program and its arguments joined by spaces, so the test can tell
    // whether mmcli was called at all.
    QStringList calls;

    // Any other program, and mmcli while hasMmcli holds, resolves to /usr/bin followed by its
    // name.
    QString findProgram(const QString& name) const override {
        return name == QStringLiteral("mmcli") && !hasMmcli ? QString() : u"/usr/bin/" + name;
    }
    // Answers only mmcli calls whose first argument is -K and whose timeout is MmcliTimeoutMs;
    // anything else returns -1 like a failed start, so a change of program, flag or timeout inside
    // modemDevices fails the test. The secret parameter is ignored.
    int runAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                   QString* output, const QByteArray& = QByteArray()) override {
        // Recorded before any check, so refused calls are counted too.
        calls << program + u' ' + arguments.join(u' ');
        if (timeoutMs != MmcliTimeoutMs || program != QStringLiteral("mmcli") ||
            arguments.value(0) != QStringLiteral("-K"))
            return -1;
        // With -L as the second argument the modem list is returned; otherwise the third argument
        // is looked up as a modem path, as in mmcli -K -m followed by a path.
        if (arguments.value(1) == QStringLiteral("-L")) {
            *output = list;
            return listExitCode;
        }
        *output = modems.value(arguments.value(2));
        return modems.contains(arguments.value(2)) ? 0 : 1;
    }
};

} // namespace

class TestDialup : public QObject {
    Q_OBJECT

private slots:
    // Modem listings in keyed form and in two readable layouts; both no-modem forms must give an
    // empty list rather than a stray path.
    void mmcliModemPaths_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("paths");
        // Keyed list with two entries: the paths come back in value[] order, /Modem/3 then
        // /Modem/7.
        QTest::newRow("keyed") << QStringLiteral("modem-list.length   : 2\n"
                                                 "modem-list.value[1] : %1\n"
                                                 "modem-list.value[2] : %2\n")
                                      .arg(ModemPath.arg(3), ModemPath.arg(7))
                               << QStringList{ModemPath.arg(3), ModemPath.arg(7)};
        QTest::newRow("readable")
            << QStringLiteral("    %1 [Conexant] USB Modem\n").arg(ModemPath.arg(0))
            << QStringList{ModemPath.arg(0)};
        // Tab-indented listing after a header and blank lines; only the path in front of the
        // bracketed vendor is taken.
        QTest::newRow("older readable")
            << QStringLiteral("\nFound 1 modems:\n\t%1 [U.S. Modems] 56K USB\n\n")
                   .arg(ModemPath.arg(12))
            << QStringList{ModemPath.arg(12)};
        // A sentence without any path yields nothing.
        QTest::newRow("none") << QStringLiteral("No modems were found\n") << QStringList();
        QTest::newRow("keyed none") << QStringLiteral("modem-list.length : 0\n") << QStringList();
    }

    // Each row feeds raw mmcli text straight to the parser and compares the whole list, order
    // included.
    void mmcliModemPaths() {
        QFETCH(QString, output);
        QFETCH(QStringList, paths);
        QCOMPARE(platform::mmcliModemPaths(output), paths);
    }

    // Which tty to dial for a modem: the primary port when it is a tty, otherwise the port tagged
    // (at).
    void mmcliDialPort_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("port");
        QTest::newRow("analogue") << KeyedAnalogue << QStringLiteral("ttyACM0");
        // cdc-wdm0 is primary but is no tty and ttyUSB1 is tagged (qcdm), so the (at) port ttyUSB2
        // is expected.
        QTest::newRow("qmi takes its AT port") << KeyedQmi << QStringLiteral("ttyUSB2");
        // A primary port of -- and no ports give an empty result.
        QTest::newRow("unknown primary")
            << QStringLiteral("modem.generic.primary-port : --\nmodem.generic.ports.length : 0\n")
            << QString();
        // Readable table form, with the primary port label after a vertical bar.
        QTest::newRow("readable")
            << QStringLiteral("  System   |               device: /sys/devices/usb1/1-2\n"
                              "           |              drivers: cdc_acm\n"
                              "           |         primary port: ttyACM1\n"
                              "           |                ports: ttyACM1 (at)\n")
            << QStringLiteral("ttyACM1");
        // Older output wraps values in single quotes, which must be stripped.
        QTest::newRow("older readable quoted")
            << QStringLiteral("  System   |             device: '/sys/devices/usb1/1-2'\n"
                              "           |       primary port: 'ttyUSB0'\n")
            << QStringLiteral("ttyUSB0");
        // Empty input gives an empty port.
        QTest::newRow("nothing") << QString() << QString();
    }

    void mmcliDialPort() {
        QFETCH(QString, output);
        QFETCH(QString, port);
        QCOMPARE(platform::mmcliDialPort(output), port);
    }

    // ttyS0, a bare ttyACM and xttyACM3 are left out. ACM names come before USB names, and numbers
    // sort by value, so ttyACM10 follows ttyACM2.
    void serialModemNamesInOrder() {
        const QStringList entries{QStringLiteral("ttyUSB1"),  QStringLiteral("ttyACM10"),
                                  QStringLiteral("ttyS0"),    QStringLiteral("ttyACM2"),
                                  QStringLiteral("ttyUSB0"),  QStringLiteral("ttyACM"),
                                  QStringLiteral("xttyACM3"), QStringLiteral("ttyACM0")};
        QCOMPARE(platform::serialModemNames(entries),
                 (QStringList{QStringLiteral("ttyACM0"), QStringLiteral("ttyACM2"),
                              QStringLiteral("ttyACM10"), QStringLiteral("ttyUSB0"),
                              QStringLiteral("ttyUSB1")}));
    }

    // Three set-ups over the same fake device folder: ModemManager answering, mmcli missing, and
    // mmcli failing.
    void modemDevices_data() {
        QTest::addColumn<bool>("hasMmcli");
        QTest::addColumn<int>("listExitCode");
        QTest::addColumn<QStringList>("devices");
        // Order of the plain serial scan, ACM before USB, expected whenever ModemManager gives
        // nothing.
        const QStringList ttys{QStringLiteral("ttyACM1"), QStringLiteral("ttyUSB0")};
        // ModemManager's modem first (on ttyUSB0), the other serial device after it.
        QTest::newRow("modem manager")
            << true << 0 << QStringList{QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM1")};
        // Without mmcli, or when -K -L exits with 1, the result is the serial scan alone: ttyACM1,
        // then ttyUSB0.
        QTest::newRow("no mmcli") << false << 0 << ttys;
        QTest::newRow("modem manager not running") << true << 1 << ttys;
    }

    void modemDevices() {
        QFETCH(bool, hasMmcli);
        QFETCH(int, listExitCode);
        QFETCH(QStringList, devices);
        // Temporary folder standing in for /dev, holding two modem ttys, a non-modem ttyS0 and
        // null; empty files are enough because the scan goes by name.
        QTemporaryDir dev;
        for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "null"}) {
            QFile file(dev.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ScriptedLinux system(dev.path());
        system.hasMmcli = hasMmcli;
        system.listExitCode = listExitCode;
        // Two modems are listed. /Modem/4 dials on ttyUSB0 because its QMI output has its (at)
        // port renamed; /Modem/5 has no primary port and adds no device.
        system.list = QStringLiteral("modem-list.value[1] : %1\nmodem-list.value[2] : %2\n")
                          .arg(ModemPath.arg(4), ModemPath.arg(5));
        system.modems.insert(
            ModemPath.arg(4),
            QString(KeyedQmi).replace(QStringLiteral("ttyUSB2"), QStringLiteral("ttyUSB0")));
        system.modems.insert(ModemPath.arg(5), QStringLiteral("modem.generic.primary-port : --\n"));

        // modemDevices returns full paths under the folder given to the constructor, so the
        // expected names are joined onto it.
        QStringList expected;
        for (const QString& name : devices)
            expected << dev.filePath(name);
        // In the first row ttyUSB0 comes first as ModemManager's port, and ttyACM1 follows from
        // the scan; ttyUSB0 is not listed a second time.
        QCOMPARE(system.modemDevices(), expected);
        // mmcli is called exactly when it is found.
        QCOMPARE(system.calls.isEmpty(), !hasMmcli);
    }

    // The arguments hold a printf format, a blank, a command substitution and quotes, and printf
    // must get them unchanged, with no shell in between. printf reuses its format %s| for each of
    // the other three arguments, giving a b|$(echo x)|'"| .
    void runAndWaitPassesArgumentsUntouched() {
        platform::LinuxDialupSystem system;
        QString output;
        const QStringList arguments{QStringLiteral("%s|"), QStringLiteral("a b"),
                                    QStringLiteral("$(echo x)"), QStringLiteral("'\"")};
        QCOMPARE(system.runAndWait(QStringLiteral("printf"), arguments, 10000, &output), 0);
        QCOMPARE(output, QStringLiteral("a b|$(echo x)|'\"|"));
    }

    // Exit code 3 comes back as it is, and stdout and stderr are merged into one output in the
    // order they were written.
    void runAndWaitGivesExitCodeAndBothOutputs() {
        platform::LinuxDialupSystem system;
        QString output;
        QCOMPARE(system.runAndWait(
                     QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")},
                     10000, &output),
                 3);
        QCOMPARE(output, QStringLiteral("out\nerr\n"));
        // A program that cannot start gives -1, the same value a timeout gives, and startDetached
        // reports false.
        QCOMPARE(system.runAndWait(QStringLiteral("kivano-no-such-program"), {}, 1000, &output),
                 -1);
        QVERIFY(!system.startDetached(QStringLiteral("kivano-no-such-program"), {}));
    }

    // A 200 ms timeout against a 60 s sleep: runAndWait must stop the child and return -1, keeping
    // the output printed before the stop.
    void runAndWaitStopsAProgramThatNeverEnds() {
        platform::LinuxDialupSystem system;
        QString output;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(system.runAndWait(
                     QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("echo dialling; exec sleep 60")}, 200,
                     &output),
                 -1);
        // Stopped long before it would have ended by itself.
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(output, QStringLiteral("dialling\n"));
    }

    // A real child reads the secret from the inherited pipe; the command line holds only the
    // descriptor's number.
    void secretReachesTheProgramOnAPipe() {
        platform::LinuxDialupSystem system;
        // Contains a blank and a non-ASCII character, so any splitting or re-encoding on the way
        // would show.
        const QByteArray secret = "p@ss w0rd €";
        // In sh -c, $0 is the first word after the script (args) and $1 is the descriptor number;
        // cat reads that descriptor, so the output is args| followed by the secret bytes.
        const QString readSecret = QStringLiteral("printf '%s|' \"$0\"; cat <&\"$1\"");
        QString output;
        QCOMPARE(system.runAndWait(QStringLiteral("sh"),
                                   {QStringLiteral("-c"), readSecret, QStringLiteral("args"),
                                    QLatin1String(platform::SecretDescriptor)},
                                   10000, &output, secret),
                 0);
        // Compared as UTF-8 bytes so that the euro sign is checked exactly.
        QCOMPARE(output.toUtf8(), "args|" + secret);

        // The same for a program that outlives us.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("secret"));
        // The detached shell writes to a .part file and renames it only after cat succeeds, so
        // once the file exists its content is complete.
        QVERIFY(system.startDetached(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cat <&\"$1\" > \"$2\".part && mv \"$2\".part \"$2\""),
             QStringLiteral("sh"), QLatin1String(platform::SecretDescriptor), out},
            secret));
        // Polled for up to 10 s because the detached child keeps running on its own after
        // startDetached returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), secret);
    }
};

// Uses a non-GUI application object; no widgets are created in these tests.
QTEST_GUILESS_MAIN(TestDialup)
#include "tst_dialup.moc"
