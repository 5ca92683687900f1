/*
 * Runs the mailbox window: a two-column list of stored mailboxes (name, then webmail icon), a form
 * that adds an existing mailbox and a form that asks the provider to create one. Adding stores at
 * once. Creating records the request in `creation`, disables its button and logs in;
 * loginSucceeded() then sends the creation address and readCreateEmail() reads the answer.
 * creationFinished() ends each path of a creation, whether the login, the request or the answer
 * fails, which re-enables the button. Every stored change reloads the list and emits
 * mailAccountsChanged().
 */
#include "uiemail.h"

#include "ui_uiemail.h"

#include "accounts.h"
#include "mailboxcreation.h"
#include "pagewindow.h"
#include "plaintext.h"
#include "settings.h"
#include "uialert.h"
#include "webmail.h"

#include <QAction>
#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>

namespace {

const QString kSkin = QStringLiteral(":/email/Pictures/email/email01.png");
const QString kWebmailIcon = QStringLiteral(":/email/Pictures/email/btn-goemail01.png");
constexpr int kIconColumnWidth = 24;

// Read on each call, so a changed setting applies to the next mailbox.
QString mailDomain() {
    return readSetting(Setting::MailDomain).toString();
}

} // namespace

UIEmail::UIEmail(QWidget* parent)
    : ConsoleWindow(parent, LoginTime::OnDemand)
    , ui(std::make_unique<Ui::UIEmail>()) {
    setupForm(*ui);
    setWindowTitle(QStringLiteral("Gestion de vos e-mails"));
    setBackgroundPixmap(picture(kSkin));

    // Column 0 holds the name, column 1 the webmail icon that on_twEmails_itemClicked reacts to.
    ui->twEmails->setColumnCount(2);
    ui->twEmails->setHeaderHidden(true);
    ui->twEmails->setRootIsDecorated(false);
    // The name takes the room the icon leaves; a name too long is elided, never scrolled.
    QHeaderView* header = ui->twEmails->header();
    header->setStretchLastSection(false);
    // Without a zero minimum, a larger default minimum could widen the fixed icon column past
    // kIconColumnWidth.
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, kIconColumnWidth);
    ui->twEmails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The action shows in the list's context menu, and its Delete shortcut acts only while the
    // list has focus.
    ui->twEmails->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(QStringLiteral("&Supprimer"), ui->twEmails);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &UIEmail::removeEmailAccount);
    ui->twEmails->addAction(remove);

    // Enter in the last field of a block does what its button does.
    connect(ui->leAddPassword, &QLineEdit::returnPressed, this, &UIEmail::on_kvAdd_clicked);
    connect(ui->leCreateConfirme, &QLineEdit::returnPressed, this, &UIEmail::on_kvCreate_clicked);
    // The list is filled at once, before the window is first shown.
    loadMailAccounts();
}

UIEmail::~UIEmail() = default;

UIEmail* UIEmail::instance(QWidget* parent) {
    return sharedInstance<UIEmail>(parent);
}

void UIEmail::showEvent(QShowEvent* event) {
    ConsoleWindow::showEvent(event);
    const QPixmap skin = backgroundPixmap();
    setWidgetTransparent(ui->twEmails, skin, true, QPalette::Base);
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        setWidgetTransparent(edit, skin, true, QPalette::Base);
}

void UIEmail::loadMailAccounts() {
    // Cleared first so a reload never duplicates rows; rows follow the order of
    // mailAccountNames().
    ui->twEmails->clear();
    const QIcon webmail(picture(kWebmailIcon));
    const QStringList names = mailAccountNames();
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(ui->twEmails);
        item->setText(0, name);
        item->setToolTip(0, plainToolTip(name));
        item->setIcon(1, webmail);
        item->setToolTip(1, QStringLiteral("Ouvrir le webmail"));
    }
}

// Removes by the name in column 0; with no current row nothing happens.
void UIEmail::removeEmailAccount() {
    const QTreeWidgetItem* item = ui->twEmails->currentItem();
    if (!item)
        return;
    removeMailAccount(item->text(0));
    loadMailAccounts();
    emit mailAccountsChanged();
}

void UIEmail::on_twEmails_itemClicked(QTreeWidgetItem* item, int column) {
    if (item && column == 1)
        openWebmail(item->text(0));
}

// Emptiness is checked before the domain is added. A name without "@" gets "@" and the configured
// domain ("ana" becomes "ana@" plus the domain), written back into the field even if the password
// then fails. The password must be 6 to 8 characters: 5 or 9 are refused. The fields are cleared
// only once the mailbox is stored.
void UIEmail::on_kvAdd_clicked() {
    QString address = ui->leAddEmail->text().trimmed();
    const QString password = ui->leAddPassword->text();
    if (address.isEmpty() || password.isEmpty()) {
        alertUser(QStringLiteral("Veuillez remplir votre adresse email et votre mot de passe."));
        return;
    }
    if (!address.contains(u'@'))
        address += u'@' + mailDomain();
    ui->leAddEmail->setText(address);
    if (password.size() < 6 || password.size() > 8) {
        alertUser(QStringLiteral("Votre mot de passe doit contenir de 6 à 8 caractères."));
        return;
    }
    storeMailbox(address, password);
    // Ready for the next one; the password does not stay in the window.
    ui->leAddEmail->clear();
    ui->leAddPassword->clear();
}

void UIEmail::on_kvCreate_clicked() {
    if (creation)
        return; // one creation at a time
    const QString name = mailboxNameToCreate(ui->leCreateEmail->text());
    const QString password = ui->leCreatePassword->text();
    if (name.isEmpty() || password.isEmpty()) {
        alertUser(QStringLiteral("Veuillez rentrer un identifiant ainsi qu'un mot de passe."));
        return;
    }
    // Creation needs at least 6 characters and sets no upper bound, unlike adding.
    if (password.size() < 6) {
        alertUser(QStringLiteral("Votre mot de passe est trop court, la taille de celui-ci doit "
                                 "être de 6 caractères minimum."));
        return;
    }
    if (ui->leCreateConfirme->text() != password) {
        alertUser(QStringLiteral("Les mots de passe ne sont pas identiques."));
        return;
    }
    // Kept so later steps use the values as checked, whatever the fields hold by then;
    // confirmation equals password here.
    creation = Creation{name, password, ui->leCreateConfirme->text()};
    // The button stays off until creationFinished(), so a second click cannot start a parallel
    // creation.
    ui->kvCreate->setEnabled(false);
    logIn();
}

// A failed login ends any pending creation here; a successful one goes on in loginSucceeded().
void UIEmail::readLogin(QSettings*, bool error) {
    loginFinished(error); // a failure is told by the console window
    if (error)
        creationFinished();
}

void UIEmail::loginSucceeded() {
    // A login not started by a creation sends nothing.
    if (!creation)
        return;
    const QUrl url = creationRequestUrl(readSetting(Setting::MailboxCreationUrl).toString(),
                                        creation->name, creation->password, creation->confirmation);
    // If no request went out, the creation ends here so the button comes back.
    if (!requestUrl(url, "readCreateEmail", ReplyKind::Bytes)) {
        qWarning("Mailbox creation: no request for %s", qPrintable(url.toDisplayString()));
        creationFinished();
    }
}

// An answer with no pending creation is dropped. The request is copied before creationFinished()
// resets it, so the button is usable again whatever the outcome.
void UIEmail::readCreateEmail(const QByteArray& page, bool error) {
    if (!creation)
        return;
    const Creation sent = *creation;
    creationFinished();
    if (error) {
        alertUser(QStringLiteral("Impossible de créer votre boîte mail."));
        return;
    }
    const CreationAnswer answer = readCreationAnswer(page);
    switch (answer.outcome) {
    case CreationAnswer::Outcome::Refused:
        // The provider's refusal text is shown as plain text.
        UIAlert::alertPlainText(nullptr, answer.answer);
        return;
    case CreationAnswer::Outcome::Created: {
        // The provider creates the name it was sent, in its own domain.
        const QString address = createdMailboxAddress(sent.name, mailDomain());
        ui->leCreateEmail->setText(address);
        UIAlert::alertPlainText(nullptr, QStringLiteral("Votre nouveau compte email a été créé.\n"
                                                        "Identifiant : %1\nMot de passe : %2")
                                             .arg(address, sent.password));
        // Storing reloads the list and emits mailAccountsChanged(); the name field keeps the full
        // address while the password fields are cleared.
        storeMailbox(address, sent.password);
        ui->leCreatePassword->clear();
        ui->leCreateConfirme->clear();
        return;
    }
    case CreationAnswer::Outcome::Ignored:
        // Only logged; the creation has already ended.
        qWarning() << "Mailbox creation: answer not understood, ignored:" << answer.answer;
        return;
    }
}

void UIEmail::storeMailbox(const QString& address, const QString& password) {
    // The POP3 host is the one configured when the mailbox is stored.
    saveMailAccount(address, password, readSetting(Setting::Pop3Host).toString());
    loadMailAccounts();
    emit mailAccountsChanged();
}

void UIEmail::creationFinished() {
    creation.reset();
    ui->kvCreate->setEnabled(true);
}
