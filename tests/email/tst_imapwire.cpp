/*
 * Tests the imap wire helpers directly, without a socket. The slots cover how stringArgument picks
 * a quoted string or a literal and which texts isSendable refuses. They also check how
 * ResponseReader frames a byte stream into whole responses under a size limit, and how
 * parseResponse, searchNumbers, capabilities and responseCodeNumber read single lines. Each slot
 * pairs a _data table of inputs and expected values with a body that compares them. One slot reads
 * a recorded session file from the FIXTURES folder.
 */
#include "imapwire.h"

#include <QFile>
#include <QTest>

using imap::Response;

// How our arguments go on the wire and how the server's lines are read, without a server.
class TestImapWire : public QObject {
    Q_OBJECT

private slots:
    void stringArguments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("quoted");  // empty when it must be a literal
        QTest::addColumn<QByteArray>("literal"); // the literal's bytes

        // Plain ASCII is still sent quoted, never as a bare atom.
        QTest::newRow("plain") << QStringLiteral("camille") << QByteArray("\"camille\"")
                               << QByteArray();
        // Empty text becomes two quotes, not a zero-length literal.
        QTest::newRow("empty") << QString() << QByteArray("\"\"") << QByteArray();
        QTest::newRow("space") << QStringLiteral("mot de passe") << QByteArray("\"mot de passe\"")
                               << QByteArray();
        // Inside quotes, a quote and a backslash each gain a backslash: a"b\c becomes "a\"b\\c".
        QTest::newRow("quote and backslash")
            << QStringLiteral("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"") << QByteArray();
        // Braces, %, *, parentheses and ] need no escape inside quotes.
        QTest::newRow("atom specials")
            << QStringLiteral("{5}%*()]") << QByteArray("\"{5}%*()]\"") << QByteArray();
        // A non-ASCII character forces a literal of the UTF-8 bytes. é takes two bytes, so mdp-é
        // is a 6-byte literal.
        QTest::newRow("e acute") << QStringLiteral("mdp-é") << QByteArray()
                                 << QByteArray("mdp-\xc3\xa9");
        QTest::newRow("euro") << QStringLiteral("€uro") << QByteArray()
                              << QByteArray("\xe2\x82\xacuro");
        // A tab also forces a literal.
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray() << QByteArray("a\tb");
    }
    void stringArguments() {
        QFETCH(QString, text);
        QFETCH(QByteArray, quoted);
        QFETCH(QByteArray, literal);
        const imap::Argument argument = imap::stringArgument(text);
        // An empty expected quoted form marks a row that must be a literal.
        QCOMPARE(argument.isLiteral, quoted.isEmpty());
        if (quoted.isEmpty()) {
            QCOMPARE(argument.literal, literal);
            // The announcement is {n} with the byte count, and {n+} under LITERAL+. For the euro
            // row, € is 3 bytes and uro 3 more, giving {6} and {6+}.
            QCOMPARE(argument.announcement(false), '{' + QByteArray::number(literal.size()) + '}');
            QCOMPARE(argument.announcement(true), '{' + QByteArray::number(literal.size()) + "+}");
        } else {
            QCOMPARE(argument.quoted, quoted);
        }
    }

    void lineBreaksAreNeverSendable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sendable");
        // Every other awkward character is sendable; only CR, LF and NUL are refused.
        QTest::newRow("plain") << QStringLiteral("pa ss\"\\é€{%*") << true;
        QTest::newRow("CR") << QStringLiteral("pass\rword") << false;
        // The text after LF would otherwise read as a second command.
        QTest::newRow("LF") << QStringLiteral("pass\na002 DELETE INBOX") << false;
        QTest::newRow("NUL") << QString(QStringLiteral("pass") + QChar(u'\0')) << false;
    }
    void lineBreaksAreNeverSendable() {
        QFETCH(QString, text);
        QFETCH(bool, sendable);
        QCOMPARE(imap::isSendable(text), sendable);
    }

    // Bytes arrive in pieces of any size; responses come out whole, literals included.
    void responsesAreFramedWhateverTheChunks_data() {
        QTest::addColumn<int>("chunk");
        // Chunk 1 splits every CRLF and the literal announcement; 100000 delivers the whole stream
        // at once.
        for (const int chunk : {1, 3, 7, 64, 100000})
            QTest::addRow("chunk %d", chunk) << chunk;
    }
    void responsesAreFramedWhateverTheChunks() {
        QFETCH(int, chunk);
        // {11} counts line, CRLF and line2 (4 + 2 + 5 bytes), so the CRLF inside the literal must
        // not end the response.
        const QByteArray stream = "* OK [CAPABILITY IMAP4rev1 LITERAL+] ready\r\n"
                                  "* 1 FETCH (BODY[] {11}\r\nline\r\nline2)\r\n"
                                  "* SEARCH 1 2\n" // a bare LF ends a line too
                                  "a001 OK done\r\n";
        imap::ResponseReader reader;
        QList<QByteArray> responses;
        // After each piece every complete response is drained, as a socket reader would do.
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            while (const auto response = reader.takeResponse())
                responses.append(*response);
        }
        QCOMPARE(responses, QList<QByteArray>({"* OK [CAPABILITY IMAP4rev1 LITERAL+] ready",
                                               "* 1 FETCH (BODY[] {11}\r\nline\r\nline2)",
                                               "* SEARCH 1 2", "a001 OK done"}));
        // Nothing may remain buffered after the last line.
        QCOMPARE(reader.buffered(), 0);
        QVERIFY(!reader.overflowed());
    }

    // A line longer than the measured LOGIN reply (407 bytes) or a 130-number SEARCH line is
    // read whole; past 1 MB the dialogue stops instead of growing without end.
    void longLinesAreWholeUpToTheLimit_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("overflows");
        // With its CRLF the line totals kMaxResponseBytes - 9 bytes (9 for "* SEARCH ", minus 20,
        // plus 2), just under the limit.
        const QByteArray bigLine = "* SEARCH " + QByteArray(imap::kMaxResponseBytes - 20, '7');
        QTest::newRow("just under 1 MB") << bigLine + "\r\n" << false;
        // With no line end the reader must give up once the limit is passed, instead of waiting
        // for more.
        QTest::newRow("2 MB without end") << "* SEARCH " + QByteArray(2 * 1024 * 1024, '7') << true;
        QTest::newRow("2 MB with end") << "* SEARCH " + QByteArray(2 * 1024 * 1024, '7') + "\r\n"
                                       << true;
        // The announced literal size of 2 MB alone is past the limit, so overflow shows with only
        // three of its bytes received.
        QTest::newRow("literal of 2 MB announced")
            << QByteArray("* 1 FETCH {2097152}\r\nabc") << true;
    }
    void longLinesAreWholeUpToTheLimit() {
        QFETCH(QByteArray, stream);
        QFETCH(bool, overflows);
        imap::ResponseReader reader;
        std::optional<QByteArray> response;
        // Feeds 64 KiB at a time and stops at the first response or at overflow.
        for (qsizetype at = 0; at < stream.size() && !response && !reader.overflowed();
             at += 64 * 1024) {
            reader.append(stream.mid(at, 64 * 1024));
            response = reader.takeResponse();
        }
        QCOMPARE(reader.overflowed(), overflows);
        QCOMPARE(response.has_value(), !overflows);
        if (overflows)
            QVERIFY(reader.buffered() <= imap::kMaxResponseBytes + 64 * 1024);
        else
            QCOMPARE(response->size(), stream.size() - 2);
    }

    void responsesAreClassified_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("keyword");

        using K = Response::Kind;
        using S = Response::Status;
        QTest::newRow("greeting") << QByteArray("* OK Dovecot ready.") << int(K::Untagged)
                                  << QByteArray() << int(S::Ok) << QByteArray();
        QTest::newRow("bye") << QByteArray("* BYE Shutting down") << int(K::Untagged)
                             << QByteArray() << int(S::Bye) << QByteArray();
        QTest::newRow("preauth") << QByteArray("* PREAUTH welcome") << int(K::Untagged)
                                 << QByteArray() << int(S::Preauth) << QByteArray();
        // For numbered untagged data the keyword is the word after the number.
        QTest::newRow("exists") << QByteArray("* 4 EXISTS") << int(K::Untagged) << QByteArray()
                                << int(S::None) << QByteArray("EXISTS");
        // Keywords come back upper-cased whatever case the server used.
        QTest::newRow("search") << QByteArray("* search 1 2") << int(K::Untagged) << QByteArray()
                                << int(S::None) << QByteArray("SEARCH");
        QTest::newRow("tagged ok")
            << QByteArray("a001 OK [CAPABILITY IMAP4rev1] Logged in") << int(K::Tagged)
            << QByteArray("a001") << int(S::Ok) << QByteArray();
        // Status words are recognised in any case.
        QTest::newRow("tagged no")
            << QByteArray("a001 no [AUTHENTICATIONFAILED] failed") << int(K::Tagged)
            << QByteArray("a001") << int(S::No) << QByteArray();
        QTest::newRow("tagged bad") << QByteArray("a003 BAD No mailbox selected") << int(K::Tagged)
                                    << QByteArray("a003") << int(S::Bad) << QByteArray();
        // BYE is a status only on an untagged line; a tagged one gives None.
        QTest::newRow("tagged bye is no status")
            << QByteArray("a003 BYE x") << int(K::Tagged) << QByteArray("a003") << int(S::None)
            << QByteArray();
        // A + line is a continuation request whatever follows.
        QTest::newRow("continuation") << QByteArray("+ OK") << int(K::Continuation) << QByteArray()
                                      << int(S::None) << QByteArray();
        QTest::newRow("empty") << QByteArray() << int(K::Malformed) << QByteArray() << int(S::None)
                               << QByteArray();
    }
    void responsesAreClassified() {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(QByteArray, tag);
        QFETCH(int, status);
        QFETCH(QByteArray, keyword);
        const Response response = imap::parseResponse(line);
        QCOMPARE(int(response.kind), kind);
        QCOMPARE(response.tag, tag);
        QCOMPARE(int(response.status), status);
        QCOMPARE(response.keyword, keyword);
    }

    // Only "* SEARCH" lines give numbers: "* 4 EXISTS" or a tagged BAD are not messages.
    void onlySearchLinesGiveNumbers_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("isSearch");
        QTest::addColumn<int>("count");
        // 130 numbers make the line longer than 255 bytes.
        QByteArray measured = "* SEARCH";
        for (int i = 1; i <= 130; ++i)
            measured += ' ' + QByteArray::number(i);
        QByteArray many = "* SEARCH";
        for (int i = 1; i <= 5000; ++i)
            many += ' ' + QByteArray::number(i * 3);
        QTest::newRow("none") << QByteArray("* SEARCH") << true << 0;
        // A trailing space yields no empty number.
        QTest::newRow("none, trailing space") << QByteArray("* SEARCH ") << true << 0;
        QTest::newRow("two") << QByteArray("* SEARCH 4 8") << true << 2;
        QTest::newRow("130, longer than 255 bytes") << measured << true << 130;
        QTest::newRow("5000") << many << true << 5000;
        // A parenthesised MODSEQ tail is not counted as a number.
        QTest::newRow("modseq") << QByteArray("* SEARCH 2 5 (MODSEQ 917162500)") << true << 2;
        QTest::newRow("exists") << QByteArray("* 4 EXISTS") << false << 0;
        QTest::newRow("tagged bad") << QByteArray("a003 BAD No mailbox selected") << false << 0;
        // UNSEEN inside an OK response code is not a search result.
        QTest::newRow("ok unseen") << QByteArray("* OK [UNSEEN 3] First unseen.") << false << 0;
    }
    void onlySearchLinesGiveNumbers() {
        QFETCH(QByteArray, line);
        QFETCH(bool, isSearch);
        QFETCH(int, count);
        const auto numbers = imap::searchNumbers(imap::parseResponse(line));
        QCOMPARE(numbers.has_value(), isSearch);
        if (numbers)
            QCOMPARE(numbers->size(), count);
    }

    // A session as Dovecot sends it (also the fuzz target's seed), read in one go.
    void dovecotSessionIsReadWhole() {
        // The whole file is appended at once, so the reader alone must split it into responses.
        QFile file(QStringLiteral(FIXTURES "/dovecot-session.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        imap::ResponseReader reader;
        reader.append(file.readAll());
        QList<Response> responses;
        while (const auto response = reader.takeResponse())
            responses.append(imap::parseResponse(*response));
        QCOMPARE(responses.size(), 17);
        QCOMPARE(reader.buffered(), 0);
        int searched = 0;
        for (const Response& response : std::as_const(responses)) {
            if (const auto numbers = imap::searchNumbers(response))
                searched += int(numbers->size());
        }
        // Summed over all SEARCH responses, however many the session holds.
        QCOMPARE(searched, 3);
        QCOMPARE(responses.last().tag, QByteArray("a005"));
        QCOMPARE(responses.last().status, Response::Status::Ok);
    }

    // Capabilities come from a CAPABILITY data line or from a [CAPABILITY ...] code in a status
    // line; any other code gives nothing.
    void capabilitiesFromDataOrCode() {
        const auto data = imap::capabilities(
            imap::parseResponse("* CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED"));
        QVERIFY(data);
        QVERIFY(data->contains("STARTTLS") && data->contains("LOGINDISABLED"));
        const auto code = imap::capabilities(
            imap::parseResponse("a001 OK [CAPABILITY IMAP4rev1 literal+] Logged in"));
        QVERIFY(code);
        // Lower-case literal+ is found as LITERAL+, so names are upper-cased when read.
        QVERIFY(code->contains("LITERAL+"));
        QVERIFY(!imap::capabilities(imap::parseResponse("a001 OK [READ-ONLY] done")));
        // 3857529045 is above the largest signed 32-bit value, so the code number must be read as
        // unsigned.
        QCOMPARE(imap::responseCodeNumber(imap::parseResponse("* OK [UIDVALIDITY 3857529045] x"),
                                          "UIDVALIDITY"),
                 std::optional<quint32>(3857529045u));
    }
};

// No application object is needed, since nothing here uses events or sockets.
QTEST_APPLESS_MAIN(TestImapWire)
#include "tst_imapwire.moc"
