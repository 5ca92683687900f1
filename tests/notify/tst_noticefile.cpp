/*
 * Checks the pure functions behind notices. parseNoticeFile reads INI-style groups,
 * readDatedNotice and judgeDatedNotice decide whether a dated notice is shown, and
 * isNewerProgramVersion compares versions. The voicemail page reader and its JSON view are checked
 * too. Each function is fed literal bytes or pages built by the sim::notify helpers and compared
 * with exact values, so no files, network or widgets are involved.
 */
#include "noticefile.h"
#include "notifypages.h"
#include "voicemailcount.h"

#include <QJsonDocument>
#include <QTest>

class TestNoticeFile : public QObject {
    Q_OBJECT

private slots:
    void valuesArriveWhole_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma") << QByteArray("[MSGEQUIPE]\nMessage=12, rue de la Paix\n")
                               << "12, rue de la Paix";
        QTest::newRow("semicolon")
            << QByteArray("[MSGEQUIPE]\nMessage=un; deux ; trois\n") << "un; deux ; trois";
        QTest::newRow("quotes inside")
            << QByteArray("[MSGEQUIPE]\nMessage=dit \"bonjour\" et \"au revoir\"\n")
            << "dit \"bonjour\" et \"au revoir\"";
        // A value quoted from end to end loses its outer quotes, and its backslash-escaped quotes
        // become plain quotes.
        QTest::newRow("quoted whole")
            << QByteArray("[MSGEQUIPE]\nMessage=\"a, b; \\\"c\\\"\"\n") << "a, b; \"c\"";
        // Only the first = separates key from value; later ones stay in the value.
        QTest::newRow("equals in value")
            << QByteArray("[MSGEQUIPE]\nMessage=<a href=\"http://x/?a=1&b=2\">x</a>\n")
            << "<a href=\"http://x/?a=1&b=2\">x</a>";
        // CRLF line ends and the blanks around key and value are trimmed.
        QTest::newRow("crlf and blanks")
            << QByteArray("[MSGEQUIPE]\r\n  Message = texte  \r\n") << "texte";
        QTest::newRow("utf-8") << QByteArray("[MSGEQUIPE]\nMessage=d\xc3\xa9j\xc3\xa0\n")
                               << QString::fromUtf8("déjà");
        // Bytes that are not valid UTF-8 are read as Latin-1, so both rows give the same text.
        QTest::newRow("latin-1") << QByteArray("[MSGEQUIPE]\nMessage=d\xe9j\xe0\n")
                                 << QString::fromUtf8("déjà");
        // A group repeated later in the file replaces the earlier value, even with another group
        // in between.
        QTest::newRow("last value wins")
            << QByteArray("[MSGEQUIPE]\nMessage=un\n[AUTRE]\nX=1\n[MSGEQUIPE]\nMessage=deux\n")
            << "deux";
        // The simulator's message comes back unchanged through its own file builder.
        QTest::newRow("simulator's awkward message")
            << sim::notify::NoticeFileBuilder()
                   .dated("MSGEQUIPE", 3, QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
                          sim::notify::awkwardMessage())
                   .bytes()
            << sim::notify::awkwardMessage();
    }

    void valuesArriveWhole() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QCOMPARE(parseNoticeFile(file).value("MSGEQUIPE", "Message"), expected);
    }

    void damagedFilesGiveNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no groups") << QByteArray("Message=hors groupe\n");
        QByteArray binary(4096, '\0');
        // Multiplying by the odd factor 37 walks through all 256 byte values in every 256 bytes,
        // NUL included.
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 37) & 0xff);
        QTest::newRow("binary") << binary;
        // 5 << 20 is 5,242,880 filler bytes after the key, far more than a value is allowed to be.
        QTest::newRow("5 MB") << QByteArray("[MSGEQUIPE]\nMessage=") + QByteArray(5 << 20, 'x');
        QTest::newRow("unclosed group") << QByteArray("[MSGEQUIPE\nMessage=x\n");
    }

    void damagedFilesGiveNothing() {
        QFETCH(QByteArray, file);
        const NoticeFile notices = parseNoticeFile(file);
        QVERIFY(notices.value("MSGEQUIPE", "Message").isEmpty());
        // A damaged file also gives a dated notice without a valid date, and that is judged
        // Invalid even with no stored date.
        const DatedNotice dated = readDatedNotice(notices, "MSGEQUIPE");
        QVERIFY(!dated.date.isValid());
        QCOMPARE(judgeDatedNotice(dated, QDateTime(), QDateTime::currentDateTime()),
                 NoticeOutcome::Invalid);
    }

    // The rows are judged against the fixed now in datedNoticeRule, so the ages in their names
    // count from it.
    void datedNoticeRule_data() {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QDateTime>("stored");
        // Stored as int, so the column needs no registered metatype for NoticeOutcome.
        QTest::addColumn<int>("outcome");
        // Builds group G with Validite (a number of days), Version (the notice's date) and a
        // message.
        const auto notice = [](qint64 validity, const QString& date) -> QByteArray {
            return QByteArray("[G]\nValidite=") + QByteArray::number(validity) +
                   "\nVersion=" + date.toLatin1() + "\nMessage=m\n";
        };
        using O = NoticeOutcome;
        // One day old with 3 days of validity is still announced.
        QTest::newRow("fresh") << notice(3, "2024-05-09 12:00") << QDateTime() << int(O::Announce);
        // Five days old is past 3 days of validity but within 7.
        QTest::newRow("5 days old, valid 3")
            << notice(3, "2024-05-05 12:00") << QDateTime() << int(O::Expired);
        QTest::newRow("5 days old, valid 7")
            << notice(7, "2024-05-05 12:00") << QDateTime() << int(O::Announce);
        // A stored date equal to the notice's date means it was already shown.
        QTest::newRow("already seen") << notice(7, "2024-05-09 12:00")
                                      << QDateTime(QDate(2024, 5, 9), QTime(12, 0)) << int(O::Seen);
        QTest::newRow("newer than stored")
            << notice(7, "2024-05-09 12:00") << QDateTime(QDate(2024, 5, 1), QTime(0, 0))
            << int(O::Announce);
        // A notice dated after now is held back, not expired.
        QTest::newRow("future") << notice(7, "2024-05-11 12:00") << QDateTime() << int(O::NotYet);
        // A negative validity expires a notice that is only one hour old.
        QTest::newRow("validity -1")
            << notice(-1, "2024-05-10 11:00") << QDateTime() << int(O::Expired);
        QTest::newRow("validity 99999999")
            << notice(99999999, "1990-01-01 00:00") << QDateTime() << int(O::Announce);
        // A Validite that is not a number is judged expired, not invalid.
        QTest::newRow("validity not a number")
            << QByteArray("[G]\nValidite=x\nVersion=2024-05-10 11:00\n") << QDateTime()
            << int(O::Expired);
        // An impossible month and day make the date invalid whatever date is stored.
        QTest::newRow("date 2024-13-45")
            << notice(7, "2024-13-45 12:00") << QDateTime(QDate(2024, 1, 1), QTime(0, 0))
            << int(O::Invalid);
    }

    void datedNoticeRule() {
        QFETCH(QByteArray, group);
        QFETCH(QDateTime, stored);
        QFETCH(int, outcome);
        const QDateTime now(QDate(2024, 5, 10), QTime(12, 0));
        const DatedNotice notice = readDatedNotice(parseNoticeFile(group), "G");
        QCOMPARE(int(judgeDatedNotice(notice, stored, now)), outcome);
    }

    void versionsCompareAsVersions_data() {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("newer");
        // The third argument, "4.0", is the running version. An announcement must beat both it and
        // the stored version.
        QTest::newRow("4.1 over nothing") << "4.1"
                                          << "" << true;
        QTest::newRow("4.1 over stored 4.0") << "4.1"
                                             << "4.0" << true;
        // Parts compare as numbers, so 10.0 beats 4.0 even though "1" sorts before "4" as text.
        QTest::newRow("10.0") << "10.0"
                              << "4.0" << true;
        QTest::newRow("same as ours") << "4.0"
                                      << "" << false;
        QTest::newRow("older than ours") << "3.9"
                                         << "" << false;
        QTest::newRow("already handled") << "4.1"
                                         << "4.1" << false;
        // A missing trailing part counts as zero, so 4.1.0 equals the stored 4.1.
        QTest::newRow("4.1.0 is 4.1") << "4.1.0"
                                      << "4.1" << false;
        QTest::newRow("handled 10.0, announced 9.0") << "9.0"
                                                     << "10.0" << false;
        // Text that is not a version is never newer.
        QTest::newRow("not a version") << "nouvelle"
                                       << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void versionsCompareAsVersions() {
        QFETCH(QString, announced);
        QFETCH(QString, stored);
        QFETCH(bool, newer);
        QCOMPARE(isNewerProgramVersion(announced, stored, "4.0"), newer);
    }

    void voicemailCount_data() {
        QTest::addColumn<QByteArray>("page");
        // -1 stands for std::nullopt once value_or is applied below.
        QTest::addColumn<int>("count"); // -1: no table
        QTest::newRow("none") << sim::notify::voicemailPage(0) << 0;
        QTest::newRow("three") << sim::notify::voicemailPage(3) << 3;
        QTest::newRow("no table") << sim::notify::voicemailPageWithoutTable() << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        // A table that never closes gives no count, even though a row follows 200000 filler bytes.
        QTest::newRow("unclosed table")
            << QByteArray("<div  id=\"content\" class=\"telephone\"><table>") +
                   QByteArray(200000, 'x') + "<tr><td>1</td></tr>"
            << -1;
    }

    void voicemailCount() {
        QFETCH(QByteArray, page);
        QFETCH(int, count);
        const std::optional<int> found = readVoicemailCount(page);
        QCOMPARE(found.value_or(-1), count);
        // The view maps a missing count to JSON null and a found count to its number.
        const QJsonValue shown = voicemailCountView(found).value("newMessages");
        QCOMPARE(count < 0 ? shown.isNull() : shown.toInt() == count, true);
    }

    void noticesViewKeepsEveryGroupAndKey() {
        // The groups and the keys inside each one come out sorted. Every value stays a string, the
        // numeric Validite included, and the Url text is kept literally.
        const QByteArray file = "[MAJKIVANO]\nVersion=4.1\nUrl=http://x/k%1\n"
                                "[MSGEQUIPE]\nValidite=3\nMessage=a, b; c\n";
        const QJsonObject view = parseNoticeFile(file).toJson();
        QCOMPARE(QJsonDocument(view).toJson(QJsonDocument::Compact),
                 QByteArray("{\"MAJKIVANO\":{\"Url\":\"http://x/k%1\",\"Version\":\"4.1\"},"
                            "\"MSGEQUIPE\":{\"Message\":\"a, b; c\",\"Validite\":\"3\"}}"));
    }
};

QTEST_GUILESS_MAIN(TestNoticeFile)
#include "tst_noticefile.moc"
