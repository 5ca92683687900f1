// The feature windows of the main window and the tray (telephony, router, television, the
// tools, the recent notices), each filled from the demo's simulated servers, and the links of
// the demo's notices.

#include "e2ecase.h"
#include "programwindows.h"
#include "settings.h"
#include "simulatedconsole.h"

using namespace e2e;
using namespace e2e::windows;

namespace {

// `widget` shows `expected` in its text or one of its rows.
bool showsIn(const WindowView& window, const QString& widget, const QString& expected) {
    return window.text(widget).contains(expected) ||
           window.rows(widget).join(u'\n').contains(expected);
}

// The voicemail notice, the last of those that follow the demo's advertisement.
const QString kVoicemailNotice = QStringLiteral("répondeur");

} // namespace

class FeatureCases : public Case {
    Q_OBJECT

    // Opens a window with a main-window button or, when `button` is null, the tray entry.
    // What the window shows, for a failure's message.
    QString describe(const QString& title) {
        const ProgramView view = program().view();
        const std::optional<WindowView> window = view.window(title);
        if (!window)
            return QStringLiteral("no window \"%1\" among: %2")
                .arg(title, view.titles().join(u','));
        return window->visibleTexts().join(u'\n');
    }

    bool open(WindowId main, QPoint button, const QString& entry) {
        if (button.isNull())
            return chooseFromTrayMenu(entry);
        user::click(main, button);
        return true;
    }

private slots:
    // Later windows add their rows here as they are wired.
    void windowOpensOnceFilledAndCloses_data() {
        QTest::addColumn<QPoint>("button"); // null: the tray entry
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("widget");    // a widget that shows the demo's data...
        QTest::addColumn<QString>("expected");  // ...once it shows this
        QTest::addColumn<QString>("closeWith"); // "Escape" or the window's "kvClose"

        QTest::newRow("kvPhone") << mainWindow::kPhone << "" << kPhone << "leNumeroNonReponse"
                                 << "0612345678"
                                 << "Escape";
        QTest::newRow("Téléphonie") << QPoint() << "Téléphonie" << kPhone << "leCode"
                                    << "2580"
                                    << "kvClose";
        QTest::newRow("kvRooterWifi") << mainWindow::kRooterWifi << "" << kRouter << "leIpOrvabox4"
                                      << "254"
                                      << "Escape";
        QTest::newRow("Routeur / Wifi") << QPoint() << "Routeur / Wifi" << kRouter << "leNomReseau"
                                        << "Chez Paul & Marie"
                                        << "kvClose";
        QTest::newRow("kvTV") << mainWindow::kTV << "" << kTelevision << "kvList"
                              << "Orvane Une"
                              << "Escape";
        QTest::newRow("Télévision") << QPoint() << "Télévision" << kTelevision << "kvList"
                                    << "Canal Horizon"
                                    << "kvClose";
        QTest::newRow("kvRate") << mainWindow::kRate << "" << kRate << "lWarning"
                                << "Avant de débuter le test de débit"
                                << "Escape";
        QTest::newRow("Débit") << QPoint() << "Débit" << kRate << "lResult"
                               << "(Test non effectué.)"
                               << "kvClose";
        QTest::newRow("kvNetwork") << mainWindow::kNetwork << "" << kNetwork << "tbNetwork"
                                   << "Le réseau Orvane fonctionne normalement."
                                   << "Escape";
        QTest::newRow("Infos réseau") << QPoint() << "Infos réseau" << kNetwork << "tbOrvabox"
                                      << "Micrologiciel 1.4.2 de l'Orvabox disponible"
                                      << "kvClose";
        QTest::newRow("kvMonitor") << mainWindow::kMonitor << "" << kMonitor << "lDLRate"
                                   << " Ko/s"
                                   << "kvClose";
        QTest::newRow("Moniteur") << QPoint() << "Moniteur" << kMonitor << "lUPRate"
                                  << " Ko/s"
                                  << "Escape";
        QTest::newRow("Notifications récentes")
            << QPoint() << "Notifications récentes" << kRecentNotices << "tbNotifications"
            << "Orvane double le débit montant"
            << "Escape";
    }

    // Opened a second time the window stays one; Escape (with the window in front) or its close
    // button closes it, and the program goes on.
    void windowOpensOnceFilledAndCloses() {
        QFETCH(QPoint, button);
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, widget);
        QFETCH(QString, expected);
        QFETCH(QString, closeWith);
        const std::optional<WindowId> main = launchDemo();
        QVERIFY(main);
        // The notices that follow the advertisement are all there before the user acts.
        QVERIFY(waitForView(kPopup, {}, 15000, kVoicemailNotice));

        QVERIFY(open(*main, button, entry));
        const std::optional<WindowId> window = waitForWindow(title, 10000);
        QVERIFY(window);
        const auto filled = [&](const WindowView& view) {
            return showsIn(view, widget, expected);
        };
        QVERIFY2(waitForView(title, filled, 15000), qPrintable(describe(title)));

        // Once more: the window the user moved down is the only one, after the compact layout
        // has come (a later event than the second opening).
        QVERIFY(uncover(*window, *main));
        QVERIFY(open(*main, button, entry));
        const QSize normalSize = XWindows::geometry(*main).size();
        user::click(*main, mainWindow::kSmall);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::geometry(*main).size() != normalSize, patience(5000));
        QCOMPARE(XWindows::managedWindows(title).size(), 1);

        if (closeWith == QLatin1String("Escape")) {
            user::click(XWindows::geometry(*window).topLeft() +
                        QPoint(XWindows::geometry(*window).width() / 2, 12));
            QTRY_VERIFY_WITH_TIMEOUT(XWindows::activeWindow() == window, patience(5000));
            user::key(QStringLiteral("Escape"));
        } else {
            const std::optional<WindowView> shown = program().view().window(title);
            QVERIFY(shown);
            QVERIFY(clickWidget(*shown, closeWith));
        }
        QVERIFY(waitForNoWindow(title, 5000));
        QVERIFY(XWindows::isViewable(*main));
        QVERIFY(program().isRunning());
    }

    // The demo line is measured against the demo's speed-test server (2 MB/s down, 1 MB/s up).
    void speedTestMeasuresTheDemoLine() {
        const std::optional<WindowId> main = launchDemo();
        QVERIFY(main);
        user::click(*main, mainWindow::kRate);
        const std::optional<WindowView> rate = waitForView(kRate);
        QVERIFY(rate);
        QVERIFY(clickWidget(*rate, QStringLiteral("kvRate")));
        const std::optional<WindowView> measured = waitForView(
            kRate,
            [](const WindowView& window) {
                return window.text(QStringLiteral("lResult"))
                    .contains(QStringLiteral("Test remontant : "));
            },
            90000);
        QVERIFY(measured);
        const QString result = measured->text(QStringLiteral("lResult"));
        QVERIFY2(result.contains(QStringLiteral("Test descendant : ")) &&
                     result.contains(QStringLiteral("Test remontant : ")) &&
                     !result.contains(QStringLiteral("Erreur")),
                 qPrintable(result));
        QVERIFY(!measured->text(QStringLiteral("lComment")).isEmpty());
    }

    // A line without the television offer gets the message, not the window.
    void televisionNeedsTheOffer() {
        SimulatedConsole console;
        console.prepare(program());
        program().editSettings([](QSettings& ini) {
            ini.setValue(settingKey(Setting::IdentifyConnexion), 2);
            ini.beginWriteArray(QLatin1String(SettingLists::OrvaneAccounts), 1);
            ini.setArrayIndex(0);
            ini.setValue(QStringLiteral("Connexion"), 2);
            ini.endArray();
        });
        QVERIFY(launch());
        const std::optional<WindowId> main = waitForWindow(kMain);
        QVERIFY(main);
        user::click(*main, mainWindow::kTV);
        QVERIFY(waitForView(kAlert, {}, 10000,
                            QStringLiteral("Votre offre ADSL ne vous permet pas de bénéficier du "
                                           "service multiposte.")));
        // The window would have opened before the message.
        QVERIFY(XWindows::managedWindows(kTelevision).isEmpty());
    }

    // The voicemail notice's link opens the telephony window on its voicemail page, filled.
    void voicemailNoticeOpensTheVoicemailPage() {
        QVERIFY(launchDemo());
        const QString link = QStringLiteral("fakeUrl");
        const std::optional<WindowView> notice = waitForView(
            kPopup,
            [&link](const WindowView& window) {
                return !window.anchor(QStringLiteral("tbInformations"), link).isNull();
            },
            15000, kVoicemailNotice);
        QVERIFY(notice);
        QVERIFY(clickIn(*notice, notice->anchor(QStringLiteral("tbInformations"), link)));
        const std::optional<WindowView> phone = waitForView(
            kPhone,
            [](const WindowView& window) {
                return window.page(QStringLiteral("swRight")) == QLatin1String("pMessagerie") &&
                       showsIn(window, QStringLiteral("twMessages"), QStringLiteral("0145678912"));
            },
            15000);
        QVERIFY2(phone, qPrintable(describe(kPhone)));
        // The notice has done its work and goes.
        QTRY_VERIFY_WITH_TIMEOUT(!program().view().window(kPopup, kVoicemailNotice),
                                 patience(5000));
    }
};

KIVANO_E2E_MAIN(FeatureCases)
#include "tst_e2e_features.moc"
