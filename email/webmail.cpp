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
#include <QTimer>

namespace {

const QString kWaitingPicture = QStringLiteral(":/email/Pictures/email/webmail.png");

int submitDelayMs = WebmailLaunch::kSubmitDelayMs;
int pageDelayMs = WebmailLaunch::kPageAfterLogoutMs;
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

void openLoginPage(OneShotPageServer* server) {
    if (!QDesktopServices::openUrl(server->address())) {
        server->withdraw();
        alertUser(QStringLiteral("Impossible d'ouvrir votre navigateur pour consulter vos "
                                 "e-mails."));
    }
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
    // Each address goes to the browser through its own launcher: handed over together, the
    // log-in page can overtake the log-out while the browser starts, and the user is left
    // looking at "logged out". The page waits a moment; it goes with the server if that ends.
    QTimer::singleShot(pageDelayMs, server, [server] { openLoginPage(server); });
}

namespace WebmailLaunch {

void setSubmitDelayMs(int ms) {
    submitDelayMs = ms;
}

void setPageDelayMs(int ms) {
    pageDelayMs = ms;
}

void setClock(Clock* clock) {
    launchClock = clock;
}

OneShotPageServer* latestServer() {
    return latest && latest->isListening() ? latest.data() : nullptr;
}

} // namespace WebmailLaunch
