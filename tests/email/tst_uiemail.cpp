// The e-mail window against the simulated console: stored mailboxes, adding one, creating one
// (with the console session, asked only then), and the main window following every change.

#include "accountfixture.h"
#include "accounts.h"
#include "emailpages.h"
#include "kvlabel.h"
#include "oneshotpageserver.h"
#include "phttprequest.h"
#include "settings.h"
#include "uialert.h"
#include "uiemail.h"
#include "uimain.h"
#include "webmail.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Tests the e-mail window against a simulated console and, in the last test, checks that the main
// window follows its changes. Each test calls startConsole, which builds an AccountFixture, points
// the MailboxCreationUrl and WebmailBase settings at the simulator and only then creates the
// window. Tests find widgets by object name through widget(), type into line edits and click
// kvLabel buttons. They then read the requests the simulator received, the alerts collected by
// takeAlerts or waitForAlerts, the stored mail accounts, the tree rows and the mailAccountsChanged
// signals. cleanup deletes the window first and resets the fixture after it. In this message, %1
// is filled with the created address and %2 with the password.
const QString kCreatedMessage =
    QStringLiteral("Votre nouveau compte email a été créé.\nIdentifiant : %1\nMot de passe : %2");
// Compared word for word with the window's alert, so the text must match it exactly.
const QString kLoginFailed = QStringLiteral("Impossible de vous identifiez sur orvane, annulation");

// Column 0 holds the address, and these are the texts the tests compare with the stored account
// names.
QStringList rows(const QTreeWidget* tree) {
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names << tree->topLevelItem(i)->text(0);
    return names;
}

QStringList comboTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Returns the raw action texts, so an '&' in an address shows doubled as "&&" (see
// mainWindowFollows).
QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

class tst_UIEmail : public QObject {
    Q_OBJECT

private:
    // Owns the simulated console and its account for one test. cleanup resets it after the window
    // is deleted.
    std::unique_ptr<AccountFixture> fixture;
    // A QPointer, so it turns null when the window deletes itself on close (mainWindowFollows
    // waits for that), and the delete in cleanup then does nothing.
    QPointer<UIEmail> window;

    // Only warns when the name is not found and returns null. Callers dereference the result, so a
    // renamed widget stops the test right after a warning that names it.
    template <typename T> T* widget(const char* name) {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }

    // A wrong password here makes the console login fail (failedLoginKeepsTheWindowOpen). Both
    // settings are overridden before the window is constructed, so the window built next is given
    // the simulator's addresses.
    void startConsole(const QString& password = QStringLiteral("demo")) {
        fixture = std::make_unique<AccountFixture>(1, password);
        QVERIFY(fixture->isReady());
        // The creation path is resolved against the simulator's console base, so requests reach
        // the simulator's creation page.
        const QUrl creation = fixture->simulator().consoleBase().resolved(
            QUrl(QLatin1String(sim::email::kCreationPath)));
        overrideSettingForThisRun(Setting::MailboxCreationUrl, creation.toString());
        overrideSettingForThisRun(Setting::WebmailBase,
                                  sim::email::webmailBase(fixture->simulator()).toString());
        window = new UIEmail;
        window->show();
    }

    // The click lands at (4, 4) inside the kvLabel, which stands in as the button.
    void askCreation(const QString& name, const QString& password, const QString& confirmation) {
        widget<QLineEdit>("leCreateEmail")->setText(name);
        widget<QLineEdit>("leCreatePassword")->setText(password);
        widget<QLineEdit>("leCreateConfirme")->setText(confirmation);
        QTest::mouseClick(widget<kvLabel>("kvCreate"), Qt::LeftButton, {}, QPoint(4, 4));
    }

    void askAddition(const QString& address, const QString& password) {
        widget<QLineEdit>("leAddEmail")->setText(address);
        widget<QLineEdit>("leAddPassword")->setText(password);
        QTest::mouseClick(widget<kvLabel>("kvAdd"), Qt::LeftButton, {}, QPoint(4, 4));
    }

private slots:
    void cleanup() {
        delete window;
        fixture.reset();
    }

    // The three password fields must be masked and limited to 8 characters. The tree has two
    // hidden-header columns, no root decoration and a single "&Supprimer" context action.
    void windowAsDrawn() {
        startConsole();
        QCOMPARE(window->windowTitle(), QStringLiteral("Gestion de vos e-mails"));
        QVERIFY(!window->backgroundPixmap().isNull());
        QVERIFY(kvDialog::samePicture(window->backgroundPixmap(),
                                      kvDialog::picture(":/email/Pictures/email/email01.png")));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        auto* tree = widget<QTreeWidget>("twEmails");
        QCOMPARE(tree->columnCount(), 2);
        QVERIFY(tree->isHeaderHidden());
        QVERIFY(!tree->rootIsDecorated());
        QCOMPARE(tree->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(tree->actions().size(), 1);
        QCOMPARE(tree->actions().at(0)->text(), QStringLiteral("&Supprimer"));
        for (const char* name : {"leAddPassword", "leCreatePassword", "leCreateConfirme"}) {
            QCOMPARE(widget<QLineEdit>(name)->echoMode(), QLineEdit::Password);
            QCOMPARE(widget<QLineEdit>(name)->maxLength(), 8);
        }
        const QPair<const char*, const char*> labels[] = {{"lAddEmail", "Adresse e-mail :"},
                                                          {"lAddPassword", "Mot de passe :"},
                                                          {"lCreateEmail", "Adresse e-mail :"},
                                                          {"lCreatePassword", "Mot de passe :"},
                                                          {"lCreateConfirme", "Confirmez :"}};
        for (const auto& [name, text] : labels)
            QCOMPARE(widget<QLabel>(name)->text(), QString::fromUtf8(text));
        QVERIFY(!widget<kvLabel>("kvAdd")->buttonNormalPixmap().isNull());
        QVERIFY(!widget<kvLabel>("kvCreate")->buttonPushedPixmap().isNull());
        // Nothing is asked of the console until a creation is.
        QVERIFY(fixture->drainRequests());
        QCOMPARE(fixture->simulator().count("login/login.pl"), 0);
        QCOMPARE(window->loginState(), ConsoleWindow::Login::NotAsked);
    }

    // Against the provider's page: what it is sent, what the window says and keeps.
    void creation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("sentName");
        QTest::addColumn<QString>("alert"); // "" for none; %1 the address, %2 the password
        QTest::addColumn<QString>("stored");
        // Whatever domain is typed, even in upper case, only the part before '@' is sent, and the
        // mailbox is stored on orvane.example. Password rows check that separators, accents,
        // quotes, '+', spaces and '%' reach the console unchanged.
        QTest::newRow("bare name") << "lea.martin"
                                   << "secret1" << QByteArray("lea.martin") << kCreatedMessage
                                   << "lea.martin@orvane.example";
        QTest::newRow("own domain typed") << "lea.martin@ORVANE.example"
                                          << "secret1" << QByteArray("lea.martin")
                                          << kCreatedMessage << "lea.martin@orvane.example";
        QTest::newRow("another domain typed")
            << "bob@autre.example"
            << "secret12" << QByteArray("bob") << kCreatedMessage << "bob@orvane.example";
        QTest::newRow("password with separators")
            << "zoe"
            << "p&q=r#s%" << QByteArray("zoe") << kCreatedMessage << "zoe@orvane.example";
        QTest::newRow("password with accents and quotes")
            << "zoe.b"
            << "é€'\" <x" << QByteArray("zoe.b") << kCreatedMessage << "zoe.b@orvane.example";
        QTest::newRow("password with plus and space")
            << "zoe.c"
            << "a+b c%41" << QByteArray("zoe.c") << kCreatedMessage << "zoe.c@orvane.example";
        QTest::newRow("name taken") << "camille.demo"
                                    << "secret1" << QByteArray("camille.demo")
                                    << "La boite aux lettres camille.demo existe déjà."
                                    << "";
        QTest::newRow("refused characters")
            << "Léa Martin"
            << "secret1"
            << QByteArray("L\xc3\xa9"
                          "a Martin")
            << "Vous ne pouvez utiliser que des lettres minuscules, des chiffres, le point, le "
               "tiret et le souligné dans le nom de votre boîte."
            << "";
        QTest::newRow("name with separators")
            << "a&boite=x#"
            << "secret1" << QByteArray("a&boite=x#")
            << "Vous ne pouvez utiliser que des lettres minuscules, des chiffres, le point, le "
               "tiret et le souligné dans le nom de votre boîte."
            << "";
        // The simulator's answer here is one the reader does not understand, so the test expects
        // no alert, a warning instead, and nothing stored.
        QTest::newRow("answer not understood") << "panne.serveur"
                                               << "secret1" << QByteArray("panne.serveur") << ""
                                               << "";
    }

    void creation() {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QByteArray, sentName);
        QFETCH(QString, alert);
        QFETCH(QString, stored);
        startConsole();
        // ignoreMessage both silences this warning and makes the test fail if it never comes.
        if (alert.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^Mailbox creation: answer not understood")));
        QSignalSpy changed(window.data(), &UIEmail::mailAccountsChanged);
        askCreation(typed, password, password);
        // The button is disabled straight after the click and re-enabled once the answer is
        // handled, so a second click cannot send a second request meanwhile.
        QVERIFY(!widget<kvLabel>("kvCreate")->isEnabled()); // until the answer
        QTRY_COMPARE(sim::email::creationRequests(fixture->simulator()).size(), 1);
        QTRY_VERIFY(widget<kvLabel>("kvCreate")->isEnabled());

        const ConsoleSimulator::Received request =
            sim::email::creationRequests(fixture->simulator()).at(0);
        QCOMPARE(request.query.value("boite"), sentName);
        QCOMPARE(request.query.value("boitepass"), password.toUtf8());
        QCOMPARE(request.query.value("boitepass2"), password.toUtf8());
        // The idt sent must be the simulator's current session id, the one the login made for this
        // creation obtained.
        QCOMPARE(request.query.value("idt"), fixture->simulator().currentIdt());

        const QString address = sentName + QStringLiteral("@orvane.example");
        QCOMPARE(takeAlerts(),
                 alert.isEmpty() ? QStringList() : QStringList{alert.arg(address, password)});
        const QStringList expected = stored.isEmpty() ? QStringList() : QStringList{stored};
        QCOMPARE(mailAccountNames(), expected);
        QCOMPARE(rows(widget<QTreeWidget>("twEmails")), expected);
        // mailAccountsChanged fires once on a stored mailbox and never on a refusal.
        QCOMPARE(changed.size(), stored.isEmpty() ? 0 : 1);
        // On success both password fields are emptied and the name field shows the full created
        // address.
        if (!stored.isEmpty()) {
            QVERIFY(widget<QLineEdit>("leCreatePassword")->text().isEmpty());
            QVERIFY(widget<QLineEdit>("leCreateConfirme")->text().isEmpty());
            QCOMPARE(mailAccounts().at(0).password, password);
            QCOMPARE(mailAccounts().at(0).server, QStringLiteral("pop.orvane.example"));
            QCOMPARE(widget<QLineEdit>("leCreateEmail")->text(), stored);
        }
        QVERIFY(window->isVisible());
    }

    // Every row is stopped before any request. The name is checked after trimming and after the
    // domain is dropped, so blanks and "@orvane.example" count as missing. Passwords must be at
    // least 6 characters, and the confirmation must match.
    void creationRefusedBeforeSending_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("alert");
        const QString missing =
            QStringLiteral("Veuillez rentrer un identifiant ainsi qu'un mot de passe.");
        QTest::newRow("no name") << ""
                                 << "secret1"
                                 << "secret1" << missing;
        QTest::newRow("no password") << "lea"
                                     << ""
                                     << "" << missing;
        QTest::newRow("only a domain") << "@orvane.example"
                                       << "secret1"
                                       << "secret1" << missing;
        QTest::newRow("blanks") << "   "
                                << "secret1"
                                << "secret1" << missing;
        QTest::newRow("five characters")
            << "lea"
            << "abcde"
            << "abcde"
            << "Votre mot de passe est trop court, la taille de celui-ci doit être de 6 "
               "caractères minimum.";
        QTest::newRow("confirmation differs") << "lea"
                                              << "secret1"
                                              << "secret2"
                                              << "Les mots de passe ne sont pas identiques.";
    }

    // Checks that no login or creation request was sent, nothing was stored and the button stays
    // enabled.
    void creationRefusedBeforeSending() {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, alert);
        startConsole();
        askCreation(typed, password, confirmation);
        QCOMPARE(takeAlerts(), QStringList{alert});
        QVERIFY(widget<kvLabel>("kvCreate")->isEnabled());
        QVERIFY(fixture->drainRequests());
        QCOMPARE(fixture->simulator().count("login/login.pl"), 0);
        QCOMPARE(fixture->simulator().count(sim::email::kCreationPath), 0);
        QVERIFY(mailAccountNames().isEmpty());
    }

    // A wrong console password: login fails with kLoginFailed, the window stays open, the button
    // comes back and no creation request is made.
    void failedLoginKeepsTheWindowOpen() {
        startConsole(QStringLiteral("wrong"));
        askCreation(QStringLiteral("lea"), QStringLiteral("secret1"), QStringLiteral("secret1"));
        QCOMPARE(waitForAlerts(), QStringList{kLoginFailed});
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QTRY_VERIFY(widget<kvLabel>("kvCreate")->isEnabled());
        QVERIFY(fixture->drainRequests());
        QCOMPARE(fixture->simulator().count(sim::email::kCreationPath), 0);

        // The user sets the right password elsewhere and tries again: it goes through.
        fixture->simulator().addAccount(ConsoleSimulator::demoLogin(), "wrong");
        askCreation(QStringLiteral("lea"), QStringLiteral("secret1"), QStringLiteral("secret1"));
        QCOMPARE(waitForAlerts(),
                 QStringList{kCreatedMessage.arg(QStringLiteral("lea@orvane.example"),
                                                 QStringLiteral("secret1"))});
    }

    void failedCreationRequest_data() {
        QTest::addColumn<ConsoleSimulator::Fault>("fault");
        QTest::newRow("404") << ConsoleSimulator::Fault::NotFound;
        QTest::newRow("connection dropped") << ConsoleSimulator::Fault::DropMidBody;
    }

    // A 404 and a connection dropped mid-body both end in the same generic alert, with the button
    // enabled again and nothing stored.
    void failedCreationRequest() {
        QFETCH(ConsoleSimulator::Fault, fault);
        startConsole();
        fixture->simulator().setFault(sim::email::kCreationPath, fault);
        askCreation(QStringLiteral("lea"), QStringLiteral("secret1"), QStringLiteral("secret1"));
        QCOMPARE(waitForAlerts(),
                 QStringList{QStringLiteral("Impossible de créer votre boîte mail.")});
        QTRY_VERIFY(widget<kvLabel>("kvCreate")->isEnabled());
        QVERIFY(mailAccountNames().isEmpty());
    }

    // A megabyte of answer is read and told in a few lines.
    void hugeAnswer() {
        startConsole();
        QByteArray sentence = "Le mot de passe ";
        // About one megabyte of repeated words, served as the creation page's paragraph.
        while (sentence.size() < 1024 * 1024)
            sentence += "ne convient pas ";
        fixture->simulator().setConsolePage(
            sim::email::kCreationPath, sim::email::creationPage(QString::fromLatin1(sentence)));
        askCreation(QStringLiteral("lea"), QStringLiteral("secret1"), QStringLiteral("secret1"));
        // The 20-second wait allows for reading the whole answer. Only one alert may come, and it
        // holds at most 401 characters: the cut sentence plus an ending mark.
        const QStringList alerts = waitForAlerts(20000);
        QCOMPARE(alerts.size(), 1);
        QVERIFY(alerts.at(0).startsWith(QStringLiteral("Le mot de passe ne convient pas")));
        QVERIFY(alerts.at(0).size() <= 401);
    }

    // The provider's sentence may repeat what was typed: it is shown as text, never as markup
    // (a label reading it as markup would load the file it names).
    void answerShownAsText() {
        startConsole();
        fixture->simulator().setConsolePage(
            sim::email::kCreationPath,
            sim::email::creationPage(
                QStringLiteral("La boite aux lettres &lt;img src=&quot;/dev/zero&quot;&gt; existe "
                               "d&eacute;j&agrave;")));
        askCreation(QStringLiteral("lea"), QStringLiteral("secret1"), QStringLiteral("secret1"));
        QTRY_VERIFY(widget<kvLabel>("kvCreate")->isEnabled());
        QLabel* shown = nullptr;
        // Finds the alert window among top-level widgets and takes its message label to check the
        // label's text format.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<UIAlert*>(top))
                shown = top->findChild<QLabel*>(QStringLiteral("lMessage"));
        }
        QVERIFY(shown);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        // The entities are decoded, so the alert holds a literal <img> tag. The PlainText format
        // above keeps the label from rendering it.
        QCOMPARE(takeAlerts(),
                 QStringList{"La boite aux lettres <img src=\"/dev/zero\"> existe déjà."});
    }

    void addition_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("field"); // the address field afterwards: emptied once stored
        QTest::addColumn<QString>("stored");
        // A bare name is stored on orvane.example. Passwords must have 6 to 8 characters. In the
        // 5-character row the address field already shows the completed address although nothing
        // is stored. In the "no password" row it keeps "lea" as typed.
        QTest::newRow("bare name, 6 characters") << "lea"
                                                 << "secret"
                                                 << ""
                                                 << ""
                                                 << "lea@orvane.example";
        QTest::newRow("address, 8 characters") << "x@autre.example"
                                               << "12345678"
                                               << ""
                                               << ""
                                               << "x@autre.example";
        QTest::newRow("5 characters") << "lea"
                                      << "abcde"
                                      << "Votre mot de passe doit contenir de 6 à 8 caractères."
                                      << "lea@orvane.example"
                                      << "";
        QTest::newRow("no address") << ""
                                    << "secret"
                                    << "Veuillez remplir votre adresse email et votre mot de passe."
                                    << ""
                                    << "";
        QTest::newRow("no password")
            << "lea"
            << ""
            << "Veuillez remplir votre adresse email et votre mot de passe."
            << "lea"
            << "";
    }

    void addition() {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, alert);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        startConsole();
        QSignalSpy changed(window.data(), &UIEmail::mailAccountsChanged);
        askAddition(typed, password);
        QCOMPARE(takeAlerts(), alert.isEmpty() ? QStringList() : QStringList{alert});
        QCOMPARE(widget<QLineEdit>("leAddEmail")->text(), field);
        const QStringList expected = stored.isEmpty() ? QStringList() : QStringList{stored};
        QCOMPARE(mailAccountNames(), expected);
        QCOMPARE(rows(widget<QTreeWidget>("twEmails")), expected);
        // The signal fires once per stored mailbox, so zero or one time here.
        QCOMPARE(changed.size(), expected.size());
        if (!stored.isEmpty()) {
            QVERIFY(widget<QLineEdit>("leAddPassword")->text().isEmpty());
            QCOMPARE(mailAccounts().at(0).password, password);
            QCOMPARE(mailAccounts().at(0).server, QStringLiteral("pop.orvane.example"));
        }
    }

    // The field's maxLength of 8 drops the ninth keystroke.
    void ninthCharacterCannotBeTyped() {
        startConsole();
        QTest::keyClicks(widget<QLineEdit>("leAddPassword"), QStringLiteral("123456789"));
        QCOMPARE(widget<QLineEdit>("leAddPassword")->text(), QStringLiteral("12345678"));
    }

    // Column 1 opens the webmail, column 0 does nothing; "Supprimer" removes the current row.
    void rowsOpenAndRemove() {
        startConsole();
        // Accounts are saved directly, and loadMailAccounts rebuilds the tree from them.
        saveMailAccount(QStringLiteral("a@orvane.example"), QStringLiteral("secret1"), {});
        saveMailAccount(QStringLiteral("b@orvane.example"), QStringLiteral("secret2"), {});
        window->loadMailAccounts();
        auto* tree = widget<QTreeWidget>("twEmails");
        QCOMPARE(rows(tree), (QStringList{"a@orvane.example", "b@orvane.example"}));
        QVERIFY(!tree->topLevelItem(1)->icon(1).isNull());

        // Clicking column 1 opens two URLs: a webmail logout first, then an address on 127.0.0.1.
        // Clicking column 0 opens none.
        UrlCatcher catcher;
        const auto click = [tree](int row, int column) {
            const QRect cell = tree->visualRect(tree->model()->index(row, column));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        };
        click(1, 0);
        QVERIFY(catcher.urls.isEmpty());
        click(1, 1);
        QTRY_COMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.at(0).query(), QStringLiteral("_action=logout"));
        QCOMPARE(catcher.urls.at(1).host(), QStringLiteral("127.0.0.1"));

        QSignalSpy changed(window.data(), &UIEmail::mailAccountsChanged);
        // The removal acts on the current row only. With no current row, the second trigger leaves
        // the list unchanged.
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->actions().at(0)->trigger();
        QCOMPARE(mailAccountNames(), QStringList{"b@orvane.example"});
        QCOMPARE(rows(tree), QStringList{"b@orvane.example"});
        QCOMPARE(changed.size(), 1);
        tree->setCurrentItem(nullptr);
        tree->actions().at(0)->trigger(); // no current row: nothing
        QCOMPARE(mailAccountNames(), QStringList{"b@orvane.example"});
    }

    // The main window's selector and tray entries follow every change the window makes, and
    // lead to the webmail of the chosen mailbox.
    void mainWindowFollows() {
        // No UIEmail exists yet here. The main window is built after a saved account whose '&'
        // must appear as "&&" in the tray menu text.
        fixture = std::make_unique<AccountFixture>();
        overrideSettingForThisRun(Setting::WebmailBase,
                                  sim::email::webmailBase(fixture->simulator()).toString());
        saveMailAccount(QStringLiteral("a&b@orvane.example"), QStringLiteral("secret1"), {});
        auto main = std::make_unique<UIMain>();
        main->show();
        auto* combo = main->findChild<QComboBox*>(QStringLiteral("cbEmailAccounts"));
        QCOMPARE(menuTexts(main->emailMenu()), QStringList{"a&&b@orvane.example"});

        // A second click does not create another window: instance returns the same one.
        main->on_kvEmail_clicked();
        window = UIEmail::instance(main.get());
        QVERIFY(window->isVisible());
        main->on_kvEmail_clicked();
        QCOMPARE(UIEmail::instance(main.get()), window.data());
        // An addition made in the e-mail window shows up at once in both the combo and the tray
        // menu.
        askAddition(QStringLiteral("lea"), QStringLiteral("secret"));
        const QStringList both{"a&b@orvane.example", "lea@orvane.example"};
        QCOMPARE(comboTexts(combo), both);
        QCOMPARE(menuTexts(main->emailMenu()),
                 (QStringList{"a&&b@orvane.example", "lea@orvane.example"}));

        UrlCatcher catcher;
        // The tray entry opens two URLs, and choosing combo row 1 and going opens two more. The
        // fourth URL must be the address of the latest launch server.
        QAction* first = main->emailMenu()->actions().at(0);
        first->trigger();
        QTRY_COMPARE(catcher.urls.size(), 2);
        combo->setCurrentIndex(1);
        main->on_kvGoEmail_clicked();
        QTRY_COMPARE(catcher.urls.size(), 4);
        QCOMPARE(WebmailLaunch::latestServer()->address(), catcher.urls.at(3));

        // Removing a row in the e-mail window updates the combo and menu, and the combo's current
        // text moves to the remaining mailbox.
        auto* tree = widget<QTreeWidget>("twEmails");
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->actions().at(0)->trigger();
        QCOMPARE(comboTexts(combo), QStringList{"lea@orvane.example"});
        QCOMPARE(menuTexts(main->emailMenu()), QStringList{"lea@orvane.example"});
        QCOMPARE(combo->currentText(), QStringLiteral("lea@orvane.example"));

        // Removing the last mailbox leaves one placeholder entry in the combo and in the menu.
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->actions().at(0)->trigger();
        QCOMPARE(comboTexts(combo), QStringList{"Aucun compte email."});
        QCOMPARE(menuTexts(main->emailMenu()), QStringList{"Aucun e-mail configuré"});
        // Closing makes the window delete itself, which the QPointer shows as null.
        window->close();
        QTRY_VERIFY(window.isNull());
        // The placeholder menu entry opens the e-mail window again.
        main->emailMenu()->actions().at(0)->trigger(); // "Aucun e-mail configuré": the window
        window = UIEmail::instance(main.get());
        QVERIFY(window->isVisible());
        // The e-mail window is deleted before the main window it was created for.
        delete window;
        main.reset();
    }
};

QTEST_MAIN(tst_UIEmail)
#include "tst_uiemail.moc"
