#include "startup.h"

#include "notify.h"
#include "options.h"
#include "phttprequest.h"
#include "settings.h"
#include "threadkivanoinformations.h"
#include "threadmailchecker.h"
#include "threadregistry.h"
#include "uimain.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QUrl>

namespace {

// Told once, fire and forget: a failed notice is never sent again.
void sendFirstLaunchNotice() {
    if (readSetting(Setting::FirstLaunch).toBool())
        return;
    pHttpRequest* session = pHttpRequest::instance(UIMain::instance(nullptr));
    session->request(nullptr, nullptr, QUrl(session->makerBase + QStringLiteral("first.php")),
                     QStringLiteral("GET"), ReplyKind::Settings);
    writeSetting(Setting::FirstLaunch, true);
}

void showAsChosen(UIMain* window) {
    switch (readSetting(Setting::AutoStartMode).toInt()) {
    case 1:
        window->setSmall(true);
        window->show();
        break;
    case 2:
        // Tray only; without a tray the window would be out of reach, so it shows.
        if (!UIMain::trayAvailable())
            window->show();
        break;
    default:
        window->show();
        break;
    }
}

} // namespace

UIMain* startKivano() {
    sendFirstLaunchNotice();
    repairAutoStart();
    UIMain* window = UIMain::instance(nullptr);
    window->setWindowTitle(QStringLiteral("Kivano 4"));
    showAsChosen(window);
    return window;
}

void finishKivano(UIMain* window) {
    // Background threads stop first, while the windows and the session they report to still
    // exist.
    ThreadRegistry::deleteAll();

    // Windows that do not hang on the main window (an alert raised with no window open) go
    // first; the main window takes its own with it. Some write the settings as they go.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget() && widget != window && qobject_cast<QDialog*>(widget))
            windows.append(widget);
    }
    for (const QPointer<QWidget>& other : std::as_const(windows))
        delete other.data();
    delete window;
    Options::instance()->sync();
}

void startBackgroundWork(UIMain* window) {
    Notify* notify = Notify::instance(nullptr);
    notify->setWindow(window);
    ThreadKivanoInformations* poller = ThreadKivanoInformations::instance();
    poller->setSessionOwner(window);
    ThreadRegistry::registerThread(poller);
    connectToNotify(poller, notify);

    ThreadMailChecker* checker = ThreadMailChecker::instance();
    checker->setAdvertisementFlag(poller->advertisementFlag());
    ThreadRegistry::registerThread(checker);
    QObject::connect(checker, &ThreadMailChecker::alert, notify, &Notify::alert);
    QObject::connect(checker, &ThreadMailChecker::newEmails, notify, &Notify::newEmails);
    QObject::connect(checker, &ThreadMailChecker::unreadTotalChanged, window,
                     &UIMain::setUnreadMailTotal);
    // Mailboxes are looked at as soon as the advertisement has been seen.
    QObject::connect(notify, &Notify::advertisementFinished, checker, &BackgroundThread::wake);
    ThreadRegistry::startAll();
}
