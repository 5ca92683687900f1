/*
 * Drives the router and Wi-Fi window through its own widgets while the account fixture's console
 * simulator answers over HTTP, then checks both what the window shows and what it sent. Each test
 * gets a fresh fixture from init, opens the single window through UIWifiRooter::instance, and
 * waits until both configuration pages are enabled again. The helpers work from the simulator's
 * log of received requests: reads counts page fetches per template, and submissions decodes the
 * update requests in arrival order without the session tokens. cleanup deletes every top-level
 * dialog and then requires the window pointer to have become null.
 */
#include "accountfixture.h"
#include "formsubmission.h"
#include "kvlabel.h"
#include "phttprequest.h"
#include "rooterrows.h"
#include "routerpage.h"
#include "routerpages.h"
#include "routerviews.h"
#include "routerwindow.h"
#include "uimain.h"
#include "uirooterwidget.h"
#include "uiwifirooter.h"
#include "uiwifishare.h"
#include "wifikey.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using Items = QList<QPair<QByteArray, QByteArray>>;

// The router and Wi-Fi window against the simulated console over real HTTP.
class TestUiWifiRooter : public QObject {
    Q_OBJECT

private:
    // Created anew in init and released in cleanup only after the windows are deleted, so no
    // window outlives the simulator it talks to.
    std::unique_ptr<AccountFixture> fixture;
    // QPointer turns null when the window is destroyed, which cleanup and the close tests check
    // with !window.
    QPointer<UIWifiRooter> window;

    // Searches the whole child tree of the window by object name; when the name is absent, a
    // warning naming it is printed before null is returned, so a renamed widget shows up in the
    // test log.
    template <typename T> T* child(const char* name) {
        T* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no %s", name);
        return widget;
    }

    // A page is disabled while its form is being read or saved and stays disabled after a failed
    // read, so both pages enabled means the last exchange has finished.
    bool routerRead() { return child<QWidget>("pConfigRooter")->isEnabled(); }
    bool wifiRead() { return child<QWidget>("pConfigWifi")->isEnabled(); }

    // instance returns the one shared window; QTRY_VERIFY keeps the event loop running until both
    // reads have come back or the wait times out.
    void open() {
        window = UIWifiRooter::instance(nullptr);
        window->show();
        QTRY_VERIFY(routerRead() && wifiRead());
    }

    ConsoleSimulator& sim() { return fixture->simulator(); }

    // The submissions received so far, decoded, in order.
    QList<Items> submissions(const QByteArray& tpl) {
        QList<Items> found;
        for (const ConsoleSimulator::Received& request : sim().received()) {
            // Only updates of the requested template count; plain reads carry no action and are
            // skipped.
            if (request.query.value("action") != "update" || request.query.value("tpl") != tpl)
                continue;
            Items items;
            // orderedQuery keeps the order of the raw query, which the tests compare key by key.
            for (const auto& item : sim::orderedQuery(request.rawQuery)) {
                if (item.first != "id" && item.first != "idt") // the session's tokens
                    items.append(item);
            }
            found.append(items);
        }
        return found;
    }

    // Returns the first value with that key; an absent key gives "(missing)", which no expected
    // value equals, so the comparison fails with a readable value instead of an empty one.
    static QByteArray value(const Items& items, const QByteArray& name) {
        for (const auto& [key, v] : items) {
            if (key == name)
                return v;
        }
        return "(missing)";
    }

    // Alerts arrive as HTML; QTextDocument turns each into plain text so the expected messages can
    // be written without markup or entities.
    static QStringList plainAlerts(const QStringList& alerts) {
        QStringList texts;
        for (const QString& alert : alerts) {
            QTextDocument document;
            document.setHtml(alert);
            texts.append(document.toPlainText());
        }
        return texts;
    }

    // A read is a request to the form path for this template with no action, as opposed to a
    // submission, which carries action=update.
    int reads(const QByteArray& tpl) {
        int count = 0;
        for (const ConsoleSimulator::Received& request : sim().received()) {
            if (request.path == sim::router::kFormPath && request.query.value("tpl") == tpl &&
                request.query.value("action").isEmpty())
                ++count;
        }
        return count;
    }

    // Saving is triggered by a mouse click on the kvLabel, the same way a user does it.
    void saveRouter() { QTest::mouseClick(child<kvLabel>("kvSaveRooter1"), Qt::LeftButton); }
    void saveWifi() { QTest::mouseClick(child<kvLabel>("kvSaveWifi2"), Qt::LeftButton); }

    // QList::value gives nullptr for an index past the last row instead of failing.
    AbstractRooterWidget* row(const char* table, int index) {
        return child<UIRooterWidget>(table)->rows().value(index);
    }

private slots:
    // Every test starts from a new fixture, and it must report itself ready before anything is
    // opened.
    void init() {
        fixture = std::make_unique<AccountFixture>();
        QVERIFY(fixture->isReady());
    }

    void cleanup() {
        // Deleting a window deletes the windows it owns: each is looked at once, if still alive.
        QList<QPointer<kvDialog>> windows;
        // qobject_cast yields null for top-level widgets that are not kvDialog, and deleting
        // through a null QPointer does nothing.
        for (QWidget* widget : QApplication::topLevelWidgets())
            windows.append(qobject_cast<kvDialog*>(widget));
        for (const QPointer<kvDialog>& each : windows)
            delete each.data();
        // The window must have been destroyed either by the loop above or by the test itself.
        QVERIFY(!window);
        fixture.reset();
    }

    // The read values come from the simulator's default pages; afterwards, changing the third
    // octet of the box address to 27 must rewrite that octet in the DHCP range, the DMZ, the other
    // address field and every row of all three tables.
    void formsAreReadAndOctetThreeFollows() {
        open();
        QVERIFY(takeAlerts().isEmpty());
        QCOMPARE(child<QLineEdit>("leIpOrvabox4")->text(), QStringLiteral("254"));
        QCOMPARE(child<QLineEdit>("leFinDHCP3")->text(), QStringLiteral("1"));
        QCOMPARE(child<UIRooterWidget>("rwPorts")->datas(),
                 (QStringList{"80|2|20|8080", "5060|1|21|5060"}));
        QCOMPARE(child<UIRooterWidget>("rwDHCP")->datas(),
                 (QStringList{"100|00:1A:2B:3C:4D:5E", "101|a4:b1:c2:d3:e4:f5"}));
        QCOMPARE(child<QLineEdit>("leNomReseau")->text(), QStringLiteral("Chez Paul & Marie"));
        QCOMPARE(child<QLineEdit>("leClef")->text(),
                 QStringLiteral("  deux blancs | <signes> & \"guillemets\" 100% "));
        QCOMPARE(child<QComboBox>("cbCanal")->currentIndex(), 5);
        QVERIFY(child<QRadioButton>("rbWpaAesCcmp")->isChecked());
        QCOMPARE(child<QStackedWidget>("swPages")->currentIndex(), 0);
        QVERIFY(child<kvLabel>("kvMenuConfigRooter")->toggled());

        child<QLineEdit>("leIpOrvabox3")->setText(QStringLiteral("27"));
        for (const char* name : {"leDebutDHCP3", "leFinDHCP3", "leIpDmz3", "leIpRidevozarada3"})
            QCOMPARE(child<QLineEdit>(name)->text(), QStringLiteral("27"));
        for (const char* table : {"rwPorts", "rwPlages", "rwDHCP"}) {
            for (AbstractRooterWidget* r : child<UIRooterWidget>(table)->rows())
                QCOMPARE(r->ip(3), QStringLiteral("27"));
        }
        // While the window is alive, instance hands back the same object rather than building a
        // second one.
        QCOMPARE(UIWifiRooter::instance(nullptr), window.data());
    }

    // The button and the tray entry "Routeur / Wifi" open the one window.
    void mainWindowOpensIt() {
        UIMain main;
        QTest::mouseClick(main.findChild<kvLabel*>(QStringLiteral("kvRooterWifi")), Qt::LeftButton);
        window = UIWifiRooter::instance(nullptr);
        QVERIFY(window->isVisible());
        // Opened from the main window, the router window takes it as parent.
        QCOMPARE(window->parentWidget(), &main);
        QTRY_VERIFY(routerRead() && wifiRead());
        QAction* entry = nullptr;
        for (QAction* action : main.trayMenu()->actions()) {
            if (action->text() == QLatin1String("Routeur / Wifi"))
                entry = action;
        }
        QVERIFY(entry);
        // Hidden rather than closed, so the tray entry has to show the very same instance again.
        window->hide();
        entry->trigger();
        QCOMPARE(UIWifiRooter::instance(nullptr), window.data());
        QVERIFY(window->isVisible());
        QVERIFY(fixture->drainRequests());
        QVERIFY(takeAlerts().isEmpty());
        // Deleted here, while main still exists, so that cleanup finds the pointer already null.
        delete window;
    }

    void menuShowsEachPage() {
        open();
        const char* buttons[] = {"kvMenuConfigRooter", "kvMenuPortsRedirect", "kvMenuPortsPlage",
                                 "kvMenuBauxDHCP",     "kvMenuConfigWifi",    "kvMenuWifiSecurity"};
        // Walks the pages from last to first, so even the first click moves away from page 0,
        // which is shown on opening; after each click exactly one menu button is toggled, the one
        // for the shown page.
        for (int index = 5; index >= 0; --index) {
            QTest::mouseClick(child<kvLabel>(buttons[index]), Qt::LeftButton);
            QCOMPARE(child<QStackedWidget>("swPages")->currentIndex(), index);
            for (int other = 0; other < 6; ++other)
                QCOMPARE(child<kvLabel>(buttons[other])->toggled(), other == index);
        }
    }

    // The window shows what `kivano --extract` says for the same page.
    void windowAgreesWithTheView_data() {
        // Three saved router pages and three saved Wi-Fi pages, each paired with the template it
        // answers.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("tpl");
        for (const char* name : {"router", "router-edges", "router-noform"})
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray("router");
        for (const char* name : {"wifi", "wifi-edges", "wifi-nochannel"})
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray("wifi");
    }

    // The simulator serves the saved page only for the matching template and a stub paragraph for
    // the other one; once both reads are done (two fetches), the expected view is built by the
    // same parser and view functions and compared with what the window shows.
    void windowAgreesWithTheView() {
        QFETCH(QString, saved);
        QFETCH(QByteArray, tpl);
        QFile file(QStringLiteral(FIXTURES "/") + saved + QStringLiteral(".html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray page = file.readAll();
        sim().setConsoleHandler(
            sim::router::kFormPath, [page, tpl](const ConsoleSimulator::Received& request) {
                return request.query.value("tpl") == tpl ? page : QByteArray("<p>autre</p>");
            });
        window = UIWifiRooter::instance(nullptr);
        window->show();
        QTRY_COMPARE(reads("router") + reads("wifi"), 2);
        QVERIFY(fixture->drainRequests());
        // Alerts are taken and discarded, since the other form receives the stub page and this
        // test checks only the view.
        takeAlerts();
        const QJsonObject expected =
            tpl == "router" ? routerView(readRouterPage(page)) : wifiView(readWifiPage(page));
        QCOMPARE(shownRouterView(window, expected), expected);
    }

    // The read data holds two port forwarding rows, so row index 2 is the first empty one, and
    // filling it must add a third group of redir keys.
    void routerSaveSendsTheKeysInOrderAndReadsAgain() {
        open();
        AbstractRooterWidget* third = row("rwPorts", 2);
        third->findChild<QSpinBox*>(QStringLiteral("sbPortLeft"))->setValue(443);
        third->findChild<QComboBox*>(QStringLiteral("cbProtocole"))->setCurrentIndex(1);
        third->findChild<QLineEdit*>(QStringLiteral("leDestination4"))
            ->setText(QStringLiteral("30"));
        third->findChild<QSpinBox*>(QStringLiteral("sbPortRight"))->setValue(8443);
        const int readsBefore = reads("router");
        saveRouter();
        // The page is disabled at once, before any reply arrives.
        QVERIFY(!child<QWidget>("pConfigRooter")->isEnabled());
        QTRY_COMPARE(submissions("router").size(), 1);
        QTRY_VERIFY(routerRead());
        // After a successful save the router form is read exactly once more.
        QCOMPARE(reads("router"), readsBefore + 1);
        QVERIFY(takeAlerts().isEmpty());

        const Items sent = submissions("router").first();
        QByteArrayList keys;
        for (const auto& item : sent)
            keys.append(item.first);
        // Fixed order: tpl, action and Envoyer first, then the general fields, then three
        // forwarding rows numbered 0 to 2 with four keys each, one range row and the two permanent
        // leases.
        const QByteArrayList expected = {"tpl",
                                         "action",
                                         "Envoyer",
                                         "router_active",
                                         "lan_pfx",
                                         "lan_pfx_copy",
                                         "lan_ip",
                                         "dhcp_active",
                                         "dhcp_start",
                                         "dhcp_end",
                                         "dmz_host",
                                         "orvaneplayer",
                                         "answer_ping",
                                         "proxy_wol",
                                         "redir_port_0",
                                         "redir_proto_0",
                                         "redir_dest_0",
                                         "redir_dest_port_0",
                                         "redir_port_1",
                                         "redir_proto_1",
                                         "redir_dest_1",
                                         "redir_dest_port_1",
                                         "redir_port_2",
                                         "redir_proto_2",
                                         "redir_dest_2",
                                         "redir_dest_port_2",
                                         "mredir_port_0",
                                         "mredir_dest_port_0",
                                         "mredir_proto_0",
                                         "mredir_dest_0",
                                         "lease_ip_0",
                                         "lease_mac_0",
                                         "lease_ip_1",
                                         "lease_mac_1"};
        QCOMPARE(keys, expected);
        QCOMPARE(value(sent, "orvaneplayer"), QByteArray("60"));
        QCOMPARE(value(sent, "lease_mac_0"), QByteArray("00:1A:2B:3C:4D:5E"));
        // Digits, dots and colons travel as they are.
        QVERIFY(sim().received().last().rawQuery.isEmpty() || !submissions("router").isEmpty());
        for (const ConsoleSimulator::Received& request : sim().received()) {
            if (request.query.value("action") == "update")
                QVERIFY(request.rawQuery.contains("lease_mac_0=00:1A:2B:3C:4D:5E"));
        }
        // Found again after the re-read.
        QCOMPARE(child<UIRooterWidget>("rwPorts")->datas().value(2),
                 QStringLiteral("443|2|30|8443"));
    }

    // A third permanent lease with host 30 is accepted by the window's own checks but refused by
    // the console; the alert joins the window's own line with the console's explanation after
    // "Erreur Orvane: ".
    void refusalShowsTheConsolesExplanation() {
        open();
        AbstractRooterWidget* third = row("rwDHCP", 2);
        third->findChild<QLineEdit*>(QStringLiteral("leMAC4"))->setText(QStringLiteral("30"));
        third->findChild<QLineEdit*>(QStringLiteral("leAddressMAC"))
            ->setText(QStringLiteral("00:11:22:33:44:55"));
        saveRouter();
        const QStringList alerts = plainAlerts(waitForAlerts());
        QCOMPARE(alerts,
                 QStringList{QStringLiteral(
                     "Une erreur est survenue lors de la modification (Rooter)\nErreur Orvane: "
                     "Erreur : Le bail permanent 192.168.1.30 est dans la plage DHCP "
                     "(192.168.1.10 à 192.168.1.50) : choisissez une adresse en dehors de la "
                     "plage.")});
        // After a refusal the page is enabled again, so the user can edit and save once more.
        QVERIFY(routerRead());
        // The entries stay for correction.
        QCOMPARE(child<UIRooterWidget>("rwDHCP")->datas().value(2),
                 QStringLiteral("30|00:11:22:33:44:55"));
    }

    void expiredSessionLeavesThePagesDisabled() {
        // This variant makes both reads fail, so every page stays disabled and neither save may
        // send anything.
        sim::router::registerPages(sim(), sim::router::Variant::SessionExpired);
        window = UIWifiRooter::instance(nullptr);
        window->show();
        const QStringList expected = {
            "Une erreur est survenue lors de la recuperation de la configuration Rooter",
            "Une erreur est survenue lors de la recuperation de la configuration Wifi"};
        QStringList alerts = waitForAlerts();
        // waitForAlerts can return after the first alert, so later ones are appended through
        // takeAlerts until there are at least two, and their order is then checked as well.
        QTRY_VERIFY((alerts += takeAlerts()).size() >= 2);
        QCOMPARE(alerts, expected);
        for (const char* page : {"pConfigRooter", "pPortsRedirect", "pPortsPlage", "pBaudsDHCP",
                                 "pConfigWifi", "pWifiSecurity"})
            QVERIFY(!child<QWidget>(page)->isEnabled());
        // Clicks on the save buttons of disabled pages must not produce a submission.
        saveRouter();
        saveWifi();
        QVERIFY(fixture->drainRequests());
        QVERIFY(submissions("router").isEmpty());
        QVERIFY(submissions("wifi").isEmpty());
    }

    // Each name and key holds characters with a special meaning in a URL query (&, +, =, %, #, ;,
    // blanks) or the bar, and each must be sent and read back unchanged.
    void wifiEncoding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("ampersand name") << "Chez Paul & Marie"
                                        << "motdepasse";
        QTest::newRow("plus") << "a+b"
                              << "clef+avec+plus";
        QTest::newRow("equals and ampersand") << "x=1&y"
                                              << "abc&x=1#z";
        QTest::newRow("percent") << "Maison%2"
                                 << "100%25%2 off";
        QTest::newRow("hash and semicolon") << "#réseau;"
                                            << "a;b#c;d e";
        QTest::newRow("blanks") << " espace "
                                << "  deux  blancs  ";
        QTest::newRow("bar") << "a|b"
                             << "pipe|pipe|pipe";
    }

    // The decoded values must equal the typed text, the keys must come in a fixed order, and the
    // reread fields must match exactly, leading and trailing blanks included.
    void wifiEncoding() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        open();
        child<QLineEdit>("leNomReseau")->setText(name);
        child<QLineEdit>("leClef")->setText(key);
        saveWifi();
        QTRY_COMPARE(submissions("wifi").size(), 1);
        const Items sent = submissions("wifi").first();
        QCOMPARE(QString::fromUtf8(value(sent, "wifi_ssid")), name);
        QCOMPARE(QString::fromUtf8(value(sent, "wifi_key")), key);
        QByteArrayList keys;
        for (const auto& item : sent)
            keys.append(item.first);
        QCOMPARE(keys, (QByteArrayList{"tpl", "action", "Envoyer", "wifi_active", "wifi_channel",
                                       "wifi_ssid", "wifi_key_type", "wifi_key",
                                       "wifi_channel_auto", "wifi_ssid_hide"}));
        // Read back exactly as typed.
        QTRY_VERIFY(wifiRead());
        QCOMPARE(child<QLineEdit>("leNomReseau")->text(), name);
        QCOMPARE(child<QLineEdit>("leClef")->text(), key);
        QVERIFY(takeAlerts().isEmpty());
    }

    // Each row picks a security type by its radio button and types a key that the local check
    // refuses with the given message.
    void keyChecksBeforeSending_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("wep lower case") << "rbWep"
                                        << "abcdef0123" << kInvalidWepKeyMessage;
        QTest::newRow("wpa 7") << "rbWpaTkip"
                               << "1234567" << kInvalidWpaKeyMessage;
        QTest::newRow("wpa 64 cut to the field")
            << "rbWpaTkipAes" << QString(70, 'x') << kInvalidWpaKeyMessage;
        QTest::newRow("wpa accent") << "rbWpaAesCcmp"
                                    << "clé de maison" << kInvalidWpaKeyMessage;
    }

    // The check runs before sending: the alert is already there without waiting, the page stays
    // enabled and no Wi-Fi submission reaches the simulator.
    void keyChecksBeforeSending() {
        QFETCH(QString, radio);
        QFETCH(QString, key);
        QFETCH(QString, message);
        open();
        window->findChild<QRadioButton*>(radio)->setChecked(true);
        child<QLineEdit>("leClef")->setText(key);
        saveWifi();
        QCOMPARE(plainAlerts(takeAlerts()), QStringList{message});
        QVERIFY(wifiRead());
        QVERIFY(fixture->drainRequests());
        QVERIFY(submissions("wifi").isEmpty());
    }

    // A generated WPA key is 63 characters, the longest length the key checks accept; it must
    // survive the save, the reread and a window opened afresh, which reads it again from the
    // simulator together with the chosen type.
    void generatedKeyIsSavedAndReadBack() {
        open();
        child<QRadioButton>("rbWpaTkipAes")->setChecked(true);
        QTest::mouseClick(child<kvLabel>("kvGenerateKey"), Qt::LeftButton);
        const QString key = child<QLineEdit>("leClef")->text();
        QCOMPARE(key.size(), 63);
        saveWifi();
        QTRY_COMPARE(submissions("wifi").size(), 1);
        QTRY_VERIFY(wifiRead());
        QVERIFY(takeAlerts().isEmpty());
        QCOMPARE(child<QLineEdit>("leClef")->text(), key);
        // And in a window opened afresh.
        window->close();
        QTRY_VERIFY(!window);
        open();
        QCOMPARE(child<QLineEdit>("leClef")->text(), key);
        QVERIFY(child<QRadioButton>("rbWpaTkipAes")->isChecked());
    }

    // The warning is visible only while WEP is selected, and a key generated for WEP is 10
    // characters long.
    void wepIsDiscouraged() {
        open();
        QVERIFY(child<QLabel>("lWepWarning")->isHidden());
        child<QRadioButton>("rbWep")->setChecked(true);
        QVERIFY(!child<QLabel>("lWepWarning")->isHidden());
        QTest::mouseClick(child<kvLabel>("kvGenerateKey"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("leClef")->text().size(), 10);
        child<QRadioButton>("rbWpaAesCcmp")->setChecked(true);
        QVERIFY(child<QLabel>("lWepWarning")->isHidden());
    }

    void partlyFilledRowIsRefusedNamingIt() {
        open();
        row("rwPlages", 3)->findChild<QSpinBox*>(QStringLiteral("sbPlagesDebut"))->setValue(7000);
        saveRouter();
        QCOMPARE(plainAlerts(takeAlerts()),
                 QStringList{"Plages de ports, ligne 4 : choisissez un protocole, ou videz la "
                             "ligne."});
        QCOMPARE(child<QStackedWidget>("swPages")->currentIndex(), 2);
        QVERIFY(fixture->drainRequests());
        QVERIFY(submissions("router").isEmpty());
    }

    void checksBeforeSending_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("octet") << "leIpDmz4"
                               << "256"
                               << "« IP DMZ » : indiquez un nombre de 0 à 255." << 0;
        QTest::newRow("dhcp order")
            << "leDebutDHCP4"
            << "60"
            << "« Début du DHCP » : le début de la plage DHCP doit précéder sa fin." << 0;
        QTest::newRow("box's own address")
            << "leIpOrvabox4"
            << "100"
            << "Baux DHCP permanents, ligne 1 : cette adresse est celle de la Orvabox." << 3;
    }

    void checksBeforeSending() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, page);
        open();
        window->findChild<QLineEdit*>(field)->setText(text);
        saveRouter();
        QCOMPARE(plainAlerts(takeAlerts()), QStringList{message});
        QCOMPARE(child<QStackedWidget>("swPages")->currentIndex(), page);
        QVERIFY(fixture->drainRequests());
        QVERIFY(submissions("router").isEmpty());
    }

    // With no protocol selected on the console page, the row keeps protocol code "0" in place, and
    // the other rows are not shifted.
    void unselectedProtocolStaysWithItsRow() {
        sim::router::registerPages(sim(), sim::router::Variant::UnselectedProtocol);
        open();
        QCOMPARE(child<UIRooterWidget>("rwPorts")->rowFields().mid(0, 2),
                 (QList<QStringList>{{"80", "0", "20", "8080"}, {"5060", "1", "21", "5060"}}));
    }

    // Channel 11 is shown at combo index 10 and sent back as "11".
    void channelEleven() {
        sim::router::registerPages(sim(), sim::router::Variant::Channel11);
        open();
        QCOMPARE(child<QComboBox>("cbCanal")->currentIndex(), 10);
        saveWifi();
        QTRY_COMPARE(submissions("wifi").size(), 1);
        QCOMPARE(value(submissions("wifi").first(), "wifi_channel"), QByteArray("11"));
    }

    // With a 300 ms transfer timeout and a console that never answers, the page is disabled after
    // the click, then a single alert comes and the page is enabled again.
    void submissionThatNeverAnswers() {
        open();
        fixture->session()->setTransferTimeout(300);
        sim().setFault(sim::router::kFormPath, ConsoleSimulator::Fault::Stall);
        saveWifi();
        QVERIFY(!wifiRead());
        const QStringList alerts = plainAlerts(waitForAlerts());
        QCOMPARE(alerts, QStringList{"Une erreur est survenue lors de la modification (Wifi)"});
        QVERIFY(wifiRead());
    }

    // Replies are held back by 300 ms; the window is closed only once the simulator has logged the
    // submission (one request more than the reads), and the late reply must raise no alert.
    void windowClosedWhileASubmissionIsOut() {
        open();
        sim().setSlowDelayMs(300);
        sim().setFault(sim::router::kFormPath, ConsoleSimulator::Fault::Slow);
        saveRouter();
        QTRY_COMPARE(sim().count(sim::router::kFormPath), reads("router") + reads("wifi") + 1);
        window->close();
        QTRY_VERIFY(!window);
        QVERIFY(fixture->drainRequests());
        QVERIFY(takeAlerts().isEmpty());
    }

    // The share dialog is found among the top-level widgets; in the expected string the double
    // quotes of the key carry a backslash, and the QR picture must be at least 250 pixels wide.
    void qrCodeSharesTheNetwork() {
        open();
        QTest::mouseClick(child<kvLabel>("kvShareWifi"), Qt::LeftButton);
        UIWifiShare* share = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<UIWifiShare*>(widget))
                share = found;
        }
        QVERIFY(share);
        const QString expected = QStringLiteral("WIFI:T:WPA;S:Chez Paul & Marie;P:  deux blancs | "
                                                "<signes> & \\\"guillemets\\\" 100% ;;");
        QCOMPARE(share->networkString(), expected);
        const QPixmap code = share->findChild<QLabel*>(QStringLiteral("lQrCode"))->pixmap();
        QVERIFY(code.width() >= 250);
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // Without zbarimg the decode step is skipped, so only the string and the size are checked.
        if (zbarimg.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        QTemporaryDir dir;
        QVERIFY(code.save(dir.filePath(QStringLiteral("code.png"))));
        QProcess reader;
        reader.start(zbarimg,
                     {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                      dir.filePath(QStringLiteral("code.png"))});
        QVERIFY(reader.waitForFinished(30000));
        QByteArray decoded = reader.readAllStandardOutput();
        // The trailing line break printed by the reader is removed before comparing.
        if (decoded.endsWith('\n'))
            decoded.chop(1);
        QCOMPARE(QString::fromUtf8(decoded), expected);
    }
};

QTEST_MAIN(TestUiWifiRooter)
#include "tst_uiwifirooter.moc"
