#include "uimain.h"

#include "ui_uimain.h"

#include "accounts.h"
#include "applicationicon.h"
#include "options.h"
#include "recorder.h"
#include "settings.h"
#include "threadregistry.h"
#include "uiabout.h"
#include "uialert.h"
#include "uiconfigure.h"
#include "uiemail.h"
#include "uiinvoice.h"
#include "uilinefeature.h"
#include "uimonitor.h"
#include "uinetwork.h"
#include "uinotify.h"
#include "uiphone.h"
#include "uirate.h"
#include "uirecentnotifications.h"
#include "uisubscribe.h"
#include "uitelevision.h"
#include "uiwifirooter.h"
#include "webmail.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

#include <algorithm>

namespace {

const QString kNormalFolder = QStringLiteral(":/principale/Pictures/principale/");
const QString kCompactFolder = QStringLiteral(":/icones/Pictures/principale/icones/");
const QString kTrayFolder = QStringLiteral(":/systray/Pictures/systray/");

// A feature button in both layouts: pictures (normal, pushed) and top-left corner.
struct FeatureButton {
    kvLabel* Ui::UIMain::*button;
    QString normal[2];
    QString compact[2];
    QPoint normalPosition;
    QPoint compactPosition;
};

const FeatureButton kFeatureButtons[] = {
    {&Ui::UIMain::kvInvoice,
     {"btn-factures.png", "btn-factures02.png"},
     {"btn_04.png", "btn-over_04.png"},
     {26, 88},
     {18, 85}},
    {&Ui::UIMain::kvSubscribe, {}, {"btn_05.png", "btn-over_05.png"}, {188, 88}, {186, 85}},
    {&Ui::UIMain::kvPhone,
     {"btn-telephonie.png", "btn-telephonie02.png"},
     {"btn_02.png", "btn-over_02.png"},
     {26, 127},
     {60, 85}},
    {&Ui::UIMain::kvRate,
     {"btn-testdebit.png", "btn-testdebit02.png"},
     {"btn_06.png", "btn-over_06.png"},
     {188, 127},
     {228, 85}},
    {&Ui::UIMain::kvEmail,
     {"btn-email.png", "btn-email02.png"},
     {"btn_08.png", "btn-over_08.png"},
     {26, 166},
     {102, 85}},
    {&Ui::UIMain::kvRooterWifi,
     {"btn-routeurwifi.png", "btn-routeurwifi02.png"},
     {"btn_01.png", "btn-over_01.png"},
     {188, 166},
     {270, 85}},
    {&Ui::UIMain::kvTV,
     {"btn-television.png", "btn-television02.png"},
     {"btn_03.png", "btn-over_03.png"},
     {26, 205},
     {144, 85}},
    {&Ui::UIMain::kvNetwork,
     {"btn-infos.png", "btn-infos02.png"},
     {"btn_09.png", "btn-over_09.png"},
     {188, 205},
     {312, 85}},
};

std::optional<bool> forcedTrayAvailability;

} // namespace

// A window of its own rather than a dialog: a dialog without a parent is made transient for the
// application, and window managers then give it no taskbar entry and may never bring it back
// once it is minimised.
UIMain::UIMain(QWidget* parent)
    : kvDialog(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIMain>()) {
    ui->setupUi(this);
    fixMacWidgets();
    connect(ui->kvMinimize, qOverload<>(&kvLabel::clicked), this, &QWidget::showMinimized);
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &UIMain::reject);
    setSmall(false);
    // Scheduled recordings run from start-up, whether or not the television window opens.
    Recorder::instance();
    createTrayIcon();
    setShowLineFeatures(!readSetting(Setting::ShowSubscribe).toBool());
}

UIMain::~UIMain() = default;

bool UIMain::trayAvailable() {
    return forcedTrayAvailability.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void UIMain::forceTrayAvailability(std::optional<bool> available) {
    forcedTrayAvailability = available;
}

QString trayToolTip(int unreadMails) {
    if (unreadMails <= 0)
        return QStringLiteral("Kivano 4");
    if (unreadMails == 1)
        return QStringLiteral("Kivano 4 — 1 e-mail non lu");
    return QStringLiteral("Kivano 4 — %1 e-mails non lus").arg(unreadMails);
}

void UIMain::setUnreadMailTotal(int total) {
    if (tray)
        tray->setToolTip(trayToolTip(total));
}

UIMain* UIMain::instance(QWidget* parent) {
    static QPointer<UIMain> window;
    if (!window)
        window = new UIMain(parent);
    return window;
}

void UIMain::createTrayIcon() {
    tray = new QSystemTrayIcon(applicationIcon(), this);
    tray->setToolTip(trayToolTip(0));
    menu = new QMenu(this);
    tray->setContextMenu(menu);
    fillTrayMenu();
    menu->setAutoFillBackground(false);
    connect(tray, &QSystemTrayIcon::activated, this, &UIMain::activated);
    tray->setVisible(true);
}

void UIMain::fillTrayMenu() {
    const auto icon = [](const char* name) {
        return QIcon(kTrayFolder + QLatin1String(name));
    };
    menu->addAction(icon("invoices.png"), QStringLiteral("Factures"), this,
                    &UIMain::on_kvInvoice_clicked);
    mailMenu = menu->addMenu(icon("mailbox.png"), QStringLiteral("E-mails"));
    fillEmailMenu();
    connect(mailMenu, &QMenu::triggered, this, &UIMain::openMailBox);
    // Rebuilt whenever the mailboxes change, and before it opens in case they changed elsewhere.
    connect(mailMenu, &QMenu::aboutToShow, this, &UIMain::fillEmailMenu);
    menu->addAction(icon("rate.png"), QStringLiteral("Débit"), this, &UIMain::on_kvRate_clicked);
    // Some tray hosts never deliver a click on the icon: the menu reaches every window.
    menu->addAction(icon("monitor.png"), QStringLiteral("Moniteur"), this,
                    &UIMain::on_kvMonitor_clicked);
    menu->addAction(icon("subscribe.png"), QStringLiteral("Caractéristiques"), this,
                    &UIMain::on_kvSubscribe_clicked);
    menu->addAction(icon("rooter.png"), QStringLiteral("Routeur / Wifi"), this,
                    &UIMain::on_kvRooterWifi_clicked);
    menu->addAction(icon("telephony.png"), QStringLiteral("Téléphonie"), this,
                    &UIMain::on_kvPhone_clicked);
    menu->addAction(icon("networkinformations.png"), QStringLiteral("Infos réseau"), this,
                    &UIMain::on_kvNetwork_clicked);
    menu->addAction(icon("parental.png"), QStringLiteral("Télévision"), this,
                    &UIMain::on_kvTV_clicked);
    menu->addAction(icon("notifications.png"), QStringLiteral("Notifications récentes"), this,
                    &UIMain::showRecentNotifications);
    menu->addAction(icon("checknow.png"), QStringLiteral("Vérifier maintenant"), this,
                    &ThreadRegistry::wakeAll);
    menu->addSeparator();
    menu->addAction(icon("exit.png"), QStringLiteral("Quitter"), qApp, &QCoreApplication::quit);
}

// One entry per mailbox, carrying its name (the text doubles any "&", which would otherwise
// mark a shortcut letter).
void UIMain::fillEmailMenu() {
    if (!mailMenu)
        return;
    mailMenu->clear();
    const QStringList names = mailAccountNames();
    if (names.isEmpty()) {
        mailMenu->addAction(QStringLiteral("Aucun e-mail configuré"), this,
                            &UIMain::on_kvEmail_clicked);
        return;
    }
    for (const QString& name : names) {
        QAction* action = mailMenu->addAction(QString(name).replace(u'&', QLatin1String("&&")));
        action->setData(name);
    }
}

void UIMain::showRecentNotifications() {
    UIRecentNotifications* window = UIRecentNotifications::instance(this);
    window->show();
    window->raise();
}

// Closing the home window ends the program when nothing else is open. While another window is
// open it only hides, and the program ends when the last one closes: the home window is never
// destroyed before the end, since every window, the session and the tray icon hang on it.
void UIMain::reject() {
    if (!otherWindowVisible()) {
        QCoreApplication::quit();
        return;
    }
    if (!leavingWhenAlone) {
        leavingWhenAlone = true;
        qApp->installEventFilter(this);
    }
    hide();
}

bool UIMain::otherWindowVisible() const {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [this](const QWidget* window) {
        // Every window of the program is a dialog; the tray icon and menus are not. Notification
        // pop-ups are passing notices that go by themselves, not windows the user works in.
        return window != this && window->isVisible() && qobject_cast<const QDialog*>(window) &&
               !qobject_cast<const UINotify*>(window);
    });
}

void UIMain::leaveIfAlone() {
    if (leavingWhenAlone && !isVisible() && !otherWindowVisible())
        QCoreApplication::quit();
}

// Watches windows hiding only while the home window waits to be the last one.
bool UIMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        QMetaObject::invokeMethod(this, &UIMain::leaveIfAlone, Qt::QueuedConnection);
    return kvDialog::eventFilter(watched, event);
}

void UIMain::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger)
        bringToFront();
}

// A minimised window still counts as visible: it is restored, not only shown.
void UIMain::bringToFront() {
    if (!isVisible() || isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void UIMain::alert(const QString& text) {
    UIAlert::alert(nullptr, text);
}

void UIMain::refreshCombos() {
    ui->cbOrvaneAccounts->clear();
    ui->cbOrvaneAccounts->addItems(orvaneAccountNames());
    ui->cbOrvaneAccounts->setCurrentIndex(ui->cbOrvaneAccounts->findText(
        currentIdentity().userName, Qt::MatchExactly | Qt::MatchCaseSensitive));

    const QString selectedMailbox = ui->cbEmailAccounts->currentText();
    ui->cbEmailAccounts->clear();
    ui->cbEmailAccounts->addItems(mailAccountNames());
    if (ui->cbEmailAccounts->count() == 0)
        ui->cbEmailAccounts->addItem(QStringLiteral("Aucun compte email."));
    const int kept = ui->cbEmailAccounts->findText(selectedMailbox, Qt::MatchExactly);
    if (kept >= 0)
        ui->cbEmailAccounts->setCurrentIndex(kept);
    fillEmailMenu();
}

// Entries without a mailbox ("Aucun e-mail configuré") have actions of their own.
void UIMain::openMailBox(QAction* action) {
    const QString userName = action ? action->data().toString() : QString();
    if (!userName.isEmpty())
        openWebmail(userName);
}

void UIMain::setSmall(bool on) {
    small = on;
    setBackgroundPixmap(picture(kNormalFolder + (on ? QStringLiteral("kivanoV4-reduit.png")
                                                    : QStringLiteral("kivanoV4.png"))));
    ui->kvSmall->setButtonNormalPixmap(
        picture(kNormalFolder +
                (on ? QStringLiteral("btn-mini01.png") : QStringLiteral("btn-normal01.png"))));
    ui->kvSmall->setButtonPushedPixmap(
        picture(kNormalFolder +
                (on ? QStringLiteral("btn-mini02.png") : QStringLiteral("btn-normal02.png"))));
    placeFeatureButtons();
}

void UIMain::placeFeatureButtons() {
    for (const FeatureButton& feature : kFeatureButtons) {
        kvLabel* button = ui.get()->*feature.button;
        const QString* pictures = small ? feature.compact : feature.normal;
        const QString& folder = small ? kCompactFolder : kNormalFolder;
        if (!pictures[0].isEmpty()) {
            button->setButtonNormalPixmap(picture(folder + pictures[0]));
            button->setButtonPushedPixmap(picture(folder + pictures[1]));
        }
        button->move(small ? feature.compactPosition : feature.normalPosition);
    }
    setShowLineFeatures(!readSetting(Setting::ShowSubscribe).toBool());
}

void UIMain::setShowLineFeatures(bool show) {
    const QString folder = small ? kCompactFolder : kNormalFolder;
    QString normal = QStringLiteral("btn_05.png");
    QString pushed = QStringLiteral("btn-over_05.png");
    if (!small) {
        normal =
            show ? QStringLiteral("btn-caracteristiques.png") : QStringLiteral("btn-suivi.png");
        pushed =
            show ? QStringLiteral("btn-caracteristiques02.png") : QStringLiteral("btn-suivi02.png");
    }
    ui->kvSubscribe->setButtonNormalPixmap(picture(folder + normal));
    ui->kvSubscribe->setButtonPushedPixmap(picture(folder + pushed));
}

void UIMain::on_kvLogo_clicked() {
    auto* about = new UIAbout(this);
    about->exec();
}

void UIMain::on_kvSmall_clicked() {
    setSmall(!small);
}

// Without a tray to come back from, hiding would lose the window: minimise instead.
void UIMain::on_kvSystray_clicked() {
    if (!isVisible())
        return;
    if (trayAvailable())
        hide();
    else
        showMinimized();
}

void UIMain::on_cbOrvaneAccounts_textActivated(const QString& userName) {
    selectOrvaneAccount(userName);
}

void UIMain::on_kvGoEmail_clicked() {
    const QString userName = ui->cbEmailAccounts->currentText();
    if (userName.contains(u'@'))
        openWebmail(userName);
}

namespace {

// A feature window's single instance, shown (or brought back to the front).
void showFeature(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void UIMain::on_kvMonitor_clicked() {
    showFeature(UIMonitor::instance(this));
}

// Modal but without a nested event loop: the show handler opens it too. The selectors are
// rebuilt once the closed dialog has written its accounts back, which it does as it is
// destroyed; the queued call is dropped if this window goes first.
void UIMain::on_kvConfigure_clicked() {
    UIConfigure* dialog = UIConfigure::instance(this);
    connect(dialog, &QObject::destroyed, this, &UIMain::refreshCombos,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    dialog->open();
}

void UIMain::on_kvRooterWifi_clicked() {
    UIWifiRooter::instance(this)->show();
}

void UIMain::on_kvPhone_clicked() {
    UIPhone* window = UIPhone::instance(this);
    window->setVisible(true);
    window->raise();
    window->activateWindow();
}

void UIMain::on_kvTV_clicked() {
    switch (currentIdentity().connexion) {
    case 0:
    case 1:
        UITelevision::instance(this)->show();
        break;
    case 2:
    case 3:
        alert(QStringLiteral(
            "Votre offre ADSL ne vous permet pas de bénéficier du service multiposte."));
        break;
    default:
        break;
    }
}

void UIMain::on_kvInvoice_clicked() {
    UIInvoice::instance(this)->show();
}

void UIMain::on_kvSubscribe_clicked() {
    if (readSetting(Setting::ShowSubscribe).toBool())
        UISubscribe::instance(this)->show();
    else
        UILineFeature::instance(this)->show();
}

void UIMain::on_kvRate_clicked() {
    showFeature(UIRate::instance(this));
}

void UIMain::on_kvNetwork_clicked() {
    showFeature(UINetwork::instance(this));
}

// The selectors and the tray's e-mail entries follow every change the window makes, and are
// rebuilt once more when it closes (queued: dropped if this window goes first, as it does at the
// end of the run, its children with it).
void UIMain::on_kvEmail_clicked() {
    UIEmail* window = UIEmail::instance(this);
    connect(window, &QObject::destroyed, this, &UIMain::refreshCombos,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(window, &UIEmail::mailAccountsChanged, this, &UIMain::refreshCombos,
            Qt::UniqueConnection);
    showFeature(window);
}

void UIMain::showEvent(QShowEvent* event) {
    kvDialog::showEvent(event);
    if (leavingWhenAlone) { // brought back: closing it is again the user's call
        leavingWhenAlone = false;
        qApp->removeEventFilter(this);
    }
    const OrvaneAccount identity = currentIdentity();
    const bool incomplete =
        identity.userName.isEmpty() || identity.password.isEmpty() || identity.connexion == -1;
    if (incomplete) {
        // Once the window is on screen, and only if it still is.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    on_kvConfigure_clicked();
            },
            Qt::QueuedConnection);
    } else {
        refreshCombos();
    }
    if (readSetting(Setting::MonitorAutoStart).toBool())
        UIMonitor::instance(this)->show();
}

// The window manager's close is the close button's. Any other close is the end of the run (the
// application closes its windows as it quits), which may come from inside the tray menu's own
// mouse handler ("Quitter"): the icon leaves the tray at once, and the menus and the icon are
// deleted once that handler has returned.
void UIMain::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        event->ignore();
        QMetaObject::invokeMethod(this, &UIMain::reject, Qt::QueuedConnection);
        return;
    }
    Options::instance()->sync();
    if (tray)
        tray->hide();
    for (QObject* object : {static_cast<QObject*>(mailMenu), static_cast<QObject*>(menu),
                            static_cast<QObject*>(tray)}) {
        if (object)
            object->deleteLater();
    }
    event->accept();
}
