/*
 * Builds the configuration dialog from its generated form, fills it from the stored options and
 * account list, and writes them back: options on save, the account list in the destructor.
 * Accounts live in the list widget itself, each item carrying a whole account under AccountRole,
 * so add, remove and save all read and write those items. Side-menu labels whose object name
 * contains kvMenu pick the stacked page through kvMenu_clicked. The emergency button hands off to
 * EmergencyAccess and stays disabled until its finished signal returns; the button's picture is
 * then redrawn from the Secours option.
 */
#include "uiconfigure.h"

#include "ui_uiconfigure.h"

#include "accounts.h"
#include "dialup.h"
#include "emergencyaccess.h"
#include "kvlabel.h"
#include "options.h"
#include "settings.h"
#include "uialert.h"

#include <QAbstractItemView>
#include <QListWidgetItem>
#include <QPointer>
#include <QSettings>

namespace {

constexpr int AccountRole = Qt::UserRole; // 32: the item's whole OrvaneAccount

// Prefix of the connection button's pictures: the look name followed by 01.png or 02.png gives the
// normal and pushed pictures.
const QString kPictures = QStringLiteral(":/configure/Pictures/configure/");

// The port the console session uses when none is stored.
constexpr int kSessionProxyPort = 3128;

// An item whose data is missing or holds another type yields a default-constructed account.
OrvaneAccount accountOf(const QListWidgetItem* item) {
    return item->data(AccountRole).value<OrvaneAccount>();
}

} // namespace

// Built once on first call and shared. The combo box stores each code as item data, so findData(0)
// always picks the first entry with code 0 and the last entry is never selected from a stored
// code.
const QList<UIConfigure::LineKind>& UIConfigure::lineKinds() {
    static const QList<LineKind> kinds = {
        {QStringLiteral("Orvabox en zone dégroupée"), 0},
        {QStringLiteral("Orvabox sur numéro inactif "), 1},
        {QStringLiteral("Orvabox en IP/ADSL"), 2},
        {QStringLiteral("Total Orvabox"), 0},
    };
    return kinds;
}

UIConfigure::UIConfigure(QWidget* parent)
    : UIConfigure(systemDialup(), parent) {}

UIConfigure::UIConfigure(std::shared_ptr<platform::DialupSystem> dialup, QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIConfigure>())
    , emergency(new EmergencyAccess(std::move(dialup), this)) {
    qRegisterMetaType<OrvaneAccount>("OrvaneAccount");
    // Every ui-> widget exists only after setupUi, so it must come before any connect or load
    // below.
    ui->setupUi(this);
    fixMacWidgets();
    connect(ui->kvSave, qOverload<>(&kvLabel::clicked), this, &UIConfigure::accept);
    connect(ui->kvCancel, qOverload<>(&kvLabel::clicked), this, &UIConfigure::reject);
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &UIConfigure::reject);
    connect(ui->cbUseProxy, qOverload<bool>(&kvLabel::toggled), ui->wCentralProxy,
            &QWidget::setEnabled);
    connect(emergency, &EmergencyAccess::finished, this, &UIConfigure::emergencyFinished);
    // A long line kind must be readable in the list even where the closed box cuts it.
    ui->cbOrvaneConnexion->view()->setMinimumWidth(ui->cbOrvaneConnexion->width() + 40);

    // Drawn from the stored option before any dial, so the button shows connect or disconnect from
    // the start.
    updateConnexionButton();
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    // Each menu label's int click goes to kvMenu_clicked; the labels are told apart by data(),
    // which holds their page index.
    for (kvLabel* button : buttons) {
        if (button->objectName().contains(QLatin1String("kvMenu")))
            connect(button, qOverload<int>(&kvLabel::clicked), this, &UIConfigure::kvMenu_clicked);
    }
    loadOrvaneAccounts();
    loadSettings();
    // A direct call: sender() is null, so the page-0 button is simply toggled on.
    kvMenu_clicked(0);
}

// Closing destroys the dialog: that is when the account list reaches the store, also after
// the cancel button.
UIConfigure::~UIConfigure() {
    // Also makes the selected item the current identity.
    saveOrvaneAccounts();
}

UIConfigure* UIConfigure::instance(QWidget* parent) {
    // The QPointer becomes null when the dialog is destroyed, so the next call builds a fresh one
    // with the new parent. While the dialog lives, later parent arguments are ignored.
    static QPointer<UIConfigure> dialog;
    if (!dialog)
        dialog = new UIConfigure(parent);
    return dialog;
}

void UIConfigure::updateConnexionButton() {
    // True means the background connection was started from here, so the button offers to
    // disconnect.
    const QString look = readSetting(Setting::Secours).toBool() ? QStringLiteral("btn-deconnecter")
                                                                : QStringLiteral("btn-seconnecter");
    ui->kvConnexion->setButtonNormalPixmap(picture(kPictures + look + QStringLiteral("01.png")));
    ui->kvConnexion->setButtonPushedPixmap(picture(kPictures + look + QStringLiteral("02.png")));
}

void UIConfigure::kvMenu_clicked(int page) {
    // A toggle button flips itself right after reporting its click: the clicked one is left
    // un-toggled here so that it ends pushed, like the page's button of a direct call.
    auto* clicked = qobject_cast<kvLabel*>(sender());
    // Example: clicking a toggle menu button whose data is 2 calls this with page 2. That button
    // is set off and then flips itself to pushed, every other menu button is set off, and page 2
    // is shown.
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (!button->objectName().contains(QLatin1String("kvMenu")))
            continue;
        const bool shown = button->data().toInt() == page;
        button->setToggled(shown && !(button == clicked && button->toggleButton()));
    }
    ui->swPages->setCurrentIndex(page);
}

void UIConfigure::loadOrvaneAccounts() {
    // Cleared first, so calling this again does not add the line kinds twice.
    ui->cbOrvaneConnexion->clear();
    for (const LineKind& kind : lineKinds())
        ui->cbOrvaneConnexion->addItem(kind.text, kind.code);

    const QString identity = currentIdentity().userName;
    ui->lwOrvaneAccounts->clear();
    // The selection prefers the first account whose user name equals the current identity, then
    // the first item, else none; the form follows it through the activation handler.
    QListWidgetItem* selected = nullptr;
    const QList<OrvaneAccount> accounts = orvaneAccounts();
    for (const OrvaneAccount& account : accounts) {
        auto* item = new QListWidgetItem(account.userName, ui->lwOrvaneAccounts);
        item->setData(AccountRole, QVariant::fromValue(account));
        if (!selected && account.userName == identity)
            selected = item;
    }
    if (!selected && ui->lwOrvaneAccounts->count() > 0)
        selected = ui->lwOrvaneAccounts->item(0);
    if (!selected) {
        // With no account at all, the form fields are cleared instead.
        on_lwOrvaneAccounts_itemActivated(nullptr);
        return;
    }
    ui->lwOrvaneAccounts->setCurrentItem(selected);
    ui->lwOrvaneAccounts->scrollToItem(selected);
    on_lwOrvaneAccounts_itemActivated(selected);
}

// Accounts are read back from the items in list order, so the store gets exactly what the list
// holds, including edits made by add.
void UIConfigure::saveOrvaneAccounts() {
    QList<OrvaneAccount> accounts;
    for (int i = 0; i < ui->lwOrvaneAccounts->count(); ++i)
        accounts.append(accountOf(ui->lwOrvaneAccounts->item(i)));
    storeOrvaneAccounts(accounts);

    // With no selection the current identity is left as it is.
    if (const QListWidgetItem* current = ui->lwOrvaneAccounts->currentItem())
        setCurrentIdentity(accountOf(current));
}

void UIConfigure::loadSettings() {
    loadProxySettings();
    ui->cbMonitorAutoStart->setToggled(readSetting(Setting::MonitorAutoStart).toBool());
    ui->cbMonitorAlwaysOnTop->setToggled(readSetting(Setting::MonitorAlwaysOnTop).toBool());
    ui->sbMonitorOpacity->setValue(readSetting(Setting::MonitorOpacity).toInt());
    ui->cbOptionsAutoStart->setToggled(readSetting(Setting::AutoStart).toBool());
    // Start-up treats an unknown mode as "Classique"; the box says so instead of showing nothing.
    const int mode = readSetting(Setting::AutoStartMode).toInt();
    // Example: a stored mode of -1, or one past the last entry, shows index 0.
    ui->cbMode->setCurrentIndex(mode >= 0 && mode < ui->cbMode->count() ? mode : 0);
    // Only a true value changes the box; otherwise it keeps the form's initial index.
    if (readSetting(Setting::ShowSubscribe).toBool())
        ui->cbShowSubscribe->setCurrentIndex(1);
    ui->cbNotificationKivano->setToggled(readSetting(Setting::NotifyKivano).toBool());
    ui->cbNotificationRepondeur->setToggled(readSetting(Setting::NotifyRepondeur).toBool());
    ui->cbNotificationOrvaBox->setToggled(readSetting(Setting::NotifyOrvaBox).toBool());
    ui->cbNotificationTeam->setToggled(readSetting(Setting::NotifyMessage).toBool());
    ui->cbNotificationActuality->setToggled(readSetting(Setting::NotifyActuality).toBool());
    ui->cbNotificationEmails->setToggled(readSetting(Setting::NotifyEmails).toBool());
}

void UIConfigure::loadProxySettings() {
    QSettings* settings = Options::instance();
    const bool enabled = readSetting(Setting::ProxyEnabled).toBool();
    ui->cbUseProxy->setToggled(enabled);
    ui->wCentralProxy->setEnabled(enabled);
    ui->leProxyHost->setText(readSetting(Setting::ProxyHost).toString());
    // Without a usable stored port the form shows the one the session falls back on, so that
    // saving other options does not change the proxy actually used.
    const int port = settings->value(settingKey(Setting::ProxyPort), 0).toInt();
    const bool usable = port >= ui->sbProxyPort->minimum() && port <= ui->sbProxyPort->maximum();
    ui->sbProxyPort->setValue(usable ? port : kSessionProxyPort);
    ui->leProxyLogin->setText(readSetting(Setting::ProxyLogin).toString());
    // The password is decoded here through passwordFromStore and encoded again through
    // storedPassword in saveProxySettings; the two must stay paired.
    ui->leProxyPassword->setText(passwordFromStore(readSetting(Setting::ProxyPassword)));
}

void UIConfigure::saveProxySettings() {
    writeSetting(Setting::ProxyEnabled, ui->cbUseProxy->toggled());
    writeSetting(Setting::ProxyHost, ui->leProxyHost->text());
    // The spin box value is what gets stored, so a fallback port shown on load is written on the
    // next save.
    writeSetting(Setting::ProxyPort, ui->sbProxyPort->value());
    writeSetting(Setting::ProxyLogin, ui->leProxyLogin->text());
    writeSetting(Setting::ProxyPassword, storedPassword(ui->leProxyPassword->text()));
}

bool UIConfigure::saveSettings() {
    // Nothing is written without a selected account; the alert tells the user why.
    if (!ui->lwOrvaneAccounts->currentItem()) {
        UIAlert::alert(this, QStringLiteral("Veuillez séléctionner le compte Orvane courant"));
        return false;
    }
    saveProxySettings();
    writeSetting(Setting::MonitorAutoStart, ui->cbMonitorAutoStart->toggled());
    writeSetting(Setting::MonitorAlwaysOnTop, ui->cbMonitorAlwaysOnTop->toggled());
    writeSetting(Setting::MonitorOpacity, ui->sbMonitorOpacity->value());
    writeSetting(Setting::AutoStart, ui->cbOptionsAutoStart->toggled());
    writeSetting(Setting::AutoStartMode, ui->cbMode->currentIndex());
    // Applies the start-up choice at once as well as storing it.
    setAutoStart(ui->cbOptionsAutoStart->toggled());
    // Only index 1 stores true; any other index stores false.
    writeSetting(Setting::ShowSubscribe, ui->cbShowSubscribe->currentIndex() == 1);
    writeSetting(Setting::NotifyKivano, ui->cbNotificationKivano->toggled());
    writeSetting(Setting::NotifyRepondeur, ui->cbNotificationRepondeur->toggled());
    writeSetting(Setting::NotifyOrvaBox, ui->cbNotificationOrvaBox->toggled());
    writeSetting(Setting::NotifyMessage, ui->cbNotificationTeam->toggled());
    writeSetting(Setting::NotifyActuality, ui->cbNotificationActuality->toggled());
    writeSetting(Setting::NotifyEmails, ui->cbNotificationEmails->toggled());
    return true;
}

void UIConfigure::accept() {
    saveSettings();
}

void UIConfigure::on_lwOrvaneAccounts_itemActivated(QListWidgetItem* item) {
    // Called with null when the list is empty or has no current item: the edit fields and the line
    // kind are cleared.
    if (!item) {
        ui->leOrvaneLogin->clear();
        ui->leOrvanePassword->clear();
        ui->cbOrvaneConnexion->setCurrentIndex(-1);
        return;
    }
    const OrvaneAccount account = accountOf(item);
    ui->leOrvaneLogin->setText(account.userName);
    ui->leOrvanePassword->setText(account.password);
    // findData returns the first kind with that code, or -1, which leaves the box empty when the
    // code is unknown.
    ui->cbOrvaneConnexion->setCurrentIndex(ui->cbOrvaneConnexion->findData(account.connexion));
}

// Logins are unique in the store whatever their case: one typed in another case is the same
// account.
QListWidgetItem* UIConfigure::itemOfLogin(const QString& login) const {
    // Example: typing ABC while abc is listed finds abc's item, and add then renames it to ABC.
    const QList<QListWidgetItem*> found =
        ui->lwOrvaneAccounts->findItems(login, Qt::MatchFixedString); // case-insensitive
    return found.isEmpty() ? nullptr : found.first();
}

void UIConfigure::on_kvAddUser_clicked() {
    const QString login = ui->leOrvaneLogin->text();
    const QString password = ui->leOrvanePassword->text();
    const int kind = ui->cbOrvaneConnexion->currentIndex();
    // All three fields are required; if one is missing, the click does nothing.
    if (login.isEmpty() || password.isEmpty() || kind < 0)
        return;
    QListWidgetItem* item = itemOfLogin(login);
    if (!item)
        item = new QListWidgetItem(login, ui->lwOrvaneAccounts);
    // Starting from the item's stored account keeps its other fields when login, password and kind
    // are replaced; a new item starts from a default account.
    OrvaneAccount account = item->data(AccountRole).value<OrvaneAccount>();
    account.userName = login;
    account.password = password;
    account.connexion = ui->cbOrvaneConnexion->itemData(kind).toInt();
    item->setText(login);
    item->setData(AccountRole, QVariant::fromValue(account));
    ui->lwOrvaneAccounts->setCurrentItem(item);
    ui->lwOrvaneAccounts->scrollToItem(item);
}

void UIConfigure::on_kvRemoveUser_clicked() {
    QListWidgetItem* item = ui->lwOrvaneAccounts->currentItem();
    if (!item)
        return;
    // The store entry is removed at once, besides the item.
    removeOrvaneAccount(accountOf(item).userName);
    delete item;
    // After the delete the list may have moved its current item; the form is refilled from it, or
    // cleared when there is none.
    on_lwOrvaneAccounts_itemActivated(ui->lwOrvaneAccounts->currentItem());
}

void UIConfigure::on_kvConnexion_clicked() {
    // Disabled only when a dial actually started: start refuses while a request runs, and the
    // button comes back in emergencyFinished.
    if (emergency->startForCurrentIdentity())
        ui->kvConnexion->setEnabled(false);
}

void UIConfigure::emergencyFinished(int result, const QString& message) {
    Q_UNUSED(result);
    ui->kvConnexion->setEnabled(true);
    if (!message.isEmpty())
        UIAlert::alert(this, message);
    // Redrawn because the fallback may have flipped the Secours option.
    updateConnexionButton();
}
