/*
 * Table-driven Qt tests of the HTML helpers, which read tags, option lists and table cells, turn
 * fragments into plain text, rebuild tags into a guarded form, and colour link text. Each _data
 * slot declares columns and adds named rows; its paired slot fetches a row and compares one helper
 * call with the expected value. A Tag maps attribute names to values, plus the keys "#Selected"
 * and "#Content" that parseTag adds itself; a Table is a list of rows of cell strings. Several
 * tests contrast the helper with a bare QTextDocument. The last test feeds long runs of unclosed
 * tags to check that every helper finishes with a defined result.
 */
#include "htmlhelpers.h"
#include "htmltags.h"
#include "programpatterns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using Tag = QHash<QString, QString>;
using Table = QList<QStringList>;

namespace {

// Builds a Tag from pairs of UTF-8 C strings, so rows can write expected hashes briefly; a
// repeated key keeps its last value.
Tag tag(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Tag result;
    for (const auto& [key, value] : entries)
        result.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return result;
}

} // namespace

class TestHtmlHelpers : public QObject {
    Q_OBJECT

private slots:
    void parseTagReadsAttributesSelectionAndContent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Tag>("expected");
        // "#Selected" holds "1" when the word selected is found, and "#Content" holds the text up
        // to the closing tag.
        QTest::newRow("option with value, selected and label")
            << QStringLiteral("<option value=\"12\" selected>Mon offre</option>")
            << tag({{"value", "12"}, {"#Selected", "1"}, {"#Content", "Mon offre"}});
        // Only quoted values count: an unquoted value leaves no entry at all.
        QTest::newRow("unquoted value is not an attribute")
            << QStringLiteral("<input value=12>") << Tag();
        QTest::newRow("empty value is not an attribute")
            << QStringLiteral("<input name=\"a\" value=\"\">") << tag({{"name", "a"}});
        QTest::newRow("value holding a bar is not an attribute")
            << QStringLiteral("<input value=\"a|b\" id='k'>") << tag({{"id", "k"}});
        // The word selected is found anywhere in the text, inside an attribute value too.
        QTest::newRow("selected inside an attribute value")
            << QStringLiteral("<option value=\"x\" title=\"selected one\">A</option>")
            << tag({{"value", "x"},
                    {"title", "selected one"},
                    {"#Selected", "1"},
                    {"#Content", "A"}});
        // Even the content counts: "not selected" marks the option as selected.
        QTest::newRow("selected in the content")
            << QStringLiteral("<option value=\"1\">not selected</option>")
            << tag({{"value", "1"}, {"#Selected", "1"}, {"#Content", "not selected"}});
        // It must stand as a whole word: "preselected" does not mark the option.
        QTest::newRow("selected only as part of a word")
            << QStringLiteral("<option value=\"1\" class=\"preselected\">A</option>")
            << tag({{"value", "1"}, {"class", "preselected"}, {"#Content", "A"}});
        // A value ends at the first quote of either kind, so the title stops at the single quote.
        QTest::newRow("single quotes, and either quote closes")
            << QStringLiteral("<a href='x.html' title=\"t'>Go</a>")
            << tag({{"href", "x.html"}, {"title", "t"}, {"#Content", "Go"}});
        QTest::newRow("values and names trimmed")
            << QStringLiteral("<input name=\" a b \">") << tag({{"name", "a b"}});
        QTest::newRow("later attribute of the same name wins")
            << QStringLiteral("<input a=\"1\" a=\"2\">") << tag({{"a", "2"}});
        // When one attribute runs straight into the next, the earlier one is lost: a is gone,
        // while b and c are kept.
        QTest::newRow("attributes with nothing between them: only the last")
            << QStringLiteral("<input a=\"1\"b=\"2\" c=\"3\">") << tag({{"b", "2"}, {"c", "3"}});
        // The engine ends the first ".*" at the first '>' that lets the rest match.
        QTest::newRow("nested markup kept from the first '>' to the final closing tag")
            << QStringLiteral("<td class=\"c\"><b>gras</b> suite </td>")
            << tag({{"class", "c"}, {"#Content", "<b>gras</b> suite"}});
        // With no closing tag there is no "#Content"; a self-closing slash adds nothing.
        QTest::newRow("no closing tag, no content")
            << QStringLiteral("<input type=\"text\" name=\"n\"/>")
            << tag({{"type", "text"}, {"name", "n"}});
        QTest::newRow("element without attributes")
            << QStringLiteral("<b>Mon offre</b>") << tag({{"#Content", "Mon offre"}});
        // The name stops at the slash, so br, and the closing </br> matches it.
        QTest::newRow("element name ends at a slash")
            << QStringLiteral("<br/>x</br>") << tag({{"#Content", "x"}});
        // The '+' is matched literally in the closing tag, so the content is still found.
        QTest::newRow("element name is not a pattern")
            << QStringLiteral("<a+ x=\"1\">t</a+>") << tag({{"x", "1"}, {"#Content", "t"}});
        // The '.' does not match the b of </ab>, so no content, though the attribute is read.
        QTest::newRow("element name with pattern syntax matches nothing else")
            << QStringLiteral("<a. x=\"1\">t</ab>") << tag({{"x", "1"}});
        // Attribute names keep their case as written.
        QTest::newRow("upper-case element") << QStringLiteral("<OPTION VALUE=\"3\">Trois</OPTION>")
                                            << tag({{"VALUE", "3"}, {"#Content", "Trois"}});
        // A null string gives an empty Tag.
        QTest::newRow("empty text") << QString() << Tag();
    }

    void parseTagReadsAttributesSelectionAndContent() {
        QFETCH(QString, text);
        QFETCH(Tag, expected);
        QCOMPARE(parseTag(text), expected);
    }

    void parseOptionsListsOptionsInOrder_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QList<Tag>>("expected");
        // Options are listed in document order, each read as parseTag would read it.
        QTest::newRow("two options on one line")
            << QStringLiteral("<option value=\"1\">Un</option><option value=\"2\" "
                              "selected>Deux</option>")
            << QList<Tag>{tag({{"value", "1"}, {"#Content", "Un"}}),
                          tag({{"value", "2"}, {"#Selected", "1"}, {"#Content", "Deux"}})};
        // A newline inside the opening tag still lets the option be read; runs of white space in
        // the content collapse to single spaces and the ends are trimmed.
        QTest::newRow("white space simplified")
            << QStringLiteral("<select>\n  <option\n value=\"3\">\n\t Trois  et   demi\n"
                              "</option>\n</select>")
            << QList<Tag>{tag({{"value", "3"}, {"#Content", "Trois et demi"}})};
        // An option only counts once its closing tag is found.
        QTest::newRow("unclosed last option dropped")
            << QStringLiteral("<option value=\"1\">A</option><option value=\"2\">B")
            << QList<Tag>{tag({{"value", "1"}, {"#Content", "A"}})};
        // Only lower-case option tags are recognised.
        QTest::newRow("upper-case options not recognised")
            << QStringLiteral("<OPTION value=\"1\">A</OPTION>") << QList<Tag>();
        QTest::newRow("nothing") << QString() << QList<Tag>();
    }

    void parseOptionsListsOptionsInOrder() {
        QFETCH(QString, html);
        QFETCH(QList<Tag>, expected);
        QCOMPARE(parseOptions(html), expected);
    }

    void parseTableCutsRowsAndCells_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<Table>("expected");
        // The same input feeds both rows below, so only the plain flag differs; the line break and
        // spaces around 12,50 collapse either way.
        const QString cells = QStringLiteral("<table><tr><td>A &amp; <b>B</b></td>"
                                             "<td class=\"n\">  12,50\n €</td></tr></table>");
        QTest::newRow("cells kept as HTML, white space simplified")
            << cells << false
            << Table{{QStringLiteral("A &amp; <b>B</b>"), QStringLiteral("12,50 €")}};
        // In plain mode the entity is decoded and the bold tag dropped.
        QTest::newRow("cells as plain text")
            << cells << true << Table{{QStringLiteral("A & B"), QStringLiteral("12,50 €")}};
        // The header row and the empty row both give nothing; the class on the second row does not
        // stop it being read.
        QTest::newRow("rows of header cells only are left out")
            << QStringLiteral("<tr><th>Date</th><th>Montant</th></tr>"
                              "<tr class=\"odd\"><td>01/02</td><td>3</td></tr>"
                              "<tr></tr>")
            << false << Table{{QStringLiteral("01/02"), QStringLiteral("3")}};
        QTest::newRow("rows in document order")
            << QStringLiteral("<tr><td>1</td></tr>\n<tr>\n<td>2</td>\n<td>3</td></tr>") << false
            << Table{{QStringLiteral("1")}, {QStringLiteral("2"), QStringLiteral("3")}};
        // Rows and cells must both be lower case: a lower-case row of upper-case cells still gives
        // nothing.
        QTest::newRow("upper-case rows and cells not recognised")
            << QStringLiteral("<TR><TD>1</TD></TR><tr><TD>2</TD></tr>") << false << Table();
        // Like options, a row counts only once it is closed.
        QTest::newRow("unclosed row dropped") << QStringLiteral("<tr><td>1</td></tr><tr><td>2</td>")
                                              << false << Table{{QStringLiteral("1")}};
        QTest::newRow("nothing") << QString() << true << Table();
    }

    void parseTableCutsRowsAndCells() {
        QFETCH(QString, html);
        QFETCH(bool, plain);
        QFETCH(Table, expected);
        QCOMPARE(parseTable(html, plain), expected);
    }

    void htmlToPlainTextDropsMarkup_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Named and numeric character references are decoded to their characters.
        QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp; &eacute;t&eacute; &#8364;")
                                  << QStringLiteral("<b> & été €");
        QTest::newRow("tags dropped")
            << QStringLiteral("<span class=\"red\"><b>512</b> kb/s</span>")
            << QStringLiteral("512 kb/s");
        // A line break tag becomes a newline.
        QTest::newRow("line break") << QStringLiteral("a<br>b") << QStringLiteral("a\nb");
        QTest::newRow("plain text") << QStringLiteral("déjà vu") << QStringLiteral("déjà vu");
        QTest::newRow("empty") << QString() << QString();
    }

    void htmlToPlainTextDropsMarkup() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(htmlToPlainText(html), expected);
    }

    // A style sheet import would be read from disk by a bare text document; its
    // "white-space: pre" would then keep the three spaces.
    void htmlToPlainTextReadsNoLocalFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The style sheet lives in a temporary directory that is removed with dir.
        QFile css(dir.filePath(QStringLiteral("keep.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { white-space: pre; }");
        css.close();
        // The import names the sheet by its full path on disk.
        const QString html =
            QStringLiteral("<style>@import url(%1);</style><p>a   b</p>").arg(css.fileName());

        // A bare QTextDocument is the contrast: it shows the import would take effect if followed.
        QTextDocument bare;
        bare.setHtml(html);
        QCOMPARE(bare.toPlainText().trimmed(), QStringLiteral("a   b")); // the file is read
        // The helper collapses the spaces, so the sheet was not applied.
        QCOMPARE(htmlToPlainText(html).trimmed(), QStringLiteral("a b"));
    }

    // Each covered cell of a span is an empty cell of the document's table grid: a few huge
    // spans in a small fragment would cost seconds and hundreds of megabytes, and fill the
    // text with empty lines. Spans are clamped, however the page spells them.
    void htmlToPlainTextClampsTableSpans_data() {
        // Each row spells a span of 60 columns and 60 rows a different way; all must be clamped
        // alike.
        QTest::addColumn<QString>("cell");
        QTest::newRow("quoted") << QStringLiteral("<td colspan=\"60\" rowspan=\"60\">a</td>");
        QTest::newRow("upper case") << QStringLiteral("<TD COLSPAN=60 ROWSPAN=60>a</TD>");
        QTest::newRow("values in entities")
            << QStringLiteral("<td colspan=\"&#54;&#48;\" rowspan=\"&#54;&#48;\">a</td>");
        QTest::newRow("names in entities")
            << QStringLiteral("<td col&#115;pan=60 row&#115;pan=60>a</td>");
        // Here even the tag name uses a character reference.
        QTest::newRow("tag in entities") << QStringLiteral("<t&#100; colspan=60 rowspan=60>a</td>");
        QTest::newRow("tag after a stray <") << QStringLiteral("<<td colspan=60 rowspan=60>a</td>");
        // Numbers too large for any integer type must not wrap round to a huge or negative span.
        QTest::newRow("overflowing numbers")
            << QStringLiteral("<td colspan=99999999999999999999 rowspan=99999999999>a</td>");
    }

    void htmlToPlainTextClampsTableSpans() {
        QFETCH(QString, cell);
        QString rows;
        // Twenty rows, each pairing the tested cell with a plain cell holding b.
        for (int i = 0; i < 20; ++i)
            rows += QStringLiteral("<tr>") + cell + QStringLiteral("<td>b</td></tr>");
        const QString text =
            htmlToPlainText(QStringLiteral("<table>") + rows + QStringLiteral("</table>"));
        // On failure the message gives the actual newline count.
        QVERIFY2(text.count(u'\n') < 1000, qPrintable(QString::number(text.count(u'\n'))));
        // Every b must survive, so the spans are clamped, not the table dropped.
        QCOMPARE(text.count(u'b'), 20);
    }

    void documentSafeHtmlRebuildsTags_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rebuilt");
        // 60 becomes 4 and rowspan 2 is kept; class and width go; names are lower-cased and values
        // double-quoted, while the tag name keeps its case.
        QTest::newRow("spans clamped, other attributes dropped")
            << QStringLiteral("<TD class=\"x\" COLSPAN=60 rowspan='2' width=\"9999999\">a</TD>")
            << QStringLiteral("<TD colspan=\"4\" rowspan=\"2\">a</TD>");
        // An attribute whose value or name is spelt with character references is dropped.
        QTest::newRow("span spelt with entities dropped")
            << QStringLiteral("<td colspan=\"&#54;&#48;\" col&#115;pan=60>a</td>")
            << QStringLiteral("<td>a</td>");
        // A tag whose name uses a reference is removed whole, but the closing </td> is left as it
        // is.
        QTest::newRow("odd tag name dropped")
            << QStringLiteral("<t&#100; colspan=60>a</td>") << QStringLiteral("a</td>");
        // A '<' that does not open a tag is escaped, including the first of a doubled '<'.
        QTest::newRow("stray < escaped")
            << QStringLiteral("1 < 2 <<b>x</b>") << QStringLiteral("1 &lt; 2 &lt;<b>x</b>");
        // style survives, requoted with double quotes, and its inner quotes become &quot;.
        QTest::newRow("style kept, quotes escaped")
            << QStringLiteral("<p style='font: \"a\"'>x<br/>y</p>")
            << QStringLiteral("<p style=\"font: &quot;a&quot;\">x<br/>y</p>");
        // Comments and declarations go together with any tag-like text inside them.
        QTest::newRow("comments and declarations dropped")
            << QStringLiteral("<!DOCTYPE html><!-- <td colspan=99> -->x") << QStringLiteral("x");
    }

    void documentSafeHtmlRebuildsTags() {
        QFETCH(QString, html);
        QFETCH(QString, rebuilt);
        QCOMPARE(documentSafeHtml(html), rebuilt);
    }

    // Rich text shown as such keeps what shows (links, pictures, colours), spans clamped.
    void displaySafeHtmlKeepsWhatShows_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rebuilt");
        // Unquoted values are quoted; the picture's width is kept here, while documentSafeHtml
        // dropped width on a cell.
        QTest::newRow("links and pictures kept, values quoted")
            << QStringLiteral("<a href=\"x.html\" target=_blank>l</a><IMG src='p.png' width=10>")
            << QStringLiteral(
                   "<a href=\"x.html\" target=\"_blank\">l</a><IMG src=\"p.png\" width=\"10\">");
        // Colours are kept, spans clamped as in documentSafeHtml, and the name ROWSPAN
        // lower-cased.
        QTest::newRow("spans clamped, colours kept")
            << QStringLiteral("<td colspan=60 ROWSPAN=\"3\" bgcolor=red>a</td>")
            << QStringLiteral("<td colspan=\"4\" rowspan=\"3\" bgcolor=\"red\">a</td>");
        // Both entity-spelt attributes go; align, written plainly, stays.
        QTest::newRow("names spelt with entities dropped")
            << QStringLiteral("<td col&#115;pan=60 align=\"right\" colspan=\"&#54;&#48;\">a</td>")
            << QStringLiteral("<td align=\"right\">a</td>");
        QTest::newRow("quotes in values escaped")
            << QStringLiteral("<font face='a\"b' size=7>x</font>")
            << QStringLiteral("<font face=\"a&quot;b\" size=\"7\">x</font>");
        // Comments, odd tags and stray '<' get the same treatment as in documentSafeHtml.
        QTest::newRow("odd tags, comments and stray < as in the text helper")
            << QStringLiteral("<!-- <td colspan=99> --><t&#100; colspan=60>1 < 2")
            << QStringLiteral("1 &lt; 2");
    }

    void displaySafeHtmlKeepsWhatShows() {
        QFETCH(QString, html);
        QFETCH(QString, rebuilt);
        QCOMPARE(displaySafeHtml(html), rebuilt);
    }

    // Small spans are the page's own layout: kept, with the empty lines of covered cells.
    void htmlToPlainTextKeepsSmallSpans() {
        const QString html = QStringLiteral(
            "<table><tr><td colspan=\"2\">a</td></tr><tr><td>b</td><td>c</td></tr></table>");
        QTextDocument document;
        document.setHtml(html);
        // colspan="2" is within the clamp, so the text matches a bare QTextDocument's exactly.
        QCOMPARE(htmlToPlainText(html), document.toPlainText());
        // A white-space rule written inline is honoured, unlike the one in an imported sheet.
        QCOMPARE(htmlToPlainText(QStringLiteral("<p style=\"white-space: pre\">a   b</p>")),
                 QStringLiteral("a   b"));
    }

    // Past a few hundred tags the fragment is converted in slices; the text stays whole.
    void htmlToPlainTextKeepsTheTextOfLongFragments_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("unitText");
        QTest::newRow("unclosed inline tags") << QStringLiteral("<b>x") << QStringLiteral("x");
        QTest::newRow("unclosed blocks") << QStringLiteral("<div>x") << QStringLiteral("x");
        // Each picture becomes an object replacement character in the text.
        QTest::newRow("pictures in one paragraph")
            << QStringLiteral("<img>y")
            << QString(QChar::ObjectReplacementCharacter) + QStringLiteral("y");
        QTest::newRow("closed links")
            << QStringLiteral("<a href=\"u\">y</a>") << QStringLiteral("y");
        // A '>' or '<b>' inside a quoted value must not be taken as a tag boundary when slicing.
        QTest::newRow("tags inside quoted values")
            << QStringLiteral("<a title=\"1>2<b>\">z</a>") << QStringLiteral("z");
        // Likewise, tag-like text inside a comment does not count as a tag.
        QTest::newRow("tags inside comments")
            << QStringLiteral("<!-- a> <i> -->z<b>") << QStringLiteral("z");
    }

    void htmlToPlainTextKeepsTheTextOfLongFragments() {
        QFETCH(QString, unit);
        QFETCH(QString, unitText);
        QString html;
        QString expected;
        // 2000 repeats give a few thousand tags, well past the slicing threshold.
        for (int i = 0; i < 2000; ++i) {
            html += unit;
            expected += unitText;
        }
        // Slices may each end their own paragraph: only the line breaks can differ.
        QCOMPARE(htmlToPlainText(html).remove(u'\n'), expected);
    }

    void colorLinksWrapsLinkText_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no link") << QByteArray("Bonjour <b>vous</b>") << QStringLiteral("#000000")
                                 << QByteArray("Bonjour <b>vous</b>");
        // The link's text is wrapped in a font element carrying the given colour.
        QTest::newRow("link")
            << QByteArray("Voir <a href=\"http://x/\">ici</a>.") << QStringLiteral("#FFFFFF")
            << QByteArray("Voir <a href=\"http://x/\"><font color=\"#FFFFFF\">ici</font></a>.");
        QTest::newRow("two links")
            << QByteArray("<a href=\"1\">a</a> <a href=\"2\">b</a>") << QStringLiteral("#000000")
            << QByteArray("<a href=\"1\"><font color=\"#000000\">a</font></a> "
                          "<a href=\"2\"><font color=\"#000000\">b</font></a>");
        // An <a> with no attributes gets no opening font, yet a closing </font> is still put
        // before </a>.
        QTest::newRow("link tag without attributes: only the closing font")
            << QByteArray("<a>x</a>") << QStringLiteral("#000000") << QByteArray("<a>x</font></a>");
        // Upper-case links are left untouched.
        QTest::newRow("upper-case links untouched")
            << QByteArray("<A HREF=\"1\">x</A>") << QStringLiteral("#000000")
            << QByteArray("<A HREF=\"1\">x</A>");
        // The length is given so the bytes after the zero byte are part of the input; the output
        // still stops at the zero.
        QTest::newRow("text ends at the first zero byte")
            << QByteArray("ab\0<a href=\"1\">c</a>", 18) << QStringLiteral("#000000")
            << QByteArray("ab");
        // Bytes above ASCII pass through unchanged, in the text and in the link alike.
        QTest::newRow("bytes above ASCII kept")
            << QByteArray("\xe9t\xc3\xa9 <a href=\"\xe9\">\xe0</a>") << QStringLiteral("#000000")
            << QByteArray("\xe9t\xc3\xa9 <a href=\"\xe9\"><font color=\"#000000\">\xe0</font></a>");
        // The colour is inserted as written; a backslash-digit or an ampersand is not read as
        // replacement syntax.
        QTest::newRow("colour taken literally")
            << QByteArray("<a href=\"1\">x</a>") << QStringLiteral("\\1&")
            << QByteArray("<a href=\"1\"><font color=\"\\1&\">x</font></a>");
    }

    void colorLinksWrapsLinkText() {
        QFETCH(QByteArray, html);
        QFETCH(QString, color);
        QFETCH(QByteArray, expected);
        QCOMPARE(colorLinks(html, color), expected);
    }

    // Pages of unclosed tags must simply be read through, with what the patterns define.
    void hostilePagesAreReadThrough() {
        // 200 * 1024 characters of input for each helper.
        const int size = 200 * 1024;
        // A table whose rows and cells never close gives no rows.
        QCOMPARE(parseTable(repeated(QStringLiteral("<table><tr class=\"r\"><td>"), size), true),
                 Table());
        // With one closing cell and row at the end there is exactly one row with one cell; its
        // text ends with the last '>' of the repeats and the x.
        const Table oneRow = parseTable(
            repeated(QStringLiteral("<tr class=\"r\"><td>"), size) + "x</td></tr>", false);
        QCOMPARE(oneRow.size(), 1);
        QCOMPARE(oneRow.first().size(), 1);
        QVERIFY(oneRow.first().first().endsWith(QLatin1String(">x")));

        // Unclosed options give none; one closing tag at the end gives exactly one.
        QCOMPARE(parseOptions(repeated(QStringLiteral("<option value=\"1\">"), size)),
                 QList<Tag>());
        QCOMPARE(parseOptions(repeated(QStringLiteral("<option value=\"1\">"), size) + "</option>")
                     .size(),
                 1);

        const QString run = repeated(QStringLiteral("a"), size);
        // An attribute name with no value is not read; given ="v", the whole run becomes one name.
        QCOMPARE(parseTag("<input " + run), Tag());
        QCOMPARE(parseTag("<input " + run + "=\"v\">"), (Tag{{run, QStringLiteral("v")}}));

        // Unfinished link openings are returned byte for byte.
        const QByteArray links = repeated(QStringLiteral("<a x"), size).toLatin1();
        QCOMPARE(colorLinks(links, QStringLiteral("#000000")), links);

        // Nested unclosed list items must convert whole; 20 * 1024 / 9 + 1 = 2276 x's matches
        // whole nine-character units repeated until the length reaches 20480.
        QCOMPARE(htmlToPlainText(repeated(QStringLiteral("<ul><li>x"), 20 * 1024)).remove(u'\n'),
                 repeated(QStringLiteral("x"), 20 * 1024 / 9 + 1));
    }
};

// Unlike the clock test, this uses the full QTEST_MAIN, which creates an application object
// matching the linked Qt modules, for the QTextDocument conversions.
QTEST_MAIN(TestHtmlHelpers)
#include "tst_htmlhelpers.moc"
