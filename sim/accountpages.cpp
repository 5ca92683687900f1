/*
 * Builds the static account pages of the simulated console as Latin-1 byte arrays and registers
 * them with a ConsoleSimulator. Most pages pass a title and an HTML fragment through consolePage,
 * which wraps the fragment in a shared frame of doctype, header, menu and content block.
 * invoicePage and unavailablePage build whole documents of their own. registerPages chooses, per
 * Variant, which builder feeds each console path, and installs a handler that builds the invoice
 * page from the request's month. The builders keep no state, so each call returns fresh bytes with
 * the same content.
 */
#include "accountpages.h"

#include "consolesimulator.h"

#include <QString>

// The pages keep the console's own markup: the content block between
// `<div  id="content" class="abonnement">` and `<div class="clearer">`, red spans for the line
// values, numbered list items for the activation steps, links for the invoices.

namespace sim::account {

namespace {

// Written in UTF-8 source, served in Latin-1 like the console.
QByteArray latin1(const char* utf8) {
    // Qt turns any character with no Latin-1 code into '?', so text meant for these pages must
    // stay within Latin-1. The euro sign, which Latin-1 lacks, is therefore written as the &euro;
    // entity throughout.
    return QString::fromUtf8(utf8).toLatin1();
}

// The three literal parts and the title each go through latin1 on their own, and the results are
// joined as bytes. The content fragment sits between the opening content div and the clearer div,
// so every page built here has that content block.
QByteArray consolePage(const char* title, const char* content) {
    return latin1("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                  "<html><head>\n"
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
                  "<title>") +
           latin1(title) +
           latin1("</title>\n<link rel=\"stylesheet\" href=\"/css/abonne.css\">\n</head>\n<body>\n"
                  "<div id=\"header\"><a href=\"/accueil.pl\"><img src=\"/img/logo-orvane.gif\" "
                  "alt=\"Orvane\"></a></div>\n"
                  "<div id=\"menu\"><ul><li><a href=\"/accueil.pl\">Accueil</a></li>"
                  "<li><a href=\"/conso/liste-factures.pl\">Factures</a></li></ul></div>\n"
                  "<div  id=\"content\" class=\"abonnement\">\n") +
           latin1(content) +
           latin1("\n<div class=\"clearer\"></div>\n</div>\n"
                  "<div id=\"footer\">Orvane - Assistance : 3245</div>\n</body></html>\n");
}

} // namespace

// Line values sit in red spans. The network table pairs a title cell with its value. The measures
// table mixes rows of two, three and four cells under a four-column heading row.
QByteArray lineFeaturesPage() {
    return consolePage(
        "Orvane - Caractéristiques de votre ligne",
        "<h2>Caractéristiques techniques de votre ligne</h2>\n"
        "<p>Ligne téléphonique : <span class=\"red\">01 45 67 89 12</span></p>\n"
        "<p>Votre offre : <span class=\"red\">Orvane Haut Débit &amp; Télévision</span></p>\n"
        "<p>Le numéro de téléphone de votre Orvabox est le <b>09 51 23 45 67</b></p>\n"
        "<p>Votre ligne est raccordée au NRA <span class=\"red\">PAR75 - Paris Bonne "
        "Nouvelle</span></p>\n"
        "<p>Longueur de votre ligne : <span class=\"red\">1840 mètres</span></p>\n"
        "<p>Affaiblissement théorique : <span class=\"red\">26,5 dB</span></p>\n"
        "<table class=\"reseau\" cellspacing=\"0\">\n"
        "  <tr><td class=\"titre\">Votre adresse IP/masque</td>\n"
        "      <td>82.64.113.27 / 255.255.255.255</td></tr>\n"
        "  <tr><td class=\"titre\">Nom de machine</td>\n"
        "      <td>orv-82-64-113-27.adsl.orvane.example</td></tr>\n"
        "  <tr><td class=\"titre\">Personalisation DNS</td>\n"
        "      <td>Désactivée -&gt; <a href=\"/admin/dns.pl\">modifier</a></td></tr>\n"
        "</table>\n"
        "<table class=\"mesures\" cellspacing=\"0\">\n"
        "  <tr><td colspan=\"4\">DSLAM paris75-12</td></tr>\n"
        "  <tr><td>Débit ATM</td><td>8128 kb/s</td></tr>\n"
        "  <tr><td>Débit descendant</td><td>synchronisé</td><td>7616 kb/s</td></tr>\n"
        "  <tr><td>Marge de bruit</td><td>8,5 dB</td><td>Atténuation</td><td>52 dB</td></tr>\n"
        "  <tr><td>Débit montant</td><td>synchronisé</td><td>864 kb/s</td></tr>\n"
        "</table>\n"
        "<p>Ces mesures sont relevées chaque nuit.</p>");
}

// The third step carries the selected class. The relative link to suivi_techgrrr.pl resolves from
// this page's path, suivi/suivi.pl, to the line features page that registerPages places at
// suivi/suivi_techgrrr.pl.
QByteArray subscribePage() {
    return consolePage(
        "Orvane - Suivi de votre ligne",
        "<h2>Suivi de l'activation de votre ligne</h2>\n"
        "<ul class=\"suivi\">\n"
        "<li><span class=\"bold\">Etape 1</span> - Votre commande a été enregistrée le "
        "02/09/2024.</li>\n"
        "<li><span class=\"bold\">Etape 2</span> - Votre demande de dégroupage a été "
        "transmise à l'opérateur historique.</li>\n"
        "<li class=\"selected\"><span class=\"bold\">Etape 3</span> - Votre ligne est en cours de\n"
        "  raccordement à notre équipement (<a href=\"aide.pl?rubrique=raccordement\">en savoir "
        "plus</a>).</li>\n"
        "<li>Vous pouvez déjà consulter les <a href=\"suivi_techgrrr.pl\">caractéristiques de "
        "votre ligne</a>.</li>\n"
        "<li><span class=\"bold\">Etape 4</span> - Votre Orvabox vous est expédiée.</li>\n"
        "<li><span class=\"bold\">Etape 5</span> - Votre ligne est active.</li>\n"
        "</ul>");
}

// Each month row links twice to facture.pl?mois=yyyyMM, which resolves from
// conso/liste-factures.pl to conso/facture.pl, where the handler in registerPages reads mois. The
// last row has no link and an empty amount cell. The detail link resolves to
// conso/suivi_conso_tel.pl, whose fixed page ignores the query.
QByteArray invoiceListPage() {
    return consolePage(
        "Orvane - Vos factures",
        "<h2>Liste de vos factures</h2>\n"
        "<p>Cliquez sur un mois pour afficher la facture correspondante.</p>\n"
        "<table class=\"factures\">\n"
        "<tr><td><a href=\"facture.pl?mois=202402\">Février 2024</a></td>\n"
        "    <td><a href=\"facture.pl?mois=202402\">29.99 &euro;</a></td></tr>\n"
        "<tr><td><a href=\"facture.pl?mois=202403\">Mars 2024</a></td>\n"
        "    <td><a href=\"facture.pl?mois=202403\">32.45 &euro;</a></td></tr>\n"
        "<tr><td><a href=\"facture.pl?mois=202405\">Mai 2024</a></td>\n"
        "    <td><a href=\"facture.pl?mois=202405\">35.60 &euro;</a></td></tr>\n"
        "<tr><td><a href=\"facture.pl?mois=202404\">Avril 2024</a></td>\n"
        "    <td><a href=\"facture.pl?mois=202404\">29.99 &euro;</a></td></tr>\n"
        "<tr><td><a href=\"facture.pl?mois=202406\">Juin 2024</a></td>\n"
        "    <td></td></tr>\n"
        "</table>\n"
        "<p><a href=\"suivi_conso_tel.pl?detail=1\">Détail de vos communications</a></p>\n"
        "<p>Les montants sont indiqués TTC.</p>");
}

// This page does not go through consolePage, so it has no header, menu or content block. The month
// bytes are spliced in as received, without Latin-1 conversion, in both the title and the period
// line: for month 202403 the title ends in "202403" and the period line reads "Période : 202403".
// The amount line is the same for every month.
QByteArray invoicePage(const QByteArray& month) {
    const QByteArray body =
        latin1("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
               "<html><head>\n"
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
               "<title>Facture Orvane ") +
        month +
        latin1("</title></head>\n<body>\n<h1>Facture Orvane Haut Débit</h1>\n"
               "<p>Période : ") +
        month +
        latin1("</p>\n<table><tr><td>Abonnement Orvane Haut Débit</td><td>29.99 &euro;</td></tr>"
               "</table>\n<p>Merci de votre confiance.</p>\n</body></html>\n");
    return body;
}

// The TOTAL row matches its lines: 02h14m05s + 00h12m40s + 00h31m02s + 00h02m10s = 02h59m57s, and
// 1.86 + 4.65 + 0.34 = 6.85, with local and national calls included. Unlike the other amounts, the
// total has no euro entity.
QByteArray telephonyPage() {
    return consolePage(
        "Orvane - Votre consommation",
        "<h2>Suivi de votre consommation téléphonique</h2>\n"
        "<p>Consommation de la ligne 09 51 23 45 67 du 01/06/2024 au 18/06/2024</p>\n"
        "<table class=\"conso\">\n"
        "<tr><th>Destination</th><th>Durée</th><th>Montant</th></tr>\n"
        "<tr><td>Appels locaux et nationaux</td><td>02h14m05s</td><td>inclus</td></tr>\n"
        "<tr><td>Vers l'Etranger</td><td>00h12m40s</td><td>1.86&euro;</td></tr>\n"
        "<tr><td>Vers les mobiles</td><td>00h31m02s</td><td>4.65&euro;</td></tr>\n"
        "<tr><td>Vers des numéros spéciaux</td><td>00h02m10s</td><td>0.34&euro;</td></tr>\n"
        "<tr><td><b>TOTAL</b></td><td>02h59m57s</td><td><b>6.85</b></td></tr>\n"
        "</table>");
}

// Same title and heading as telephonyPage, with one paragraph in place of the table; it is served
// for Variant::NoConsumption.
QByteArray emptyTelephonyPage() {
    return consolePage("Orvane - Votre consommation",
                       "<h2>Suivi de votre consommation téléphonique</h2>\n"
                       "<p>Pas de consommation disponible.</p>");
}

// Each pack takes two rows: an icon and name with the monthly price, then a subscription detail
// row whose second cell is empty. The table ends with a row that holds no cells.
QByteArray televisionPage() {
    return consolePage("Orvane - Vos abonnements télévision",
                       "<h2>Vos abonnements télévision</h2>\n"
                       "<table class=\"tv\">\n"
                       "<tr><th>Chaîne / pack</th><th>Tarif mensuel</th></tr>\n"
                       "<tr><td><img src=\"/img/tv_abo_on.gif\" alt=\"\"> Pack Cinéma+</td>"
                       "<td>12.00 &euro;</td></tr>\n"
                       "<tr><td>Souscrit le 12/03/2024, sans engagement</td><td></td></tr>\n"
                       "<tr><td><img src=\"/img/tv_abo_on.gif\" alt=\"\"> Bouquet Sport</td>"
                       "<td>6.50 &euro;</td></tr>\n"
                       "<tr><td>Souscrit le 01/05/2024, engagement 12 mois</td><td></td></tr>\n"
                       "<tr> </tr>\n"
                       "</table>");
}

// Keeps the header row of televisionPage and adds one single-cell row saying there is no option.
QByteArray noTelevisionPage() {
    return consolePage("Orvane - Vos abonnements télévision",
                       "<h2>Vos abonnements télévision</h2>\n"
                       "<table class=\"tv\">\n"
                       "<tr><th>Chaîne / pack</th><th>Tarif mensuel</th></tr>\n"
                       "<tr><td>Vous n'avez souscrit à aucune option.</td></tr>\n"
                       "</table>");
}

// A whole document without consolePage's frame, content block or charset meta. registerPages
// serves it at every account path under Variant::ErrorPages.
QByteArray unavailablePage() {
    return latin1("<html><head><title>Orvane - Service indisponible</title></head>\n"
                  "<body><h1>Service momentanément indisponible</h1>\n"
                  "<p>Veuillez nous excuser, réessayez dans quelques minutes.</p>\n"
                  "</body></html>\n");
}

// Registration goes through a hash insert in the simulator, so calling this again with another
// variant replaces the pages registered before at the same paths.
void registerPages(ConsoleSimulator& simulator, Variant variant) {
    const bool unavailable = variant == Variant::ErrorPages;
    // The builder's page is computed before page is called, even when the unavailable page takes
    // its place.
    const auto page = [unavailable](QByteArray normal) {
        return unavailable ? unavailablePage() : normal;
    };
    // These five pages are fixed bytes chosen now. The simulator serves them only to requests that
    // carry the tokens of an open session.
    simulator.setConsolePage("suivi/suivi_techgrrr.pl", page(lineFeaturesPage()));
    simulator.setConsolePage("suivi/suivi.pl", page(subscribePage()));
    simulator.setConsolePage("conso/liste-factures.pl", page(invoiceListPage()));
    simulator.setConsolePage(
        "conso/suivi_conso_tel.pl",
        page(variant == Variant::NoConsumption ? emptyTelephonyPage() : telephonyPage()));
    simulator.setConsolePage(
        "conso/suivi_conso_tv.pl",
        page(variant == Variant::NoSubscription ? noTelevisionPage() : televisionPage()));
    // The invoice uses a handler rather than fixed bytes because its content depends on the
    // request's decoded mois value. unavailable is captured by value, so the variant holds for
    // this handler until it is registered again.
    simulator.setConsoleHandler(
        "conso/facture.pl", [unavailable](const ConsoleSimulator::Received& request) -> QByteArray {
            return unavailable ? unavailablePage() : invoicePage(request.query.value("mois"));
        });
}

} // namespace sim::account
