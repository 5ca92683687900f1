#include "startup.h"

#include "phttprequest.h"
#include "settings.h"
#include "uimain.h"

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
    UIMain* window = UIMain::instance(nullptr);
    window->setWindowTitle(QStringLiteral("Kivano 4"));
    showAsChosen(window);
    return window;
}
