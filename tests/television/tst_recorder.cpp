// The recorder against a fake player (see fakeplayer.cpp) on a manual clock.

#include "options.h"
#include "recorderfixture.h"
#include "recordingprocess.h"
#include "recordstore.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Ten seconds before the 20:00 starts that most tests use, so the first few ticks cross the start
// minute.
const QDateTime kStart(QDate(2026, 12, 7), QTime(19, 59, 50)); // a Monday
const QString kUrlA = QStringLiteral("http://127.0.0.1:9/stream?service=201");
const QString kUrlB = QStringLiteral("http://127.0.0.1:9/stream?service=202");

bool hasState(const QSignalSpy& spy, int index, int state) {
    // Matches any emitted (index, state) pair regardless of order or how many other changes came
    // between.
    for (const QList<QVariant>& call : spy) {
        if (call.at(0).toInt() == index && call.at(1).toInt() == state)
            return true;
    }
    return false;
}

// A player's control port takes connections while the player runs.
bool listens(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused or unanswered connection within 2 s counts as not listening.
    return socket.waitForConnected(2000);
}

} // namespace

class TestRecorder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsRecordsAndStops();
    void overlappingChannelsRecordApart();
    void removalStopsOnlyThatOne();
    void weeklySurvivesAndNamesEachDay();
    void acrossMidnight();
    void missedStopIsCaught();
    void missedStartStartsAtOnce();
    void stubbornPlayerIsKilled();
    void spewingPlayerKeepsRecording();
    void failuresAreTold();
    void conflictsAndStore();

private:
    QString log;
    QTemporaryDir logDir;
};

void TestRecorder::init() {
    // One log per test function, so runs from earlier tests never show up in fakePlayerRuns.
    log = logDir.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    qputenv("FAKE_PLAYER_LOG", log.toLocal8Bit());
    // The mode is cleared before every test, because tests that set it with qputenv would
    // otherwise leak it into later ones.
    qunsetenv("FAKE_PLAYER_MODE");
}

void TestRecorder::startsRecordsAndStops() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    QVERIFY(f.recorder->addRecord(f.single("Chaîne A", kUrlA, QTime(20, 0), QTime(20, 1))));
    // takeFirst consumes the confirmation, so later checks of last() only see messages from
    // scheduling.
    QCOMPARE(f.messages->takeFirst().at(0).toString(),
             QStringLiteral("Enregistrement ajouté à la liste"));
    Record* record = f.recorder->at(0);
    QVERIFY(!record->running);

    // 20:00:10 lies past the start minute, so the tick that starts the record has run.
    f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
    QVERIFY(record->running);
    QCOMPARE(record->status, QStringLiteral("En cours..."));
    QVERIFY(hasState(*f.states, 0, RecordState::Running));
    // The player logs its arguments asynchronously, so the check retries until the single run
    // appears.
    QTRY_COMPARE(fakePlayerRuns(log).size(), 1);
    const QJsonArray arguments = fakePlayerRuns(log).first();
    QCOMPARE(arguments.last().toString(), kUrlA);
    QVERIFY(arguments.contains(QStringLiteral("oldrc")));
    QVERIFY(arguments.contains(QStringLiteral("127.0.0.1:%1").arg(record->port)));
    QVERIFY(record->port != 0);
    QTRY_VERIFY(QFileInfo(record->outputPath).size() > 0);

    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    // Passing 20:01:10 crosses the stop minute; finished arrives only once the player process has
    // ended, hence the wait.
    f.runUntil(QDateTime(kStart.date(), QTime(20, 1, 10)));
    QVERIFY(finished.wait(5000));
    QCOMPARE(record->status, QStringLiteral("Terminé"));
    QVERIFY(!record->running);
    // holdsRecording inspects the file left behind to confirm that it contains a recording.
    QVERIFY(RecordingProcess::holdsRecording(record->outputPath));
    QVERIFY(hasState(*f.states, 0, RecordState::Finished));
    // A finished single record is not kept in the store.
    TestHome::reloadOptions();
    // The store is read back from disk, and a single record that has completed leaves it empty.
    QVERIFY(loadStoredRecords().isEmpty());
}

void TestRecorder::overlappingChannelsRecordApart() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 2))));
    QVERIFY(f.recorder->addRecord(f.single("B", kUrlB, QTime(20, 1), QTime(20, 3))));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 1, 10)));
    // At 20:01:10, A (20:00–20:02) and B (20:01–20:03) overlap, and each must run its own player.
    QVERIFY(f.recorder->at(0)->running && f.recorder->at(1)->running);
    // Separate control ports keep a stop command for one player from reaching the other.
    QVERIFY(f.recorder->at(0)->port != f.recorder->at(1)->port);
    QTRY_VERIFY(QFileInfo(f.recorder->at(0)->outputPath).size() > 0);
    QTRY_VERIFY(QFileInfo(f.recorder->at(1)->outputPath).size() > 0);
    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    f.runUntil(QDateTime(kStart.date(), QTime(20, 3, 10)));
    QTRY_COMPARE(finished.size(), 2);
}

void TestRecorder::removalStopsOnlyThatOne() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(21, 0))));
    QVERIFY(f.recorder->addRecord(f.single("B", kUrlB, QTime(20, 0), QTime(21, 0))));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
    // The pointer is taken before the removal, and the test relies on it still referring to B
    // afterwards.
    Record* kept = f.recorder->at(1);
    const QString removedFile = f.recorder->at(0)->outputPath;
    const quint16 removedPort = f.recorder->at(0)->port;
    QTRY_VERIFY(QFileInfo(removedFile).size() > 0);
    QVERIFY(listens(removedPort));
    QSignalSpy removed(f.recorder.get(), &Recorder::recordRemoved);
    f.recorder->removeRecord(0);
    // recordRemoved is checked without waiting, so removeRecord must emit it synchronously.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(f.recorder->count(), 1);
    // The removed one's player ends (its control port closes with it): its file stays as it is.
    QTRY_VERIFY(!listens(removedPort));
    const qint64 removedSize = QFileInfo(removedFile).size();
    QVERIFY(kept->running);
    const qint64 growing = QFileInfo(kept->outputPath).size();
    // B's file must keep growing after A's removal, while A's file stays at the size it had once
    // its port closed.
    QTRY_VERIFY(QFileInfo(kept->outputPath).size() > growing);
    QCOMPARE(QFileInfo(removedFile).size(), removedSize);
    TestHome::reloadOptions();
    // The store keeps only B, so the removal is saved at once.
    QCOMPARE(loadStoredRecords().size(), 1);
    QCOMPARE(loadStoredRecords().first().channel, QStringLiteral("B"));
}

void TestRecorder::weeklySurvivesAndNamesEachDay() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    Record mondays = f.weekly("Chaîne A", kUrlA, "1", QTime(20, 0), QTime(20, 1));
    // The double underscore leaves an empty date slot in the name, which each run fills with its
    // own day.
    mondays.path = f.folder.path() + QStringLiteral("/201_Chaîne_A__20h00.avi");
    QVERIFY(f.recorder->addRecord(mondays));
    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    Record* record = f.recorder->at(0);
    for (int week = 0; week < 2; ++week) {
        const QDate day = kStart.date().addDays(7 * week);
        // Jumps the wall clock straight to ten seconds before 20:00 on each Monday instead of
        // ticking through the week.
        f.clock.setWallClock(QDateTime(day, QTime(19, 59, 50)));
        f.runUntil(QDateTime(day, QTime(20, 0, 10)));
        QTRY_VERIFY(QFileInfo(record->outputPath).size() > 0);
        f.runUntil(QDateTime(day, QTime(20, 1, 10)));
        QTRY_COMPARE(finished.size(), week + 1);
        // The first run gives 201_Chaîne_A_07122026_20h00.avi and the second the date seven days
        // later, so runs never share a file.
        QCOMPARE(record->outputPath, f.folder.path() + QStringLiteral("/201_Chaîne_A_") +
                                         day.toString(QStringLiteral("ddMMyyyy")) +
                                         QStringLiteral("_20h00.avi"));
        QCOMPARE(record->status, QStringLiteral("Terminé"));
    }
    // Not on the Tuesday.
    f.clock.setWallClock(QDateTime(kStart.date().addDays(8), QTime(19, 59, 50)));
    f.runUntil(QDateTime(kStart.date().addDays(8), QTime(20, 0, 30)));
    QVERIFY(!record->running);
    TestHome::reloadOptions();
    QCOMPARE(loadStoredRecords().size(), 1);
    // Two Mondays give exactly two files, and the Tuesday creates none.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files).size(), 2);
}

void TestRecorder::acrossMidnight() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), QDateTime(kStart.date(), QTime(22, 59, 50)));
    // A stop earlier than the start means the following day, so this record lasts from 23:00 to
    // 01:00.
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(23, 0), QTime(1, 0))));
    Record* record = f.recorder->at(0);
    // Ten seconds before 01:00 on the next day, the recording must still be running.
    f.runUntil(QDateTime(kStart.date().addDays(1), QTime(0, 59, 50)));
    QVERIFY(record->running);
    QTRY_VERIFY(QFileInfo(record->outputPath).size() > 0);
    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    f.runUntil(QDateTime(kStart.date().addDays(1), QTime(1, 0, 10)));
    QVERIFY(finished.wait(5000));
    QCOMPARE(record->status, QStringLiteral("Terminé"));
}

void TestRecorder::missedStopIsCaught() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 5))));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
    QVERIFY(f.recorder->at(0)->running);
    // Suspended through the stop minute: the wall clock jumps past it.
    f.clock.setWallClock(QDateTime(kStart.date(), QTime(20, 30)));
    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    // A single tick at 20:30 must detect the overdue stop and end the recording.
    f.clock.advance(Recorder::TickMs);
    QVERIFY(finished.wait(5000));
}

void TestRecorder::missedStartStartsAtOnce() {
    // The recorder starts at 20:30, inside the 20:00–21:00 slot, before any tick.
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), QDateTime(kStart.date(), QTime(20, 30)));
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(21, 0))));
    // addRecord starts a slot already under way at once, without waiting for a tick, and keeps its
    // original 21:00 stop.
    QVERIFY(f.recorder->at(0)->running);
    QCOMPARE(f.recorder->at(0)->runStop, QDateTime(kStart.date(), QTime(21, 0)));
}

void TestRecorder::stubbornPlayerIsKilled() {
    // Set before the fixture so the player started by this test inherits the mode.
    qputenv("FAKE_PLAYER_MODE", "stubborn");
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 1))));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
    QTRY_VERIFY(QFileInfo(f.recorder->at(0)->outputPath).size() > 0);
    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    f.runUntil(QDateTime(kStart.date(), QTime(20, 1, 10)));
    // Even in stubborn mode the record must reach finished within 5 s and be reported as Terminé.
    QVERIFY(finished.wait(5000));
    QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Terminé"));
}

void TestRecorder::spewingPlayerKeepsRecording() {
    qputenv("FAKE_PLAYER_MODE", "spew");
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 1))));
    f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
    const QString file = f.recorder->at(0)->outputPath;
    // In spew mode the file must pass 1880 bytes, then the stop must still complete normally.
    QTRY_VERIFY(QFileInfo(file).size() > 188 * 10);
    QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
    f.runUntil(QDateTime(kStart.date(), QTime(20, 1, 10)));
    QVERIFY(finished.wait(5000));
    QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Terminé"));
}

void TestRecorder::failuresAreTold() {
    {
        // A player path that does not exist fails at start time, with a message naming VLC and a
        // Failed state.
        RecorderFixture f(QStringLiteral("/nonexistent/vlc"), kStart);
        QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 1))));
        f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
        QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Échec"));
        QVERIFY(
            f.messages->last().at(0).toString().contains(QStringLiteral("VLC est introuvable")));
        QVERIFY(hasState(*f.states, 0, RecordState::Failed));
    }
    {
        RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
        Record record = f.single("A", kUrlA, QTime(20, 0), QTime(20, 1));
        // The output folder "missing" is never created, so the start fails with a message about
        // the directory.
        record.path = f.folder.filePath(QStringLiteral("missing/a.avi"));
        QVERIFY(f.recorder->addRecord(record));
        f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
        QVERIFY(f.messages->last().at(0).toString().contains(QStringLiteral("répertoire")));
        QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Échec"));
    }
    {
        // Executable but not a program: the system refuses to start it.
        QTemporaryDir dir;
        QFile broken(dir.filePath(QStringLiteral("broken-vlc")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x01\x02 not a program");
        broken.close();
        // Only the owner execute bit is added, so the file passes an executable check but the
        // system cannot run it.
        broken.setPermissions(broken.permissions() | QFileDevice::ExeOwner);
        RecorderFixture f(broken.fileName(), kStart);
        QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 1))));
        QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
        f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
        // finished is emitted for a failed start too, which is why the test waits on it.
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Échec"));
        QVERIFY(hasState(*f.states, 0, RecordState::Failed));
        QCOMPARE(f.messages->last().at(0).toString(),
                 QStringLiteral("L'enregistrement de A n'a pas pu commencer : le lecteur VLC n'a "
                                "pas pu démarrer. Vérifiez l'emplacement de VLC dans les options "
                                "de la télévision."));
    }
    {
        // Refuses at once: its own words come with the failure, as they are.
        qputenv("FAKE_PLAYER_MODE", "refuse");
        RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
        // The channel name and the player's own text both hold '&' and '<', and the message must
        // repeat them unchanged.
        QVERIFY(f.recorder->addRecord(f.single("A & B", kUrlA, QTime(20, 0), QTime(20, 1))));
        QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
        f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Échec"));
        QCOMPARE(f.messages->last().at(0).toString(),
                 "L'enregistrement de A & B a échoué : le fichier « " +
                     f.recorder->at(0)->outputPath +
                     " » ne contient aucun flux enregistré. VLC a indiqué : « VLC refuses <this> & "
                     "that. ».");
    }
    {
        qputenv("FAKE_PLAYER_MODE", "empty");
        RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
        QVERIFY(f.recorder->addRecord(f.single("A", kUrlA, QTime(20, 0), QTime(20, 1))));
        f.runUntil(QDateTime(kStart.date(), QTime(20, 0, 10)));
        // In empty mode the player does run once, so the failure comes at the stop rather than the
        // start.
        QTRY_COMPARE(fakePlayerRuns(log).size(), 1);
        QSignalSpy finished(f.recorder.get(), &Recorder::recordFinished);
        f.runUntil(QDateTime(kStart.date(), QTime(20, 1, 10)));
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.recorder->at(0)->status, QStringLiteral("Échec"));
        QVERIFY(f.messages->last().at(0).toString().contains(QStringLiteral("a échoué")));
    }
}

void TestRecorder::conflictsAndStore() {
    RecorderFixture f(QStringLiteral(FAKE_PLAYER), kStart);
    // A weekly on Mondays, Wednesdays and Fridays from 21:00 to 22:00; kStart's Monday falls
    // inside it.
    QVERIFY(f.recorder->addRecord(f.weekly("A", kUrlA, "135", QTime(21, 0), QTime(22, 0))));
    // The same channel at 21:15–21:30 that Monday conflicts with the weekly, so it is refused with
    // a message.
    QVERIFY(!f.recorder->addRecord(f.single("A", kUrlA, QTime(21, 15), QTime(21, 30))));
    QCOMPARE(f.messages->last().at(0).toString(),
             QStringLiteral("Votre programmation est en conflit avec une seconde déjà définie."));
    // Another channel in the same time span is accepted, since conflicts only count on one
    // channel.
    QVERIFY(f.recorder->addRecord(f.single("B", kUrlB, QTime(21, 15), QTime(21, 30))));
    QCOMPARE(f.recorder->count(), 2);

    // A new recorder reads both back, in order, without confirming them again.
    f.recorder.reset();
    TestHome::reloadOptions();
    Recorder again(&f.clock);
    QSignalSpy messages(&again, &Recorder::message);
    QCOMPARE(again.count(), 2);
    QCOMPARE(again.at(0)->days, QStringLiteral("135"));
    QCOMPARE(again.at(1)->channel, QStringLiteral("B"));
    QVERIFY(messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
