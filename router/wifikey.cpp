/*
 * Generates and checks Wi-Fi keys for the console's protection types. Each type's alphabet and
 * length are chosen so that every generated key passes the same checks as a typed one. WEP gives
 * 10 upper-case hexadecimal digits; WPA gives 63 printable ASCII characters.
 */
#include "wifikey.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

const QString kWepAlphabet = QStringLiteral("0123456789ABCDEF");
const QString kWpaAlphabet = QStringLiteral(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "1234567890_\\-;.?,:!%*^&~{}()|@=+<>");

bool isWepDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Lower-case hexadecimal digits are refused by isWepDigit.
bool isWepKey(const QString& key) {
    if (key.size() != 10 && key.size() != 26)
        return false;
    return std::all_of(key.cbegin(), key.cend(), isWepDigit);
}

// What Wi-Fi accepts as a passphrase.
bool isWpaKey(const QString& key) {
    if (key.size() < 8 || key.size() > 63)
        return false;
    return std::all_of(key.cbegin(), key.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

} // namespace

// Codes 1 to 4 are the enum's own values, so the cast keeps their meaning; anything else, 0
// included, becomes None.
WifiKeyType wifiKeyTypeFromCode(int code) {
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
        return WifiKeyType(code);
    default:
        return WifiKeyType::None;
    }
}

bool isWpa(WifiKeyType type) {
    return type == WifiKeyType::WpaTkip || type == WifiKeyType::WpaAesCcmp ||
           type == WifiKeyType::WpaTkipAes;
}

QString wifiKeyAlphabet(WifiKeyType type) {
    if (type == WifiKeyType::Wep)
        return kWepAlphabet;
    return isWpa(type) ? kWpaAlphabet : QString();
}

int generatedWifiKeyLength(WifiKeyType type) {
    if (type == WifiKeyType::Wep)
        return 10;
    return isWpa(type) ? 63 : 0;
}

// For None the alphabet is empty and the length 0, so the loop never draws and the result is
// empty.
QString generateWifiKey(WifiKeyType type) {
    const QString alphabet = wifiKeyAlphabet(type);
    const int length = generatedWifiKeyLength(type);
    QString key;
    key.reserve(length);
    QRandomGenerator* source = QRandomGenerator::system();
    // bounded(n) gives an index from 0 to n - 1, each character equally likely.
    for (int i = 0; i < length; ++i)
        key += alphabet.at(int(source->bounded(quint32(alphabet.size()))));
    return key;
}

std::optional<QString> wifiKeyProblem(WifiKeyType type, const QString& key) {
    if (type == WifiKeyType::Wep) {
        if (!isWepKey(key))
            return kInvalidWepKeyMessage;
        return std::nullopt;
    }
    // Non-WEP types, None included, are judged as WPA first, so an invalid key is reported before
    // a missing type.
    if (!isWpaKey(key))
        return kInvalidWpaKeyMessage;
    if (type == WifiKeyType::None)
        return kNoKeyTypeMessage;
    return std::nullopt;
}
