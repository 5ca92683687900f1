#include "demo.h"

#include "accounts.h"
#include "consolesimulator.h"
#include "formsubmission.h"
#include "options.h"
#include "settings.h"
#include "speedtestserver.h"

#include <QDir>
#include <QTextStream>

namespace {

constexpr qint64 kDemoDownloadRate = 2 * 1000 * 1000;
constexpr qint64 kDemoUploadRate = 1000 * 1000;

} // namespace

DemoEnvironment::DemoEnvironment(QObject* parent)
    : QObject(parent)
    , profile(QDir::tempPath() + QStringLiteral("/kivano-demo-XXXXXX"))
    , sim(std::make_unique<ConsoleSimulator>()) {}

DemoEnvironment::~DemoEnvironment() = default;

bool DemoEnvironment::start() {
    QTextStream err(stderr);
    if (!profile.isValid()) {
        err << "Kivano : impossible de créer le profil de démonstration.\n";
        return false;
    }
    if (!sim->start()) {
        err << "Kivano : impossible de démarrer le simulateur de démonstration.\n";
        return false;
    }
    setUserDataPathOverride(profile.path() + QStringLiteral("/.Kivano"));
    overrideSettingForThisRun(Setting::ConsoleBase, sim->consoleBase().toString());
    overrideSettingForThisRun(Setting::ConsoleLoginUrl, sim->consoleLoginUrl().toString());
    overrideSettingForThisRun(Setting::MakerBase, sim->makerBase().toString());
    overrideSettingForThisRun(Setting::SpeedTestServer, sim->speedTestBase().toString());
    // A line of 2 MB/s down and 1 MB/s up: the download takes its whole 12 s.
    sim->speedTest()->setDownloadRate(kDemoDownloadRate);
    sim->speedTest()->sink()->setReadRate(kDemoUploadRate);
    fillProfile();
    // What the windows send, so a person trying the demo sees it.
    connect(sim.get(), &ConsoleSimulator::formSubmitted, this,
            [](const ConsoleSimulator::Received& request) {
                QTextStream(stderr)
                    << "Formulaire reçu : " << sim::describeFormSubmission(request) << Qt::endl;
            });
    return true;
}

void DemoEnvironment::fillProfile() {
    const OrvaneAccount demo{QString::fromLatin1(ConsoleSimulator::demoLogin()),
                             QString::fromLatin1(ConsoleSimulator::demoPassword()), 1};
    storeOrvaneAccounts({demo});
    setCurrentIdentity(demo);

    const QString domain = readSetting(Setting::MailDomain).toString();
    saveMailAccount(QStringLiteral("camille.demo@") + domain, QStringLiteral("demo"),
                    readSetting(Setting::ImapHost).toString());
    saveMailAccount(QStringLiteral("famille.demo@") + domain, QStringLiteral("demo"),
                    readSetting(Setting::ImapHost).toString());
    // The demo never sends the first-launch notice on the user's behalf.
    writeSetting(Setting::FirstLaunch, true);
    // What the demo saves by default stays in the profile: invoices, recordings, dial-up peers
    // (the start-at-login entry follows throwAwayProfileRoot() by itself).
    const QString root = profile.path();
    for (const char* folder : {"Factures", "Enregistrements", "ppp/peers"})
        QDir(root).mkpath(QLatin1String(folder));
    writeSetting(Setting::InvoicesPath, QString(root + QStringLiteral("/Factures")));
    writeSetting(Setting::RecordPath, QString(root + QStringLiteral("/Enregistrements")));
    Options::instance()->sync();
}
