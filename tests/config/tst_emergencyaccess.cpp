/*
 * Drives EmergencyAccess end to end against a FakeDialup. Each request is expected to write a pppd
 * peer and a chat script into the fake's peers folder only when they are missing or outdated. pppd
 * is run with the password on a pipe descriptor, and a failed dial toggles a background fallback
 * through pon or poff, together with the Secours setting. Bench bundles a test profile, a peers
 * folder and the fake, and click waits for finished and returns its code and message. Other tests
 * cover refused numbers and devices, the dial-string filter, the bounded wait, refusal while busy,
 * and deleting the access mid-dial.
 */
#include "emergencyaccess.h"
#include "emergencydial.h"
#include "fakedialup.h"
#include "settings.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// A file that cannot be opened reads as empty bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The peer's file name and pppd's call argument; the chat script is this name plus .chat.
const QString Peer = QStringLiteral("KivanoSecours");

// One click's worth: a private profile, a peers folder and a fake system behind the access.
struct Bench {
    TestHome home;
    QTemporaryDir peers;
    // Shared with the access, so the test can change devices, exit codes and flags after
    // construction and read the recorded runs.
    std::shared_ptr<FakeDialup> fake = std::make_shared<FakeDialup>();
    // Declared after fake because members are built in declaration order, so the access gets an
    // initialised pointer.
    EmergencyAccess access{fake};

    // Peers go to the temporary folder; the fake's default device list gives /dev/ttyACM0, as the
    // first test shows.
    Bench() { fake->folder = peers.path(); }
    QString peerPath() const { return peers.path() + u'/' + Peer; }
    QString chatPath() const { return peers.path() + QStringLiteral("/KivanoSecours.chat"); }

    // Runs one request to its end; the message lands in `message`.
    int click(const QString& user, const QString& password, QString* message = nullptr) {
        // The spy exists before start, so a finished signal emitted at once is not missed.
        QSignalSpy spy(&access, &EmergencyAccess::finished);
        // -100 and -200 lie outside the codes finished carries in these tests (-1, 0, 1), so a
        // refused start or a 10 s wait without an answer cannot pass for a real result.
        if (!access.start(user, password))
            return -100;
        if (!spy.wait(10000))
            return -200;
        // finished carries the result code first and the message second.
        if (message)
            *message = spy.at(0).at(1).toString();
        return spy.at(0).at(0).toInt();
    }
};

// The descriptor number, as text, that both pppd and pon are told to read the password from.
const QString SecretArgument = QLatin1String(platform::SecretDescriptor);

// The password itself never appears: pppd reads it from a pipe.
QStringList pppdArguments(const QString& user) {
    // Expected pppd command line: call the peer with updetach, then the user name, then passwordfd
    // with the descriptor number; the password travels separately as the run's secret.
    return {QStringLiteral("call"), Peer, QStringLiteral("updetach"),
            QStringLiteral("user"), user, QStringLiteral("passwordfd"),
            SecretArgument};
}

} // namespace

class TestEmergencyAccess : public QObject {
    Q_OBJECT

private slots:
    // The first request writes the peer and the chat script; a second one with another number and
    // device must leave both byte for byte. The peer names the device and 115200, connects through
    // chat -v -f on the chat file and loads passwordfd.so. The chat script starts with ABORT BUSY
    // and dials ATDT with the default number.
    void peerIsWrittenOnceAndThenLeftAlone() {
        Bench bench;
        // A peer whose name only begins like ours is somebody else's.
        QFile other(bench.peers.path() + QStringLiteral("/KivanoSecoursBis"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        // 1 is the result of a successful dial.
        QCOMPARE(bench.click(QStringLiteral("alice"), QStringLiteral("alice")), 1);
        const QByteArray peer = readFile(bench.peerPath());
        const QByteArray chat = readFile(bench.chatPath());
        QCOMPARE(QString::fromUtf8(peer),
                 platform::emergencyPeerText(QStringLiteral("/dev/ttyACM0"), bench.chatPath()));
        QVERIFY(peer.contains("\n/dev/ttyACM0\n115200\n"));
        const QByteArray connectLine =
            "connect \"/usr/sbin/chat -v -f " + bench.chatPath().toUtf8() + "\"\n";
        QVERIFY(peer.contains(connectLine));
        QVERIFY(peer.contains("\nplugin passwordfd.so\n"));
        // The user name goes on pppd's command line, not into the peer.
        QVERIFY(!peer.contains("user"));
        QVERIFY(chat.contains("\nOK ATDT0860922000\nCONNECT ''\n"));
        QVERIFY(chat.startsWith("ABORT BUSY\n"));

        // Another device and number do not rewrite an existing peer.
        writeSetting(Setting::EmergencyNumber, QStringLiteral("0860111111"));
        bench.fake->devices = {QStringLiteral("/dev/ttyUSB3")};
        QCOMPARE(bench.click(QStringLiteral("alice"), QStringLiteral("alice")), 1);
        QCOMPARE(readFile(bench.peerPath()), peer);
        QCOMPARE(readFile(bench.chatPath()), chat);
        // Both requests still dialled, even though the second one wrote nothing.
        QCOMPARE(bench.fake->runsSoFar().size(), 2);
    }

    // A peer written when the password went on the command line cannot take it from a pipe:
    // ours is written again, anybody else's is left as it is.
    void outdatedOwnPeerIsWrittenAgain_data() {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("rewritten");
        // Carries the header comment that the foreign peer lacks, but has no passwordfd plugin
        // line, so it is expected to be replaced.
        QTest::newRow("ours, before passwordfd")
            << QByteArray("# Emergency dial-up access, written by Kivano.\n/dev/ttyACM0\n"
                          "115200\nnoauth\nhide-password\nconnect \"/usr/sbin/chat\"\n")
            << true;
        QTest::newRow("somebody else's") << QByteArray("/dev/ttyS0\n57600\nnoauth\n") << false;
    }

    void outdatedOwnPeerIsWrittenAgain() {
        QFETCH(QByteArray, existing);
        QFETCH(bool, rewritten);
        Bench bench;
        QFile peer(bench.peerPath());
        QVERIFY(peer.open(QIODevice::WriteOnly));
        peer.write(existing);
        peer.close();
        QCOMPARE(bench.click(QStringLiteral("ivy"), QStringLiteral("pw")), 1);
        const QByteArray now = readFile(bench.peerPath());
        // The file is unchanged exactly when it must not be rewritten; in both cases the dial
        // succeeds.
        QCOMPARE(now == existing, !rewritten);
        if (rewritten)
            QVERIFY(now.contains("\nplugin passwordfd.so\n"));
    }

    // Three outcomes. No device gives -1 with a message and no dial. A dial exiting 0 gives 1. A
    // dial exiting 16 gives 0 with no message, starts pon and turns Secours on.
    void resultOfAClick_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<int>("dialExitCode");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("dials");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<bool>("secours");

        const QStringList modem{QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyUSB0")};
        QTest::newRow("no device")
            << QStringList() << 0 << -1 << QStringLiteral("Aucune connection trouvée") << 0
            << QString() << false;
        QTest::newRow("dialled") << modem << 0 << 1 << QStringLiteral("Connexion établie") << 1
                                 << QString() << false;
        QTest::newRow("dial failed")
            << modem << 16 << 0 << QString() << 1 << QStringLiteral("pon") << true;
    }

    void resultOfAClick() {
        QFETCH(QStringList, devices);
        QFETCH(int, dialExitCode);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(int, dials);
        QFETCH(QString, fallback);
        QFETCH(bool, secours);

        Bench bench;
        bench.fake->devices = devices;
        bench.fake->dialExitCode = dialExitCode;
        bench.access.setDialTimeout(1234);
        // Preset so that a message that was never written cannot pass for an empty one.
        QString shown = QStringLiteral("unset");
        QCOMPARE(bench.click(QStringLiteral("bob"), QStringLiteral("secret"), &shown), result);
        QCOMPARE(shown, message);
        QCOMPARE(readSetting(Setting::Secours).toBool(), secours);
        // busy must already be cleared when finished arrives.
        QVERIFY(!bench.access.busy());

        const auto runs = bench.fake->runsSoFar();
        QCOMPARE(runs.size(), dials);
        if (dials) {
            QCOMPARE(runs[0].program, QStringLiteral("pppd"));
            QCOMPARE(runs[0].arguments, pppdArguments(QStringLiteral("bob")));
            QCOMPARE(runs[0].secret, QByteArray("secret"));
            // The dial timeout set on the access reaches runAndWait unchanged.
            QCOMPARE(runs[0].timeoutMs, 1234);
        } else {
            // Without a device nothing is written either.
            QVERIFY(QDir(bench.peers.path()).isEmpty());
        }
        // pon gets the peer, the user and the descriptor, without call or updetach, and the same
        // password as its secret.
        const auto detached = bench.fake->detachedSoFar();
        QCOMPARE(detached.size(), fallback.isEmpty() ? 0 : 1);
        if (!fallback.isEmpty()) {
            QCOMPARE(detached[0].program, fallback);
            QCOMPARE(detached[0].arguments,
                     (QStringList{Peer, QStringLiteral("user"), QStringLiteral("bob"),
                                  QStringLiteral("passwordfd"), SecretArgument}));
            QCOMPARE(detached[0].secret, QByteArray("secret"));
        }
    }

    // With Secours off, a failed dial starts pon and turns Secours on; the next failed dial starts
    // poff and turns it off. Both requests take the login stored as IdentifyLogin, and the test
    // expects that login to be the secret as well.
    void twoFailingClicksConnectThenDisconnect() {
        Bench bench;
        writeSetting(Setting::IdentifyLogin, QStringLiteral("carole"));
        bench.fake->dialExitCode = 8;
        QSignalSpy spy(&bench.access, &EmergencyAccess::finished);

        QVERIFY(bench.access.startForCurrentIdentity());
        QVERIFY(spy.wait(10000));
        QCOMPARE(readSetting(Setting::Secours).toBool(), true);
        QVERIFY(bench.access.startForCurrentIdentity());
        QVERIFY(spy.wait(10000));
        QCOMPARE(readSetting(Setting::Secours).toBool(), false);

        const QString user = QStringLiteral("carole");
        for (const auto& run : bench.fake->runsSoFar()) {
            QCOMPARE(run.arguments, pppdArguments(user));
            QCOMPARE(run.secret, user.toUtf8());
        }
        const auto detached = bench.fake->detachedSoFar();
        QCOMPARE(detached.size(), 2);
        QCOMPARE(detached[0].program, QStringLiteral("pon"));
        QCOMPARE(detached[0].arguments,
                 (QStringList{Peer, QStringLiteral("user"), user, QStringLiteral("passwordfd"),
                              SecretArgument}));
        QCOMPARE(detached[1].program, QStringLiteral("poff"));
        // poff gets only the peer name.
        QCOMPARE(detached[1].arguments, QStringList{Peer});
        // A working fallback shows no message in either direction.
        QCOMPARE(spy.at(0).at(1).toString(), QString());
        QCOMPARE(spy.at(1).at(1).toString(), QString());
    }

    // When pon or poff cannot start, Secours keeps its value and the message says which direction
    // failed.
    void fallbackThatCannotStartLeavesTheOptionAlone_data() {
        QTest::addColumn<bool>("secours");
        QTest::addColumn<QString>("message");
        QTest::newRow("connect") << false
                                 << QStringLiteral("Impossible de lancer la connexion de secours");
        QTest::newRow("disconnect")
            << true << QStringLiteral("Impossible d'arrêter la connexion de secours");
    }

    void fallbackThatCannotStartLeavesTheOptionAlone() {
        QFETCH(bool, secours);
        QFETCH(QString, message);
        Bench bench;
        writeSetting(Setting::Secours, secours);
        bench.fake->dialExitCode = 1;
        // Makes every startDetached call on the fake report failure.
        bench.fake->detachedStarts = false;
        QString shown;
        QCOMPARE(bench.click(QStringLiteral("dan"), QStringLiteral("dan"), &shown), 0);
        QCOMPARE(shown, message);
        QCOMPARE(readSetting(Setting::Secours).toBool(), secours);
    }

    // The peer cannot be written into a missing folder. A warning is logged, the dial still goes
    // ahead, and the folder is not created.
    void unwritablePeersFolderStillDials() {
        Bench bench;
        bench.fake->folder = bench.peers.path() + QStringLiteral("/missing/peers");
        // ignoreMessage also fails the test if this warning is never emitted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^Erreur lors de l'ouverture du fichier .*/missing/peers/")));
        QCOMPARE(bench.click(QStringLiteral("eve"), QStringLiteral("eve")), 1);
        QCOMPARE(bench.fake->runsSoFar().size(), 1);
        QVERIFY(!QFile::exists(bench.fake->folder));
    }

    // Each row spoils either the number or the device: quotes, newlines, chat escapes, command
    // separators, a number without digits, and device paths that are relative, contain a blank or
    // lead outside /dev.
    void unsafeValuesAreNotWritten_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("device");
        const QString number = QStringLiteral("0860922000");
        const QString device = QStringLiteral("/dev/ttyACM0");
        QTest::newRow("quote in number") << QStringLiteral("0860\"922000") << device;
        QTest::newRow("new line in number") << QStringLiteral("0860\nATH") << device;
        QTest::newRow("chat escape in number") << QStringLiteral("0860\\c") << device;
        QTest::newRow("command in number") << QStringLiteral("0860;ATZ") << device;
        QTest::newRow("empty number") << QStringLiteral(" - ") << device;
        QTest::newRow("quote in device") << number << QStringLiteral("/dev/tty\"ACM0");
        QTest::newRow("option after device")
            << number << QStringLiteral("/dev/ttyACM0\nconnect /bin/sh");
        QTest::newRow("blank in device") << number << QStringLiteral("/dev/tty ACM0");
        QTest::newRow("relative device") << number << QStringLiteral("ttyACM0");
        QTest::newRow("climbing out of /dev") << number << QStringLiteral("/dev/../etc/passwd");
        QTest::newRow("file outside /dev") << number << QStringLiteral("/etc/ppp/options");
    }

    // A refused value means nothing is written and a warning is logged, yet the dial still runs
    // once under the peer name.
    void unsafeValuesAreNotWritten() {
        QFETCH(QString, number);
        QFETCH(QString, device);
        Bench bench;
        writeSetting(Setting::EmergencyNumber, number);
        bench.fake->devices = {device};
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Emergency access: .*no peer")));
        QCOMPARE(bench.click(QStringLiteral("fay"), QStringLiteral("fay")), 1);
        QVERIFY(QDir(bench.peers.path()).isEmpty());
        QCOMPARE(bench.fake->runsSoFar().size(), 1);
    }

    // Blanks, dots, dashes and brackets are dropped, while digits, +, comma, W, * and # are kept.
    // Other letters, quotes, carets, an empty number and a 41-digit number give a null string; for
    // example +33 (0)8 60 92 20 00 becomes +330860922000.
    void dialString_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("0860922000") << QStringLiteral("0860922000");
        QTest::newRow("readable") << QStringLiteral(" 08 60.92-20 00 ")
                                  << QStringLiteral("0860922000");
        QTest::newRow("international")
            << QStringLiteral("+33 (0)8 60 92 20 00") << QStringLiteral("+330860922000");
        QTest::newRow("outside line and pause")
            << QStringLiteral("0,W0860922000") << QStringLiteral("0,W0860922000");
        QTest::newRow("service code") << QStringLiteral("*31#0860") << QStringLiteral("*31#0860");
        QTest::newRow("letters") << QStringLiteral("0860ATH") << QString();
        QTest::newRow("apostrophe") << QStringLiteral("0860'9") << QString();
        QTest::newRow("caret") << QStringLiteral("0860^M") << QString();
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("too long") << QString(41, u'1') << QString();
    }

    void dialString() {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        const QString digits = platform::dialString(number);
        QCOMPARE(digits, expected);
        // Null, not merely empty, marks a refused number.
        QCOMPARE(digits.isNull(), expected.isNull());
    }

    // A fake that never answers and a 300 ms dial timeout. The 10 ms ticker proves the event loop
    // keeps running while busy, and the request ends with 0 and one fallback start.
    void waitIsBoundedAndTheWindowKeepsRunning() {
        Bench bench;
        bench.fake->neverAnswers = true;
        bench.access.setDialTimeout(300);
        int ticksWhileBusy = 0;
        QTimer ticker;
        // Adds 1 on each tick while busy is true.
        connect(&ticker, &QTimer::timeout, this, [&] { ticksWhileBusy += bench.access.busy(); });
        ticker.start(10);

        QString message = QStringLiteral("unset");
        QSignalSpy spy(&bench.access, &EmergencyAccess::finished);
        QVERIFY(bench.access.start(QStringLiteral("gus"), QStringLiteral("gus")));
        QVERIFY(bench.access.busy());
        // A second click while dialling is refused, not queued.
        QVERIFY(!bench.access.start(QStringLiteral("gus"), QStringLiteral("gus")));
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QVERIFY(ticksWhileBusy > 0);
        const auto runs = bench.fake->runsSoFar();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].timeoutMs, 300);
        QCOMPARE(bench.fake->detachedSoFar().size(), 1);
    }

    // Deletes the access while its worker thread is still inside the fake. The fake's returned
    // semaphore shows that the blocked call came back, and the worker QThread, found as a child of
    // the access, must then delete itself.
    void accessDestroyedWhileDialling() {
        TestHome home;
        QTemporaryDir peers;
        auto fake = std::make_shared<FakeDialup>();
        fake->folder = peers.path();
        fake->neverAnswers = true;
        auto* access = new EmergencyAccess(fake);
        access->setDialTimeout(200);
        QVERIFY(access->start(QStringLiteral("hal"), QStringLiteral("hal")));
        // QPointer turns null when the thread object is deleted, so the thread can be watched
        // after its owner is gone.
        QPointer<QThread> worker = access->findChild<QThread*>();
        QVERIFY(worker);
        delete access;
        QVERIFY(fake->returned.tryAcquire(1, 10000));
        QTRY_VERIFY(worker.isNull());
        // The outcome is dropped: no fallback for a window that is gone.
        QCOMPARE(fake->detachedSoFar().size(), 0);
        QCOMPARE(readSetting(Setting::Secours).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestEmergencyAccess)
#include "tst_emergencyaccess.moc"
