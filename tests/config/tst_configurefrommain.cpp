/*
 * Drives the configuration dialog as the main window opens it. openConfigurations scans the
 * visible top-level windows, so the tests count the dialogs actually on screen. The tests check
 * that an incomplete identity opens one modal dialog parented to the main window, and no second
 * one when the window is shown again; that the gear button opens one modal dialog which a second
 * request reuses; and that, in the demo, adding and selecting a second account, then saving and
 * closing, makes it the main window's selected identity.
 */
#include "configuretest.h"
#include "consolesimulator.h"
#include "demo.h"
#include "testhome.h"
#include "uiconfigure.h"
#include "uimain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

using namespace configure_test;

namespace {

// Hidden dialogs are left out, so a dialog closed but not yet destroyed is not counted.
QList<UIConfigure*> openConfigurations() {
    QList<UIConfigure*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<UIConfigure*>(widget); dialog && dialog->isVisible())
            found << dialog;
    }
    return found;
}

} // namespace

// The configuration dialog as the main window opens it: from the gear button, and from the show
// handler while the identity is incomplete.
class TestConfigureFromMain : public QObject {
    Q_OBJECT

private slots:
    // With the variable unset, the XDG default under $HOME applies instead of a location inherited
    // from the environment running the tests.
    void initTestCase() { qunsetenv("XDG_CONFIG_HOME"); }

    void incompleteIdentityOpensTheConfiguration_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("connexion");
        QTest::addColumn<bool>("opens");
        // An empty login, an empty password or connexion -1 each make the identity incomplete;
        // only the complete row keeps the dialog closed.
        QTest::newRow("no identity") << ""
                                     << "" << 0 << true;
        QTest::newRow("no password") << "camille"
                                     << "" << 1 << true;
        QTest::newRow("connexion -1") << "camille"
                                      << "pw" << -1 << true;
        QTest::newRow("complete") << "camille"
                                  << "pw" << 1 << false;
    }

    void incompleteIdentityOpensTheConfiguration() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, connexion);
        QFETCH(bool, opens);
        TestHome home;
        writeSetting(Setting::IdentifyLogin, login);
        // The password is stored through storedPassword, in the form the settings hold.
        writeSetting(Setting::IdentifyPassword, storedPassword(password));
        writeSetting(Setting::IdentifyConnexion, connexion);
        UIMain window;
        window.show();
        // Lets a dialog opened from the show handler, possibly through a queued call, come up
        // before the count.
        QCoreApplication::processEvents();
        const QList<UIConfigure*> open = openConfigurations();
        QCOMPARE(open.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(open.first()->parentWidget(), &window);
            // Accepts either form of modality: setModal or an explicit window modality.
            QVERIFY(open.first()->isModal() || open.first()->windowModality() != Qt::NonModal);
            // Showing the window again does not make a second dialog.
            window.hide();
            window.show();
            QCoreApplication::processEvents();
            QCOMPARE(openConfigurations().size(), 1);
        }
    }

    void gearOpensOneModalDialogAndClosingRefreshesTheSelector() {
        TestHome home;
        storeAccounts({account("camille")});
        selectOrvaneAccount(QStringLiteral("camille"));
        UIMain window;
        window.show();
        click(child<kvLabel>(&window, "kvConfigure"));
        QCOMPARE(openConfigurations().size(), 1);
        UIConfigure* dialog = openConfigurations().first();
        QVERIFY(dialog->windowModality() != Qt::NonModal);
        // A second request through the slot itself must bring back the same dialog, not open
        // another.
        window.on_kvConfigure_clicked();
        QCOMPARE(openConfigurations(), QList<UIConfigure*>{dialog});

        // Accounts removed in the dialog leave the selector once it is closed.
        click(child<kvLabel>(dialog, "kvRemoveUser"));
        auto* selector = child<QComboBox>(&window, "cbOrvaneAccounts");
        // Still one entry while the dialog is open: the selector refreshes only when the dialog
        // closes.
        QCOMPARE(selector->count(), 1);
        dialog->reject();
        // QTRY allows for a refresh that happens after reject() returns.
        QTRY_COMPARE(selector->count(), 0);
    }

    // What a person does in `kivano --demo`: a second account, made current, saved, closed.
    void demoSecondAccountBecomesTheSelectedOne() {
        TestHome home;
        DemoProfileReset restore;
        DemoEnvironment demo;
        QVERIFY(demo.start());
        const QString demoLogin = QString::fromLatin1(ConsoleSimulator::demoLogin());
        {
            UIMain window;
            window.show();
            QCoreApplication::processEvents();
            QVERIFY(openConfigurations().isEmpty()); // the demo identity is complete
            auto* selector = child<QComboBox>(&window, "cbOrvaneAccounts");
            QCOMPARE(selector->currentText(), demoLogin);

            click(child<kvLabel>(&window, "kvConfigure"));
            QCOMPARE(openConfigurations().size(), 1);
            UIConfigure* dialog = openConfigurations().first();
            auto* login = child<QLineEdit>(dialog, "leOrvaneLogin");
            auto* password = child<QLineEdit>(dialog, "leOrvanePassword");
            login->clear();
            QTest::keyClicks(login, QStringLiteral("famille.demo"));
            password->clear();
            QTest::keyClicks(password, QStringLiteral("secret2"));
            // Index 2 corresponds to the connexion value 2 checked on the identity at the end.
            child<QComboBox>(dialog, "cbOrvaneConnexion")->setCurrentIndex(2);
            click(child<kvLabel>(dialog, "kvAddUser"));

            auto* list = child<QListWidget>(dialog, "lwOrvaneAccounts");
            QCOMPARE(list->count(), 2);
            list->setCurrentRow(0); // the user looks at the first one, then picks the new one
            QListWidgetItem* added = list->item(1);
            // A real mouse click at the item's centre, so the selection goes through the view's
            // mouse handling and not through setCurrentRow.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(added).center());
            QCOMPARE(list->currentItem(), added);

            click(child<kvLabel>(dialog, "kvSave"));
            // No alert after saving means the save was accepted.
            QVERIFY(alertsOf(dialog).isEmpty());
            // The guard turns null once closing has destroyed the dialog.
            QPointer<UIConfigure> guard(dialog);
            click(child<kvLabel>(dialog, "kvClose"));
            QTRY_VERIFY(guard.isNull());

            // The selector follows the new account, and the current identity takes all three of
            // its fields.
            QTRY_COMPARE(selector->currentText(), QStringLiteral("famille.demo"));
            QCOMPARE(selector->count(), 2);
            QCOMPARE(currentIdentity().userName, QStringLiteral("famille.demo"));
            QCOMPARE(currentIdentity().password, QStringLiteral("secret2"));
            QCOMPARE(currentIdentity().connexion, 2);
        }
    }
};

QTEST_MAIN(TestConfigureFromMain)
#include "tst_configurefrommain.moc"
