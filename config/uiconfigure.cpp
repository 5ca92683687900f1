#include "uiconfigure.h"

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

const QString kPictures = QStringLiteral(":/configure/Pictures/configure/");

// The port the console session uses when none is stored.
constexpr int kSessionProxyPort = 3128;

OrvaneAccount accountOf(const QListWidgetItem* item) {
    return item->data(AccountRole).value<OrvaneAccount>();
}

} // namespace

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
    : UIConfigure(std::make_shared<platform::LinuxDialupSystem>(), parent) {}

UIConfigure::UIConfigure(std::shared_ptr<platform::DialupSystem> dialup, QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , emergency(new EmergencyAccess(std::move(dialup), this)) {
    qRegisterMetaType<OrvaneAccount>("OrvaneAccount");
    setupUi(this);
    fixMacWidgets();
    connect(kvSave, qOverload<>(&kvLabel::clicked), this, &UIConfigure::accept);
    connect(kvCancel, qOverload<>(&kvLabel::clicked), this, &UIConfigure::reject);
    connect(kvClose, qOverload<>(&kvLabel::clicked), this, &UIConfigure::reject);
    connect(cbUseProxy, qOverload<bool>(&kvLabel::toggled), wCentralProxy, &QWidget::setEnabled);
    connect(emergency, &EmergencyAccess::finished, this, &UIConfigure::emergencyFinished);
    // A long line kind must be readable in the list even where the closed box cuts it.
    cbOrvaneConnexion->view()->setMinimumWidth(cbOrvaneConnexion->width() + 40);

    updateConnexionButton();
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (button->objectName().contains(QLatin1String("kvMenu")))
            connect(button, qOverload<int>(&kvLabel::clicked), this, &UIConfigure::kvMenu_clicked);
    }
    loadOrvaneAccounts();
    loadSettings();
    kvMenu_clicked(0);
}

// Closing destroys the dialog: that is when the account list reaches the store, also after
// the cancel button.
UIConfigure::~UIConfigure() {
    saveOrvaneAccounts();
}

UIConfigure* UIConfigure::instance(QWidget* parent) {
    static QPointer<UIConfigure> dialog;
    if (!dialog)
        dialog = new UIConfigure(parent);
    return dialog;
}

void UIConfigure::updateConnexionButton() {
    const QString look = readSetting(Setting::Secours).toBool() ? QStringLiteral("btn-deconnecter")
                                                                : QStringLiteral("btn-seconnecter");
    kvConnexion->setButtonNormalPixmap(picture(kPictures + look + QStringLiteral("01.png")));
    kvConnexion->setButtonPushedPixmap(picture(kPictures + look + QStringLiteral("02.png")));
}

void UIConfigure::kvMenu_clicked(int page) {
    // A toggle button flips itself right after reporting its click: the clicked one is left
    // un-toggled here so that it ends pushed, like the page's button of a direct call.
    auto* clicked = qobject_cast<kvLabel*>(sender());
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (!button->objectName().contains(QLatin1String("kvMenu")))
            continue;
        const bool shown = button->data().toInt() == page;
        button->setToggled(shown && !(button == clicked && button->toggleButton()));
    }
    swPages->setCurrentIndex(page);
}

void UIConfigure::loadOrvaneAccounts() {
    cbOrvaneConnexion->clear();
    for (const LineKind& kind : lineKinds())
        cbOrvaneConnexion->addItem(kind.text, kind.code);

    const QString identity = currentIdentity().userName;
    lwOrvaneAccounts->clear();
    QListWidgetItem* selected = nullptr;
    const QList<OrvaneAccount> accounts = orvaneAccounts();
    for (const OrvaneAccount& account : accounts) {
        auto* item = new QListWidgetItem(account.userName, lwOrvaneAccounts);
        item->setData(AccountRole, QVariant::fromValue(account));
        if (!selected && account.userName == identity)
            selected = item;
    }
    if (!selected && lwOrvaneAccounts->count() > 0)
        selected = lwOrvaneAccounts->item(0);
    if (!selected) {
        on_lwOrvaneAccounts_itemActivated(nullptr);
        return;
    }
    lwOrvaneAccounts->setCurrentItem(selected);
    lwOrvaneAccounts->scrollToItem(selected);
    on_lwOrvaneAccounts_itemActivated(selected);
}

void UIConfigure::saveOrvaneAccounts() {
    QList<OrvaneAccount> accounts;
    for (int i = 0; i < lwOrvaneAccounts->count(); ++i)
        accounts.append(accountOf(lwOrvaneAccounts->item(i)));
    storeOrvaneAccounts(accounts);

    if (const QListWidgetItem* current = lwOrvaneAccounts->currentItem())
        setCurrentIdentity(accountOf(current));
}

void UIConfigure::loadSettings() {
    loadProxySettings();
    cbMonitorAutoStart->setToggled(readSetting(Setting::MonitorAutoStart).toBool());
    cbMonitorAlwaysOnTop->setToggled(readSetting(Setting::MonitorAlwaysOnTop).toBool());
    sbMonitorOpacity->setValue(readSetting(Setting::MonitorOpacity).toInt());
    cbOptionsAutoStart->setToggled(readSetting(Setting::AutoStart).toBool());
    // Start-up treats an unknown mode as "Classique"; the box says so instead of showing nothing.
    const int mode = readSetting(Setting::AutoStartMode).toInt();
    cbMode->setCurrentIndex(mode >= 0 && mode < cbMode->count() ? mode : 0);
    if (readSetting(Setting::ShowSubscribe).toBool())
        cbShowSubscribe->setCurrentIndex(1);
    cbNotificationKivano->setToggled(readSetting(Setting::NotifyKivano).toBool());
    cbNotificationRepondeur->setToggled(readSetting(Setting::NotifyRepondeur).toBool());
    cbNotificationOrvaBox->setToggled(readSetting(Setting::NotifyOrvaBox).toBool());
    cbNotificationTeam->setToggled(readSetting(Setting::NotifyMessage).toBool());
    cbNotificationActuality->setToggled(readSetting(Setting::NotifyActuality).toBool());
    cbNotificationEmails->setToggled(readSetting(Setting::NotifyEmails).toBool());
}

void UIConfigure::loadProxySettings() {
    QSettings* settings = Options::instance();
    const bool enabled = readSetting(Setting::ProxyEnabled).toBool();
    cbUseProxy->setToggled(enabled);
    wCentralProxy->setEnabled(enabled);
    leProxyHost->setText(readSetting(Setting::ProxyHost).toString());
    // Without a usable stored port the form shows the one the session falls back on, so that
    // saving other options does not change the proxy actually used.
    const int port = settings->value(settingKey(Setting::ProxyPort), 0).toInt();
    const bool usable = port >= sbProxyPort->minimum() && port <= sbProxyPort->maximum();
    sbProxyPort->setValue(usable ? port : kSessionProxyPort);
    leProxyLogin->setText(readSetting(Setting::ProxyLogin).toString());
    leProxyPassword->setText(scramble(readSetting(Setting::ProxyPassword).toString()));
}

void UIConfigure::saveProxySettings() {
    writeSetting(Setting::ProxyEnabled, cbUseProxy->toggled());
    writeSetting(Setting::ProxyHost, leProxyHost->text());
    writeSetting(Setting::ProxyPort, sbProxyPort->value());
    writeSetting(Setting::ProxyLogin, leProxyLogin->text());
    writeSetting(Setting::ProxyPassword, scramble(leProxyPassword->text()));
}

bool UIConfigure::saveSettings() {
    if (!lwOrvaneAccounts->currentItem()) {
        UIAlert::alert(this, QStringLiteral("Veuillez séléctionner le compte Orvane courant"));
        return false;
    }
    saveProxySettings();
    writeSetting(Setting::MonitorAutoStart, cbMonitorAutoStart->toggled());
    writeSetting(Setting::MonitorAlwaysOnTop, cbMonitorAlwaysOnTop->toggled());
    writeSetting(Setting::MonitorOpacity, sbMonitorOpacity->value());
    writeSetting(Setting::AutoStart, cbOptionsAutoStart->toggled());
    writeSetting(Setting::AutoStartMode, cbMode->currentIndex());
    setAutoStart(cbOptionsAutoStart->toggled());
    writeSetting(Setting::ShowSubscribe, cbShowSubscribe->currentIndex() == 1);
    writeSetting(Setting::NotifyKivano, cbNotificationKivano->toggled());
    writeSetting(Setting::NotifyRepondeur, cbNotificationRepondeur->toggled());
    writeSetting(Setting::NotifyOrvaBox, cbNotificationOrvaBox->toggled());
    writeSetting(Setting::NotifyMessage, cbNotificationTeam->toggled());
    writeSetting(Setting::NotifyActuality, cbNotificationActuality->toggled());
    writeSetting(Setting::NotifyEmails, cbNotificationEmails->toggled());
    return true;
}

void UIConfigure::accept() {
    saveSettings();
}

void UIConfigure::on_lwOrvaneAccounts_itemActivated(QListWidgetItem* item) {
    if (!item) {
        leOrvaneLogin->clear();
        leOrvanePassword->clear();
        cbOrvaneConnexion->setCurrentIndex(-1);
        return;
    }
    const OrvaneAccount account = accountOf(item);
    leOrvaneLogin->setText(account.userName);
    leOrvanePassword->setText(account.password);
    cbOrvaneConnexion->setCurrentIndex(cbOrvaneConnexion->findData(account.connexion));
}

// Logins are unique in the store whatever their case: one typed in another case is the same
// account.
QListWidgetItem* UIConfigure::itemOfLogin(const QString& login) const {
    const QList<QListWidgetItem*> found =
        lwOrvaneAccounts->findItems(login, Qt::MatchFixedString); // case-insensitive
    return found.isEmpty() ? nullptr : found.first();
}

void UIConfigure::on_kvAddUser_clicked() {
    const QString login = leOrvaneLogin->text();
    const QString password = leOrvanePassword->text();
    const int kind = cbOrvaneConnexion->currentIndex();
    if (login.isEmpty() || password.isEmpty() || kind < 0)
        return;
    QListWidgetItem* item = itemOfLogin(login);
    if (!item)
        item = new QListWidgetItem(login, lwOrvaneAccounts);
    OrvaneAccount account = item->data(AccountRole).value<OrvaneAccount>();
    account.userName = login;
    account.password = password;
    account.connexion = cbOrvaneConnexion->itemData(kind).toInt();
    item->setText(login);
    item->setData(AccountRole, QVariant::fromValue(account));
    lwOrvaneAccounts->setCurrentItem(item);
    lwOrvaneAccounts->scrollToItem(item);
}

void UIConfigure::on_kvRemoveUser_clicked() {
    QListWidgetItem* item = lwOrvaneAccounts->currentItem();
    if (!item)
        return;
    removeOrvaneAccount(accountOf(item).userName);
    delete item;
    on_lwOrvaneAccounts_itemActivated(lwOrvaneAccounts->currentItem());
}

void UIConfigure::on_kvConnexion_clicked() {
    if (emergency->startForCurrentIdentity())
        kvConnexion->setEnabled(false);
}

void UIConfigure::emergencyFinished(int result, const QString& message) {
    Q_UNUSED(result);
    kvConnexion->setEnabled(true);
    if (!message.isEmpty())
        UIAlert::alert(this, message);
    updateConnexionButton();
}
