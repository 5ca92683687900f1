#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;
class pHttpRequest;

// Downloads invoices and writes each as an HTML file once its reply is complete. It belongs to
// the console session, not to the invoices window, so a download started from the window is
// still written (or its failure told) after the window has been closed.
class InvoiceSaver : public QObject {
    Q_OBJECT
public:
    // The saver of that session, created on first use as its child.
    static InvoiceSaver* instance(pHttpRequest* session);

    // Queues the download of the invoice at `url` (its "mois" item names the month) into
    // `folder`. Returns the request id.
    int save(const QUrl& url, const QString& folder);
    int pendingCount() const { return pending.size(); }

    // "<folder>/Facture Orvane Haut Debit - <month name> <year>.html", the month in the
    // system's language.
    static QString invoiceFileName(const QString& folder, int monthKey);

public slots:
    void customRequestFinished(int id, bool error, QIODevice* device);

private:
    explicit InvoiceSaver(pHttpRequest* session);

    struct PendingSave {
        int monthKey = 0;
        QString folder; // chosen when the save was asked, whatever is chosen later
    };

    bool replyIsInvoice(bool error, QIODevice* device) const;
    void write(const PendingSave& save, QIODevice* device);

    pHttpRequest* session;
    QHash<int, PendingSave> pending;
};
