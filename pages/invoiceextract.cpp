/*
 * Reads the invoice list page into months with their amounts and links. Each link in the block
 * after "Liste de vos factures" is either a month label, which opens a new entry, or an amount,
 * which fills the entry opened last. A month left without an amount becomes "Non facturé". The
 * months are then ordered by their mois key, newest first.
 */
#include "invoiceextract.h"

#include "amounttext.h"
#include "htmlhelpers.h"
#include "pagetext.h"
#include "patternscan.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString kNotInvoiced = QStringLiteral("Non facturé");

// A month label ends with its year after a space ("Mars 2024"). An amount link ("45",
// "1250", "12.50") never does, so a whole-number amount is not taken for a month.
bool isMonthLabel(const QString& text) {
    // "Mars 2024" passes: the fifth character from the end is a space and the last four are
    // digits. "1250" is too short, and "12.50" has '1' where the space would be.
    if (text.size() < 5 || !text.at(text.size() - 5).isSpace())
        return false;
    const QString year = text.right(4);
    return std::all_of(year.cbegin(), year.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString invoiceListBlock(const QByteArray& page) {
    QString text = stripCurrency(decodePage(page));
    text = textAfter(text, QStringLiteral("Liste de vos factures"));
    text = textAfter(text, QStringLiteral("<p>"));
    return textBefore(text, QStringLiteral("</div>")).trimmed();
}

} // namespace

int invoiceMonthKey(const QString& link) {
    return QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("mois")).toInt();
}

InvoiceList extractInvoices(const QByteArray& page) {
    InvoiceList list;
    QList<InvoiceMonth>& months = list.months;
    PatternScanner links(QStringLiteral("<a .*>(.*)</a>"), true);
    links.forEachMatch(invoiceListBlock(page), [&](const PatternScanner& match) {
        const auto tag = parseTag(match.cap(0).simplified().trimmed());
        const QString href = tag.value(QStringLiteral("href"));
        const QString content = tag.value(QStringLiteral("#Content"));
        // Links not starting with "facture" are not months; of those, only one starting with
        // "suivi_conso_tel" is kept, the last such link winning.
        if (!href.startsWith(QLatin1String("facture"))) {
            if (href.startsWith(QLatin1String("suivi_conso_tel")))
                list.detailsLink = href;
            return;
        }
        if (isMonthLabel(content)) {
            // A month still without an amount when the next month arrives was not invoiced.
            if (!months.isEmpty() && months.last().amount.isEmpty())
                months.last().amount = kNotInvoiced;
            months.append(InvoiceMonth{content, QString(), href});
        } else if (!months.isEmpty()) {
            months.last().amount = formatAmount(content);
        }
    });
    if (!months.isEmpty() && months.last().amount.isEmpty())
        months.last().amount = kNotInvoiced;

    // stable_sort keeps page order among equal keys, including links without mois (key 0), which
    // end up last.
    std::stable_sort(months.begin(), months.end(),
                     [](const InvoiceMonth& a, const InvoiceMonth& b) {
                         return invoiceMonthKey(a.link) > invoiceMonthKey(b.link);
                     });
    return list;
}
