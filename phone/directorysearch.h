#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class FormQuery;

// The maker's telephone directory: a search by name and place, or in reverse by number.

// What the user typed on the directory page.
struct DirectoryCriteria {
    QString lastName;   // leNom
    QString firstName;  // lePrenom
    QString department; // leDept
    QString postcode;   // leCP
    QString town;       // leVille
    QString number;     // leNumOrvabox
};

// The ten digits of a number the directory can look up, or "": blanks, dots and dashes between
// them are dropped ("01 45 67 89 12"), anything else is no number ("Numéro masqué").
QString directoryNumber(const QString& text);

// The search to send, relative to the maker's base: in reverse ("annu/inverse.php5", tel) when
// the number is ten digits (blanks, dots and dashes between them allowed), otherwise by name
// ("annu/annuaire.php5", lname, fname, dep, cp, town), which needs a surname and a département,
// a postcode or a town; nothing when it lacks them.
std::optional<FormQuery> directorySearch(const DirectoryCriteria& criteria);
inline const QString kMissingCriteria = QStringLiteral(
    "Vous devez entrer obligatoirement :\nun nom et soit un département, soit un code postal, "
    "soit une ville.");

// The answer: an INI document in UTF-8 holding either an array ANNUAIRE of
// entries (NOM, NUMERO, ADRESSE, VILLE, then "size") or a key ERROR.
//
// The answer is read from its bytes, not through QSettings: QSettings reads an unquoted value
// holding a comma as a list (whose text is then empty) and drops what follows a ";", and the
// maker's server writes addresses such as "12, rue de la Paix" unquoted.

struct DirectoryEntry {
    QString name;    // NOM
    QString number;  // NUMERO
    QString address; // ADRESSE
    QString town;    // VILLE

    bool operator==(const DirectoryEntry&) const = default;
};

struct DirectoryAnswer {
    // Entries 1 to "size" that the answer holds, in order; a missing key reads as empty. An
    // announced size larger than what the answer holds shows only what it holds.
    QList<DirectoryEntry> entries;
    QString error; // ERROR, shown when there is no entry ("" when absent)

    bool operator==(const DirectoryAnswer&) const = default;
};

DirectoryAnswer readDirectoryAnswer(const QByteArray& ini);
// More than an answer of the directory ever holds; the rest of a longer one is not read.
inline constexpr qint64 kMaxDirectoryAnswer = 4 * 1024 * 1024;

// The result view's document: a centred message, or a table of two rows per entry (name and
// number, address and town). Every value is escaped: names holding "<" or "&" show as written.
QString directoryResultHtml(const DirectoryAnswer& answer);

// What the directory page shows for an answer: "teResultat" as rows [NOM, NUMERO] then
// [ADRESSE, VILLE] per entry, or [[message]]; "pAnnuaire" true (an answer enables the page).
QJsonObject directoryView(const DirectoryAnswer& answer);
