#pragma once

#include <QString>

#include <optional>

// Wi-Fi protection types, by the code the console gives them.
enum class WifiKeyType {
    None = 0,
    Wep = 1,
    WpaTkipAes = 2,
    WpaTkip = 3,
    WpaAesCcmp = 4,
};

// The type of a console code; None for an unknown code.
WifiKeyType wifiKeyTypeFromCode(int code);
bool isWpa(WifiKeyType type);

// A new random key for `type`: ten hexadecimal digits for WEP, 63 characters for WPA (letters,
// digits, blanks and signs). Drawn from the system's random source; None gives nothing.
QString generateWifiKey(WifiKeyType type);
// The characters generated keys are made of.
QString wifiKeyAlphabet(WifiKeyType type);
int generatedWifiKeyLength(WifiKeyType type);

// What is wrong with `key` for `type`, in French, or nothing. A WEP key is 10 or 26 digits 0-9
// or upper-case A-F; any other type (none included) needs what a WPA passphrase is: 8 to 63
// printable ASCII characters. The type itself must be chosen.
std::optional<QString> wifiKeyProblem(WifiKeyType type, const QString& key);

inline const QString kInvalidWepKeyMessage = QStringLiteral("Votre clef WEP n'est pas valide.");
inline const QString kInvalidWpaKeyMessage = QStringLiteral("Votre clef WPA n'est pas valide.");
inline const QString kNoKeyTypeMessage =
    QStringLiteral("Vous devez choisir un type de protection.");
