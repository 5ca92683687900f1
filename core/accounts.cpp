/*
 * Keeps console accounts, mailboxes, the current identity and proxy settings in the Options
 * settings object. The two account lists are settings arrays whose elements share the user name
 * and password keys and differ in a third, and every lookup goes through findByUserName, which
 * ignores case. Passwords go in through storedPassword, and each function that returns one decodes
 * it with passwordFromStore; selectOrvaneAccount and removal copy the stored form unchanged.
 */
#include "accounts.h"

#include "options.h"
#include "settings.h"

namespace {

// Keys inside each array element: both lists use the first two, and each list uses one of the last
// two.
const QString kUserName = QStringLiteral("UserName");
const QString kPassword = QStringLiteral("Password");
const QString kConnexion = QStringLiteral("Connexion");
const QString kServer = QStringLiteral("Server");

// The third field of an element: "Connexion" for console accounts, "Server" for mailboxes.
// Values are moved as stored, passwords still scrambled.
struct StoredElement {
    QVariant userName;
    QVariant password;
    QVariant third;
};

// Gives the index of the first element whose user name equals `userName` ignoring case, or -1 when
// none does or the list is absent; of two entries differing only in case, the lower index wins.
// The array is closed before returning, so later settings calls are not made inside it.
int findByUserName(const QString& list, const QString& userName) {
    QSettings* settings = Options::instance();
    const QString wanted = userName.toLower();
    int found = -1;
    const int size = settings->beginReadArray(list);
    for (int i = 0; i < size && found < 0; ++i) {
        settings->setArrayIndex(i);
        if (settings->value(kUserName).toString().toLower() == wanted)
            found = i;
    }
    settings->endArray();
    return found;
}

// Returns every element's three values as raw variants, in stored order; the callers convert them
// and decode the passwords.
QList<StoredElement> storedElements(const QString& list, const QString& thirdKey) {
    QSettings* settings = Options::instance();
    QList<StoredElement> elements;
    const int size = settings->beginReadArray(list);
    for (int i = 0; i < size; ++i) {
        settings->setArrayIndex(i);
        elements.append(
            {settings->value(kUserName), settings->value(kPassword), settings->value(thirdKey)});
    }
    settings->endArray();
    return elements;
}

QStringList userNames(const QString& list) {
    QSettings* settings = Options::instance();
    QStringList names;
    const int size = settings->beginReadArray(list);
    for (int i = 0; i < size; ++i) {
        settings->setArrayIndex(i);
        names << settings->value(kUserName).toString();
    }
    settings->endArray();
    return names;
}

// The settings file is UTF-8, and its reader drops a byte-order mark that opens a value.
bool survivesSettingsFile(const QString& text) {
    // A round trip through UTF-8 changes any unit UTF-8 cannot carry, such as an unpaired
    // surrogate, so the comparison fails and the caller falls back to the byte-array form.
    return !text.startsWith(QChar(0xFEFF)) && QString::fromUtf8(text.toUtf8()) == text;
}

// Removal moves the last element into the hole, so the list stays dense.
void removeByUserName(const QString& list, const QString& thirdKey, const QString& userName) {
    const int index = findByUserName(list, userName);
    if (index < 0)
        return;
    QSettings* settings = Options::instance();
    // The index was found, so the list has at least one element and last is at least 0. When index
    // equals last, as in a one-element list, the element is copied onto itself and then removed.
    const int last = settings->beginReadArray(list) - 1;
    settings->setArrayIndex(last);
    const StoredElement moved{settings->value(kUserName), settings->value(kPassword),
                              settings->value(thirdKey)};
    settings->endArray();

    // The given size, one less than before, is what endArray writes as the list's new size.
    settings->beginWriteArray(list, last);
    settings->setArrayIndex(index);
    settings->setValue(kUserName, moved.userName);
    settings->setValue(kPassword, moved.password);
    settings->setValue(thirdKey, moved.third);
    settings->setArrayIndex(last);
    // An empty key removes every key of the current element, the old last one, so its password
    // does not remain past the new end.
    settings->remove(QString());
    settings->endArray();
}

} // namespace

// Units up to U+001F stay; any other unit u becomes 0x1001F - u, which keeps it within 0x0020 to
// 0xFFFF and undoes itself. Example: 'A', 0x0041, becomes 0xFFDE, and 0x1001F - 0xFFDE gives
// 0x0041 again. The length never changes.
QString scramble(const QString& text) {
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        result[i] = QChar(unit <= 0x1F ? unit : char16_t(0x1001F - unit));
    }
    return result;
}

QVariant storedPassword(const QString& password) {
    const QString scrambled = scramble(password);
    if (survivesSettingsFile(scrambled))
        return scrambled;
    // Each unit is written low byte first, so 0xD83C becomes the bytes 3C D8. The result is a
    // QByteArray variant, which passwordFromStore recognises by its type.
    QByteArray units;
    units.reserve(scrambled.size() * 2);
    for (const QChar c : scrambled)
        units.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return units.toBase64();
}

QString passwordFromStore(const QVariant& stored) {
    // Any other type is read as scrambled text; an invalid variant for a missing key gives an
    // empty string, which stays empty.
    if (stored.typeId() != QMetaType::QByteArray)
        return scramble(stored.toString());
    const QByteArray units = QByteArray::fromBase64(stored.toByteArray());
    // Two bytes make one unit, and an odd trailing byte is ignored: five bytes give two units.
    QString scrambled(units.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        scrambled[i] = QChar(char16_t(uchar(units[2 * i]) | uchar(units[2 * i + 1]) << 8));
    return scramble(scrambled);
}

OrvaneAccount currentIdentity() {
    return {readSetting(Setting::IdentifyLogin).toString(),
            passwordFromStore(readSetting(Setting::IdentifyPassword)),
            readSetting(Setting::IdentifyConnexion).toInt()};
}

void setCurrentIdentity(const OrvaneAccount& account) {
    writeSetting(Setting::IdentifyLogin, account.userName);
    writeSetting(Setting::IdentifyPassword, storedPassword(account.password));
    writeSetting(Setting::IdentifyConnexion, account.connexion);
}

ProxySettings proxySettings() {
    return {readSetting(Setting::ProxyEnabled).toBool(), readSetting(Setting::ProxyHost).toString(),
            readSetting(Setting::ProxyPort).toInt(), readSetting(Setting::ProxyLogin).toString(),
            passwordFromStore(readSetting(Setting::ProxyPassword))};
}

int findOrvaneAccount(const QString& userName) {
    return findByUserName(QLatin1String(SettingLists::OrvaneAccounts), userName);
}

QStringList orvaneAccountNames() {
    return userNames(QLatin1String(SettingLists::OrvaneAccounts));
}

QList<OrvaneAccount> orvaneAccounts() {
    QList<OrvaneAccount> accounts;
    for (const StoredElement& element :
         storedElements(QLatin1String(SettingLists::OrvaneAccounts), kConnexion))
        accounts.append({element.userName.toString(), passwordFromStore(element.password),
                         element.third.toInt()});
    return accounts;
}

void storeOrvaneAccounts(const QList<OrvaneAccount>& accounts) {
    QSettings* settings = Options::instance();
    const QString list = QLatin1String(SettingLists::OrvaneAccounts);
    // Elements past the new end would keep removed accounts' passwords in the file.
    settings->remove(list);
    // Indices 0 to n-1 are written, and endArray records n as the size.
    settings->beginWriteArray(list, int(accounts.size()));
    for (int i = 0; i < accounts.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(kUserName, accounts.at(i).userName);
        settings->setValue(kPassword, storedPassword(accounts.at(i).password));
        settings->setValue(kConnexion, accounts.at(i).connexion);
    }
    settings->endArray();
}

void selectOrvaneAccount(const QString& userName) {
    const int index = findOrvaneAccount(userName);
    // An unknown user name leaves the current identity unchanged.
    if (index < 0)
        return;
    QSettings* settings = Options::instance();
    settings->beginReadArray(QLatin1String(SettingLists::OrvaneAccounts));
    settings->setArrayIndex(index);
    const StoredElement chosen{settings->value(kUserName), settings->value(kPassword),
                               settings->value(kConnexion)};
    settings->endArray();
    // The password is copied in its stored form, not transformed again.
    writeSetting(Setting::IdentifyLogin, chosen.userName);
    writeSetting(Setting::IdentifyPassword, chosen.password);
    writeSetting(Setting::IdentifyConnexion, chosen.third);
}

void removeOrvaneAccount(const QString& userName) {
    removeByUserName(QLatin1String(SettingLists::OrvaneAccounts), kConnexion, userName);
}

int findMailAccount(const QString& userName) {
    return findByUserName(QLatin1String(SettingLists::MailAccounts), userName);
}

QStringList mailAccountNames() {
    return userNames(QLatin1String(SettingLists::MailAccounts));
}

QList<MailAccount> mailAccounts() {
    QList<MailAccount> accounts;
    for (const StoredElement& element :
         storedElements(QLatin1String(SettingLists::MailAccounts), kServer))
        accounts.append({element.userName.toString(), passwordFromStore(element.password),
                         element.third.toString()});
    return accounts;
}

void saveMailAccount(const QString& userName, const QString& password, const QString& server) {
    // A user name already present, ignoring case, is overwritten at its index with the new
    // spelling and the size kept; a new one is appended at index size. The size comes from the
    // array's own size key, 0 when missing. Example: two mailboxes and a new name write index 2
    // and make the size 3.
    const int index = findMailAccount(userName);
    QSettings* settings = Options::instance();
    const QString list = QLatin1String(SettingLists::MailAccounts);
    const int size = settings->value(list + QStringLiteral("/size"), 0).toInt();
    settings->beginWriteArray(list, index < 0 ? size + 1 : size);
    settings->setArrayIndex(index < 0 ? size : index);
    settings->setValue(kUserName, userName);
    settings->setValue(kPassword, storedPassword(password));
    settings->setValue(kServer, server);
    settings->endArray();
}

void removeMailAccount(const QString& userName) {
    removeByUserName(QLatin1String(SettingLists::MailAccounts), kServer, userName);
}
