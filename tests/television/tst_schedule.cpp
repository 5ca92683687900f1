// Slots, conflicts, the store of records, file names and descriptions.

#include "options.h"
#include "recordstore.h"
#include "recordtexts.h"
#include "schedule.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The record has no path set; tests that need one assign it themselves.
Record single(const char* channel, QDate date, QTime start, QTime stop) {
    Record record;
    record.channel = QString::fromUtf8(channel);
    record.url = QStringLiteral("http://t/stream?service=201");
    record.date = date;
    record.hstart = start;
    record.hstop = stop;
    return record;
}

Record weekly(const char* channel, const char* days, QTime start, QTime stop) {
    // A weekly has no date: its days string alone chooses when it runs.
    Record record = single(channel, QDate(), start, stop);
    record.weekly = 1;
    record.days = QString::fromLatin1(days);
    return record;
}

const QDate kMonday(2026, 12, 7);

} // namespace

Q_DECLARE_METATYPE(Record)

class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void slotsByDate();
    void conflicts_data();
    void conflicts();
    void storeKeepsNumericOrderAndLeavesOutBadGroups();
    void fileNames_data();
    void fileNames();
    void neverOverwrite();
    void weeklyAutomaticNameGetsTheDay();
    void descriptions_data();
    void descriptions();
    void finishedFiles_data();
    void finishedFiles();
};

void TestSchedule::slotsByDate() {
    // A stop earlier than the start runs into the next day, here 23:00 Monday to 01:00 Tuesday.
    const Record night = single("A", kMonday, QTime(23, 0), QTime(1, 0));
    const auto slot = slotAt(night, QDateTime(kMonday.addDays(1), QTime(0, 30)));
    QVERIFY(slot);
    QCOMPARE(slot->stop, QDateTime(kMonday.addDays(1), QTime(1, 0)));
    // The stop is exclusive: at 01:00 the slot is over, and at 22:59 it has not begun.
    QVERIFY(!slotAt(night, QDateTime(kMonday.addDays(1), QTime(1, 0))));
    QVERIFY(!slotAt(night, QDateTime(kMonday, QTime(22, 59))));

    const Record mondays = weekly("A", "1", QTime(20, 0), QTime(21, 0));
    QVERIFY(slotAt(mondays, QDateTime(kMonday.addDays(7), QTime(20, 30))));
    QVERIFY(!slotAt(mondays, QDateTime(kMonday.addDays(1), QTime(20, 30))));
    // "*" means every day; kMonday plus five days is a Saturday.
    QVERIFY(slotAt(weekly("A", "*", QTime(20, 0), QTime(21, 0)),
                   QDateTime(kMonday.addDays(5), QTime(20, 0))));
    // From 21:00 Monday, the end of that day's slot, the next slot is the following Monday at
    // 20:00.
    QCOMPARE(nextSlot(mondays, QDateTime(kMonday, QTime(21, 0)))->start,
             QDateTime(kMonday.addDays(7), QTime(20, 0)));
    // Equal start and stop give no slot at all rather than a 24-hour one.
    QVERIFY(!slotOn(single("A", kMonday, QTime(20, 0), QTime(20, 0)), kMonday));
    QCOMPARE(normalizedDays(QStringLiteral("8abc")), QString());
    // Days outside 1–7 empty the whole string; valid ones come back sorted with duplicates
    // removed, so "5311" gives "135".
    QCOMPARE(normalizedDays(QStringLiteral("5311")), QStringLiteral("135"));
}

void TestSchedule::conflicts_data() {
    QTest::addColumn<Record>("existing");
    QTest::addColumn<Record>("candidate");
    QTest::addColumn<bool>("conflict");
    const auto t = [](int h, int m = 0) {
        return QTime(h, m);
    };
    QTest::newRow("overlap") << single("A", kMonday, t(20), t(21))
                             << single("A", kMonday, t(20, 30), t(22)) << true;
    QTest::newRow("other channel")
        << single("A", kMonday, t(20), t(21)) << single("B", kMonday, t(20, 30), t(22)) << false;
    // Touching at 21:00 counts as a conflict, even though slotAt treats the stop as exclusive.
    QTest::newRow("bounds inclusive")
        << single("A", kMonday, t(20), t(21)) << single("A", kMonday, t(21), t(22)) << true;
    QTest::newRow("containment") << single("A", kMonday, t(19), t(22))
                                 << single("A", kMonday, t(20), t(21)) << true;
    QTest::newRow("other date") << single("A", kMonday, t(20), t(21))
                                << single("A", kMonday.addDays(1), t(20), t(21)) << false;
    // The night slot 23:00–01:00 reaches into Tuesday and meets the 00:30 record there.
    QTest::newRow("across midnight") << single("A", kMonday, t(23), t(1))
                                     << single("A", kMonday.addDays(1), t(0, 30), t(2)) << true;
    QTest::newRow("weekly on that day")
        << weekly("A", "1", t(20), t(21)) << single("A", kMonday.addDays(7), t(20, 30), t(20, 45))
        << true;
    QTest::newRow("weekly other day")
        << weekly("A", "2", t(20), t(21)) << single("A", kMonday, t(20), t(21)) << false;
    // Both include Fridays, and 20:00–21:00 lies inside 19:00–22:00.
    QTest::newRow("weeklies sharing a day")
        << weekly("A", "135", t(20), t(21)) << weekly("A", "56", t(19), t(22)) << true;
    QTest::newRow("weeklies apart")
        << weekly("A", "135", t(20), t(21)) << weekly("A", "246", t(20), t(21)) << false;
    // Sunday 23:00–02:00 runs into Monday and overlaps Monday's 01:00–03:00.
    QTest::newRow("weekly sunday night into monday")
        << weekly("A", "7", t(23), t(2)) << weekly("A", "1", t(1), t(3)) << true;
}

void TestSchedule::conflicts() {
    QFETCH(Record, existing);
    QFETCH(Record, candidate);
    QFETCH(bool, conflict);
    QCOMPARE(recordsConflict(existing, candidate), conflict);
}

void TestSchedule::storeKeepsNumericOrderAndLeavesOutBadGroups() {
    TestHome home;
    QFile ini(home.iniPath());
    QVERIFY(QDir().mkpath(home.dataPath()));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Rec_10 and Rec_2 are valid; Rec_3's time, Rec_4's days, Rec_5's empty date and Rec_6's equal
    // start and stop each make their group invalid.
    ini.write("[Recorder]\n"
              "Rec_10\\channel=Dix\nRec_10\\hstart=20:00\nRec_10\\hstop=21:00\nRec_10\\weekly=1\n"
              "Rec_10\\days=*\n"
              "Rec_2\\channel=Deux\nRec_2\\hstart=20:00\nRec_2\\hstop=21:00\nRec_2\\weekly=0\n"
              "Rec_2\\date=07122026\n"
              "Rec_3\\channel=BadTime\nRec_3\\hstart=25:99\nRec_3\\hstop=21:00\nRec_3\\weekly=0\n"
              "Rec_3\\date=07122026\n"
              "Rec_4\\channel=BadDays\nRec_4\\hstart=20:00\nRec_4\\hstop=21:00\nRec_4\\weekly=1\n"
              "Rec_4\\days=8abc\n"
              "Rec_5\\channel=NoDate\nRec_5\\hstart=20:00\nRec_5\\hstop=21:00\nRec_5\\weekly=0\n"
              "Rec_5\\date=\n"
              "Rec_6\\channel=Same\nRec_6\\hstart=20:00\nRec_6\\hstop=20:00\nRec_6\\weekly=1\n"
              "Rec_6\\days=1\n");
    ini.close();
    TestHome::reloadOptions();
    const QList<Record> records = loadStoredRecords();
    QCOMPARE(records.size(), 2);
    // Groups sort by their numeric suffix, so Rec_2 comes before Rec_10 although it sorts after it
    // as text.
    QCOMPARE(records.at(0).channel, QStringLiteral("Deux"));
    QCOMPARE(records.at(1).channel, QStringLiteral("Dix"));

    // Saving a single record rewrites the store so that only Dix remains, and the Recorder group
    // is still present.
    saveStoredRecords({&records.at(1)});
    TestHome::reloadOptions();
    QCOMPARE(Options::instance()->childGroups().contains("Recorder"), true);
    const QList<Record> again = loadStoredRecords();
    QCOMPARE(again.size(), 1);
    // The weekly's "*" must survive a save and reload unchanged.
    QCOMPARE(again.at(0).days, QStringLiteral("*"));
}

void TestSchedule::fileNames_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "http://t/s?service=201"
                           << "  Chaîne   A "
                           << "/r/201_Chaîne_A_07122026_20h45.avi";
    QTest::newRow("slashes and chains") << "http://t/s?service=../../etc"
                                        << "a/b\\c{d},e\"f\x01"
                                        << "/r/.._.._etc_a_b_c_d__e_f__07122026_20h45.avi";
    QTest::newRow("four digits and dots") << "http://t/s?service=1234"
                                          << "Ciné.Club"
                                          << "/r/1234_Ciné.Club_07122026_20h45.avi";
}

void TestSchedule::fileNames() {
    QFETCH(QString, url);
    QFETCH(QString, channel);
    QFETCH(QString, expected);
    const QString name = recordFileName(QStringLiteral("/r"), url, channel, kMonday, QTime(20, 45));
    QCOMPARE(name, expected);
    // Whatever the channel or service text, the file must sit directly in /r.
    QCOMPARE(QFileInfo(name).path(), QStringLiteral("/r"));
}

void TestSchedule::neverOverwrite() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("201_A_07122026_20h45.avi"));
    // A name that is not yet taken comes back unchanged.
    QCOMPARE(nextFreeFileName(path), path);
    QFile(path).open(QIODevice::WriteOnly);
    const QString second = nextFreeFileName(path);
    // Once the name is taken, _2 is inserted before the extension; after that, _3.
    QCOMPARE(second, dir.filePath(QStringLiteral("201_A_07122026_20h45_2.avi")));
    QFile(second).open(QIODevice::WriteOnly);
    QCOMPARE(nextFreeFileName(path), dir.filePath(QStringLiteral("201_A_07122026_20h45_3.avi")));
}

void TestSchedule::weeklyAutomaticNameGetsTheDay() {
    Record record = weekly("Chaîne A", "1", QTime(20, 45), QTime(21, 0));
    record.path =
        recordFileName(QStringLiteral("/r"), record.url, record.channel, QDate(), record.hstart);
    QCOMPARE(runFileName(record, kMonday), QStringLiteral("/r/201_Chaîne_A_07122026_20h45.avi"));
    record.path = QStringLiteral("/r/mine.avi");
    // A path that does not follow the automatic pattern is used as it is on every run.
    QCOMPARE(runFileName(record, kMonday), QStringLiteral("/r/mine.avi"));
}

void TestSchedule::descriptions_data() {
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("text");
    QTest::newRow("single") << single("A", kMonday, QTime(20, 45), QTime(21, 30))
                            << "Unique le 07/12/2026 de 20:45 à 21:30";
    QTest::newRow("every day") << weekly("A", "*", QTime(20, 0), QTime(21, 0))
                               << "Hebdomaraire (Tout les jours) de 20:00 à 21:00";
    // Each digit of days maps to a short day name, joined with ", ", so "15" gives "Lun, Ven".
    QTest::newRow("monday and friday") << weekly("A", "15", QTime(20, 0), QTime(21, 0))
                                       << "Hebdomaraire (Lun, Ven) de 20:00 à 21:00";
}

void TestSchedule::descriptions() {
    QFETCH(Record, record);
    QFETCH(QString, text);
    QCOMPARE(recordDescription(record), text);
}

void TestSchedule::finishedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    const QString logos = QStringLiteral(":/television/Pictures/television/logos/");
    QTest::newRow("pattern") << "201_Chaine_A_07122026_20h45.avi" << logos + "201.png"
                             << "Chaine A le 07 Décembre 2026 à 20h45";
    // A _2 suffix before the extension is shown as "(2)" after the time.
    QTest::newRow("suffix") << "201_Chaine_A_07122026_20h45_2.avi" << logos + "201.png"
                            << "Chaine A le 07 Décembre 2026 à 20h45 (2)";
    // Months 13 and 00 have no name, leaving an empty month and a double space in the text.
    QTest::newRow("month 13") << "201_A_07132026_20h45.avi" << logos + "201.png"
                              << "A le 07  2026 à 20h45";
    QTest::newRow("month 00") << "201_A_07002026_20h45.avi" << logos + "201.png"
                              << "A le 07  2026 à 20h45";
    QTest::newRow("four digits") << "1234_A_07122026_20h45.avi" << logos + "1234.png"
                                 << "A le 07 Décembre 2026 à 20h45";
    // A name not matching the pattern gets the nologo icon and is shown without its extension.
    QTest::newRow("plain") << "film.avi" << logos + "nologo.png"
                           << "film";
    // Dots and underscores in an unmatched name become spaces.
    QTest::newRow("dots") << "mon.beau_film.avi" << logos + "nologo.png"
                          << "mon beau film";
}

void TestSchedule::finishedFiles() {
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    const FinishedFile file = describeFinishedFile(QStringLiteral("/r/") + name);
    QCOMPARE(file.icon, icon);
    QCOMPARE(file.text, text);
    QCOMPARE(file.path, QStringLiteral("/r/") + name);
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
