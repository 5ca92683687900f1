/*
 * Holds the fixed text of the three bulletins and a set of oddly shaped bodies for tests, and
 * serves the three bulletins on the simulator under the paths the header declares. The bulletins
 * are UTF-8 source literals, while the test shapes spell their non-ASCII bytes out as escapes, so
 * each one carries exactly the bytes it names.
 */
#include "networkbulletins.h"

#include "consolesimulator.h"

namespace sim::bulletins {

namespace {

constexpr char kTextType[] = "text/plain; charset=utf-8";

} // namespace

QByteArray networkState() {
    return QByteArrayLiteral(
        "Le réseau Orvane fonctionne normalement.\n"
        "Travaux programmés dans la nuit du 14 au 15 : coupures de quelques minutes possibles "
        "en Bretagne entre 2 h et 5 h.");
}

QByteArray news() {
    return QByteArrayLiteral(
        "<b>Nouveau :</b> la télévision haute définition arrive sur l'Orvabox.\n"
        "Les appels vers les mobiles sont désormais inclus dans toutes les offres.\n"
        "Tous les détails sur <a href=\"http://www.orvane.example/nouveautes\">le site "
        "d'Orvane</a>.");
}

QByteArray boxUpdates() {
    return QByteArrayLiteral(
        "Micrologiciel 1.4.2 de l'Orvabox disponible : meilleure stabilité du Wi-Fi.\n"
        "La mise à jour se fait automatiquement la nuit ; l'Orvabox redémarre une fois.");
}

QByteArray variant(Variant kind) {
    switch (kind) {
    case Variant::TwoLines:
        return "ligne 1\nligne 2";
    case Variant::Crlf:
        return "ligne 1\r\nligne 2";
    case Variant::Nul:
        // The explicit length of 12 is needed because the embedded zero byte would otherwise end
        // the literal after "avant". The 12 bytes are the 5 of "avant", the zero byte, "apr", the
        // two bytes of the accented letter and "s".
        return QByteArray("avant\0apr\xc3\xa8s", 12);
    case Variant::HtmlLink:
        return "<p>Voir <a href=\"http://www.orvane.example/info\">les d\xc3\xa9tails</a></p>";
    case Variant::Empty:
        return QByteArray("");
    case Variant::Latin1:
        return "r\xe9seau \xe9tabli";
    case Variant::Hostile:
        return "<a href=\"javascript:alert(1)\">js</a> <a href=\"file:///etc/passwd\">file</a>"
               "<img src=\"file:///etc/hostname\"><img src=\"image.png\">";
    }
    // Reached only for a value outside the seven enumerators, since the switch handles each of
    // them.
    return {};
}

void registerBulletins(ConsoleSimulator& simulator) {
    simulator.setMakerPage(NetworkStatePath, networkState(), kTextType);
    simulator.setMakerPage(NewsPath, news(), kTextType);
    simulator.setMakerPage(BoxUpdatesPath, boxUpdates(), kTextType);
}

} // namespace sim::bulletins
