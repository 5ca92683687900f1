#include "pageextract.h"

#include "pageviews.h"

ExtractKinds accountPageExtractKinds() {
    const auto file = [](const char* name, const char* help, auto view) {
        ExtractKind kind;
        kind.name = QString::fromLatin1(name);
        kind.help = QString::fromUtf8(help);
        kind.viewOfFile = view;
        return kind;
    };
    return {
        file("line", "caractéristiques de la ligne (suivi/suivi_techgrrr.pl)",
             [](const QByteArray& page) { return lineFeatureView(extractLineFeatures(page)); }),
        file("subscribe", "suivi de l'activation de la ligne (suivi/suivi.pl)",
             [](const QByteArray& page) { return subscribeView(extractSubscribeLines(page)); }),
        file("invoices", "liste des factures (conso/liste-factures.pl)",
             [](const QByteArray& page) { return invoicesView(extractInvoices(page)); }),
        file("telephony", "consommation téléphonique (conso/suivi_conso_tel.pl)",
             [](const QByteArray& page) { return telephonyView(extractTelephony(page)); }),
        file("television", "abonnements télévision (conso/suivi_conso_tv.pl)",
             [](const QByteArray& page) { return televisionView(extractTelevision(page)); }),
    };
}

std::optional<QJsonObject> pageView(const QString& kind, const QByteArray& page) {
    const ExtractKinds kinds = accountPageExtractKinds();
    if (const ExtractKind* found = findExtractKind(kinds, kind))
        return found->viewOfFile(page);
    return std::nullopt;
}
