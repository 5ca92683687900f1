/*
 * Checks page reading inside the process, from raw bytes to the JSON the windows show: charset
 * choice and decoding, cutting the content block, amount formatting, link-only rich text, and each
 * kind's extractor. Most rows go through checkView, which compares just the keys an expected
 * object names, so a row states only the fields it is about. A few tests inspect the extractors'
 * structures directly for what the JSON does not carry, such as tooltips and invoice links. The
 * hostile-page rows feed a megabyte of unclosed tags to every kind and only require that each
 * still yields a view.
 */
#include "accountpages.h"
#include "amounttext.h"
#include "consumptionextract.h"
#include "invoiceextract.h"
#include "invoicesaver.h"
#include "lineextract.h"
#include "pagebuilders.h"
#include "pagecharset.h"
#include "pageextract.h"
#include "pagetext.h"
#include "pageviews.h"
#include "subscribeextract.h"

#include <QJsonArray>
#include <QLocale>
#include <QTest>

// Page reading, from the page bytes to what the windows show.
class TestPageExtraction : public QObject {
    Q_OBJECT

private:
    // pageView returns nothing for an unknown kind, so the view is checked before use. onlyKeysOf
    // cuts the view down to the keys of expected, so extra fields in the view never fail a row; a
    // QVERIFY failing inside this helper still marks the calling test as failed.
    static void checkView(const char* kind, const QByteArray& page, const QJsonObject& expected) {
        const std::optional<QJsonObject> view = pageView(QString::fromLatin1(kind), page);
        QVERIFY(view.has_value());
        QCOMPARE(onlyKeysOf(expected, *view), expected);
    }

private slots:
    // Traced rules: a number with a point becomes a comma plus " €" ("12.5" to "12,5 €", "-3.20"
    // to "-3,20 €"), a whole number gains " €", and empty gives "0,000". Text that already has a
    // comma, two points, a word, "nan" or an exponent is returned unchanged.
    void formatAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "0,000";
        QTest::newRow("point") << "12.5"
                               << "12,5 €";
        QTest::newRow("whole number") << "45"
                                      << "45 €";
        QTest::newRow("comma stays") << "12,50"
                                     << "12,50";
        QTest::newRow("zero placeholder stays") << "0,000"
                                                << "0,000";
        QTest::newRow("two points") << "1.2.3"
                                    << "1.2.3";
        QTest::newRow("word") << "gratuit"
                              << "gratuit";
        QTest::newRow("not a number word") << "nan"
                                           << "nan";
        QTest::newRow("exponent") << "1e3"
                                  << "1e3";
        QTest::newRow("negative") << "-3.20"
                                  << "-3,20 €";
    }

    void formatAmount() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(::formatAmount(text), shown);
    }

    // The start marker has two spaces between `div` and `id`. Content runs from that marker up to
    // the first end marker after it and is trimmed. With no start marker it begins at the page
    // start; with no end marker it runs to the end.
    void cutContent_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("content");
        QTest::newRow("both markers")
            << R"(a<div  id="content" class="abonnement"> x <div class="clearer">b)"
            << R"(<div  id="content" class="abonnement"> x)";
        QTest::newRow("no start marker") << R"(a x <div class="clearer">b)"
                                         << "a x";
        QTest::newRow("no end marker") << R"(a<div  id="content" class="abonnement">x )"
                                       << R"(<div  id="content" class="abonnement">x)";
        // With a single space the marker does not match, so the whole page is kept and only its
        // blanks are trimmed.
        QTest::newRow("one space is not the marker")
            << R"( <div id="content" class="abonnement">x )"
            << R"(<div id="content" class="abonnement">x)";
        QTest::newRow("end marker before start is not used")
            << R"(<div class="clearer">a<div  id="content" class="abonnement">x)"
            << R"(<div  id="content" class="abonnement">x)";
    }

    void cutContent() {
        QFETCH(QString, page);
        QFETCH(QString, content);
        QCOMPARE(::cutContent(page), content);
    }

    // Only text and `a href` links survive. Entities are decoded and then escaped again for rich
    // text, and other attributes such as target are dropped. `br` and `p` both become `<br>`, and
    // a link that is never closed is kept as plain text.
    void linkedTextKeepsTextAndLinksOnly_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("rich");
        QTest::newRow("link around its text")
            << R"(Voir les <a href="suivi_techgrrr.pl">caract&eacute;ristiques</a>.)"
            << R"(Voir les <a href="suivi_techgrrr.pl">caractéristiques</a>.)";
        QTest::newRow("address read, then escaped")
            << R"(<a href="aide.pl?a=1&amp;b=&quot;2&quot;" target="x"><b>aide</b></a>)"
            << R"(<a href="aide.pl?a=1&amp;b=&quot;2&quot;">aide</a>)";
        // The img and font tags vanish, while the escaped `&lt;img ...&gt;` stays escaped text, so
        // no picture can be loaded through it.
        QTest::newRow("pictures and fonts dropped, entity text escaped")
            << R"(<img src="/dev/zero"><font size=7>gros</font> &lt;img src=&quot;x&quot;&gt;)"
            << R"(gros &lt;img src=&quot;x&quot;&gt;)";
        QTest::newRow("line breaks") << "a<br>b<p>c</p>"
                                     << "a<br>b<br>c";
        QTest::newRow("link never closed is text") << R"(<a href="u">x)"
                                                   << "x";
    }

    void linkedTextKeepsTextAndLinksOnly() {
        QFETCH(QString, fragment);
        QFETCH(QString, rich);
        QCOMPARE(linkedText(fragment), rich);
    }

    void decodeStopsAtZeroByte() {
        // Bytes after the first zero byte are never decoded.
        const QByteArray page = latin1("Débit") + '\0' + "rest";
        QCOMPARE(decodePage(page), QStringLiteral("Débit"));
    }

    void decodePageReadsTheDeclaredCharset_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("text");
        // The words mix a "€" and an accented letter, so reading them with the wrong charset
        // changes the text.
        const QString words = QStringLiteral("<p>0,5 € Chaîne</p>");
        const auto utf8Page = [&words](const char* head) -> QByteArray {
            return QByteArray(head) + words.toUtf8();
        };
        const auto text = [&words](const char* head) -> QString {
            return QLatin1String(head) + words;
        };
        const char* metaUtf8 =
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
        // The fallback is Latin-1, so UTF-8 bytes without a declaration come out as two characters
        // each, as in "Ã©".
        QTest::newRow("no declaration: Latin-1")
            << latin1("<p>Débit</p>") << QStringLiteral("<p>Débit</p>");
        QTest::newRow("no declaration: UTF-8 bytes still read as Latin-1")
            << QByteArray("<p>D\xC3\xA9"
                          "bit")
            << QStringLiteral("<p>DÃ©bit");
        QTest::newRow("content type in a meta tag") << utf8Page(metaUtf8) << text(metaUtf8);
        // The meta charset match ignores case and accepts single quotes.
        QTest::newRow("meta charset, capitals, single quotes")
            << utf8Page("<META CHARSET='UTF-8'>") << text("<META CHARSET='UTF-8'>");
        QTest::newRow("meta naming Latin-1")
            << latin1("<meta charset=\"iso-8859-1\">Débit")
            << QStringLiteral("<meta charset=\"iso-8859-1\">Débit");
        // The 1100 spaces push the meta past the first 1024 bytes, where it is no longer looked
        // for, so the UTF-8 "é" reads as Latin-1 "Ã©".
        const QByteArray far(1100, ' ');
        QTest::newRow("meta past the first 1024 bytes")
            << far + "<meta charset=\"utf-8\">D\xC3\xA9"
                     "bit"
            << QString::fromLatin1(far) + QStringLiteral("<meta charset=\"utf-8\">DÃ©bit");
        // Unknown names, and "locale", which would mean the system's own encoding, both fall back
        // to Latin-1.
        QTest::newRow("charset nobody knows: Latin-1")
            << latin1("<meta charset=\"x-inconnu\">Débit")
            << QStringLiteral("<meta charset=\"x-inconnu\">Débit");
        QTest::newRow("the system's encoding is no page's")
            << latin1("<meta charset=\"locale\">Débit")
            << QStringLiteral("<meta charset=\"locale\">Débit");
        // A meta read as plain bytes cannot really be UTF-16, so the page is read as UTF-8
        // instead.
        QTest::newRow("UTF-16 named by readable bytes means UTF-8")
            << utf8Page("<meta charset=\"utf-16\">") << text("<meta charset=\"utf-16\">");
        // A UTF-8 byte-order mark takes precedence over a meta naming Latin-1, and the mark itself
        // is not part of the text.
        QTest::newRow("UTF-8 mark over a Latin-1 meta")
            << "\xEF\xBB\xBF" + utf8Page("<meta charset=\"iso-8859-1\">")
            << text("<meta charset=\"iso-8859-1\">");
        // Builds UTF-16 little-endian by hand: after the FF FE mark, each character adds its low
        // byte and then its high byte, so "€" (U+20AC) adds AC then 20.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : words)
            utf16 += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        QTest::newRow("UTF-16 mark") << utf16 << words;
        // The zero byte ends the page even after a UTF-8 declaration, so "reste" is dropped.
        QTest::newRow("a zero character ends the page")
            << utf8Page(metaUtf8) + QByteArray(1, '\0') + "reste" << text(metaUtf8);
    }

    void decodePageReadsTheDeclaredCharset() {
        QFETCH(QByteArray, page);
        QFETCH(QString, text);
        QCOMPARE(decodePage(page), text);
    }

    // The reply's Content-Type comes after a byte-order mark and before the page's own <meta>.
    void replyCharsetComesBeforeThePages_data() {
        // withReplyCharset turns the reply's Content-Type into something decodePage honours ahead
        // of the page's meta. A quoted charset is accepted, while a reply with no charset or an
        // unknown one leaves the choice to the meta.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("text");
        const QString words = QStringLiteral("0,5 € Chaîne");
        const QByteArray utf8 = words.toUtf8();
        const QByteArray latinMeta = "<meta charset=\"iso-8859-1\">";
        QTest::newRow("reply alone") << utf8 << "text/html; charset=UTF-8" << words;
        QTest::newRow("quoted") << utf8 << "text/html; charset=\"utf-8\"" << words;
        QTest::newRow("reply over the page") << latinMeta + utf8 << "text/html; charset=utf-8"
                                             << QString::fromLatin1(latinMeta) + words;
        QTest::newRow("Latin-1 reply over a UTF-8 page")
            << latin1("<meta charset=\"utf-8\">Débit") << "text/html; charset=ISO-8859-1"
            << QStringLiteral("<meta charset=\"utf-8\">Débit");
        QTest::newRow("reply naming none: the page decides")
            << "<meta charset=\"utf-8\">" + utf8 << "text/html"
            << QStringLiteral("<meta charset=\"utf-8\">") + words;
        QTest::newRow("reply naming a charset nobody knows: the page decides")
            << "<meta charset=\"utf-8\">" + utf8 << "text/html; charset=x-inconnu"
            << QStringLiteral("<meta charset=\"utf-8\">") + words;
        // The byte-order mark wins over the reply's Latin-1, so the UTF-8 words decode correctly.
        QTest::newRow("a byte-order mark before the reply")
            << "\xEF\xBB\xBF" + utf8 << "text/html; charset=iso-8859-1" << words;
    }

    void replyCharsetComesBeforeThePages() {
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(QString, text);
        QCOMPARE(decodePage(withReplyCharset(body, contentType)), text);
    }

    // The console's Latin-1 said by the reply and by the page: the bytes stay as they came.
    void agreeingReplyLeavesThePageAsItIs() {
        // When the reply names the charset the page would be read in anyway, the bytes are
        // returned unchanged; us-ascii counts as agreeing with the Latin-1 fallback.
        const QByteArray plain = latin1("Débit");
        QCOMPARE(withReplyCharset(plain, QStringLiteral("text/html; charset=ISO-8859-1")), plain);
        QCOMPARE(withReplyCharset(plain, QStringLiteral("text/html; charset=us-ascii")), plain);
        const QByteArray declared = latin1("<meta charset=\"utf-8\">") + QByteArray("D\xC3\xA9");
        QCOMPARE(withReplyCharset(declared, QStringLiteral("text/html; charset=utf-8")), declared);
    }

    // Red spans fill, in order, the line number, offer, NRA, length and attenuation labels. Markup
    // inside a span is dropped and entities decoded, so "Offre <b>Totale</b> &amp; TV" reads
    // "Offre Totale & TV".
    void lineFeatures_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QJsonObject>("expected");

        QTest::newRow("six red spans: five labels, the sixth ignored")
            << inContent(R"(<span class="red">01 02 03 04 05</span> <span class="red">Offre
                 <b>Totale</b> &amp; TV</span> <span class="red">NRA1</span>
                 <span class="red">1200 m</span><span class="red">20 dB</span>
                 <span class="red">sixième</span>)")
            << json(R"({"lFTLine2": "01 02 03 04 05", "lOffer2": "Offre Totale & TV",
                        "lNRA2": "NRA1", "lLonger2": "1200 m", "lAffaiblissement2": "20 dB"})");
        QTest::newRow("spans outside the content block are not read")
            << inContent("") << json(R"({"lFTLine2": "", "lOffer2": ""})");
        // Without content markers the whole page is read. The box number is the first bold text
        // after "Votre Orvabox est le".
        QTest::newRow("page without markers is read whole")
            << latin1(R"(<p><span class="red">0102</span> Votre Orvabox est le <b>09 99</b>)")
            << json(R"({"lFTLine2": "0102", "lOrvaBoxLine2": "09 99"})");
        // The sentence may span a line break; nested tags inside the first bold are stripped and
        // later bold text is ignored.
        QTest::newRow("box number across lines")
            << inContent("Votre Orvabox est\n   le <b>09 51 <i>23</i></b> et <b>x</b>")
            << json(R"({"lOrvaBoxLine2": "09 51 23"})");
        // The IP is the cell after "Votre adresse IP/masque". The DNS value is cut at the first
        // "-&gt;" arrow and trimmed, so the link and "b" after it are lost.
        QTest::newRow("address table")
            << inContent(R"(<table><tr><td>Votre adresse IP/masque</td><td>1.2.3.4 / 32</td></tr>
                 <tr><td>Nom</td><td>a</td></tr>
                 <tr><td>Personalisation DNS</td><td>Activée -&gt; <a href="x">modifier</a> -&gt; b</td></tr>
                 </table>)")
            << json(R"({"lIP2": "1.2.3.4 / 32", "lDNS2": "Activée"})");
        // The DNS label sits in the third row here, and a cell with no arrow is shown whole,
        // trimmed.
        QTest::newRow("DNS cell without arrow is shown whole")
            << inContent(R"(<table><tr><td>x</td></tr><tr><td>y</td></tr>
                 <tr><td>Personalisation DNS</td><td> Désactivée </td></tr></table>)")
            << json(R"({"lIP2": "", "lDNS2": "Désactivée"})");
        // Only the spelling "Personalisation" is matched.
        QTest::newRow("DNS spelt with two n is not read")
            << inContent(R"(<table><tr><td>a</td></tr><tr><td>b</td></tr>
                 <tr><td>Personnalisation DNS</td><td>Oui</td></tr></table>)")
            << json(R"({"lDNS2": ""})");
        QTest::newRow("short address table")
            << inContent(R"(<table><tr><td>Votre adresse IP/masque</td></tr></table>)")
            << json(R"({"lIP2": "", "lDNS2": ""})");
        // The second table holds the measures; its first row is the DSLAM row, with each
        // upper-case "DSLAM" removed and its spaces kept. Cells map as follows: one becomes [c0,
        // "", ""], two [c0, "", c1], three [c0, c1, c2], four two rows [c0, "", c1] and [c2, "",
        // c3], five only [c0, "", c1]; header-only rows are skipped.
        QTest::newRow("measure rows of 1 to 5 cells") << inContent(R"(<table></table><table>
                 <tr><td colspan="4">Votre DSLAM : DSLAM lyon-3</td></tr>
                 <tr><td>Seul</td></tr>
                 <tr><td>Débit ATM</td><td>8128 kb/s</td></tr>
                 <tr><td> Débit </td><td>sync</td><td>7000 kb/s</td></tr>
                 <tr><td>Marge</td><td>6 dB</td><td>Atténuation</td><td>40 dB</td></tr>
                 <tr><td>a</td><td>b</td><td>c</td><td>d</td><td>e</td></tr>
                 <tr><th>entête seule</th></tr>
                 </table>)") << json(R"({"lDSLAM2": "Votre  :  lyon-3", "twLineFeature": [
                        ["Seul", "", ""], ["Débit ATM", "", "8128 kb/s"],
                        ["Débit", "sync", "7000 kb/s"], ["Marge", "", "6 dB"],
                        ["Atténuation", "", "40 dB"], ["a", "", "b"]]})");
        // The first row of the second table is always taken as the DSLAM row, even when it does
        // not name one, leaving the label empty.
        QTest::newRow("first measure row without DSLAM is still dropped")
            << inContent(R"(<table></table><table><tr><td>Mesures</td></tr>
                 <tr><td>Débit</td><td>1</td></tr></table>)")
            << json(R"({"lDSLAM2": "", "twLineFeature": [["Débit", "", "1"]]})");
        // Lower-case "dslam" is kept as it is, because only the upper-case word is removed.
        QTest::newRow("DSLAM in any case is recognised, only upper case removed")
            << inContent(R"(<table></table><table><tr><td>dslam paris</td></tr></table>)")
            << json(R"({"lDSLAM2": "dslam paris", "twLineFeature": []})");
        // Only the second table is read, so a DSLAM in a third one is ignored.
        QTest::newRow("third table ignored") << inContent(R"(<table></table><table></table>
                 <table><tr><td>DSLAM x</td></tr><tr><td>a</td><td>b</td></tr></table>)")
                                             << json(R"({"lDSLAM2": "", "twLineFeature": []})");
        // Tag names are matched case-sensitively, so upper-case tags yield nothing.
        QTest::newRow("upper-case tags are not tables")
            << inContent(R"(<TABLE><TR><TD>Votre adresse IP/masque</TD><TD>1</TD></TR></TABLE>)")
            << json(R"({"lIP2": "", "twLineFeature": []})");
        // An error page leaves every label empty and the measure list empty, without failing.
        QTest::newRow("console error page")
            << sim::account::unavailablePage()
            << json(R"({"lFTLine2": "", "lIP2": "", "lDSLAM2": "", "twLineFeature": []})");
    }

    void lineFeatures() {
        QFETCH(QByteArray, page);
        QFETCH(QJsonObject, expected);
        checkView("line", page, expected);
    }

    // A four-cell row yields two measures that share the first cell's text, stripped of tags and
    // trimmed, as their tooltip.
    void measureTooltipsAreTheTrimmedFirstCell() {
        const LineFeatures line = extractLineFeatures(inContent(
            R"(<table></table><table><tr><td>DSLAM</td></tr>
               <tr><td> Marge <b>x</b></td><td>6</td><td>Att</td><td>40</td></tr></table>)"));
        QCOMPARE(line.measures.size(), 2);
        QCOMPARE(line.measures.at(0).tooltip, QStringLiteral("Marge x"));
        QCOMPARE(line.measures.at(1).tooltip, QStringLiteral("Marge x"));
    }

    // A step is an item with the plain `li` tag whose bold span reads "Etape N" for a digit from 1
    // to 9. Steps before the selected one use the "bleu" picture, the selected one "red" in red,
    // and later ones "gris"; the text after " - " has its blanks collapsed.
    void subscribe_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QJsonObject>("expected");
        const auto row = [](const char* picture, const char* text, const char* color) {
            return QJsonObject{{"picture", picture}, {"text", text}, {"color", color}};
        };

        QTest::newRow("second of three selected")
            << inContent(R"(<ul><li><span class="bold">Etape 1</span> - Un</li>
                 <li class="selected"><span class="bold">Etape 2</span> - Deux
                   suite</li>
                 <li><span class="bold">Etape 3</span> - Trois</li></ul>)")
            << QJsonObject{{"vlLayout",
                            QJsonArray{row(":/suivi/Pictures/suivi/1bleu.png", "Un", "black"),
                                       row(":/suivi/Pictures/suivi/2red.png", "Deux suite", "red"),
                                       row(":/suivi/Pictures/suivi/3gris.png", "Trois", "black")}}};
        // Only the first selected item is the current step; a later selected one is treated as
        // coming after it.
        QTest::newRow("two selected: the second is grey")
            << inContent(R"(<li class="selected"><span class="bold">Etape 1</span> - Un</li>
                 <li class="selected"><span class="bold">Etape 2</span> - Deux</li>)")
            << QJsonObject{{"vlLayout",
                            QJsonArray{row(":/suivi/Pictures/suivi/1red.png", "Un", "red"),
                                       row(":/suivi/Pictures/suivi/2gris.png", "Deux", "black")}}};
        QTest::newRow("none selected: all blue")
            << inContent(R"(<li><span class="bold">Etape 1</span> - Un</li>
                 <li class="done"><span class="bold">Etape 2</span> - Deux</li>)")
            << QJsonObject{{"vlLayout",
                            QJsonArray{row(":/suivi/Pictures/suivi/1bleu.png", "Un", "black"),
                                       row(":/suivi/Pictures/suivi/2bleu.png", "Deux", "black")}}};
        // An item without a step is a remark with no picture; it keeps its link through linkedText
        // and leaves the step states unchanged.
        QTest::newRow("remark between steps keeps the states")
            << inContent(R"(<li><span class="bold">Etape 1</span> - Un</li>
                 <li>Voir <a href="suivi_techgrrr.pl">ici</a></li>
                 <li class="selected"><span class="bold">Etape 2</span> - Deux</li>)")
            << QJsonObject{
                   {"vlLayout",
                    QJsonArray{row(":/suivi/Pictures/suivi/1bleu.png", "Un", "black"),
                               row("", R"(Voir <a href="suivi_techgrrr.pl">ici</a>)", "black"),
                               row(":/suivi/Pictures/suivi/2red.png", "Deux", "red")}}};
        // Step 0 becomes a remark with only the text after the dash, while "Etape 12" becomes a
        // remark holding the whole item markup.
        QTest::newRow("step zero and two-digit steps are remarks")
            << inContent(R"(<li><span class="bold">Etape 0</span> - Zéro</li>
                 <li class="selected"><span class="bold">Etape 12</span> - Douze</li>)")
            << QJsonObject{
                   {"vlLayout",
                    QJsonArray{row("", "Zéro", "black"),
                               row("", R"(<span class="bold">Etape 12</span> - Douze)", "black")}}};
        // Items with an id, two classes or an upper-case tag are skipped entirely.
        QTest::newRow("items that do not fit are skipped")
            << inContent(R"(<li id="x">Autre</li><li class="a b">Deux classes</li>
                 <LI>Majuscules</LI><li><span class="bold">Etape 4</span> - Quatre</li>)")
            << QJsonObject{{"vlLayout", QJsonArray{row(":/suivi/Pictures/suivi/4bleu.png", "Quatre",
                                                       "black")}}};
        QTest::newRow("error page")
            << sim::account::unavailablePage() << QJsonObject{{"vlLayout", QJsonArray{}}};
    }

    void subscribe() {
        QFETCH(QByteArray, page);
        QFETCH(QJsonObject, expected);
        checkView("subscribe", page, expected);
    }

    // Relative links resolve against the console's "suivi/" folder, "../" climbs out of it, and a
    // root path goes to the host root. Web links stay as they are, while file, javascript and
    // other schemes give an empty URL that opens nothing.
    void trackingLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("target");
        const QString base = QStringLiteral("http://console.example:8080/");
        QTest::newRow("relative") << "aide.pl?rubrique=a"
                                  << QUrl(base + "suivi/aide.pl?rubrique=a");
        QTest::newRow("parent folder") << "../conso/x.pl" << QUrl(base + "conso/x.pl");
        QTest::newRow("root") << "/accueil.pl" << QUrl(base + "accueil.pl");
        QTest::newRow("absolute web")
            << "https://orvane.example/aide" << QUrl("https://orvane.example/aide");
        QTest::newRow("local file") << "file:///etc/passwd" << QUrl();
        QTest::newRow("script") << "javascript:alert(1)" << QUrl();
        QTest::newRow("other program") << "ms-settings:network" << QUrl();
    }

    void trackingLinks() {
        QFETCH(QString, link);
        QFETCH(QUrl, target);
        QCOMPARE(trackingLinkTarget(QStringLiteral("http://console.example:8080/"), link), target);
    }

    // Months come from facture.pl links in the list after "Liste de vos factures". A following
    // link to the same month supplies the amount, run through formatAmount. Rows are sorted newest
    // first by month key, and a month with no amount shows "Non facturé".
    void invoices_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QJsonObject>("expected");
        const char* head = "<h2>Liste de vos factures</h2><p>";

        QTest::newRow("newest first, months without amount not invoiced")
            << inContent(QByteArray(head) + R"(
                 <a href="facture.pl?mois=202311">Novembre 2023</a>
                 <a href="facture.pl?mois=202311">30.5 &euro;</a>
                 <a href="facture.pl?mois=202401">Janvier 2024</a>
                 <a href="facture.pl?mois=202312">Décembre 2023</a>
                 <a href="facture.pl?mois=202312">12,50 Euros</a>
                 <a href="facture.pl?mois=202402">Février 2024</a>)")
            << json(R"({"twInvoices": [["Février 2024", "Non facturé"],
                        ["Janvier 2024", "Non facturé"], ["Décembre 2023", "12,50"],
                        ["Novembre 2023", "30,5 €"]], "kvShowDetails": ""})");
        // An empty amount link gives "0,000", "45" gives "45 €", and a word such as "Voir" is
        // shown unchanged.
        QTest::newRow("empty, whole and wordy amounts")
            << inContent(QByteArray(head) + R"(
                 <a href="facture.pl?mois=202401">Janvier 2024</a><a href="facture.pl?mois=202401"></a>
                 <a href="facture.pl?mois=202402">Février 2024</a><a href="facture.pl?mois=202402">45</a>
                 <a href="facture.pl?mois=202403">Mars 2024</a><a href="facture.pl?mois=202403">Voir</a>)")
            << json(R"({"twInvoices": [["Mars 2024", "Voir"], ["Février 2024", "45 €"],
                        ["Janvier 2024", "0,000"]]})");
        // An amount seen before any month is dropped; a second amount for the same month replaces
        // the first.
        QTest::newRow("amount before any month is ignored, later amount wins")
            << inContent(QByteArray(head) + R"(
                 <a href="facture.pl?mois=1">9.99</a>
                 <a href="facture.pl?mois=202401">Janvier 2024</a>
                 <a href="facture.pl?mois=202401">1.00</a><a href="facture.pl?mois=202401">2.00</a>)")
            << json(R"({"twInvoices": [["Janvier 2024", "2,00 €"]]})");
        // A link to suivi_conso_tel.pl becomes the details link, other links are ignored, and
        // links after the list's closing `div` are not read.
        QTest::newRow("details link and foreign links")
            << inContent(QByteArray(head) + R"(
                 <a href="aide.pl">Aide 2024</a>
                 <a href="suivi_conso_tel.pl?detail=1">Détail</a>
                 <a href="facture.pl?mois=202405">Mai 2024</a></div>
                 <a href="facture.pl?mois=209912">Hors liste 2099</a>)")
            << json(R"({"twInvoices": [["Mai 2024", "Non facturé"]],
                        "kvShowDetails": "suivi_conso_tel.pl?detail=1"})");
        // A month link with no `mois` key sorts after every dated month.
        QTest::newRow("link without month key sorts last")
            << inContent(QByteArray(head) + R"(
                 <a href="facture.pl">Ancienne 2019</a><a href="facture.pl">1.5</a>
                 <a href="facture.pl?mois=202001">Janvier 2020</a><a href="facture.pl?mois=202001">2</a>)")
            << json(R"({"twInvoices": [["Janvier 2020", "2 €"], ["Ancienne 2019", "1,5 €"]]})");
        QTest::newRow("no list") << sim::account::unavailablePage()
                                 << json(R"({"twInvoices": [], "kvShowDetails": ""})");
    }

    void invoices() {
        QFETCH(QByteArray, page);
        QFETCH(QJsonObject, expected);
        checkView("invoices", page, expected);
    }

    void invoiceLinksKeepTheirMonth() {
        // The simulator's list has five months; the first and last keys show the list kept
        // newest-first order, from 202406 down to 202402.
        const InvoiceList list = extractInvoices(sim::account::invoiceListPage());
        QCOMPARE(list.months.size(), 5);
        for (const InvoiceMonth& month : list.months)
            QVERIFY2(month.link.startsWith(QLatin1String("facture.pl?mois=")),
                     qPrintable(month.link));
        QCOMPARE(invoiceMonthKey(list.months.first().link), 202406);
        QCOMPARE(invoiceMonthKey(list.months.last().link), 202402);
    }

    void telephony_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QJsonObject>("expected");
        // A "Pas de consommation" message fills the first label and leaves the period and total
        // null, which the window reads as "do not show this label".
        QTest::newRow("no consumption")
            << inContent("<p>Pas de consommation disponible.</p><p>01/01/2024</p>")
            << json(R"({"lLine1": "Pas de consommation disponible.", "lPeriode": null,
                        "lTotal2": null})");
        // With no date the period is just "Du ", and each amount label falls back to "0,000 €".
        QTest::newRow("no date")
            << inContent("<p>rien</p>")
            << json(R"({"lPeriode": "Du ", "lLine2": "", "lInternational2": "0,000 €",
                        "lMobiles2": "0,000 €", "lSpecial2": "0,000 €", "lTotal2": "0,000 €"})");
        QTest::newRow("one date") << inContent("<p>depuis le 01/02/2024</p>")
                                  << json(R"({"lPeriode": "Du 01/02/2024"})");
        // The period joins the first two dates; of the two ten-digit phone numbers, the last one
        // fills the line label.
        QTest::newRow("two dates and numbers, the last number wins")
            << inContent("<p>01 02 03 04 05 du 01/02/2024 au 29/02/2024, 09 08 07 06 05</p>")
            << json(R"({"lPeriode": "Du 01/02/2024 au 29/02/2024", "lLine2": "09 08 07 06 05"})");
        // The first cell names the label. "12 min" is skipped and "2.10&euro;" read, and for
        // specials the first number 0.5 wins over 9.9. Cells with no point or whole number, like
        // "gratuit" or "1,50", leave the label empty, and rows with unknown labels are ignored.
        QTest::newRow("rows")
            << inContent(R"(<table>
                 <tr><td>Vers l'Etranger</td><td>12 min</td><td>2.10&euro;</td></tr>
                 <tr><td>Vers les mobiles</td><td>gratuit</td></tr>
                 <tr><td>Vers des numéros spéciaux</td><td>0.5</td><td>9.9</td></tr>
                 <tr><td>Appels locaux</td><td>1.00</td></tr>
                 <tr><td>TOTAL</td><td>1,50</td></tr>
                 </table>)")
            << json(R"({"lInternational2": "2,10 €", "lMobiles2": "", "lSpecial2": "0,5 €",
                        "lTotal2": ""})");
        // A cell naming both TOTAL and the international label fills only the international one;
        // repeated TOTAL rows overwrite each other, so 4 is kept.
        QTest::newRow("first label of a row wins, later rows overwrite")
            << inContent(R"(<tr><td>TOTAL Vers l'Etranger</td><td>1.0</td></tr>
                 <tr><td>TOTAL</td><td>3</td></tr><tr><td>TOTAL</td><td>4</td></tr>)")
            << json(R"({"lInternational2": "1,0 €", "lTotal2": "4 €"})");
        // Only a bare `<tr>` opens a row, so a row with a class leaves the total at its default.
        QTest::newRow("rows with attributes are not rows")
            << inContent(R"(<tr class="t"><td>TOTAL</td><td>3</td></tr>)")
            << json(R"({"lTotal2": "0,000 €"})");
    }

    void telephony() {
        QFETCH(QByteArray, page);
        QFETCH(QJsonObject, expected);
        checkView("telephony", page, expected); // null: the window does not show that label
    }

    void television_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QJsonObject>("expected");
        // A row whose first cell holds the "tv_abo_on.gif" image starts a pack, named by its cell
        // text stripped of tags. Rows before the first pack are ignored. "2,50 Euro" keeps its
        // comma and loses the word, a pack without a price repeats its name, and a header row goes
        // first whenever at least one pack is found.
        QTest::newRow("two packs") << inContent(R"(<table><tr><th>Pack</th><th>Prix</th></tr>
                 <tr><td>avant tout pack</td></tr>
                 <tr><td><img src="tv_abo_on.gif"> Pack Séries</td><td>7.99 &euro;</td></tr>
                 <tr><td>depuis le 01/01/2024</td><td></td></tr>
                 <tr>   </tr>
                 <tr><td><img src="tv_abo_on.gif"> Chaîne Jazz</td><td> 2,50 Euro</td></tr>
                 <tr><td><img src="tv_abo_on.gif"><b>Sans prix</b></td></tr>
                 </table>)") << json(R"({"twTelevision": [["Vos chaînes / packs", "Tarifs"],
                        ["Pack Séries", "7,99 €"], ["Chaîne Jazz", "2,50"],
                        ["Sans prix", "Sans prix"]]})");
        // Packs marked with any other picture do not count, so only the no-subscription row
        // remains.
        QTest::newRow("no subscription")
            << inContent(R"(<table><tr><th>Pack</th></tr>
                 <tr><td><img src="tv_abo_off.gif"> Pack</td><td>3</td></tr></table>)")
            << json(R"({"twTelevision": [["Aucun abonnement en cours.", ""]]})");
        QTest::newRow("error page")
            << sim::account::unavailablePage()
            << json(R"({"twTelevision": [["Aucun abonnement en cours.", ""]]})");
    }

    void television() {
        QFETCH(QByteArray, page);
        QFETCH(QJsonObject, expected);
        checkView("television", page, expected);
    }

    void televisionDetailLinesBecomeTooltips() {
        // Rows without the image after a pack replace its tooltip, so the last detail wins; a pack
        // with no detail rows keeps its own name as tooltip.
        const QList<TelevisionSubscription> packs = extractTelevision(inContent(
            R"(<tr><td><img src="tv_abo_on.gif"> A</td><td>1.00</td></tr>
               <tr><td>détail un</td></tr><tr><td>détail deux</td></tr>
               <tr><td><img src="tv_abo_on.gif"> B</td><td>2.00</td></tr>)"));
        QCOMPARE(packs.size(), 2);
        QCOMPARE(packs.at(0).tooltip, QStringLiteral("détail deux"));
        QCOMPARE(packs.at(1).tooltip, QStringLiteral("B"));
    }

    // The simulator's pages are what the window tests see; check they read as intended.
    void simulatorPages() {
        checkView("line", sim::account::lineFeaturesPage(),
                  json(R"({"lOffer2": "Orvane Haut Débit & Télévision", "lDSLAM2": "paris75-12",
                           "lOrvaBoxLine2": "09 51 23 45 67", "lDNS2": "Désactivée",
                           "twLineFeature": [["Débit ATM", "", "8128 kb/s"],
                             ["Débit descendant", "synchronisé", "7616 kb/s"],
                             ["Marge de bruit", "", "8,5 dB"], ["Atténuation", "", "52 dB"],
                             ["Débit montant", "synchronisé", "864 kb/s"]]})"));
        checkView("invoices", sim::account::invoiceListPage(),
                  json(R"({"twInvoices": [["Juin 2024", "Non facturé"], ["Mai 2024", "35,60 €"],
                           ["Avril 2024", "29,99 €"], ["Mars 2024", "32,45 €"],
                           ["Février 2024", "29,99 €"]]})"));
        checkView("telephony", sim::account::telephonyPage(),
                  json(R"({"lPeriode": "Du 01/06/2024 au 18/06/2024", "lLine2": "09 51 23 45 67",
                           "lInternational2": "1,86 €", "lMobiles2": "4,65 €",
                           "lSpecial2": "0,34 €", "lTotal2": "6,85 €"})"));
        checkView("television", sim::account::televisionPage(),
                  json(R"({"twTelevision": [["Vos chaînes / packs", "Tarifs"],
                           ["Pack Cinéma+", "12,00 €"], ["Bouquet Sport", "6,50 €"]]})"));
        // Six items are expected: the third step is the current one, the fourth item is a remark
        // with no picture, and the sixth shows step 5 in grey, after that remark.
        const QList<SubscribeLine> steps = extractSubscribeLines(sim::account::subscribePage());
        QCOMPARE(steps.size(), 6);
        QCOMPARE(steps.at(2).picture, QStringLiteral(":/suivi/Pictures/suivi/3red.png"));
        QVERIFY(steps.at(3).picture.isEmpty());
        QCOMPARE(steps.at(5).picture, QStringLiteral(":/suivi/Pictures/suivi/5gris.png"));
    }

    void unknownKindHasNoView() {
        // An unknown kind gives no view at all, not an empty object.
        QVERIFY(!pageView(QStringLiteral("nosuchkind"), QByteArray()).has_value());
    }

    // The key is year times 100 plus month. A valid month becomes the system locale's month name
    // plus the year, while 0 or month 13 is written as the plain number.
    void invoiceFileNames_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("month") << 202403
                               << QLocale::system().monthName(3) + QStringLiteral(" 2024");
        QTest::newRow("no month") << 0 << QStringLiteral("0");
        QTest::newRow("month 13") << 202413 << QStringLiteral("202413");
    }

    void invoiceFileNames() {
        QFETCH(int, key);
        QFETCH(QString, name);
        // The folder, a fixed prefix and the name are joined with "/" and end in ".html".
        QCOMPARE(InvoiceSaver::invoiceFileName(QStringLiteral("/d"), key),
                 QStringLiteral("/d/Facture Orvane Haut Debit - ") + name +
                     QStringLiteral(".html"));
    }

    // Unclosed tags make naive scans quadratic; a megabyte of them must still read at once.
    void hostilePages_data() {
        QTest::addColumn<QByteArray>("page");
        const auto repeated = [](const char* unit, const char* tail = "") -> QByteArray {
            // Each page starts with the content marker and repeats a unit until it reaches at
            // least 1 MiB; every unit leaves a tag open, so a search for each closing tag would
            // reach the page end.
            QByteArray page = "<div  id=\"content\" class=\"abonnement\">";
            while (page.size() < 1024 * 1024)
                page += unit;
            return page + tail;
        };
        // Every closing tag once, at the very end: the opening ones all find it.
        const char* closers = "</td></tr></table></span></b></li></a></div>";
        QTest::newRow("unclosed tables") << repeated("<table <tr><td>x ");
        QTest::newRow("unclosed rows") << repeated("<tr><td>Vers l'Etranger>1.0<");
        QTest::newRow("unclosed spans") << repeated("<span class=\"red\">a ");
        QTest::newRow("unclosed items") << repeated("<li><span class=\"bold\">Etape 1</span> - ");
        QTest::newRow("unclosed links")
            << repeated("Liste de vos factures<p><a href=\"facture\">Mai 2024");
        QTest::newRow("dates") << repeated("01/02/2024 01 02 03 04 0");
        QTest::newRow("cells") << repeated("<tr>> tv_abo_on.gif word word ");
        // The closers are appended once after the repeated units, so every opening tag finds its
        // close only at the very end.
        QTest::newRow("tables closed at the end") << repeated("<table <tr><td>x ", closers);
        QTest::newRow("rows closed at the end") << repeated("<tr><td>TOTAL>1.0 ", closers);
        QTest::newRow("spans closed at the end") << repeated("<span class=\"red\">a ", closers);
        QTest::newRow("items closed at the end")
            << repeated("<li class=\"selected\"><span class=\"bold\">Etape 1</span> - ", closers);
        QTest::newRow("links closed at the end")
            << repeated("Liste de vos factures<p><a href=\"facture\">Mai 2024", closers);
        QTest::newRow("cells closed at the end")
            << repeated("<tr>> tv_abo_on.gif word word ", closers);
        // The first zero byte ends decoding, so this megabyte reads as an empty page.
        QTest::newRow("zero bytes") << QByteArray(1024 * 1024, '\0');
    }

    void hostilePages() {
        QFETCH(QByteArray, page);
        // Only the presence of a view is checked for each kind; its content is not.
        for (const char* kind : {"line", "subscribe", "invoices", "telephony", "television"})
            QVERIFY(pageView(QString::fromLatin1(kind), page).has_value());
    }
};

// The `.moc` include is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPageExtraction)
#include "tst_pageextraction.moc"
