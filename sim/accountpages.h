#pragma once

#include <QByteArray>

class ConsoleSimulator;

// The subscriber's account pages on the simulated console, as Latin-1 bytes: line
// characteristics, activation tracking, invoice list, one invoice per month, telephone
// consumption and television subscriptions.
namespace sim::account {

// Which content the account pages serve.
enum class Variant {
    Normal,         // a subscriber with invoices, consumption and two television packs
    NoConsumption,  // the consumption page says there is none this period
    NoSubscription, // no television pack
    ErrorPages,     // every account page is the console's "service unavailable" page
};

// Registers the pages of `variant` (Normal at construction of the simulator).
void registerPages(ConsoleSimulator& simulator, Variant variant = Variant::Normal);

QByteArray lineFeaturesPage();
QByteArray subscribePage();
QByteArray invoiceListPage();
// The invoice of a month (yyyyMM), as the console shows it.
QByteArray invoicePage(const QByteArray& month);
QByteArray telephonyPage();
QByteArray emptyTelephonyPage();
QByteArray televisionPage();
QByteArray noTelevisionPage();
QByteArray unavailablePage();

} // namespace sim::account
