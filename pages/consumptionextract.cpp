/*
 * Turns the telephone and television consumption pages into structures. Both decode the page,
 * remove currency words and cut it to the content block. Telephony then picks dates and the line
 * number by their shape, and amounts by each row's label. Television walks the table rows and
 * pairs each active subscription with the rows that follow it.
 */
#include "consumptionextract.h"

#include "amounttext.h"
#include "pagetext.h"
#include "patternscan.h"

namespace {

QString consumptionBlock(const QByteArray& page) {
    return cutContent(stripCurrency(decodePage(page)));
}

void readDatesAndNumber(const QString& content, TelephonyConsumption& consumption) {
    // Matches are told apart by length: 10 characters is a dd/mm/yyyy date, and the 14-character
    // spaced form is the phone number, a later one overwriting an earlier one.
    PatternScanner dates(QStringLiteral(R"re(\d\d \d\d \d\d \d\d \d\d|\d\d/\d\d/\d\d\d\d)re"),
                         true);
    dates.forEachMatch(content, [&](const PatternScanner& match) {
        if (match.matchedLength() == 10)
            consumption.dates.append(match.cap(0));
        else
            consumption.number = match.cap(0);
    });
}

// Which amount a row gives, by the first label it contains.
std::optional<QString>* amountFor(const QString& row, TelephonyConsumption& consumption) {
    // Labels are tried in this order, so a row naming two of them counts for the first one found
    // here.
    if (row.contains(QLatin1String("Vers l'Etranger")))
        return &consumption.international;
    if (row.contains(QLatin1String("Vers les mobiles")))
        return &consumption.mobiles;
    if (row.contains(QStringLiteral("Vers des numéros spéciaux")))
        return &consumption.special;
    if (row.contains(QLatin1String("TOTAL")))
        return &consumption.total;
    return nullptr;
}

void readAmounts(const QString& content, TelephonyConsumption& consumption) {
    PatternScanner rows(QStringLiteral("<tr>(.*)</tr>"), true);
    // Captures digits and points between tags: ">12.50<" gives "12.50", which formatAmount turns
    // into "12,50 €".
    PatternScanner amount(QStringLiteral(R"re(>(([\d.]+))<)re"), false);
    rows.forEachMatch(content, [&](const PatternScanner& match) {
        const QString row = match.cap(0).simplified();
        std::optional<QString>* target = amountFor(row, consumption);
        if (!target)
            return;
        *target = amount.indexIn(row) != -1 ? formatAmount(amount.cap(1)) : QString();
    });
}

QStringList subscriptionCells(const QString& row) {
    QStringList cells;
    // A cell is text between > and < made only of word characters, spaces and / , . ' + -; blank
    // captures are dropped.
    PatternScanner cell(QStringLiteral(R"re(>\s*(([\w\s/,.'+-]+))\s*<)re"), false);
    cell.forEachMatch(row, [&cells](const PatternScanner& match) {
        const QString text = match.cap(1).trimmed();
        if (!text.isEmpty())
            cells.append(text);
    });
    return cells;
}

} // namespace

TelephonyConsumption extractTelephony(const QByteArray& page) {
    TelephonyConsumption consumption;
    const QString content = consumptionBlock(page);
    // A page reporting no consumption returns available false with every other field left unset.
    if (content.contains(kNoConsumption))
        return consumption;
    consumption.available = true;
    readDatesAndNumber(content, consumption);
    readAmounts(content, consumption);
    return consumption;
}

QList<TelevisionSubscription> extractTelevision(const QByteArray& page) {
    QList<TelevisionSubscription> subscriptions;
    bool hasCurrent = false;
    PatternScanner rows(QStringLiteral("<tr>(.*)</tr>"), true);
    rows.forEachMatch(consumptionBlock(page), [&](const PatternScanner& match) {
        const QString row = match.cap(0).simplified();
        // Header rows, and rows that are empty once spaces are removed, are skipped.
        if (row.contains(QLatin1String("<th>")) ||
            QString(row).remove(u' ') == QLatin1String("<tr></tr>"))
            return;
        const QStringList cells = subscriptionCells(row);
        if (cells.isEmpty())
            return;
        // A marked row starts a subscription whose tooltip defaults to its name; each later
        // unmarked row overwrites that tooltip, so the last one before the next marked row wins,
        // and unmarked rows before any marked row are ignored.
        if (row.contains(QLatin1String("tv_abo_on.gif"))) {
            subscriptions.append(
                TelevisionSubscription{cells.first(), formatAmount(cells.last()), cells.first()});
            hasCurrent = true;
        } else if (hasCurrent) {
            subscriptions.last().tooltip = cells.first();
        }
    });
    return subscriptions;
}
