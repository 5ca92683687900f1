#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One month of the invoice list.
struct InvoiceMonth {
    QString label;  // "Mars 2024"
    QString amount; // formatted amount, or "Non facturé"
    QString link;   // the invoice's link, relative to the console's "conso/" folder

    bool operator==(const InvoiceMonth&) const = default;
};

struct InvoiceList {
    QList<InvoiceMonth> months; // newest first
    QString detailsLink;        // link of the detailed telephone consumption, may be empty

    bool operator==(const InvoiceList&) const = default;
};

// The invoice list page ("conso/liste-factures.pl").
InvoiceList extractInvoices(const QByteArray& page);

// The "mois" query item of an invoice link (yyyyMM) as a number, 0 when absent.
int invoiceMonthKey(const QString& link);
