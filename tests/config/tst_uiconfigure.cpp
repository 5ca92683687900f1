/*
 * Tests UIConfigure, the settings dialog, with a FakeDialup behind its emergency button. Dialog
 * builds a fresh dialog over a temporary peers folder and deletes it at scope exit; a QPointer
 * tracks it because Cancel closes and deletes it. For each settings key, one test stores a value
 * and checks what the widget shows, and another sets the widget, saves and reads the ini back.
 * Further tests cover the proxy panel and port range, refusing to save without a current account,
 * the autostart entry, the page menu, line kinds, adding, updating and removing accounts, and the
 * emergency button.
 */
#include "autostart.h"
#include "configuretest.h"
#include "emergencyaccess.h"
#include "fakedialup.h"
#include "testhome.h"
#include "uiconfigure.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace configure_test;

namespace {

// What is on disk, read by a settings object of its own.
QVariant onDisk(const TestHome& home, const QString& key) {
    // Flushes the shared Options object first, then reads the ini through a QSettings of its own,
    // so the check sees the file rather than a cached value.
    Options::instance()->sync();
    return QSettings(home.iniPath(), QSettings::IniFormat).value(key);
}

// The value a test compares: the toggled state of a kvLabel, a spin box value, a combo's current
// index, a line edit's text, and an invalid variant for anything else.
QVariant widgetValue(QWidget* widget) {
    if (auto* toggle = qobject_cast<kvLabel*>(widget))
        return toggle->toggled();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return {};
}

// Inverse of widgetValue; widgets of any other type are left alone.
void setWidgetValue(QWidget* widget, const QVariant& value) {
    if (auto* toggle = qobject_cast<kvLabel*>(widget))
        toggle->setToggled(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->setValue(value.toInt());
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentIndex(value.toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value.toString());
}

// Member order matters: dialup and peers exist before the constructor hands dialup to UIConfigure,
// and the destructor deletes the window before the members, and with them the peers folder, go
// away.
struct Dialog {
    std::shared_ptr<FakeDialup> dialup = std::make_shared<FakeDialup>();
    QTemporaryDir peers;
    // Becomes null once Cancel has deleted the window, and deleting that null in the destructor
    // does nothing.
    QPointer<UIConfigure> window;

    Dialog() {
        dialup->folder = peers.path();
        window = new UIConfigure(dialup);
    }
    ~Dialog() { delete window.data(); }
    // Lets tests call dialog members as dialog->name().
    UIConfigure* operator->() const { return window; }
    // Adds (or updates) through the form, as a user would.
    void add(const QString& login, const QString& password, int kind) const {
        // Kind -1 leaves the combo without a selection.
        child<QLineEdit>(window, "leOrvaneLogin")->setText(login);
        child<QLineEdit>(window, "leOrvanePassword")->setText(password);
        child<QComboBox>(window, "cbOrvaneConnexion")->setCurrentIndex(kind);
        click(child<kvLabel>(window, "kvAddUser"));
    }
    QListWidget* list() const { return child<QListWidget>(window, "lwOrvaneAccounts"); }
    // Item texts in display order.
    QStringList names() const {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
};

} // namespace

class TestUIConfigure : public QObject {
    Q_OBJECT

private slots:
    // Cleared for the whole run; saveKeepsTheAutostartEntryInStep expects the autostart entry to
    // lie under the test home.
    void initTestCase() { qunsetenv("XDG_CONFIG_HOME"); }
    // Port 0 and 70000 lie outside 1 to 65535 and show 3128, like an absent port. An unknown mode
    // 5 shows index 0, and ShowSubscribe true shows index 1.
    void loadsEveryKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: the key is absent
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QVariant>("shown");
        const auto row = [](const char* name, const char* key, QVariant stored, const char* widget,
                            QVariant shown) {
            QTest::newRow(name) << QString::fromLatin1(key) << stored << QString::fromLatin1(widget)
                                << shown;
        };
        row("proxy on", "/Kivano/Proxy/Enabled", true, "cbUseProxy", true);
        row("proxy off by default", "/Kivano/Proxy/Enabled", {}, "cbUseProxy", false);
        row("proxy host", "/Kivano/Proxy/Host", "proxy.example", "leProxyHost", "proxy.example");
        row("proxy port", "/Kivano/Proxy/Port", 8080, "sbProxyPort", 8080);
        row("proxy port absent", "/Kivano/Proxy/Port", {}, "sbProxyPort", 3128);
        row("proxy port 0", "/Kivano/Proxy/Port", 0, "sbProxyPort", 3128);
        row("proxy port 70000", "/Kivano/Proxy/Port", 70000, "sbProxyPort", 3128);
        row("proxy login", "/Kivano/Proxy/Login", "bob", "leProxyLogin", "bob");
        // Stored scrambled, but the edit must show the password in clear.
        row("proxy password in clear", "/Kivano/Proxy/Password", scramble(QStringLiteral("s3cr&t")),
            "leProxyPassword", QStringLiteral("s3cr&t"));
        row("monitor at start", "/Kivano/Options/Monitor/AutoStart", true, "cbMonitorAutoStart",
            true);
        row("monitor on top", "/Kivano/Options/Monitor/AlwaysOnTop", true, "cbMonitorAlwaysOnTop",
            true);
        row("opacity", "/Kivano/Options/Monitor/Opacity", 40, "sbMonitorOpacity", 40);
        row("opacity absent", "/Kivano/Options/Monitor/Opacity", {}, "sbMonitorOpacity", 100);
        row("autostart", "/Kivano/Options/AutoStart", true, "cbOptionsAutoStart", true);
        row("mode", "/Kivano/Options/AutoStartMode", 2, "cbMode", 2);
        row("unknown mode is Classique", "/Kivano/Options/AutoStartMode", 5, "cbMode", 0);
        row("line tracking preferred", "/Kivano/Options/ShowSubscribe", true, "cbShowSubscribe", 1);
        row("characteristics preferred", "/Kivano/Options/ShowSubscribe", {}, "cbShowSubscribe", 0);
        const char* notifications[][2] = {
            {"Kivano", "cbNotificationKivano"},       {"Repondeur", "cbNotificationRepondeur"},
            {"OrvaBox", "cbNotificationOrvaBox"},     {"Message", "cbNotificationTeam"},
            {"Actuality", "cbNotificationActuality"}, {"Emails", "cbNotificationEmails"}};
        for (const auto& [name, widget] : notifications) {
            const QByteArray key = QByteArray("/Kivano/Notifications/") + name;
            // byDefault is false only for the first entry, so each key gets one row for its
            // default and one for a stored value opposite to that default.
            const bool byDefault = qstrcmp(name, "Kivano") != 0;
            // Row names are the entry name followed by default or stored.
            row(QByteArray(name + QByteArray(" default")).constData(), key.constData(), {}, widget,
                byDefault);
            row(QByteArray(name + QByteArray(" stored")).constData(), key.constData(), !byDefault,
                widget, !byDefault);
        }
    }

    void loadsEveryKey() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, widget);
        QFETCH(QVariant, shown);
        TestHome home;
        // Stored before the dialog is built, because the widgets are checked right after
        // construction.
        if (stored.isValid())
            Options::instance()->setValue(key, stored);
        Dialog dialog;
        QWidget* target = dialog->findChild<QWidget*>(widget);
        QVERIFY(target);
        QCOMPARE(widgetValue(target), shown);
    }

    // Each row names the widget, the value put into it, the key, and the text the ini holds after
    // saving. ShowSubscribe index 1 is saved as true, and the proxy password in scrambled form.
    void savesEveryKey_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        const auto row = [](const char* widget, QVariant value, const char* key, QString stored) {
            // widget + 2 skips the two-letter prefix, so cbUseProxy names its row UseProxy.
            QTest::newRow(widget + 2)
                << QString::fromLatin1(widget) << value << QString::fromLatin1(key) << stored;
        };
        row("cbUseProxy", true, "/Kivano/Proxy/Enabled", "true");
        row("leProxyHost", "proxy.example", "/Kivano/Proxy/Host", "proxy.example");
        row("sbProxyPort", 8080, "/Kivano/Proxy/Port", "8080");
        row("leProxyLogin", "bob", "/Kivano/Proxy/Login", "bob");
        row("leProxyPassword", "s3cr&t", "/Kivano/Proxy/Password",
            scramble(QStringLiteral("s3cr&t")));
        row("cbMonitorAutoStart", true, "/Kivano/Options/Monitor/AutoStart", "true");
        row("cbMonitorAlwaysOnTop", true, "/Kivano/Options/Monitor/AlwaysOnTop", "true");
        row("sbMonitorOpacity", 55, "/Kivano/Options/Monitor/Opacity", "55");
        row("cbOptionsAutoStart", true, "/Kivano/Options/AutoStart", "true");
        row("cbMode", 1, "/Kivano/Options/AutoStartMode", "1");
        row("cbShowSubscribe", 1, "/Kivano/Options/ShowSubscribe", "true");
        row("cbNotificationKivano", true, "/Kivano/Notifications/Kivano", "true");
        row("cbNotificationRepondeur", false, "/Kivano/Notifications/Repondeur", "false");
        row("cbNotificationOrvaBox", false, "/Kivano/Notifications/OrvaBox", "false");
        row("cbNotificationTeam", false, "/Kivano/Notifications/Message", "false");
        row("cbNotificationActuality", false, "/Kivano/Notifications/Actuality", "false");
        row("cbNotificationEmails", false, "/Kivano/Notifications/Emails", "false");
    }

    void savesEveryKey() {
        QFETCH(QString, widget);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        TestHome home;
        // An account is stored first, since saving without a current account is refused.
        storeAccounts({account("camille")});
        Dialog dialog;
        setWidgetValue(dialog->findChild<QWidget*>(widget), value);
        click(child<kvLabel>(dialog.window, "kvSave"));
        // Processes pending events, so any close caused by the click would have happened before
        // the check.
        QCoreApplication::processEvents();
        QVERIFY(!dialog.window.isNull()); // saving does not close the dialog
        QCOMPARE(onDisk(home, key).toString(), stored);
        // A successful save raises no alert.
        QVERIFY(alertsOf(dialog.window).isEmpty());

        // What was saved is what the next dialog shows.
        Dialog again;
        QCOMPARE(widgetValue(again->findChild<QWidget*>(widget)), value);
    }

    // Searches the raw ini bytes for a prefix of the password, so neither the whole password nor
    // its start may appear in clear.
    void proxyPasswordIsNeverOnDiskInClear() {
        TestHome home;
        storeAccounts({account("camille")});
        Dialog dialog;
        child<QLineEdit>(dialog.window, "leProxyPassword")->setText(QStringLiteral("s3cr&t"));
        QVERIFY(dialog->saveSettings());
        Options::instance()->sync();
        QFile file(home.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cr"));
    }

    // The proxy panel is enabled only while the proxy toggle is on. The port box clamps set values
    // to 1..65535, so 0 becomes 1 and 65536 becomes 65535, and typing 99999 or 0 must not leave an
    // out-of-range value.
    void proxyPanelAndPortRange() {
        TestHome home;
        Dialog dialog;
        auto* useProxy = child<kvLabel>(dialog.window, "cbUseProxy");
        auto* panel = child<QWidget>(dialog.window, "wCentralProxy");
        auto* port = child<QSpinBox>(dialog.window, "sbProxyPort");
        QVERIFY(!panel->isEnabled());
        click(useProxy);
        QVERIFY(useProxy->toggled());
        QVERIFY(panel->isEnabled());
        click(useProxy);
        QVERIFY(!panel->isEnabled());

        QCOMPARE(port->minimum(), 1);
        QCOMPARE(port->maximum(), 65535);
        port->setValue(0);
        QCOMPARE(port->value(), 1);
        port->setValue(65536);
        QCOMPARE(port->value(), 65535);
        // Typed digits past the range are refused as well.
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("99999"));
        QVERIFY(port->value() <= 65535);
        port->selectAll();
        QTest::keyClick(port, Qt::Key_0);
        QTest::keyClick(port, Qt::Key_Enter);
        QVERIFY(port->value() >= 1);
    }

    void savingWithoutCurrentAccountIsRefused() {
        TestHome home;
        // Removes any entry first, so its absence afterwards shows that the refused save created
        // none.
        QFile::remove(platform::autostartEntryPath());
        Dialog dialog;
        QCOMPARE(dialog.list()->count(), 0);
        QVERIFY(child<QLineEdit>(dialog.window, "leOrvaneLogin")->text().isEmpty());
        QVERIFY(child<QLineEdit>(dialog.window, "leOrvanePassword")->text().isEmpty());
        // With no account the form is empty and the combo has no selection.
        QCOMPARE(child<QComboBox>(dialog.window, "cbOrvaneConnexion")->currentIndex(), -1);

        child<kvLabel>(dialog.window, "cbOptionsAutoStart")->setToggled(true);
        child<QLineEdit>(dialog.window, "leProxyHost")->setText(QStringLiteral("proxy.example"));
        // A refused save writes no option at all: the store stays empty, no autostart entry
        // appears, and one visible alert asks for an account.
        QVERIFY(!dialog->saveSettings());
        const QList<UIAlert*> alerts = alertsOf(dialog.window);
        QCOMPARE(alerts.size(), 1);
        QVERIFY(alerts.first()->isVisible());
        QCOMPARE(alerts.first()->findChild<QLabel*>(QStringLiteral("lMessage"))->text(),
                 QStringLiteral("Veuillez séléctionner le compte Orvane courant"));
        Options::instance()->sync();
        QVERIFY(Options::instance()->allKeys().isEmpty());
        QVERIFY(!QFile::exists(platform::autostartEntryPath()));
    }

    void saveKeepsTheAutostartEntryInStep_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void saveKeepsTheAutostartEntryInStep() {
        QFETCH(bool, enabled);
        TestHome home;
        // The entry path must lie inside the test home, so the user's real entry is never touched.
        QVERIFY(platform::autostartEntryPath().startsWith(home.path()));
        setAutoStart(!enabled); // the entry starts in the other state
        QCOMPARE(QFile::exists(platform::autostartEntryPath()), !enabled);
        storeAccounts({account("camille")});
        Dialog dialog;
        child<kvLabel>(dialog.window, "cbOptionsAutoStart")->setToggled(enabled);
        QVERIFY(dialog->saveSettings());
        // The entry file and the stored option both follow the toggle.
        QCOMPARE(QFile::exists(platform::autostartEntryPath()), enabled);
        QCOMPARE(onDisk(home, QStringLiteral("/Kivano/Options/AutoStart")).toBool(), enabled);
    }

    // The four menu buttons act as a radio group over swPages: after any click, including one on
    // the current page's button, only the clicked button stays pushed and its page is shown. The
    // fourth button opens pHelp.
    void menuKeepsExactlyOnePagePushed() {
        TestHome home;
        Dialog dialog;
        const QStringList names = {"kvMenuComptes", "kvMenuOptions", "kvMenuProxy",
                                   "kvMenuSecours"};
        auto* pages = child<QStackedWidget>(dialog.window, "swPages");
        const auto pushed = [&] {
            QStringList on;
            for (const QString& name : names) {
                if (dialog->findChild<kvLabel*>(name)->toggled())
                    on << name;
            }
            return on;
        };
        QCOMPARE(pushed(), QStringList{"kvMenuComptes"});
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pAccounts"));

        // Every order of clicks, the current page's button included.
        const QList<int> clicks = {1, 1, 3, 0, 2, 2, 0, 0, 3};
        const QStringList pageNames = {"pAccounts", "pOptions", "pProxy", "pHelp"};
        for (int page : clicks) {
            click(dialog->findChild<kvLabel*>(names[page]));
            QCOMPARE(pushed(), QStringList{names[page]});
            QCOMPARE(pages->currentIndex(), page);
            QCOMPARE(pages->currentWidget()->objectName(), pageNames[page]);
        }
        dialog->kvMenu_clicked(2); // a call that does not come from a click
        QCOMPARE(pushed(), QStringList{"kvMenuProxy"});
    }

    void lineKindsAndTheirCodes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("shownAgain");
        // The combo's text and item data per kind. The fourth kind stores code 0, so on reopening
        // the combo shows the first item, which has the same code. The second text ends in a blank
        // that must match.
        QTest::newRow("dégroupée") << 0 << "Orvabox en zone dégroupée" << 0 << 0;
        QTest::newRow("inactif") << 1 << "Orvabox sur numéro inactif " << 1 << 1;
        QTest::newRow("IP/ADSL") << 2 << "Orvabox en IP/ADSL" << 2 << 2;
        QTest::newRow("Total") << 3 << "Total Orvabox" << 0 << 0;
    }

    void lineKindsAndTheirCodes() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(int, shownAgain);
        TestHome home;
        {
            // The dialog lives only inside this block; the stored account and identity are read
            // after it has been destroyed.
            Dialog dialog;
            auto* kinds = child<QComboBox>(dialog.window, "cbOrvaneConnexion");
            QCOMPARE(kinds->count(), 4);
            QCOMPARE(kinds->itemText(kind), text);
            QCOMPARE(kinds->itemData(kind).toInt(), code);
            dialog.add(QStringLiteral("camille"), QStringLiteral("pw"), kind);
        }
        // The code from the item data is stored, not the combo index.
        QCOMPARE(orvaneAccounts().value(0).connexion, code);
        QCOMPARE(currentIdentity().connexion, code);
        Dialog again;
        QCOMPARE(child<QComboBox>(again.window, "cbOrvaneConnexion")->currentIndex(), shownAgain);
    }

    // The dialog opens on the account whose login equals IdentifyLogin exactly; an empty or
    // differently cased identity falls back to the first account.
    void accountsOpenOnTheIdentity_data() {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("current");
        QTest::newRow("identity listed") << "dominique"
                                         << "dominique";
        QTest::newRow("no identity") << ""
                                     << "camille";
        QTest::newRow("other case is another text") << "DOMINIQUE"
                                                    << "camille";
    }

    void accountsOpenOnTheIdentity() {
        QFETCH(QString, identity);
        QFETCH(QString, current);
        TestHome home;
        storeAccounts({account("camille", 0), account("dominique", 2), account("eve", 1)});
        writeSetting(Setting::IdentifyLogin, identity);
        Dialog dialog;
        QCOMPARE(dialog.names(), (QStringList{"camille", "dominique", "eve"}));
        QCOMPARE(dialog.list()->currentItem()->text(), current);
        const OrvaneAccount shown =
            dialog.list()->currentItem()->data(Qt::UserRole).value<OrvaneAccount>();
        // OrvaneAccount must be registered under its plain name for QVariant to carry it in the
        // item's UserRole data.
        QCOMPARE(QString::fromLatin1(QMetaType::fromType<OrvaneAccount>().name()),
                 QStringLiteral("OrvaneAccount"));
        QCOMPARE(child<QLineEdit>(dialog.window, "leOrvaneLogin")->text(), current);
        // The form shows the current account's password and code, read back from the item's
        // UserRole data.
        QCOMPARE(child<QLineEdit>(dialog.window, "leOrvanePassword")->text(), shown.password);
        QCOMPARE(child<QComboBox>(dialog.window, "cbOrvaneConnexion")->currentData().toInt(),
                 shown.connexion);
    }

    // A missing login, password or kind makes the add do nothing: the list, the current account
    // and its password stay as they were, and no alert appears.
    void addingNeedsLoginPasswordAndKind_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind");
        QTest::newRow("no login") << ""
                                  << "pw" << 0;
        QTest::newRow("no password") << "dominique"
                                     << "" << 0;
        QTest::newRow("no kind") << "dominique"
                                 << "pw" << -1;
    }

    void addingNeedsLoginPasswordAndKind() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, kind);
        TestHome home;
        storeAccounts({account("camille")});
        Dialog dialog;
        dialog.add(login, password, kind);
        QCOMPARE(dialog.names(), QStringList{"camille"});
        QCOMPARE(dialog.list()->currentItem()->data(Qt::UserRole).value<OrvaneAccount>().password,
                 QStringLiteral("pw-camille"));
        QVERIFY(alertsOf(dialog.window).isEmpty());
    }

    // A login that matches an existing one in any case updates that entry, takes the newly typed
    // case and becomes current.
    void addingUpdatesTheSameLoginWhateverItsCase_data() {
        QTest::addColumn<QString>("login");
        QTest::newRow("same case") << "camille";
        QTest::newRow("other case") << "Camille";
    }

    void addingUpdatesTheSameLoginWhateverItsCase() {
        QFETCH(QString, login);
        TestHome home;
        storeAccounts({account("camille"), account("dominique")});
        {
            Dialog dialog;
            // Row 1 is current first, so the update must move the selection back to row 0.
            dialog.list()->setCurrentRow(1);
            dialog.add(login, QStringLiteral("new-pw"), 2);
            QCOMPARE(dialog.names(), (QStringList{login, "dominique"}));
            QCOMPARE(dialog.list()->currentRow(), 0);
            // Nothing reaches the store before the dialog goes.
            QCOMPARE(orvaneAccounts().value(0).password, QStringLiteral("pw-camille"));
        }
        // After the dialog is gone the store holds the update, still as two accounts, and the
        // identity follows it.
        const QList<OrvaneAccount> stored = orvaneAccounts();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].userName, login);
        QCOMPARE(stored[0].password, QStringLiteral("new-pw"));
        QCOMPARE(stored[0].connexion, 2);
        QCOMPARE(currentIdentity().userName, login);
    }

    // Cancel closes and deletes the dialog. The accounts and the identity are written with
    // scrambled passwords, but the options are not. OrvaneAccounts/2 holds the second account, so
    // the array is numbered from 1, and the stray element 5 must be gone.
    void closingWritesTheListAndIdentityScrambled() {
        TestHome home;
        storeAccounts({account("camille")});
        // An element past the list's end, left by an older writer, goes with its password.
        Options::instance()->setValue(QStringLiteral("OrvaneAccounts/5/Password"),
                                      scramble(QStringLiteral("old-pw")));
        Dialog dialog;
        dialog.add(QStringLiteral("dominique"), QStringLiteral("d0m&pw"), 1);
        child<kvLabel>(dialog.window, "cbOptionsAutoStart")->setToggled(true);
        click(child<kvLabel>(dialog.window, "kvCancel"));
        QTRY_VERIFY(dialog.window.isNull());

        QCOMPARE(orvaneAccountNames(), (QStringList{"camille", "dominique"}));
        QCOMPARE(orvaneAccounts().value(1).password, QStringLiteral("d0m&pw"));
        const OrvaneAccount identity = currentIdentity();
        QCOMPARE(identity.userName, QStringLiteral("dominique"));
        QCOMPARE(identity.password, QStringLiteral("d0m&pw"));
        QCOMPARE(identity.connexion, 1);
        QCOMPARE(onDisk(home, QStringLiteral("OrvaneAccounts/2/Password")).toString(),
                 scramble(QStringLiteral("d0m&pw")));
        QCOMPARE(onDisk(home, QStringLiteral("/Kivano/Identify/Password")).toString(),
                 scramble(QStringLiteral("d0m&pw")));
        QVERIFY(!onDisk(home, QStringLiteral("OrvaneAccounts/5/Password")).isValid());
        // Cancel keeps the options as they were.
        QVERIFY(!onDisk(home, QStringLiteral("/Kivano/Options/AutoStart")).isValid());
    }

    // Removal writes the store at once rather than on close. The selection moves to a remaining
    // account and the form follows it. Removing the last account empties the form, and a further
    // click on the empty list does nothing.
    void removingActsOnTheStoreAtOnce() {
        TestHome home;
        storeAccounts({account("camille", 0), account("dominique", 2), account("eve", 1)});
        {
            Dialog dialog;
            dialog.list()->setCurrentRow(1);
            click(child<kvLabel>(dialog.window, "kvRemoveUser"));
            QCOMPARE(dialog.names(), (QStringList{"camille", "eve"}));
            QCOMPARE(orvaneAccountNames(), (QStringList{"camille", "eve"}));
            // The edits show the account that became current.
            const QString current = dialog.list()->currentItem()->text();
            QCOMPARE(child<QLineEdit>(dialog.window, "leOrvaneLogin")->text(), current);

            dialog.list()->setCurrentRow(0);
            click(child<kvLabel>(dialog.window, "kvRemoveUser"));
            dialog.list()->setCurrentRow(0);
            click(child<kvLabel>(dialog.window, "kvRemoveUser"));
            QCOMPARE(dialog.list()->count(), 0);
            QVERIFY(child<QLineEdit>(dialog.window, "leOrvaneLogin")->text().isEmpty());
            QCOMPARE(child<QComboBox>(dialog.window, "cbOrvaneConnexion")->currentIndex(), -1);
            click(child<kvLabel>(dialog.window, "kvRemoveUser")); // nothing left: nothing happens
        }
        // After the dialog is gone the array size is 0 and no element keys remain.
        QVERIFY(orvaneAccounts().isEmpty());
        QCOMPARE(onDisk(home, QStringLiteral("OrvaneAccounts/size")).toInt(), 0);
        QVERIFY(!onDisk(home, QStringLiteral("OrvaneAccounts/1/UserName")).isValid());
    }

    // A failed dial makes the access start the fallback, and the button switches to the disconnect
    // pictures; a second failed request stops the fallback and brings back the connect pictures.
    void emergencyButtonFollowsTheFallback() {
        TestHome home;
        storeAccounts({account("camille")});
        selectOrvaneAccount(QStringLiteral("camille"));
        Dialog dialog;
        dialog.dialup->dialExitCode = 1; // the dial fails: the background connection is used
        auto* button = child<kvLabel>(dialog.window, "kvConnexion");
        const auto looks = [&](const char* name) {
            const QString base =
                QStringLiteral(":/configure/Pictures/configure/") + QLatin1String(name);
            // Both the normal (01) and the pushed (02) picture must match.
            return kvDialog::samePicture(button->buttonNormalPixmap(),
                                         kvDialog::picture(base + QStringLiteral("01.png"))) &&
                   kvDialog::samePicture(button->buttonPushedPixmap(),
                                         kvDialog::picture(base + QStringLiteral("02.png")));
        };
        QVERIFY(looks("btn-seconnecter"));

        QSignalSpy finished(dialog->emergencyAccess(), &EmergencyAccess::finished);
        dialog->on_kvConnexion_clicked();
        QVERIFY(finished.wait(10000));
        // Polled because the button may be enabled again only after finished has been delivered.
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(readSetting(Setting::Secours).toBool());
        QVERIFY(looks("btn-deconnecter"));
        QCOMPARE(dialog.dialup->detachedSoFar().value(0).program, QStringLiteral("pon"));

        dialog->on_kvConnexion_clicked();
        QVERIFY(finished.wait(10000));
        QVERIFY(!readSetting(Setting::Secours).toBool());
        QVERIFY(looks("btn-seconnecter"));
        QCOMPARE(dialog.dialup->detachedSoFar().value(1).program, QStringLiteral("poff"));
        QVERIFY(alertsOf(dialog.window).isEmpty());
    }

    // With a dial that never answers and a 200 ms timeout, the button stays disabled until
    // finished, and a second click is ignored, leaving one pppd run. With no devices, the next
    // request ends with one alert carrying the no-connection message.
    void emergencyButtonWaitsForTheDialAndTellsItsOutcome() {
        TestHome home;
        Dialog dialog;
        dialog.dialup->neverAnswers = true;
        dialog->emergencyAccess()->setDialTimeout(200);
        auto* button = child<kvLabel>(dialog.window, "kvConnexion");
        QSignalSpy finished(dialog->emergencyAccess(), &EmergencyAccess::finished);
        dialog->on_kvConnexion_clicked();
        QVERIFY(!button->isEnabled());
        dialog->on_kvConnexion_clicked(); // a second request while busy is ignored
        QVERIFY(finished.wait(10000));
        QVERIFY(button->isEnabled());
        QCOMPARE(dialog.dialup->runsSoFar().size(), 1);

        dialog.dialup->neverAnswers = false;
        dialog.dialup->devices.clear();
        dialog->on_kvConnexion_clicked();
        QVERIFY(finished.wait(10000));
        const QList<UIAlert*> alerts = alertsOf(dialog.window);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->findChild<QLabel*>(QStringLiteral("lMessage"))->text(),
                 QStringLiteral("Aucune connection trouvée"));
    }
};

// QTEST_MAIN provides the widget-capable application that the dialog needs.
QTEST_MAIN(TestUIConfigure)
#include "tst_uiconfigure.moc"
