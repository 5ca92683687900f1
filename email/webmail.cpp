#include "webmail.h"

#include "accounts.h"
#include "clock.h"
#include "oneshotpageserver.h"
#include "pagewindow.h"
#include "settings.h"
#include "webmailpage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPointer>

namespace {

const QString kWaitingPicture = QStringLiteral(":/email/Pictures/email/webmail.png");

int submitDelayMs = WebmailLaunch::kSubmitDelayMs;
QPointer<Clock> launchClock;
QPointer<OneShotPageServer> latest;

QByteArray waitingPicture() {
    QFile file(kWaitingPicture);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Webmail page: no waiting picture %s", qPrintable(kWaitingPicture));
        return {};
    }
    return pictureDataAddress(file.readAll());
}

// The stored mailbox of that name (any letter case, as the account store finds it), or an
// empty one.
MailAccount storedMailbox(const QString& userName) {
    const int index = findMailAccount(userName);
    return index < 0 ? MailAccount{} : mailAccounts().value(index);
}

} // namespace

void openWebmail(const QString& userName) {
    const QString base = readSetting(Setting::WebmailBase).toString();
    const MailAccount account = storedMailbox(userName);
    auto* server = new OneShotPageServer(
        webmailLoginPage(webmailLoginAddress(base), webmailLoginName(account.userName),
                         account.password, waitingPicture(), submitDelayMs),
        launchClock ? launchClock.data() : Clock::system(), WebmailLaunch::kPageLifetimeMs,
        QCoreApplication::instance());
    if (!server->listen()) {
        delete server;
        return;
    }
    QObject::connect(server, &OneShotPageServer::finished, server, &QObject::deleteLater);
    latest = server;

    QDesktopServices::openUrl(webmailLogoutAddress(base));
    if (!QDesktopServices::openUrl(server->address())) {
        server->withdraw();
        alertUser(QStringLiteral("Impossible d'ouvrir votre navigateur pour consulter vos "
                                 "e-mails."));
    }
}

namespace WebmailLaunch {

void setSubmitDelayMs(int ms) {
    submitDelayMs = ms;
}

void setClock(Clock* clock) {
    launchClock = clock;
}

OneShotPageServer* latestServer() {
    return latest && latest->isListening() ? latest.data() : nullptr;
}

} // namespace WebmailLaunch
