// Times the HTML helpers and the program's pattern scans on a typical console page and on
// hostile pages, and the plain QRegExp loop on small hostile pages to show why it is not used.
// Usage: kivano_bench [--quick]
//   --quick  pages of 256 KB instead of 1 MB, one run per figure, smaller plain-loop slices

#include "formreader.h"
#include "htmlentities.h"
#include "htmlhelpers.h"
#include "htmltags.h"
#include "patternscan.h"
#include "programpatterns.h"
#include "routerpage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Every table is written through this one stdout stream.
QTextStream out(stdout);

// A console page of about 50 KB: navigation links, the box number and red values, a table of
// invoices, a form with inputs and selects, the activation steps and some prose.
QString typicalPage() {
    QString page = QStringLiteral(
        "<html><head><title>Espace abonn&eacute;</title></head><body>\n<ul class=\"menu\">\n");
    for (int i = 0; i < 30; ++i) {
        page += QStringLiteral("  <li><a href=\"/console/page%1.pl?id=42&idt=abc\">Rubrique "
                               "%1</a></li>\n")
                    .arg(i);
    }
    page += QStringLiteral("</ul>\n<div class=\"content\">\n<p>Le num&eacute;ro de votre Orvabox "
                           "est le <b>01 23 45 67 89</b></p>\n");
    const char* const red[] = {"0123456789", "Orvane 20 M&eacute;ga", "NRA Paris 12", "1 250 m",
                               "24,5 dB"};
    for (const char* value : red) {
        page += QStringLiteral("<p>Valeur : <span class=\"red\">%1</span></p>\n")
                    .arg(QLatin1String(value));
    }
    page += QStringLiteral("<table class=\"factures\" border=\"0\">\n<tr><th>Date</th><th>"
                           "P&eacute;riode</th><th>Montant</th><th></th></tr>\n");
    // 150 rows alternate odd/even classes. The day cycles 01..28, padded to two digits; amounts
    // run from 20 to 49.
    for (int i = 0; i < 150; ++i) {
        page += QStringLiteral("<tr class=\"%1\">\n  <td class=\"date\">%2/03/2023</td>\n  "
                               "<td>Du 01/02/2023 au 28/02/2023</td>\n  <td align=\"right\"><b>"
                               "%3.99</b> &euro;</td>\n  <td><a href=\"facture.pl?n=%4\">"
                               "Voir</a></td>\n</tr>\n")
                    .arg(i % 2 ? QLatin1String("odd") : QLatin1String("even"))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(20 + i % 30)
                    .arg(i);
    }
    page += QStringLiteral("</table>\n<form action=\"modif.pl\">\n");
    for (int i = 1; i <= 4; ++i) {
        page += QStringLiteral("<input type=\"text\" name=\"email%1\" value=\"abonne%1@orvane."
                               "fr\"/>\n<select name=\"type%1\">\n")
                    .arg(i);
        // Only the option whose value equals the select's index gets " selected", so each select
        // has one selected option.
        for (int v = 1; v <= 6; ++v) {
            page += QStringLiteral("  <option value=\"%1\"%2>Choix %1 &amp; suite</option>\n")
                        .arg(v)
                        .arg(v == i ? QLatin1String(" selected") : QLatin1String(""));
        }
        page += QStringLiteral("</select>\n");
    }
    page += QStringLiteral("<input type=\"checkbox\" name=\"actif\" checked/>\n</form>\n<ul>\n");
    for (int i = 1; i <= 6; ++i) {
        page += QStringLiteral("<li class=\"done\"><span class=\"bold\">Etape %1</span> - "
                               "&Eacute;tape franchie le 0%1/01/2023</li>\n")
                    .arg(i);
    }
    page += QStringLiteral("</ul>\n");
    // Prose is added until the page reaches 50 × 1024 characters; the closing tags then push it
    // slightly over.
    while (page.size() < 50 * 1024) {
        page += QStringLiteral("<p>Votre ligne est active depuis le 12/01/2023. Pour toute "
                               "question, consultez l'aide en ligne ou appelez le service "
                               "client.</p>\n");
    }
    return page + QStringLiteral("</div></body></html>\n");
}

// The unit opens many elements and closes none of them, ending inside an open <b>.
const QString unclosedUnit = QStringLiteral(
    "<table class=\"t\"><tr class=\"r\"><td class=\"c\"><option value=\"1\"><a href=\"#\">"
    "<span class=\"red\"><li class=\"x\"><b><img><input name=\"n\" value=\"v\">"
    "<select name=\"s\"><p>Orvabox est le <b>");
// Every closing text the patterns end with; "</tr>" first, so that no row can close.
const QString closingTail =
    QStringLiteral("</tr></td></table></option></a></li></select></span></p></b>/>");

// body is the repeated part and tail is appended once after it. plainLoopTable slices body and
// re-adds tail, so the tail survives the cut.
struct Page {
    QString name;
    QString body;
    QString tail;

    QString text() const { return body + tail; }
};

// "no markers" holds no '<' at all and serves as a baseline. "heads+tail" repeats tag starts
// without a '>' and ends with every closing text.
QList<Page> hostilePages(qsizetype size) {
    return {
        {QStringLiteral("unclosed"), repeated(unclosedUnit, size), QString()},
        {QStringLiteral("heads+tail"),
         repeated(QStringLiteral("<tr<td<table<option <a <li<input <select name=\"x\"<p x"), size),
         closingTail},
        {QStringLiteral("open+tail"), repeated(unclosedUnit, size), closingTail},
        {QStringLiteral("attr run"),
         QStringLiteral("<input value=") + repeated(QStringLiteral("a"), size / 2) +
             repeated(QStringLiteral(" b=' c=\"d e='f"), size / 2),
         QString()},
        {QStringLiteral("form parts"),
         repeated(QStringLiteral("<select name=\"s\"><option value=\"1\" selected>&amp;&#x4"
                                 "<optgroup><input name='n' value=\"v&eacute"),
                  size),
         QString()},
        {QStringLiteral("no markers"),
         repeated(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. "),
                  size),
         QString()},
    };
}

// The fastest of a few runs, in milliseconds; slow work is run once.
double milliseconds(const std::function<void()>& work, bool quick) {
    // Starting huge makes the first run always set best.
    double best = 1e300;
    QElapsedTimer total;
    total.start();
    // Five runs, or one with --quick, stopping once 300 ms have passed in total. Work slower than
    // that runs once; the fastest run is kept.
    for (int run = 0; run < (quick ? 1 : 5); ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        // Nanoseconds / 1e6 gives milliseconds with sub-millisecond resolution.
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (total.elapsed() > 300)
            break;
    }
    return best;
}

QString cell(double ms) {
    // E.g. 1234.567 gives "1235" and 12.345 gives "12.35".
    return ms >= 100 ? QString::number(ms, 'f', 0) : QString::number(ms, 'f', 2);
}

void printRow(const QString& what, const QStringList& cells) {
    // Names are padded to 34 columns and each cell is right-aligned in 12, so the columns line up
    // while the cells fit.
    out << what.leftJustified(34);
    for (const QString& c : cells)
        out << c.rightJustified(12);
    out << Qt::endl;
}

int walk(PatternScanner& scanner, const QString& text) {
    int count = 0;
    scanner.forEachMatch(text, [&count](const PatternScanner&) { ++count; });
    return count;
}

int plainWalk(const ProgramPattern& p, const QString& text) {
    // The expression is compiled on each call; setMinimal makes the quantifiers non-greedy.
    QRegExp rx(p.pattern);
    rx.setMinimal(p.minimal);
    int count = 0;
    // Moving at least one character past each match keeps an empty match from looping at one
    // offset: an empty match at 10 resumes at 11.
    for (int offset = 0, at; (at = rx.indexIn(text, offset)) != -1; ++count)
        offset = at + std::max(rx.matchedLength(), 1);
    return count;
}

void helperAndScanTable(const QList<Page>& pages, bool quick) {
    QStringList header;
    QList<QString> texts;
    for (const Page& page : pages) {
        header << page.name;
        texts << page.text();
    }
    // The sizes come from the first text (the typical page) and the last hostile page, truncated
    // to whole KB.
    out << "ms per page (scanner); typical page " << texts.first().size() / 1024
        << " KB, hostile pages " << texts.last().size() / 1024 << " KB" << Qt::endl;
    printRow(QStringLiteral("helper / pattern"), header);

    const QList<std::pair<QString, std::function<void(const QString&)>>> helpers = {
        {QStringLiteral("parseTable(plain=false)"),
         [](const QString& t) {
             parseTable(t, false);
         }},
        {QStringLiteral("parseTable(plain=true)"),
         [](const QString& t) {
             parseTable(t, true);
         }},
        {QStringLiteral("parseOptions"),
         [](const QString& t) {
             parseOptions(t);
         }},
        {QStringLiteral("parseTag"),
         [](const QString& t) {
             parseTag(t);
         }},
        {QStringLiteral("htmlToPlainText"),
         [](const QString& t) {
             htmlToPlainText(t);
         }},
        // The readers stop at once on a page without a form: give them one.
        {QStringLiteral("readRouterPage"),
         [](const QString& t) {
             // These readers take bytes, so the text is converted to Latin-1 with a form tag in
             // front.
             readRouterPage((QStringLiteral("<form>") + t).toLatin1());
         }},
        {QStringLiteral("readWifiPage"),
         [](const QString& t) {
             readWifiPage((QStringLiteral("<form>") + t).toLatin1());
         }},
        {QStringLiteral("readConsoleForm"),
         [](const QString& t) {
             readConsoleForm(QStringLiteral("<form>") + t);
         }},
        {QStringLiteral("readConsoleForm(router)"),
         [](const QString& t) {
             readConsoleForm(QStringLiteral("<form>") + t, routerFormSyntax());
         }},
        {QStringLiteral("decodeHtmlEntities"),
         [](const QString& t) {
             decodeHtmlEntities(t);
         }},
        {QStringLiteral("readSubmissionAnswer"),
         [](const QString& t) {
             readSubmissionAnswer(t.toLatin1());
         }},
        {QStringLiteral("colorLinks"),
         [](const QString& t) {
             colorLinks(t.toLatin1(), QStringLiteral("#000000"));
         }},
    };
    // Each helper runs on every page in header order, so the cells line up under the page names.
    for (const auto& [name, helper] : helpers) {
        QStringList cells;
        for (const QString& text : texts)
            cells << cell(milliseconds([&] { helper(text); }, quick));
        printRow(name, cells);
    }
    for (const ProgramPattern& p : programPatterns()) {
        // The scanner is built once per pattern, outside the timing, so only the matching is
        // measured.
        PatternScanner scanner(p.pattern, p.minimal);
        QStringList cells;
        for (const QString& text : texts)
            cells << cell(milliseconds([&] { walk(scanner, text); }, quick));
        printRow(QLatin1String(p.name) + (p.minimal ? " (min)" : ""), cells);
    }
}

// The plain loop on the typical page and on small slices of two hostile pages: its time grows
// with the square of the size; the estimate for 1 MB extrapolates the slower largest slice.
void plainLoopTable(const QString& typical, bool quick) {
    const QList<int> sizes = quick ? QList<int>{8, 16} : QList<int>{8, 16, 32};
    // Only the first two hostile pages are used, built at 1 MB and then sliced.
    const QList<Page> hostile = hostilePages(1024 * 1024).mid(0, 2);
    out << Qt::endl << "plain QRegExp loop, ms; hostile slices of N KB" << Qt::endl;
    QStringList header{QStringLiteral("typical")};
    for (const Page& page : hostile) {
        for (int kb : sizes)
            header << QStringLiteral("%1 %2K").arg(page.name.left(8)).arg(kb);
    }
    header << QStringLiteral("est. 1MB s");
    printRow(QStringLiteral("pattern"), header);
    for (const ProgramPattern& p : programPatterns()) {
        // The typical page is timed with a single run whatever the mode, as the plain loop is
        // slow.
        QStringList cells{cell(milliseconds([&] { plainWalk(p, typical); }, true))};
        double worstLargest = 0;
        for (const Page& page : hostile) {
            for (int kb : sizes) {
                const QString slice = page.body.left(kb * 1024) + page.tail;
                const double ms = milliseconds([&] { plainWalk(p, slice); }, true);
                cells << cell(ms);
                if (kb == sizes.last())
                    worstLargest = std::max(worstLargest, ms);
            }
        }
        // Quadratic extrapolation from the largest slice. With 32 KB the factor is 32, so 50 ms
        // gives 50 × 32 × 32 / 1000 ≈ 51 s.
        const double factor = 1024.0 / sizes.last();
        cells << QString::number(worstLargest * factor * factor / 1000, 'f', 0);
        printRow(QLatin1String(p.name) + (p.minimal ? " (min)" : ""), cells);
    }
}

// Small fragments whose table spans would make the text document build a huge grid, written
// plainly and hidden behind entities, against a normal table of the same size.
QString spanFragment(const QString& row, qsizetype size) {
    return QStringLiteral("<table>") + repeated(row, size) + QStringLiteral("</table>");
}

void spanFragmentTable(bool quick) {
    // The third row writes parts of the tag and its values as numeric character references.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("normal"), QStringLiteral("<tr><td class=\"c\">12,50</td><td>x</td></tr>")},
        {QStringLiteral("spans"),
         QStringLiteral("<tr><td colspan=\"65534\" rowspan=\"65534\">x</td></tr>")},
        {QStringLiteral("entities"),
         QStringLiteral("<tr><t&#100; col&#115;pan=&#57;&#57;&#57;&#57;&#57; "
                        "rowspan=\"&#57;&#57;&#57;&#57;\">x</td></tr>")},
    };
    // Fragment sizes in KB; each row is repeated up to kb × 1024.
    const QList<int> sizes{1, 4, 9};
    out << Qt::endl << "table span fragments, ms" << Qt::endl;
    QStringList header;
    for (const auto& row : rows) {
        for (int kb : sizes)
            header << QStringLiteral("%1 %2K").arg(row.first).arg(kb);
    }
    printRow(QStringLiteral("helper"), header);
    const QList<std::pair<QString, std::function<void(const QString&)>>> helpers = {
        {QStringLiteral("htmlToPlainText"),
         [](const QString& t) {
             htmlToPlainText(t);
         }},
        {QStringLiteral("parseTable(plain=true)"),
         [](const QString& t) {
             parseTable(t, true);
         }},
        // What the rich-text browser of notices and bulletins builds (without laying it out).
        {QStringLiteral("document of displaySafeHtml"),
         [](const QString& t) {
             QTextDocument document;
             document.setHtml(displaySafeHtml(t));
         }},
    };
    for (const auto& [name, helper] : helpers) {
        QStringList cells;
        for (const auto& row : rows) {
            for (int kb : sizes) {
                const QString fragment = spanFragment(row.second, kb * 1024);
                // The cells follow the header: each row type at each size.
                cells << cell(milliseconds([&] { helper(fragment); }, quick));
            }
        }
        printRow(name, cells);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Under a GUI application, as in the program: htmlToPlainText needs an application object
    // and its text document is faster with the GUI's font set-up.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --quick is recognised anywhere in the arguments.
    const bool quick = app.arguments().contains(QLatin1String("--quick"));

    const QString typical = typicalPage();
    QList<Page> pages{{QStringLiteral("typical"), typical, QString()}};
    // The typical page stays first and a hostile page last; helperAndScanTable takes its size
    // figures from those two ends.
    pages += hostilePages(quick ? 256 * 1024 : 1024 * 1024);
    helperAndScanTable(pages, quick);
    spanFragmentTable(quick);
    // The plain loop runs last, as it is the slowest table.
    plainLoopTable(typical, quick);
    return 0;
}
