/*
 * Builds the notification test environment in a fixed order: home, simulator, then a manual clock
 * set to now(). If the simulator fails to start, construction stops early and isReady stays false.
 * Otherwise the server addresses are overridden for this run only, the demo login, scrambled
 * password and connexion 1 are written, and the console serves a voicemail page with zero
 * messages. The destructor undoes the steps in reverse order.
 */
#include "notifyfixture.h"

#include "accounts.h"
#include "notifypages.h"
#include "phttprequest.h"
#include "settings.h"
#include "uialert.h"

#include <QApplication>
#include <QLabel>

NotifyFixture::NotifyFixture()
    : home(std::make_unique<TestHome>())
    , sim(std::make_unique<ConsoleSimulator>())
    , manual(std::make_unique<ManualClock>(now())) {
    // Returning here skips every setting and leaves owner null and ready false, so tests check
    // isReady.
    if (!sim->start())
        return;
    overrideSettingForThisRun(Setting::ConsoleBase, sim->consoleBase().toString());
    overrideSettingForThisRun(Setting::ConsoleLoginUrl, sim->consoleLoginUrl().toString());
    overrideSettingForThisRun(Setting::MakerBase, sim->makerBase().toString());
    writeSetting(Setting::IdentifyLogin, QString::fromLatin1(ConsoleSimulator::demoLogin()));
    writeSetting(Setting::IdentifyPassword,
                 scramble(QString::fromLatin1(ConsoleSimulator::demoPassword())));
    writeSetting(Setting::IdentifyConnexion, 1);
    sim->setConsolePage(sim::notify::kVoicemailPath, sim::notify::voicemailPage(0));
    owner = new QObject;
    // Ready only if the session that instance returns for this owner is actually parented to it.
    // Deleting owner then also deletes the session.
    ready = pHttpRequest::instance(owner)->parent() == owner;
}

NotifyFixture::~NotifyFixture() {
    // Alerts are removed first, and the owner and its session go before the simulator they talk
    // to. Overrides are cleared before the home is removed.
    takeAlerts();
    delete owner;
    sim.reset();
    clearSettingOverrides();
    home.reset();
}

pHttpRequest* NotifyFixture::session() const {
    return pHttpRequest::instance(owner);
}

void NotifyFixture::setNotices(const QByteArray& file) {
    sim->setMakerPage(sim::notify::kNoticePath, file);
}

// Collects the text of each alert's lMessage label, then deletes the alert. An alert without that
// label is deleted but adds no text.
QStringList NotifyFixture::takeAlerts() {
    QStringList messages;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<UIAlert*>(widget)) {
            if (auto* label = alert->findChild<QLabel*>(QStringLiteral("lMessage")))
                messages.append(label->text());
            delete alert;
        }
    }
    return messages;
}
