/*
 * Sets up the --demo run. A temporary profile and an embedded console simulator are created with
 * the object. start() then points each server setting at the simulator for this run only, and
 * fills the profile with accounts, mailboxes, television data and notices. It also publishes an
 * update signed with a fresh key. The profile folder lasts as long as the object. The helpers
 * called from start() rely on the user data path having already been moved into the profile.
 */
#include "demo.h"

#include "accounts.h"
#include "channelserver.h"
#include "consolesimulator.h"
#include "emailpages.h"
#include "favorites.h"
#include "formsubmission.h"
#include "imapresponder.h"
#include "notify.h"
#include "notifypages.h"
#include "options.h"
#include "programupdater.h"
#include "recordstore.h"
#include "recordtexts.h"
#include "settings.h"
#include "speedtestserver.h"
#include "updateinstaller.h"
#include "updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sodium.h>

namespace {

// Rates are in bytes per second: 2 * 1000 * 1000 is 2,000,000, a decimal 2 MB/s, and 1000 * 1000
// is 1,000,000.
constexpr qint64 kDemoDownloadRate = 2 * 1000 * 1000;
constexpr qint64 kDemoUploadRate = 1000 * 1000;

} // namespace

// QTemporaryDir replaces the six X's with a unique suffix and removes the folder when destroyed,
// which discards the whole demo profile with this object.
DemoEnvironment::DemoEnvironment(QObject* parent)
    : QObject(parent)
    , profile(QDir::tempPath() + QStringLiteral("/kivano-demo-XXXXXX"))
    , sim(std::make_unique<ConsoleSimulator>()) {}

DemoEnvironment::~DemoEnvironment() = default;

// Both failure checks come before any setting is overridden, so a failed start leaves every server
// setting as it was.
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
    // The user data path is moved into the profile before any write below, so what fillProfile and
    // serveNotices write follows it.
    setUserDataPathOverride(profile.path() + QStringLiteral("/.Kivano"));
    overrideSettingForThisRun(Setting::ConsoleBase, sim->consoleBase().toString());
    overrideSettingForThisRun(Setting::ConsoleLoginUrl, sim->consoleLoginUrl().toString());
    overrideSettingForThisRun(Setting::MakerBase, sim->makerBase().toString());
    overrideSettingForThisRun(Setting::ChannelServer, sim->channelServerBase().toString());
    overrideSettingForThisRun(Setting::SpeedTestServer, sim->speedTestBase().toString());
    overrideSettingForThisRun(Setting::ImapHost, QStringLiteral("127.0.0.1"));
    // The port is read back from the simulator's IMAP responder rather than fixed, and stored as
    // an int.
    overrideSettingForThisRun(Setting::ImapPort, int(sim->imapResponder()->port()));
    // The creation path is resolved against the console base, so the mailbox creation page is
    // served by the same local simulator.
    overrideSettingForThisRun(
        Setting::MailboxCreationUrl,
        sim->consoleBase().resolved(QUrl(QLatin1String(sim::email::kCreationPath))).toString());
    overrideSettingForThisRun(Setting::WebmailBase, sim::email::webmailBase(*sim).toString());
    // A line of 2 MB/s down and 1 MB/s up: the download takes its whole 12 s.
    sim->speedTest()->setDownloadRate(kDemoDownloadRate);
    // The upload rate is applied as the read rate of the speed test's sink, which limits how fast
    // uploaded bytes are taken in.
    sim->speedTest()->sink()->setReadRate(kDemoUploadRate);
    // Runs after the overrides because fillProfile reads the ImapHost setting back, getting
    // 127.0.0.1.
    fillProfile();
    // What the windows send, so a person trying the demo sees it.
    connect(sim.get(), &ConsoleSimulator::formSubmitted, this,
            [](const ConsoleSimulator::Received& request) {
                QTextStream(stderr)
                    << "Formulaire reçu : " << sim::describeFormSubmission(request) << Qt::endl;
            });
    serveNotices();
    // A missing update is only reported: the demo still starts and true is returned.
    if (!serveSignedUpdate())
        err << "Kivano : la mise à jour de démonstration n'est pas disponible.\n";
    return true;
}

// The copy sits inside the profile, so it goes when the profile is removed.
QString DemoEnvironment::programCopyPath() const {
    return profile.path() + QStringLiteral("/programme/kivano");
}

// The advertisement first; once it is closed, a notice of each kind and the program update,
// which asks first (the simulated voicemail holds messages too).
void DemoEnvironment::serveNotices() {
    const QDateTime now = QDateTime::currentDateTime().addSecs(-600);
    const QString maker = sim->makerBase().toString();
    sim->setMakerPage(
        sim::notify::kNoticePath,
        sim::notify::NoticeFileBuilder()
            .advertisement(3, now, maker + QLatin1String(sim::notify::kAdvertisementPath),
                           QStringLiteral("400x400"))
            .program(QStringLiteral("4.1"), maker + QStringLiteral("update/kivano%1"),
                     QStringLiteral("Kivano 4.1 est disponible : <a href=\"%1\">l'installer</a>"))
            .dated("MAJORVABOX", 7, now,
                   QStringLiteral("Nouveau micrologiciel pour votre Orvabox : redémarrez-la cette "
                                  "nuit, elle se mettra à jour."))
            .dated("ACTUORVANE", 7, now,
                   QStringLiteral("Orvane double le débit montant, sans supplément. <a "
                                  "href=\"http://www.orvane.example/actualites\">En savoir "
                                  "plus</a>"))
            .dated("MSGEQUIPE", 7, now,
                   QStringLiteral("Merci d'utiliser Kivano ! Vos remarques sont les bienvenues, "
                                  "écrivez-nous."))
            .bytes());
    writeSetting(Setting::NotifyKivano, true);
}

// A small program answering "Kivano 4.1", signed with a key made for this run; its link
// installs it over a copy of this program inside the throw-away profile.
bool DemoEnvironment::serveSignedUpdate() {
    // sodium_init returns -1 on failure and 0 or 1 otherwise, so only a negative result abandons
    // the update.
    if (sodium_init() < 0)
        return false;
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    // A new key pair each run; the public key is installed for this run only below, so the
    // signature checks against it alone.
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
    const QByteArray program = "#!/bin/sh\necho 'Kivano 4.1'\n";
    QByteArray signature(crypto_sign_BYTES, '\0');
    // A detached signature over the exact script bytes; passing nullptr skips the length output,
    // which is crypto_sign_BYTES.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(program.constData()),
                         quint64(program.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    UpdateSignature::setPublicKeyForThisRun(publicKey);
    // The program and its .sig are served under this platform-suffixed path, the signature as
    // base64 with a trailing newline.
    const QByteArray path = "update/kivano" + UpdateInstaller::platformSuffix().toLatin1();
    sim->setMakerPage(path, program, "application/octet-stream");
    sim->setMakerPage(path + ".sig", signature.toBase64() + '\n');

    // The copy's folder is created first; if that or the copy fails, false is returned and the
    // updater's executable path is left unchanged.
    if (!QDir().mkpath(QFileInfo(programCopyPath()).absolutePath()) ||
        !QFile::copy(QCoreApplication::applicationFilePath(), programCopyPath()))
        return false;
    // From here on the updater works on the profile's copy rather than on the running executable.
    Notify::instance(nullptr)->updater()->setExecutablePath(programCopyPath());
    return true;
}

void DemoEnvironment::fillProfile() {
    // Login and password are the simulator's demo credentials; this single account is stored and
    // also made the current identity.
    const OrvaneAccount demo{QString::fromLatin1(ConsoleSimulator::demoLogin()),
                             QString::fromLatin1(ConsoleSimulator::demoPassword()), 1};
    storeOrvaneAccounts({demo});
    setCurrentIdentity(demo);

    // One demo mailbox holds three unread messages, the other none.
    sim->imapResponder()->setMailbox("camille.demo", "demo", {11, 12, 13});
    // Both mailboxes use the password demo, the same one saved with each account below; the empty
    // list leaves famille.demo with no messages.
    sim->imapResponder()->setMailbox("famille.demo", "demo", {});
    // Read after the overrides in start(), so the host saved with both accounts is 127.0.0.1.
    const QString domain = readSetting(Setting::MailDomain).toString();
    saveMailAccount(QStringLiteral("camille.demo@") + domain, QStringLiteral("demo"),
                    readSetting(Setting::ImapHost).toString());
    saveMailAccount(QStringLiteral("famille.demo@") + domain, QStringLiteral("demo"),
                    readSetting(Setting::ImapHost).toString());
    fillTelevision();
    // The demo never sends the first-launch notice on the user's behalf.
    writeSetting(Setting::FirstLaunch, true);
    // What the demo saves by default stays in the profile: invoices, recordings, dial-up peers
    // (the start-at-login entry follows throwAwayProfileRoot() by itself).
    const QString root = profile.path();
    // mkpath also creates the intermediate ppp folder for ppp/peers.
    for (const char* folder : {"Factures", "Enregistrements", "ppp/peers"})
        QDir(root).mkpath(QLatin1String(folder));
    writeSetting(Setting::InvoicesPath, QString(root + QStringLiteral("/Factures")));
    writeSetting(Setting::RecordPath, QString(root + QStringLiteral("/Enregistrements")));
    // Called once after all the writes above.
    Options::instance()->sync();
}

// A favourite channel, a weekly schedule and a recording folder holding finished files (the
// simulator's own stream, so that they play).
void DemoEnvironment::fillTelevision() {
    const ChannelServer* channels = sim->channelServer();
    // The single favourite streams service 202 from the simulator's channel server.
    saveFavoriteChannels(
        {{QStringLiteral("Canal Horizon"), channels->streamUrl(QStringLiteral("202")).toString()}});

    const QString folder = profile.path() + QStringLiteral("/Vidéos");
    QDir().mkpath(folder);
    writeSetting(Setting::RecordPath, folder);
    const QDate today = QDate::currentDate();
    const struct {
        const char* service;
        const char* name;
        int daysAgo;
        QTime start;
    } finished[] = {{"201", "Orvane Une", 1, QTime(20, 45)},
                    {"617", "Musique Live", 2, QTime(18, 0)},
                    {"412", "Planète Sport", 3, QTime(21, 0)}};
    // Each file is named by recordFileName from its service query, channel name, a date daysAgo
    // before today and its start time (Orvane Une, yesterday at 20:45, for the first), and holds
    // the channel server's stream bytes.
    for (const auto& file : finished) {
        QFile recording(
            recordFileName(folder, QStringLiteral("?service=") + QLatin1String(file.service),
                           QString::fromUtf8(file.name), today.addDays(-file.daysAgo), file.start));
        // A file that cannot be opened is skipped without a message.
        if (recording.open(QIODevice::WriteOnly))
            recording.write(ChannelServer::streamBytes());
    }

    Record weekly;
    weekly.channel = QStringLiteral("Orvane Une");
    weekly.url = channels->streamUrl(QStringLiteral("201")).toString();
    weekly.weekly = 1;
    weekly.days = QStringLiteral("12345");
    weekly.hstart = QTime(20, 45);
    weekly.hstop = QTime(21, 30);
    // The weekly record's file name is built with a null QDate rather than a particular day.
    weekly.path = recordFileName(folder, weekly.url, weekly.channel, QDate(), weekly.hstart);
    saveStoredRecords({&weekly});
}
