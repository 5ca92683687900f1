#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ConsoleSimulator;

// The maker's telephone directory on the simulated maker's site: a search by name and place
// ("annu/annuaire.php5?lname=&fname=&dep=&cp=&town=") and a reverse search by number
// ("annu/inverse.php5?tel="). Both answer an INI document in UTF-8, written as the maker's
// server writes it: values unquoted (so an address may hold a comma), an array ANNUAIRE of
// entries NOM, NUMERO, ADRESSE, VILLE, or a single key ERROR when nothing matches.
namespace sim::directory {

inline constexpr char kSearchPath[] = "annu/annuaire.php5";
inline constexpr char kReversePath[] = "annu/inverse.php5";

struct Entry {
    QString name;    // NOM
    QString number;  // NUMERO, ten digits
    QString address; // ADRESSE
    QString town;    // VILLE, postcode first
};

// The fictional subscribers of the directory.
QList<Entry> entries();

// The INI answer for a list of entries; nothing found gives the ERROR answer.
QByteArray answer(const QList<Entry>& found);
QByteArray errorAnswer(const QString& message);

// Registers both searches on the maker's site.
void registerPages(ConsoleSimulator& simulator);

} // namespace sim::directory
