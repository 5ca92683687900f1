#pragma once

#include "kvdialog.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

class QAction;

namespace Ui {
class UIMain;
}

// The tray icon's tooltip: "Kivano 4", followed by the unread mail when there is some.
QString trayToolTip(int unreadMails);

// The home window: one picture button per feature in a normal or a compact layout, the account
// selectors, and the tray icon whose menu repeats the features. It lives for the whole run and
// is where every message reaches the user.
class UIMain : public kvDialog {
    Q_OBJECT
public:
    explicit UIMain(QWidget* parent = nullptr);
    ~UIMain() override;

    static UIMain* instance(QWidget* parent = nullptr);

    // Whether the desktop shows tray icons; tests may force the answer.
    static bool trayAvailable();
    static void forceTrayAvailability(std::optional<bool> available);

    // Shows the window in front of the others, restored if it was minimised or hidden.
    void bringToFront();

    bool isSmall() const { return small; }
    QSystemTrayIcon* trayIcon() const { return tray; }
    QMenu* trayMenu() const { return menu; }
    QMenu* emailMenu() const { return mailMenu; }

public slots:
    void reject() override;
    void activated(QSystemTrayIcon::ActivationReason reason);
    void alert(const QString& text);
    void refreshCombos();
    void openMailBox(QAction* action);
    void setSmall(bool on);
    void setShowLineFeatures(bool show);
    // The last notices shown as pop-ups ("Notifications récentes" in the tray menu).
    void showRecentNotifications();
    // The tray icon's tooltip tells the unread mail the mail checker counted.
    void setUnreadMailTotal(int total);

    void on_kvLogo_clicked();
    void on_kvSmall_clicked();
    void on_kvSystray_clicked();
    void on_cbOrvaneAccounts_textActivated(const QString& userName);
    void on_kvGoEmail_clicked();
    void on_kvMonitor_clicked();
    void on_kvConfigure_clicked();
    void on_kvRooterWifi_clicked();
    void on_kvPhone_clicked();
    void on_kvTV_clicked();
    void on_kvInvoice_clicked();
    void on_kvSubscribe_clicked();
    void on_kvRate_clicked();
    void on_kvNetwork_clicked();
    void on_kvEmail_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool otherWindowVisible() const;
    void leaveIfAlone();
    void createTrayIcon();
    void fillTrayMenu();
    void fillEmailMenu();
    void placeFeatureButtons();

    std::unique_ptr<Ui::UIMain> ui;
    bool small = false;
    bool leavingWhenAlone = false; // closed while other windows were open
    QPointer<QSystemTrayIcon> tray;
    QPointer<QMenu> menu;
    QPointer<QMenu> mailMenu;
};
