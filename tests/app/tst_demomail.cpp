// The demo's mail: once the advertisement is closed, the mail checker finds the three unread
// messages the simulator holds for one demo mailbox and the dispatcher shows them.

#include "demo.h"
#include "notify.h"
#include "startup.h"
#include "testhome.h"
#include "uimain.h"
#include "uinotify.h"
#include "uipublicity.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>

class TestDemoMail : public QObject {
    Q_OBJECT

private:
    // Returns the first visible advertisement among the top-level windows, or null; hidden
    // instances are skipped so a closed one is never picked up.
    static UIPublicity* shownAdvertisement() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<UIPublicity*>(widget); window && window->isVisible())
                return window;
        }
        return nullptr;
    }

private slots:
    void mailPopupFollowsTheAdvertisement() {
        TestHome home;
        DemoProfileReset restore;
        DemoEnvironment demo;
        QVERIFY(demo.start());
        UIMain* window = startKivano();
        QStringList mailPopups;
        QObject context;
        // Only popups of kind 1 are collected. The context object disconnects the lambda when the
        // test returns, which matters because it captures locals by reference.
        connect(Notify::instance(nullptr), &Notify::popupShown, &context, [&](UINotify* popup) {
            if (popup->kind() == 1)
                mailPopups.append(popup->informations()->toPlainText());
        });
        startBackgroundWork(window);

        UIPublicity* advertisement = nullptr;
        // The advertisement may take up to twenty seconds to appear after background work starts.
        QTRY_VERIFY_WITH_TIMEOUT((advertisement = shownAdvertisement()), 20000);
        // It is closed only once it has stopped waiting.
        QTRY_VERIFY(!advertisement->isWaiting());
        advertisement->reject();

        // Exactly one mail popup is expected, naming one mailbox with three unread messages.
        QTRY_COMPARE_WITH_TIMEOUT(
            mailPopups,
            QStringList{QStringLiteral("camille.demo@orvane.example : 3 message(s) non lu(s).")},
            20000);
        QTRY_COMPARE(window->trayIcon()->toolTip(), QStringLiteral("Kivano 4 — 3 e-mails non lus"));
        finishKivano(window);
    }
};

QTEST_MAIN(TestDemoMail)
#include "tst_demomail.moc"
