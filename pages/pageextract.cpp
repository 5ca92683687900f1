/*
 * Lists the account-page kinds the extract command knows, each pairing a name and a description
 * with a function that parses a saved page and builds the view its window shows. pageView looks a
 * kind up by name in that same list.
 */
#include "pageextract.h"

#include "pageviews.h"

ExtractKinds accountPageExtractKinds() {
    return {
        fileExtractKind(
            "line", "caractéristiques de la ligne (suivi/suivi_techgrrr.pl)",
            [](const QByteArray& page) { return lineFeatureView(extractLineFeatures(page)); }),
        fileExtractKind(
            "subscribe", "suivi de l'activation de la ligne (suivi/suivi.pl)",
            [](const QByteArray& page) { return subscribeView(extractSubscribeLines(page)); }),
        fileExtractKind("invoices", "liste des factures (conso/liste-factures.pl)",
                        [](const QByteArray& page) { return invoicesView(extractInvoices(page)); }),
        fileExtractKind(
            "telephony", "consommation téléphonique (conso/suivi_conso_tel.pl)",
            [](const QByteArray& page) { return telephonyView(extractTelephony(page)); }),
        fileExtractKind(
            "television", "abonnements télévision (conso/suivi_conso_tv.pl)",
            [](const QByteArray& page) { return televisionView(extractTelevision(page)); }),
    };
}

// The list is rebuilt on each call; std::nullopt rather than an empty object keeps an unknown kind
// distinct from a page that yields only empty fields.
std::optional<QJsonObject> pageView(const QString& kind, const QByteArray& page) {
    const ExtractKinds kinds = accountPageExtractKinds();
    if (const ExtractKind* found = findExtractKind(kinds, kind))
        return found->viewOfFile(page);
    return std::nullopt;
}
