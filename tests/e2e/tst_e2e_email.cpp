// The e-mail part of the demo as a person meets it: the new-mail pop-up that follows the
// advertisement, its link logging into the webmail in the desktop's browser, the e-mail window
// listing, adding and creating mailboxes, and the main window's selector and the tray's e-mail
// entries following the list.

#include "e2ecase.h"
#include "emailpages.h"
#include "programwindows.h"
#include "recordingbrowser.h"

using namespace e2e;
using namespace e2e::windows;

namespace {

using Exchange = RecordingBrowser::Exchange;

const QString kMailDomain = QStringLiteral("@orvane.example");
// The demo's mailboxes: three unread messages in the first, none in the other.
const QString kUnreadMailbox = QStringLiteral("camille.demo") + kMailDomain;
const QString kEmptyMailbox = QStringLiteral("famille.demo") + kMailDomain;
const QString kWebmailPath = QStringLiteral("/webmail/index.php");

// The field `name` of a posted form, decoded.
QByteArray formField(const QByteArray& body, const QByteArray& name) {
    for (const auto& [field, value] : sim::email::formFields(body)) {
        if (field == name)
            return value;
    }
    return "(absent)";
}

bool isWebmailLogin(const Exchange& exchange) {
    return exchange.method == "POST" && exchange.url.path() == kWebmailPath &&
           formField(exchange.body, "_action") == "login";
}

bool isWebmailLogout(const Exchange& exchange) {
    return exchange.method == "GET" && exchange.url.path() == kWebmailPath &&
           exchange.url.query() == QLatin1String("_action=logout");
}

// What the browsers asked for, for a failure's message.
QString describe(const RecordingBrowser& browser) {
    QStringList lines;
    for (const RecordingBrowser::Opened& opened : browser.opened())
        lines.append(QStringLiteral("opened %1 %2").arg(opened.atMs).arg(opened.address));
    for (const Exchange& exchange : browser.exchanges())
        lines.append(QStringLiteral("%1 %2 -> %3 %4")
                         .arg(QString::fromLatin1(exchange.method), exchange.url.toString())
                         .arg(exchange.status)
                         .arg(QString::fromUtf8(exchange.body)));
    return lines.join(u'\n');
}

} // namespace

class EmailCases : public Case {
    Q_OBJECT

    RecordingBrowser browser;

    // The webmail's answer to the first log-in the browsers posted from the `from`-th request on,
    // once it has come.
    std::optional<Exchange> waitForWebmailLogin(qsizetype from) {
        std::optional<Exchange> found;
        [[maybe_unused]] const bool seen = QTest::qWaitFor(
            [&] {
                const QList<Exchange>& all = browser.exchanges();
                for (qsizetype i = from; i < all.size() && !found; ++i) {
                    if (isWebmailLogin(all[i]) && all[i].status != 0)
                        found = all[i];
                }
                return found.has_value();
            },
            patience(60000));
        return found;
    }

    // The person follows a link to the webmail of `mailbox` (password `password`): its browser
    // gets the webmail's log-out address, then the log-in page, and lands logged in.
    void checkLandsLoggedIn(qsizetype openedBefore, qsizetype exchangesBefore,
                            const QString& mailbox, const QByteArray& password) {
        const std::optional<Exchange> login = waitForWebmailLogin(exchangesBefore);
        QVERIFY2(login, qPrintable(describe(browser)));
        const QByteArray user = mailbox.left(mailbox.indexOf(u'@')).toUtf8();
        QCOMPARE(login->status, 200);
        QVERIFY2(login->answer.contains(QByteArray(QByteArray("Connecté : ") + user)),
                 login->answer.constData());
        QCOMPARE(formField(login->body, "_user"), user);
        QCOMPARE(formField(login->body, "_pass"), password);

        // The log-out address is handed to the desktop first, the page soon after (the program
        // may wait a little so that a starting browser keeps the order).
        const QList<RecordingBrowser::Opened> opened = browser.opened().mid(openedBefore);
        QVERIFY2(opened.size() == 2, qPrintable(describe(browser)));
        QVERIFY2(opened[0].address.endsWith(QStringLiteral("index.php?_action=logout")),
                 qPrintable(describe(browser)));
        QVERIFY2(opened[1].address.startsWith(QStringLiteral("http://127.0.0.1:")),
                 qPrintable(describe(browser)));
        const qint64 between = opened[1].atMs - opened[0].atMs;
        QVERIFY2(between >= 0 && between <= 8000, qPrintable(describe(browser)));
        // ...so the webmail ends the previous session before the new one logs in.
        const QList<Exchange> exchanges = browser.exchanges().mid(exchangesBefore);
        const auto logout = std::find_if(exchanges.cbegin(), exchanges.cend(), isWebmailLogout);
        const auto first = std::find_if(exchanges.cbegin(), exchanges.cend(), isWebmailLogin);
        QVERIFY2(logout != exchanges.cend() && logout < first, qPrintable(describe(browser)));
        QVERIFY(logout->answer.contains("Vous êtes déconnecté."));
        browser.closeAll();
    }

    // Clicks the line edit `name` of the e-mail window and types `text` into it.
    bool typeInto(const QString& name, const QString& text) {
        const std::optional<WindowView> window = waitForView(kEmail);
        if (!window || !clickWidget(*window, name))
            return false;
        if (!QTest::qWaitFor(
                [&] {
                    const std::optional<WindowView> now = program().view().window(kEmail);
                    return now && now->isActive();
                },
                patience(5000)))
            return false;
        user::type(text);
        return waitForView(kEmail, [&](const WindowView& now) { return now.text(name) == text; })
            .has_value();
    }

    QString trayToolTip() {
        const std::optional<WindowView> icon =
            program().view().windowOfClass(QStringLiteral("QSystemTrayIconSys"));
        return icon ? icon->toolTip() : QString();
    }

    static bool listsAll(const QStringList& rows, const QStringList& mailboxes) {
        const QString all = rows.join(u'\n');
        return std::all_of(mailboxes.cbegin(), mailboxes.cend(),
                           [&all](const QString& mailbox) { return all.contains(mailbox); });
    }

private slots:
    void initTestCase() {
        if (!RecordingBrowser::available())
            QSKIP("chromium is not installed (scripts/setup installs it)");
        QVERIFY(browser.isReady());
    }

    // The whole story in the demo: the new-mail pop-up for the mailbox holding unread mail (and
    // none for the other), its link logs into the webmail; the e-mail window lists the demo's
    // mailboxes, adds one and creates one on the simulated console; the main window's selector
    // and the tray's e-mail entries follow, and both lead to the webmail of the mailbox chosen.
    void demoMailboxesFromPopUpToNewMailbox() {
        browser.installFor(program());
        const std::optional<WindowId> main = launchDemo();
        QVERIFY(main);

        const QString newMail = kUnreadMailbox + QStringLiteral(" : 3 message(s) non lu(s).");
        const QString link = u'#' + kUnreadMailbox;
        const std::optional<WindowView> popup = waitForView(
            kPopup,
            [&link](const WindowView& window) {
                return !window.anchor(QStringLiteral("tbInformations"), link).isNull();
            },
            30000, newMail);
        QVERIFY2(popup, qPrintable(program().view().titles().join(u',')));
        QCOMPARE(popup->text(QStringLiteral("tbInformations")).trimmed(), newMail);
        // The tray's tooltip tells the total once every mailbox has been checked: by then the
        // empty mailbox would have had its pop-up.
        QTRY_COMPARE_WITH_TIMEOUT(trayToolTip(), QStringLiteral("Kivano 4 — 3 e-mails non lus"),
                                  patience(30000));
        QVERIFY(!program().view().window(kPopup, kEmptyMailbox));
        QVERIFY(!program().view().window(kPopup, QStringLiteral(" : 0 message")));

        QVERIFY(clickIn(*popup, popup->anchor(QStringLiteral("tbInformations"), link)));
        checkLandsLoggedIn(0, 0, kUnreadMailbox, "demo");
        if (QTest::currentTestFailed())
            return;

        // The e-mail window lists the demo's mailboxes, each with its webmail link.
        user::click(*main, mainWindow::kEmail);
        const std::optional<WindowView> email = waitForView(kEmail, [](const WindowView& window) {
            return listsAll(window.rows(QStringLiteral("twEmails")),
                            {kUnreadMailbox, kEmptyMailbox});
        });
        QVERIFY2(email, qPrintable(program().view().titles().join(u',')));

        // Adding an existing mailbox: the provider's domain completes its name.
        const QString added = QStringLiteral("lea.martin") + kMailDomain;
        QVERIFY(typeInto(QStringLiteral("leAddEmail"), QStringLiteral("lea.martin")));
        QVERIFY(typeInto(QStringLiteral("leAddPassword"), QStringLiteral("secret1")));
        QVERIFY(clickWidget(*email, QStringLiteral("kvAdd")));
        // Stored, the fields are emptied for the next one.
        QVERIFY(waitForView(kEmail, [&added](const WindowView& window) {
            return listsAll(window.rows(QStringLiteral("twEmails")), {added}) &&
                   window.text(QStringLiteral("leAddEmail")).isEmpty() &&
                   window.text(QStringLiteral("leAddPassword")).isEmpty();
        }));

        // Creating one: the simulated console answers, the new mailbox is stored.
        const QString created = QStringLiteral("nouvelle.boite") + kMailDomain;
        QVERIFY(typeInto(QStringLiteral("leCreateEmail"), QStringLiteral("nouvelle.boite")));
        QVERIFY(typeInto(QStringLiteral("leCreatePassword"), QStringLiteral("secret12")));
        QVERIFY(typeInto(QStringLiteral("leCreateConfirme"), QStringLiteral("secret12")));
        QVERIFY(clickWidget(*email, QStringLiteral("kvCreate")));
        const std::optional<WindowView> confirmation = waitForView(
            kAlert, {}, 20000, QStringLiteral("Votre nouveau compte email a été créé."));
        QVERIFY2(confirmation, qPrintable(program().view().titles().join(u',')));
        QVERIFY(confirmation->shows(QStringLiteral("Identifiant : ") + created));
        QVERIFY(confirmation->shows(QStringLiteral("Mot de passe : secret12")));
        QVERIFY2(program().output().contains(QStringLiteral(
                     "Formulaire reçu : accesgratuit/acces/newaccount.pl boite=nouvelle.boite")),
                 qPrintable(program().output()));
        QVERIFY(clickWidget(*confirmation, QStringLiteral("kvOK")));
        QVERIFY(waitForNoWindow(kAlert, 5000));
        QVERIFY(waitForView(kEmail, [&created](const WindowView& window) {
            return listsAll(window.rows(QStringLiteral("twEmails")), {created}) &&
                   window.text(QStringLiteral("leCreateEmail")) == created &&
                   window.text(QStringLiteral("leCreatePassword")).isEmpty() &&
                   window.text(QStringLiteral("leCreateConfirme")).isEmpty();
        }));

        // The main window's selector lists them all, before and after the window closes.
        const QStringList all{kUnreadMailbox, kEmptyMailbox, added, created};
        QVERIFY(waitForView(kMain, [&all](const WindowView& window) {
            return listsAll(window.rows(QStringLiteral("cbEmailAccounts")), all);
        }));
        const std::optional<WindowView> shown = program().view().window(kEmail);
        QVERIFY(shown && clickWidget(*shown, QStringLiteral("kvClose")));
        QVERIFY(waitForNoWindow(kEmail, 5000));
        const std::optional<WindowView> mainView =
            waitForView(kMain, [&all](const WindowView& window) {
                return listsAll(window.rows(QStringLiteral("cbEmailAccounts")), all);
            });
        QVERIFY(mainView);

        // The tray's e-mail entries: the created mailbox opens in the webmail with the password
        // it was created with.
        QVERIFY(chooseFromTrayMenu(kEmailMenu));
        const std::optional<WindowView> submenu = waitForView(
            kEmailMenu, [&all](const WindowView& menu) { return listsAll(menu.entries(), all); });
        QVERIFY2(submenu, qPrintable(program().view().titles().join(u',')));
        qsizetype opened = browser.opened().size();
        qsizetype exchanged = browser.exchanges().size();
        // Menus are placed by the program itself, not by the window manager.
        QVERIFY(!submenu->entry(created).isNull());
        user::click(submenu->entry(created).center());
        checkLandsLoggedIn(opened, exchanged, created, "secret12");
        if (QTest::currentTestFailed())
            return;

        // The go button beside the selector opens its current mailbox.
        const QString selected = mainView->text(QStringLiteral("cbEmailAccounts"));
        QVERIFY(all.contains(selected));
        opened = browser.opened().size();
        exchanged = browser.exchanges().size();
        user::click(*main, mainWindow::kGoEmail);
        checkLandsLoggedIn(opened, exchanged, selected,
                           selected == added     ? "secret1"
                           : selected == created ? "secret12"
                                                 : "demo");
    }
};

KIVANO_E2E_MAIN(EmailCases)
#include "tst_e2e_email.moc"
