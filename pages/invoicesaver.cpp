/*
 * Downloads invoices through a pHttpRequest session and saves each one as an HTML file named after
 * its month. instance keeps one saver per session as a direct child of it. save sends the request
 * and remembers its id with the target folder and month. customRequestFinished matches answers to
 * those ids and ignores requests it did not send. Failures reach the user through alertUser, not a
 * return value.
 */
#include "invoicesaver.h"

#include "pagewindow.h"
#include "phttprequest.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QUrlQuery>

InvoiceSaver* InvoiceSaver::instance(pHttpRequest* session) {
    // Reusing an existing child saver keeps one pending table and one connection per session, so
    // each answer is handled once.
    if (auto* saver = session->findChild<InvoiceSaver*>(QString(), Qt::FindDirectChildrenOnly))
        return saver;
    return new InvoiceSaver(session);
}

InvoiceSaver::InvoiceSaver(pHttpRequest* session)
    : QObject(session)
    , session(session) {
    connect(session, &pHttpRequest::customRequestFinished, this,
            &InvoiceSaver::customRequestFinished);
}

int InvoiceSaver::save(const QUrl& url, const QString& folder) {
    // mois is yyyyMM; when it is absent the key is 0.
    const int monthKey = QUrlQuery(url).queryItemValue(QStringLiteral("mois")).toInt();
    const int id =
        session->request(nullptr, nullptr, url, QStringLiteral("GET"), ReplyKind::Settings);
    // Keyed by the id the session returns, which customRequestFinished later receives.
    pending.insert(id, PendingSave{monthKey, folder});
    return id;
}

QString InvoiceSaver::invoiceFileName(const QString& folder, int monthKey) {
    // A valid yyyyMM key gives the month name and year in the system's language; 0 is no valid
    // month and gives the name "0".
    const QDate month = QDate::fromString(QString::number(monthKey), QStringLiteral("yyyyMM"));
    // A key that is no month still gets a name of its own rather than an empty one.
    const QString name = month.isValid()
                             ? QLocale::system().toString(month, QStringLiteral("MMMM yyyy"))
                             : QString::number(monthKey);
    return QStringLiteral("%1/Facture Orvane Haut Debit - %2.html").arg(folder, name);
}

void InvoiceSaver::customRequestFinished(int id, bool error, QIODevice* device) {
    const auto found = pending.constFind(id);
    if (found == pending.constEnd())
        return;
    // The entry is copied and erased first, so each id is handled only once, even when writing
    // fails.
    const PendingSave save = *found;
    pending.erase(found);
    if (!replyIsInvoice(error, device)) {
        alertUser(QStringLiteral("Une erreur est survenue lors de la recupération de la facture %1")
                      .arg(save.monthKey));
        return;
    }
    write(save, device);
}

// Only a 2xx answer is the invoice: a redirection to the login page is not worth a file.
bool InvoiceSaver::replyIsInvoice(bool error, QIODevice* device) const {
    const int status = session->lastResponse().statusCode();
    return !error && device && status >= 200 && status < 300;
}

void InvoiceSaver::write(const PendingSave& save, QIODevice* device) {
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(save.folder)) {
        alertUser(
            QStringLiteral("Impossible de créer le dossier de sauvegarde:\n(%1)").arg(save.folder));
        return;
    }
    const QString fileName = invoiceFileName(save.folder, save.monthKey);
    // Written aside and renamed at the end, so a failed write never leaves half an invoice.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        alertUser(
            QStringLiteral("Impossible d'ouvrir le fichier pour écriture:\n(%1)").arg(fileName));
        return;
    }
    file.write(device->readAll());
    // commit replaces the target only if every write succeeded; otherwise the earlier file, if
    // any, is kept.
    if (!file.commit()) {
        qWarning("Cannot write %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        alertUser(
            QStringLiteral("Impossible d'ouvrir le fichier pour écriture:\n(%1)").arg(fileName));
    }
}
