/*
 * Checks that PatternScanner, built from a QRegExp pattern and a minimal flag, reports exactly
 * what a plain QRegExp search loop reports. Every named pattern from programPatterns and
 * variantPatterns runs over random texts made of the markup pieces those patterns look for, and
 * over the console page. Two identical loops, one per matcher, compare positions, lengths and
 * captures. Further tests probe edge offsets, character classes over every UTF-16 code unit,
 * copies, rescans of changed text, early stops and large hostile pages that must finish.
 */
#include "consolepage.h"
#include "patternscan.h"
#include "programpatterns.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// What a plain QRegExp loop finds, continuing at the end of each match (plus extraStep).
QList<PatternMatch> plainMatches(QRegExp& rx, const QString& text, int extraStep) {
    QList<PatternMatch> found;
    int offset = 0;
    // The bound lets a search start exactly at text.size(), where an empty match can still be
    // found, and stops the loop beyond it.
    for (int at; offset <= text.size() && (at = rx.indexIn(text, offset)) != -1;) {
        found.append({at, rx.matchedLength(), rx.capturedTexts()});
        // The next search starts at the match end plus extraStep, and an empty match always moves
        // on by one. Step 0: qMax(0, 1) gives 1. Step 1: qMax(0, 0) plus the step gives 1. For a
        // 5-character match at 3, the next offset is 8 with step 0 and 9 with step 1.
        offset = at + qMax(rx.matchedLength(), 1 - extraStep) + extraStep;
    }
    return found;
}

// The same loop with the scanner in the regex's place, so any difference in results comes from the
// matcher alone.
QList<PatternMatch> scannedMatches(PatternScanner& scanner, const QString& text, int extraStep) {
    QList<PatternMatch> found;
    int offset = 0;
    for (int at; offset <= text.size() && (at = scanner.indexIn(text, offset)) != -1;) {
        found.append({at, scanner.matchedLength(), scanner.capturedTexts()});
        offset = at + qMax(scanner.matchedLength(), 1 - extraStep) + extraStep;
    }
    return found;
}

// Renders matches as "position+length [captures joined by |]". This text goes into failure
// messages, and comparing it lets one QCOMPARE cover a whole list.
QString describe(const QList<PatternMatch>& matches) {
    QStringList parts;
    for (const PatternMatch& m : matches) {
        parts << QStringLiteral("%1+%2 [%3]")
                     .arg(m.position)
                     .arg(m.length)
                     .arg(m.captures.join(QLatin1Char('|')));
    }
    return parts.join(QLatin1String("; "));
}

// Small texts built from the pieces the program's patterns care about, closed or not.
QString randomText(QRandomGenerator& random) {
    // clang-format off
    static const char* const pieces[] = {
        "<tr", "<tr>", "</tr>", "<td", "<td>", "</td>", ">", "<", "/", "/>", "<option", "<option>",
        "</option>", "selected", " ", "  ", "\n", "\t", "a", "b1", "=", "\"", "'", "|", "<a ",
        "<a>", "</a>", "<span class=\"red\">", "</span>", "<li", "<li>", "</li>",
        "<li class=\"done\">", "<span class=\"bold\">Etape 3</span> - ", "12", "3.5", "01/02/2023",
        "01 23 45 67 89", ".", "<input", "<input ", "<select name=\"", "redir_proto_", "7", "\">",
        "</select>", "value=\"", "value='", "<p>", "</p>", "<table", "<table>", "</table>",
        "Orvabox est le <b>", "</b>", "\xc3\xa9", "_", "x", "name", "=\"v\"", "='w'", "é",
        "\xcc\x81", ",", "+", "-", "z9",
    };
    // clang-format on
    const int count = int(random.bounded(40));
    // The count runs from 0 to 39 pieces, so the empty text is among the cases. Pieces are drawn
    // with repeats in any order, so tags open, close or stay unclosed at random.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
    return text;
}

} // namespace

class TestPatternScan : public QObject {
    Q_OBJECT

    static void addPatternRows() {
        // One row per named pattern with its minimal flag, shared by both data functions that
        // compare against QRegExp.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("minimal");
        for (const ProgramPattern& p : programPatterns() + variantPatterns())
            QTest::newRow(p.name) << p.pattern << p.minimal;
    }

private slots:
    void sameMatchesAsPlainLoop_data() { addPatternRows(); }

    // The scanner's whole point is to be indistinguishable from the plain loop: same
    // positions, lengths and captures, whether the loop continues at the end of a match or
    // one character further, and from any offset. One scanner serves every text.
    void sameMatchesAsPlainLoop() {
        QFETCH(QString, pattern);
        QFETCH(bool, minimal);
        QRegExp rx(pattern);
        // The regex gets the same minimal flag the scanner receives, so both match with the same
        // greediness.
        rx.setMinimal(minimal);
        PatternScanner scanner(pattern, minimal);
        QVERIFY(scanner.isValid());
        // Capture counts must agree first, since captured lists are compared element for element
        // below.
        QCOMPARE(scanner.captureCount(), rx.captureCount());

        // A fixed seed gives the same 400 texts on every run, so a failure reproduces.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 400; ++round) {
            const QString text = randomText(random);
            for (int extraStep : {0, 1}) {
                const QList<PatternMatch> expected = plainMatches(rx, text, extraStep);
                const QList<PatternMatch> actual = scannedMatches(scanner, text, extraStep);
                if (actual != expected) {
                    QFAIL(qPrintable(QStringLiteral("text \"%1\" step %2:\n plain: %3\n scan:  %4")
                                         .arg(text)
                                         .arg(extraStep)
                                         .arg(describe(expected), describe(actual))));
                }
            }
            // Every eighth round (0, 8, 16, ...) also searches from each single offset up to one
            // past the end. This checks states the loops reach only at match ends.
            if (round % 8 != 0)
                continue;
            for (int offset = 0; offset <= text.size() + 1; ++offset) {
                const int expected = rx.indexIn(text, offset);
                const int actual = scanner.indexIn(text, offset);
                // On a miss too, matchedLength and capturedTexts must equal what QRegExp leaves
                // behind.
                if (actual != expected || scanner.matchedLength() != rx.matchedLength() ||
                    scanner.capturedTexts() != rx.capturedTexts()) {
                    QFAIL(
                        qPrintable(QStringLiteral("text \"%1\" offset %2: plain %3+%4, scan %5+%6")
                                       .arg(text)
                                       .arg(offset)
                                       .arg(expected)
                                       .arg(rx.matchedLength())
                                       .arg(actual)
                                       .arg(scanner.matchedLength())));
                }
            }
        }
    }

    void sameMatchesOnAConsolePage_data() { addPatternRows(); }

    void sameMatchesOnAConsolePage() {
        QFETCH(QString, pattern);
        QFETCH(bool, minimal);
        QRegExp rx(pattern);
        rx.setMinimal(minimal);
        PatternScanner scanner(pattern, minimal);
        // The page is tried as given and with whitespace simplified, both loop steps each.
        const QString page = consolePage();
        for (const QString& text : {page, page.simplified()}) {
            for (int extraStep : {0, 1}) {
                QCOMPARE(describe(scannedMatches(scanner, text, extraStep)),
                         describe(plainMatches(rx, text, extraStep)));
            }
        }
    }

    // The scanner decides which characters can continue a leading run and relies on '.'
    // matching everything; check both against the engine for every UTF-16 code unit.
    void characterClassesAgreeWithEngine() {
        // Each probe puts one code unit between before and after, where a run is continuing or,
        // when before is empty, starting. For "\w+=" on "a" + unit + "b=", a word unit gives
        // position 0 and length 4; any other unit gives 2 and 2.
        struct Probe {
            QString pattern;
            QString before;
            QString after;
        };
        const QList<Probe> probes = {
            {QStringLiteral("\\w+="), QStringLiteral("a"), QStringLiteral("b=")},
            {QStringLiteral("\\w+="), QString(), QStringLiteral("=")},
            {QStringLiteral("\\d+="), QStringLiteral("1"), QStringLiteral("2=")},
            {QStringLiteral("\\d+="), QString(), QStringLiteral("=")},
            {QStringLiteral("\\s+="), QStringLiteral(" "), QStringLiteral(" =")},
            {QStringLiteral("\\s+="), QString(), QStringLiteral("=")},
            {QStringLiteral("<a.*>"), QStringLiteral("<a"), QStringLiteral("<a>")},
        };
        QStringList mismatches;
        for (const Probe& probe : probes) {
            QRegExp rx(probe.pattern);
            PatternScanner scanner(probe.pattern, false);
            // All 65536 units are tried, lone surrogates included.
            for (int unit = 0; unit <= 0xffff; ++unit) {
                const QString text = probe.before + QChar(char16_t(unit)) + probe.after;
                const int expected = rx.indexIn(text);
                if (scanner.indexIn(text) != expected ||
                    scanner.matchedLength() != rx.matchedLength()) {
                    mismatches << QStringLiteral("%1 U+%2").arg(probe.pattern).arg(unit, 4, 16);
                }
            }
        }
        // Only the first ten mismatches are printed, keeping a failure message short; an empty
        // list compares equal.
        QCOMPARE(mismatches.mid(0, 10), QStringList());
    }

    void searchEdgesLikeQRegExp_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("minimal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        const QString row = QStringLiteral("<tr><td>1</td></tr> <tr><td>2</td></tr>");
        const QString rows = QStringLiteral("<tr.*>(.*)</tr>");
        QTest::newRow("no match") << rows << true << QStringLiteral("<tr><td>") << 0;
        QTest::newRow("tail missing")
            << QStringLiteral("(a)(b)</x>") << false << QStringLiteral("ab") << 0;
        // These rows cover offsets past the end and at the end, and negative offsets, which
        // QRegExp counts back from the end, one reaching far before the start.
        QTest::newRow("offset past end") << rows << true << row << int(row.size() + 3);
        QTest::newRow("offset at end") << QStringLiteral("x*") << false << row << int(row.size());
        QTest::newRow("negative offset") << rows << true << row << -5;
        QTest::newRow("far negative offset") << rows << true << row << -1000;
        QTest::newRow("offset inside a run")
            << QStringLiteral(R"re((\w+)="(\w+)")re") << false << QStringLiteral("name=\"v\"") << 2;
        QTest::newRow("match starts where the dot run needs a shorter capture")
            << programPattern("back-reference into the dot run").pattern << true
            << QStringLiteral("<a<b>b") << 0;
        QTest::newRow("empty leading run")
            << programPattern("optional word run").pattern << false << QStringLiteral("ab =c") << 0;
        QTest::newRow("optional leading group") << programPattern("optional leading group").pattern
                                                << false << QStringLiteral("x =\"") << 0;
        QTest::newRow("lookahead past the tail")
            << QStringLiteral("a(?=.*z)b") << false << QStringLiteral("abz") << 0;
        // The unbalanced parenthesis makes the pattern invalid; validity, the search result and
        // the captures must still all agree.
        QTest::newRow("invalid pattern") << QStringLiteral("(<a") << false << row << 0;
        QTest::newRow("empty text") << rows << true << QString() << 0;
    }

    // What callers read after a search (found or not) matches QRegExp's own report.
    void searchEdgesLikeQRegExp() {
        QFETCH(QString, pattern);
        QFETCH(bool, minimal);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QRegExp rx(pattern);
        rx.setMinimal(minimal);
        PatternScanner scanner(pattern, minimal);
        QCOMPARE(scanner.isValid(), rx.isValid());
        QCOMPARE(scanner.indexIn(text, offset), rx.indexIn(text, offset));
        QCOMPARE(scanner.matchedLength(), rx.matchedLength());
        QCOMPARE(scanner.capturedTexts(), rx.capturedTexts());
        // The loop goes one past captureCount, so cap and pos for a group that does not exist are
        // compared too.
        for (int n = 0; n <= rx.captureCount() + 1; ++n) {
            QCOMPARE(scanner.cap(n), rx.cap(n));
            QCOMPARE(scanner.pos(n), rx.pos(n));
        }
    }

    // The scanner keeps the text it prepared; a text changed in place must be read again.
    void changedTextIsScannedAgain() {
        // The cells are "<td>a</td><td>b</td>" (20 characters). Index 18 is the "d" of the last
        // "</td>", so after the change only the first cell closes, and its outer group holds "a".
        PatternScanner cells(QStringLiteral("<td.*>((.*))</td>"), true);
        QString text = QStringLiteral("<td>a</td><td>b</td>");
        QCOMPARE(cells.matches(text).size(), 2);
        text[text.size() - 2] = u'x'; // the last "</td>" becomes "</tx>"
        const QList<PatternMatch> found = cells.matches(text);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().captures.at(1), QStringLiteral("a"));
        text.replace(QLatin1String("</tx>"), QLatin1String("</td>"));
        QCOMPARE(cells.matches(text).size(), 2);
    }

    void copyKeepsItsOwnMatch() {
        PatternScanner cells(QStringLiteral("<td.*>(.*)</td>"), true);
        QCOMPARE(cells.indexIn(QStringLiteral("<td>1</td>")), 0);
        // The copy keeps the captures of its last search; the original's next search must not
        // change them.
        const PatternScanner copy = cells;
        QCOMPARE(cells.indexIn(QStringLiteral("<td>2</td>")), 0);
        QCOMPARE(copy.cap(1), QStringLiteral("1"));
        QCOMPARE(cells.cap(1), QStringLiteral("2"));
    }

    void walkEndsAfterEmptyMatchesAndOnRequest() {
        PatternScanner maybeX(QStringLiteral("x*"), false);
        // The walk continues at the end of each match and moves one past empty ones. On "axxb"
        // that gives empty at 0, "xx" at 1, empty at 3 and empty at the end, 4.
        const QList<PatternMatch> found = maybeX.matches(QStringLiteral("axxb"));
        QList<int> positions;
        for (const PatternMatch& m : found)
            positions << m.position;
        QCOMPARE(positions, (QList<int>{0, 1, 3, 4}));

        PatternScanner cells(QStringLiteral("<td>(.)</td>"), true);
        QStringList seen;
        cells.forEachMatch(QStringLiteral("<td>1</td><td>2</td><td>3</td>"),
                           [&seen](const PatternScanner& cell) {
                               seen << cell.cap(1);
                               // Returning false stops the walk: after "2" the list has two
                               // entries, so "3" is never visited.
                               return seen.size() < 2;
                           });
        QCOMPARE(seen, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    void hostilePagesFinish_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("minimal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // Every row gives the match count and the first match's length. An open tag repeated
        // without its closing tag must end with no match; a text closed only at the end must end
        // with one match spanning it all.
        QTest::addColumn<int>("firstLength"); // -1: the whole text

        const int size = 200 * 1024;
        const auto add = [](const char* row, const char* patternName, bool minimal,
                            const QString& text, int count, int firstLength) {
            QTest::newRow(row) << programPattern(patternName).pattern << minimal << text << count
                               << firstLength;
        };
        add("unclosed tables", "tables", true,
            repeated(QStringLiteral("<table class=\"t\">"), size), 0, 0);
        add("tables closed at the very end", "tables", true,
            repeated(QStringLiteral("<table border=1>"), size) + "</table>", 1, -1);
        add("unclosed row heads, one closing at the end", "rows", true,
            repeated(QStringLiteral("<tr"), size) + "</tr>", 0, 0);
        add("rows closed at the very end", "rows", true,
            repeated(QStringLiteral("<tr class=\"r\">"), size) + "</tr>", 1, -1);
        add("rows, greedy", "rows", false, repeated(QStringLiteral("<tr><td>"), size) + "</tr>", 1,
            -1);
        add("unclosed links", "links", true, repeated(QStringLiteral("<a href=\"x\">"), size), 0,
            0);
        add("link tags never closed", "link tags", false, repeated(QStringLiteral("<a x"), size), 0,
            0);
        add("huge attribute run", "tag attributes", false, repeated(QStringLiteral("a"), size), 0,
            0);
        add("huge attribute name", "tag attributes", false,
            repeated(QStringLiteral("a"), size) + "=\"v\"", 1, -1);
        add("unclosed attribute value", "tag attributes", false,
            "n='" + repeated(QStringLiteral("a b="), size), 0, 0);
        add("forward options closed at the end", "forward options", true,
            repeated(QStringLiteral("<option value=\"1\">"), size) + "</option>", 1, -1);
        add("step items closed at the end", "step", false,
            repeated(QStringLiteral("<li>"), size) + "</li>", 1, -1);
        add("subscription cells never closed", "subscription cells", false,
            ">" + repeated(QStringLiteral("a "), size), 0, 0);
        const QString wellFormed = repeated(QStringLiteral("<tr><td>x</td></tr>"), size);
        // Each row is 19 characters, so the expected count is one match per row, each of length
        // 19.
        add("many well-formed rows", "rows", true, wellFormed, int(wellFormed.size() / 19), 19);
    }

    // Pages of unclosed tags made the plain loop run for many seconds per pattern; the scan
    // must simply finish, with the plain loop's results.
    void hostilePagesFinish() {
        QFETCH(QString, pattern);
        QFETCH(bool, minimal);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, firstLength);
        PatternScanner scanner(pattern, minimal);
        // Only the count and the first match are checked here; matching every result against
        // QRegExp is left to the tests above.
        const QList<PatternMatch> found = scanner.matches(text);
        QCOMPARE(found.size(), count);
        if (count > 0) {
            QCOMPARE(found.first().position, 0);
            QCOMPARE(found.first().length, firstLength < 0 ? int(text.size()) : firstLength);
        }
    }
};

QTEST_GUILESS_MAIN(TestPatternScan)
#include "tst_patternscan.moc"
