/*
 * Serves the directory's two searches on the simulated maker's site from a fixed list of entries.
 * registerPages installs one handler per path, and each handler filters entries() by the request's
 * query items. answer then turns the matches into the INI text, or into the ERROR line when
 * nothing matched, and iniReply wraps that text as a 200 UTF-8 plain-text reply. Nothing is kept
 * between requests, so each call rebuilds and rescans the list.
 */
#include "directorypages.h"

#include "consolesimulator.h"

namespace sim::directory {

namespace {

using Received = ConsoleSimulator::Received;
constexpr char kIniType[] = "text/plain; charset=utf-8";

// Decodes the query item as UTF-8 and collapses runs of whitespace, trimming both ends, so "
// Dupont  " is matched as "Dupont". A missing item gives an empty string, which the callers read
// as no criterion.
QString criterion(const Received& request, const char* name) {
    return QString::fromUtf8(request.query.value(name)).simplified();
}

// Takes the text before the first space of the town, for example "75002" from "75002 Paris", so it
// relies on each town starting with its postcode.
QString postcode(const Entry& entry) {
    return entry.town.section(QLatin1Char(' '), 0, 0);
}

bool matchesName(const Entry& entry, const Received& request) {
    const QString lastName = criterion(request, "lname");
    const QString firstName = criterion(request, "fname");
    const QString department = criterion(request, "dep");
    const QString code = criterion(request, "cp");
    const QString town = criterion(request, "town");
    // A name search needs a last name and at least one place criterion. Without both it matches
    // nothing, and the handler answers ERROR.
    if (lastName.isEmpty() || (department.isEmpty() && code.isEmpty() && town.isEmpty()))
        return false;
    // Name parts match as case-insensitive substrings anywhere in the full name, so lname=dupont
    // finds "Dupont-Moreau Camille", "Dupont Jean" and "Garage Dupont; ...". Adding dep=75 keeps
    // only the two whose postcode starts with 75, while cp must equal the whole postcode.
    return entry.name.contains(lastName, Qt::CaseInsensitive) &&
           (firstName.isEmpty() || entry.name.contains(firstName, Qt::CaseInsensitive)) &&
           (department.isEmpty() || postcode(entry).startsWith(department)) &&
           (code.isEmpty() || postcode(entry) == code) &&
           (town.isEmpty() || entry.town.contains(town, Qt::CaseInsensitive));
}

ConsoleSimulator::Reply iniReply(const QByteArray& body) {
    return {200, kIniType, body};
}

} // namespace

QList<Entry> entries() {
    return {
        {QStringLiteral("Dupont-Moreau Camille"), QStringLiteral("0145678912"),
         QStringLiteral("12, rue de la Paix"), QStringLiteral("75002 Paris")},
        {QStringLiteral("Lefèvre & Fils"), QStringLiteral("0388451230"),
         QStringLiteral("4 place Kléber"), QStringLiteral("67000 Strasbourg")},
        {QStringLiteral("Dupont Jean"), QStringLiteral("0472334455"),
         QStringLiteral("Résidence \"Les Tilleuls\", bât. <B>"), QStringLiteral("69001 Lyon")},
        {QStringLiteral("Martin Inès"), QStringLiteral("0561234567"),
         QStringLiteral("3 impasse des Lilas"), QStringLiteral("31000 Toulouse")},
        {QStringLiteral("Garage Dupont; pièces & services"), QStringLiteral("0678123456"),
         QStringLiteral("ZA des Prés, lot 7"), QStringLiteral("75019 Paris")},
    };
}

QByteArray answer(const QList<Entry>& found) {
    if (found.isEmpty())
        return errorAnswer(QStringLiteral("Aucun abonné ne correspond à votre recherche."));
    QString ini = QStringLiteral("[ANNUAIRE]\n");
    for (int i = 0; i < found.size(); ++i) {
        // Keys are numbered from 1, as in 1\NOM=... Values go in unescaped, so quotes, commas, '&'
        // and '<' in a name or address reach the client as written.
        const QString index = QString::number(i + 1);
        const Entry& entry = found.at(i);
        ini += index + QStringLiteral("\\NOM=") + entry.name + u'\n';
        ini += index + QStringLiteral("\\NUMERO=") + entry.number + u'\n';
        ini += index + QStringLiteral("\\ADRESSE=") + entry.address + u'\n';
        ini += index + QStringLiteral("\\VILLE=") + entry.town + u'\n';
    }
    // The count follows the entries, so with two matches the text ends with
    // "2\VILLE=...\nsize=2\n".
    ini += QStringLiteral("size=") + QString::number(found.size()) + u'\n';
    return ini.toUtf8();
}

QByteArray errorAnswer(const QString& message) {
    return (QStringLiteral("ERROR=") + message + u'\n').toUtf8();
}

void registerPages(ConsoleSimulator& simulator) {
    simulator.setMakerHandler(kSearchPath, [](const Received& request) {
        QList<Entry> found;
        for (const Entry& entry : entries()) {
            if (matchesName(entry, request))
                found.append(entry);
        }
        return iniReply(answer(found));
    });
    simulator.setMakerHandler(kReversePath, [](const Received& request) {
        const QString number = criterion(request, "tel");
        QList<Entry> found;
        for (const Entry& entry : entries()) {
            // The number must equal the stored ten digits exactly. criterion keeps single inner
            // spaces, so "01 45 67 89 12" finds nothing.
            if (entry.number == number)
                found.append(entry);
        }
        return iniReply(answer(found));
    });
}

} // namespace sim::directory
