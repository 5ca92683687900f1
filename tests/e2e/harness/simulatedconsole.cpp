/*
 * Starts the console simulator on construction, then writes into the program's settings the
 * simulator's addresses and the first-launch flag. With identity, it also writes the demo account
 * as the single entry of the accounts array and as the identified account.
 */
#include "simulatedconsole.h"

#include "accounts.h"
#include "kivanoprocess.h"
#include "settings.h"

namespace e2e {

// sim is declared before started, so it is already constructed when start() runs here, and started
// keeps whether that start succeeded.
SimulatedConsole::SimulatedConsole()
    : started(sim.start()) {}

void SimulatedConsole::prepare(KivanoProcess& program, bool identity) {
    program.editSettings([this, identity](QSettings& ini) {
        ini.setValue(settingKey(Setting::ConsoleBase), sim.consoleBase().toString());
        ini.setValue(settingKey(Setting::ConsoleLoginUrl), sim.consoleLoginUrl().toString());
        ini.setValue(settingKey(Setting::MakerBase), sim.makerBase().toString());
        ini.setValue(settingKey(Setting::FirstLaunch), true);
        if (!identity)
            return;
        const QString login = QString::fromLatin1(ConsoleSimulator::demoLogin());
        // The password is stored scrambled, and the same scrambled value goes both into the array
        // entry and into the identify keys.
        const QString password = scramble(QString::fromLatin1(ConsoleSimulator::demoPassword()));
        ini.beginWriteArray(QLatin1String(SettingLists::OrvaneAccounts), 1);
        ini.setArrayIndex(0);
        ini.setValue(QStringLiteral("UserName"), login);
        ini.setValue(QStringLiteral("Password"), password);
        ini.setValue(QStringLiteral("Connexion"), 1);
        ini.endArray();
        ini.setValue(settingKey(Setting::IdentifyLogin), login);
        ini.setValue(settingKey(Setting::IdentifyPassword), password);
        ini.setValue(settingKey(Setting::IdentifyConnexion), 1);
    });
}

} // namespace e2e
