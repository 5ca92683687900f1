// The recorder with the real VLC against the simulated channel server. Few cases, each a few
// seconds of real recording: VLC's start-up is the slow part.

#include "channelserver.h"
#include "mediaplayer.h"
#include "recorderfixture.h"
#include "recordingprocess.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2026, 12, 7), QTime(19, 59, 50));

// Processes whose command line names `needle`.
int processesNaming(const QString& needle) {
    int found = 0;
    // Every directory under /proc is tried; entries without a readable cmdline are skipped.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) &&
            QString::fromLocal8Bit(cmdline.readAll()).contains(needle))
            ++found;
    }
    return found;
}

bool grows(const QString& file) {
    const qint64 before = QFileInfo(file).size();
    // Samples the size once, then polls for up to 8 s until the file is larger.
    return QTest::qWaitFor([&] { return QFileInfo(file).size() > before; }, 8000);
}

} // namespace

class TestRecorderVlc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void overlappingRecordingsStopForReal();
    void watchedAddressArrivesAsGiven();

private:
    ChannelServer server;
};

void TestRecorderVlc::initTestCase() {
    // cvlc must be on the PATH for the whole test case; a missing one fails it.
    if (QStandardPaths::findExecutable(QStringLiteral("cvlc")).isEmpty())
        QFAIL("cvlc is missing: scripts/setup installs vlc-bin and vlc-plugin-base");
    // One server is started for every test in the class.
    QVERIFY(server.start());
}

// Two channels at once into a folder whose name holds a comma, braces, a quote and accents;
// the usual control port 9000 is taken by another program, which must receive nothing.
void TestRecorderVlc::overlappingRecordingsStopForReal() {
    QTcpServer squatter;
    // If port 9000 is already in use elsewhere, listen fails and the final check on received bytes
    // is skipped.
    const bool squatting = squatter.listen(QHostAddress::LocalHost, 9000);
    QByteArray squatterGot;
    // Every byte sent to the squatter is collected, so any command aimed at it shows up in
    // squatterGot.
    connect(&squatter, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* socket = squatter.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, this,
                [&, socket] { squatterGot += socket->readAll(); });
    });

    RecorderFixture f(QStringLiteral(NOBODY_VLC), kStart);
    const QString folder = f.folder.filePath(QStringLiteral("Mes vidéos, été {2026} \"best\""));
    QVERIFY(QDir().mkpath(folder));
    // The subfolder needs the same open permissions as the fixture folder, so that the player
    // running as nobody can write into it.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    Record a = f.single(QStringLiteral("A"), server.streamUrl(QStringLiteral("201")).toString(),
                        QTime(20, 0), QTime(20, 1));
    a.path = folder + QStringLiteral("/201_A_07122026_20h00.avi");
    Record b = f.single(QStringLiteral("B"), server.streamUrl(QStringLiteral("202")).toString(),
                        QTime(20, 0), QTime(20, 2));
    b.path = folder + QStringLiteral("/202_B_07122026_20h00.avi");
    QVERIFY(f.recorder->addRecord(a));
    QVERIFY(f.recorder->addRecord(b));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
    Record* first = f.recorder->at(0);
    Record* second = f.recorder->at(1);
    QVERIFY(first->running && second->running);
    QCOMPARE(first->outputPath, a.path);
    // grows waits on real recording, since VLC takes a few seconds to start writing.
    QVERIFY(grows(a.path));
    QVERIFY(grows(b.path));

    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    f.runUntil(QDateTime(kStart.date(), QTime(20, 1, 10)));
    QVERIFY(finished.wait(10000));
    QCOMPARE(first->status, QStringLiteral("Terminé"));
    QVERIFY(RecordingProcess::holdsRecording(a.path));
    // Once finished, no remaining process may name A's file, meaning its player has exited.
    QCOMPARE(processesNaming(a.path), 0);
    // The other one goes on.
    QVERIFY(second->running);
    QVERIFY(grows(b.path));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 2, 10)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QCOMPARE(second->status, QStringLiteral("Terminé"));
    QCOMPARE(processesNaming(b.path), 0);
    // Each recording must leave exactly one file in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    if (squatting)
        QCOMPARE(squatterGot, QByteArray());
}

// The player is handed the address as one argument: it reaches the server byte for byte.
void TestRecorderVlc::watchedAddressArrivesAsGiven() {
    // The percent escapes, comma and semicolon must reach the server unaltered rather than being
    // decoded or re-encoded.
    const QString target = QStringLiteral("/stream?service=617&titre=%C3%A9t%C3%A9&x=a,b;c");
    // RemovePath leaves the scheme and authority, so the target supplies the entire path and
    // query.
    const QString address = server.base().toString(QUrl::RemovePath) + target;
    QProcess player;
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    player.start(QStringLiteral(NOBODY_VLC), mediaplayer::watchArguments(address, false, true));
    QSignalSpy requests(&server, &ChannelServer::requestReceived);
    QVERIFY(requests.wait(15000));
    // The target is pure ASCII, so its Latin-1 bytes are the exact request target expected.
    QCOMPARE(server.received().last().target, target.toLatin1());
    player.terminate();
    QVERIFY(player.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestRecorderVlc)
#include "tst_recordervlc.moc"
