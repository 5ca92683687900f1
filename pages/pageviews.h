#pragma once

#include "consumptionextract.h"
#include "invoiceextract.h"
#include "lineextract.h"
#include "subscribeextract.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// What each account window shows for a page, keyed by the object names of the widgets that
// show it: a label is its text, a list an array of rows (each an array of column texts).
// The windows set their labels from these objects, and `kivano --extract` prints them, so the
// two cannot disagree.

QJsonObject lineFeatureView(const LineFeatures& line);
// "vlLayout": rows {"picture", "text", "color": "red" | "black"}.
QJsonObject subscribeView(const QList<SubscribeLine>& lines);
// "twInvoices" and "kvShowDetails" (the button's link).
QJsonObject invoicesView(const InvoiceList& invoices);
// Without consumption only "lLine1" is shown; otherwise the period, the number and the four
// amounts ("0,000 €" for an amount the page does not give).
QJsonObject telephonyView(const TelephonyConsumption& consumption);
QJsonObject televisionView(const QList<TelevisionSubscription>& subscriptions);

// Rows of the television list, heading first; alone it reads "Aucun abonnement en cours.".
QList<QStringList> televisionRows(const QList<TelevisionSubscription>& subscriptions);
inline const QString kUnfilledAmount = QStringLiteral("0,000 €");
