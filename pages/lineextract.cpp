/*
 * Turns the line-tracking page into LineFeatures. The page is decoded and cut to its content
 * block, then the red spans, the box number and the first two tables are read in turn, each helper
 * filling its own fields of the same LineFeatures. The first table gives the address and DNS, the
 * second the DSLAM name and the measure rows; any field whose text is not found stays empty.
 */
#include "lineextract.h"

#include "htmlhelpers.h"
#include "pagetext.h"
#include "patternscan.h"

#include <QStringList>

namespace {

// Gives an empty string for a row outside the table or a column the row lacks
// (QStringList::value), so the readers below can compare cells without bounds checks.
QString cell(const QList<QStringList>& table, int row, int column) {
    if (row < 0 || row >= table.size())
        return QString();
    return table.at(row).value(column);
}

// The five red spans, by their order on the page; a sixth and later ones are ignored.
void readRedValues(const QString& content, LineFeatures& line) {
    // The order here is the order of the spans on the page: the first red span fills ftLine, the
    // fifth attenuation.
    QString* const targets[] = {&line.ftLine, &line.offer, &line.nra, &line.length,
                                &line.attenuation};
    int found = 0;
    PatternScanner red(QStringLiteral("<span class=\"red\">((.*))</span>"), true);
    red.forEachMatch(content, [&](const PatternScanner& match) {
        *targets[found++] = htmlToPlainText(match.cap(1).simplified());
        // Returning false stops the scan once all five targets are filled, so found never indexes
        // past the array.
        return found < int(std::size(targets));
    });
}

// As text: the label shows what it is given as it reads, markup included.
void readBoxNumber(const QString& content, LineFeatures& line) {
    PatternScanner number(QStringLiteral("Orvabox est le <b>((.*))</b>"), true);
    // Matched on the simplified page, so runs of white space, line breaks included, read as the
    // single spaces the pattern has.
    if (number.indexIn(content.simplified()) != -1)
        line.boxNumber = htmlToPlainText(number.cap(1));
}

void readAddressTable(const QList<QStringList>& table, LineFeatures& line) {
    // Cells are taken by fixed position: row 0 holds the address and row 2 the DNS setting, each
    // recognised only by its label in column 0.
    if (cell(table, 0, 0) == QLatin1String("Votre adresse IP/masque"))
        line.ip = cell(table, 0, 1);
    if (cell(table, 2, 0) == QLatin1String("Personalisation DNS"))
        line.dns = textBefore(cell(table, 2, 1), QStringLiteral("->")).trimmed();
}

// A row of 4 cells holds two measures side by side; 3 cells a measure with a detail.
void addMeasures(const QStringList& cells, QList<LineMeasure>& measures) {
    // Every measure made from this row shares column 0's text, trimmed, as its tooltip, the second
    // measure of a four-cell row included.
    const QString tooltip = cells.value(0).trimmed();
    LineMeasure first{cells.value(0), QString(), QString(), tooltip};
    // e.g. {"Débit", "8 Mb", "Marge", "6 dB"} gives ("Débit", "", "8 Mb") and ("Marge", "", "6
    // dB"), both with the tooltip "Débit".
    if (cells.size() == 4) {
        first.value = cells.at(1);
        measures.append(first);
        measures.append(LineMeasure{cells.at(2), QString(), cells.at(3), tooltip});
        return;
    }
    if (cells.size() == 3) {
        first.middle = cells.at(1);
        first.value = cells.at(2);
    } else {
        // Any other count, fewer cells or more than four, puts column 1 in value; a missing cell
        // reads as empty.
        first.value = cells.value(1);
    }
    measures.append(first);
}

// The table is taken by value because its head row is removed below.
void readMeasureTable(QList<QStringList> table, LineFeatures& line) {
    const QString head = cell(table, 0, 0);
    // A head cell naming the DSLAM gives its name without the word: "DSLAM lyon-1" gives "lyon-1".
    if (head.contains(QLatin1String("DSLAM"), Qt::CaseInsensitive))
        line.dslam = QString(head).remove(QStringLiteral("DSLAM")).trimmed();
    // The head row is not a measure, so it is dropped before the rows become measures.
    if (!table.isEmpty())
        table.removeFirst();
    for (const QStringList& row : std::as_const(table))
        addMeasures(row, line.measures);
}

} // namespace

LineFeatures extractLineFeatures(const QByteArray& page) {
    LineFeatures line;
    const QString content = cutContent(decodePage(page));
    readRedValues(content, line);
    readBoxNumber(content, line);

    int index = 0;
    // Each whole table match is simplified and parsed; index tells the first table (address) from
    // the second (measures).
    PatternScanner tables(QStringLiteral("<table.*>.*</table>"), true);
    tables.forEachMatch(content, [&](const PatternScanner& match) {
        const QList<QStringList> table = parseTable(match.cap(0).simplified(), true);
        if (index == 0)
            readAddressTable(table, line);
        else
            readMeasureTable(table, line);
        return ++index < 2; // later tables are not read
    });
    return line;
}
