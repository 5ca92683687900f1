/*
 * Builds the JSON objects that describe what each account window shows, keyed by widget object
 * names: single fields become label texts and lists become arrays of row arrays through rowsArray.
 * Optional telephony amounts fall back to kUnfilledAmount, an empty television list becomes one
 * explanatory row, and activation rows carry their colour as a word.
 */
#include "pageviews.h"

namespace {

// Each row becomes a nested array of strings, so a list is an array of arrays in column order.
QJsonArray rowsArray(const QList<QStringList>& rows) {
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    return array;
}

} // namespace

QJsonObject lineFeatureView(const LineFeatures& line) {
    QList<QStringList> rows;
    // Only name, middle and value go into the rows; the measure's tooltip is not part of the view.
    for (const LineMeasure& measure : line.measures)
        rows.append({measure.name, measure.middle, measure.value});
    return QJsonObject{
        {QStringLiteral("lFTLine2"), line.ftLine},
        {QStringLiteral("lOffer2"), line.offer},
        {QStringLiteral("lOrvaBoxLine2"), line.boxNumber},
        {QStringLiteral("lIP2"), line.ip},
        {QStringLiteral("lDNS2"), line.dns},
        {QStringLiteral("lDSLAM2"), line.dslam},
        {QStringLiteral("lNRA2"), line.nra},
        {QStringLiteral("lLonger2"), line.length},
        {QStringLiteral("lAffaiblissement2"), line.attenuation},
        {QStringLiteral("twLineFeature"), rowsArray(rows)},
    };
}

QJsonObject subscribeView(const QList<SubscribeLine>& lines) {
    QJsonArray rows;
    for (const SubscribeLine& line : lines) {
        // The current step is "red", every other row, remarks included, "black".
        rows.append(QJsonObject{
            {QStringLiteral("picture"), line.picture},
            {QStringLiteral("text"), line.text},
            {QStringLiteral("color"),
             line.current ? QStringLiteral("red") : QStringLiteral("black")},
        });
    }
    return QJsonObject{{QStringLiteral("vlLayout"), rows}};
}

QJsonObject invoicesView(const InvoiceList& invoices) {
    QList<QStringList> rows;
    for (const InvoiceMonth& month : invoices.months)
        rows.append({month.label, month.amount});
    return QJsonObject{
        {QStringLiteral("twInvoices"), rowsArray(rows)},
        {QStringLiteral("kvShowDetails"), invoices.detailsLink},
    };
}

QJsonObject telephonyView(const TelephonyConsumption& consumption) {
    // Without consumption the object holds lLine1 alone, with kNoConsumption as its text.
    if (!consumption.available)
        return QJsonObject{{QStringLiteral("lLine1"), kNoConsumption}};
    // The dates are joined: {"01/02", "28/02"} gives "Du 01/02 au 28/02", and a single date gives
    // "Du 01/02".
    return QJsonObject{
        {QStringLiteral("lPeriode"),
         QStringLiteral("Du %1").arg(consumption.dates.join(QStringLiteral(" au ")))},
        {QStringLiteral("lLine2"), consumption.number},
        {QStringLiteral("lInternational2"), consumption.international.value_or(kUnfilledAmount)},
        {QStringLiteral("lMobiles2"), consumption.mobiles.value_or(kUnfilledAmount)},
        {QStringLiteral("lSpecial2"), consumption.special.value_or(kUnfilledAmount)},
        {QStringLiteral("lTotal2"), consumption.total.value_or(kUnfilledAmount)},
    };
}

QList<QStringList> televisionRows(const QList<TelevisionSubscription>& subscriptions) {
    // An empty list gives one row with an empty second column and no heading; otherwise the
    // heading comes first, then one row per subscription.
    if (subscriptions.isEmpty())
        return {{QStringLiteral("Aucun abonnement en cours."), QString()}};
    QList<QStringList> rows{{QStringLiteral("Vos chaînes / packs"), QStringLiteral("Tarifs")}};
    for (const TelevisionSubscription& subscription : subscriptions)
        rows.append({subscription.name, subscription.price});
    return rows;
}

QJsonObject televisionView(const QList<TelevisionSubscription>& subscriptions) {
    return QJsonObject{{QStringLiteral("twTelevision"), rowsArray(televisionRows(subscriptions))}};
}
