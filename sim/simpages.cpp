/*
 * Builds the simulated pages as complete HTML 4.01 documents in Latin-1 bytes. Each public
 * function writes a body from literals and passes it, with a title, to page(), which adds one
 * shared head declaring iso-8859-1 and the closing tags. Only firstLaunchNotice() returns raw text
 * outside that wrapper.
 */
#include "simpages.h"

#include <QString>

namespace sim::pages {

namespace {

// Pages are written here in UTF-8 source and served in Latin-1, as the console does.
QByteArray latin1(const char* utf8) {
    // QString::toLatin1 turns characters outside Latin-1 into '?', so every literal here must stay
    // within that range.
    return QString::fromUtf8(utf8).toLatin1();
}

// The body is taken as bytes already converted and appended unchanged; only the title goes through
// latin1() here.
QByteArray page(const char* title, const QByteArray& latin1Body) {
    return latin1("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                  "<html><head>\n"
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
                  "<title>") +
           latin1(title) + latin1("</title></head>\n<body>\n") + latin1Body +
           latin1("\n</body></html>\n");
}

} // namespace

QByteArray loginForm(bool refused) {
    // With refused set, the message sits between the heading and the form; otherwise the empty
    // array adds nothing.
    const QByteArray message =
        refused ? latin1("<p class=\"erreur\">Identifiant ou mot de passe incorrect</p>\n")
                : QByteArray();
    return page("Orvane - Espace abonné",
                latin1("<h1>Espace abonné</h1>\n") + message +
                    latin1("<form method=\"get\" action=\"/login/login.pl\">\n"
                           "<p>Identifiant : <input type=\"text\" name=\"login\"></p>\n"
                           "<p>Mot de passe : <input type=\"password\" name=\"pass\"></p>\n"
                           "<p><input type=\"submit\" value=\"Se connecter\"></p>\n"
                           "</form>"));
}

QByteArray sessionExpired() {
    return page("Orvane - Session expirée",
                latin1("<p>Votre session a expiré. Veuillez vous identifier à nouveau.</p>"));
}

QByteArray notFound() {
    return page("404 - Page introuvable",
                latin1("<h1>Page introuvable</h1>\n<p>La page demandée n'existe pas.</p>"));
}

QByteArray moved(const QByteArray& location) {
    // location is copied into the href byte for byte, with no escaping or conversion.
    return page("Document déplacé", latin1("<p>Ce document se trouve <a href=\"") + location +
                                        latin1("\">ici</a>.</p>"));
}

QByteArray home() {
    return page(
        "Orvane - Accueil de votre espace abonné",
        latin1(
            "<h1>Bienvenue dans votre espace abonné</h1>\n"
            "<ul>\n"
            "<li><a href=\"suivi/suivi.pl\">Suivre l'activation de votre ligne</a></li>\n"
            "<li><a href=\"suivi/suivi_techgrrr.pl\">Caractéristiques de votre ligne</a></li>\n"
            "<li><a href=\"conso/liste-factures.pl\">Vos factures et votre consommation</a></li>\n"
            "<li><a href=\"admin/tel/adminservice.pl\">Téléphonie : services et "
            "messagerie vocale</a></li>\n"
            "<li><a href=\"admin/obxcfg/obxcfg.pl?&amp;tpl=router\">Paramètres de votre "
            "Orvabox</a></li>\n"
            "</ul>\n"
            "<p>Numéro d'assistance : 3245 (appel non surtaxé depuis votre ligne Orvane).</p>"));
}

QByteArray firstLaunchNotice() {
    // Plain key=value text, not an HTML page, so it does not go through page().
    return "[FIRST]\nOk=1\n";
}

} // namespace sim::pages
