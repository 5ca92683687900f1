/*
 * Replaces the stored console account list in the shared settings: one array entry per account,
 * holding the user name, the scrambled password and the connection.
 */
#include "storedaccounts.h"

#include "accounts.h"
#include "options.h"
#include "settings.h"

void storeOrvaneAccounts(const QList<OrvaneAccount>& accounts) {
    QSettings* settings = Options::instance();
    // Removing first drops entries that a longer old list left beyond the new count.
    settings->remove(QLatin1String(SettingLists::OrvaneAccounts));
    settings->beginWriteArray(QLatin1String(SettingLists::OrvaneAccounts), int(accounts.size()));
    for (int i = 0; i < accounts.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("UserName"), accounts[i].userName);
        settings->setValue(QStringLiteral("Password"), scramble(accounts[i].password));
        settings->setValue(QStringLiteral("Connexion"), accounts[i].connexion);
    }
    settings->endArray();
}
