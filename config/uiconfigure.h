#pragma once

#include "kvdialog.h"
#include "types.h"

#include <QList>
#include <QString>

#include <memory>

class EmergencyAccess;
class QListWidgetItem;
namespace Ui {
class UIConfigure;
}
namespace platform {
class DialupSystem;
}

// The configuration dialog: the stored console accounts and the current one, the program's
// options, the HTTP proxy and the emergency dial-up access. Options are written by its save
// button only; the account list is written back whole when the dialog is destroyed.
class UIConfigure : public kvDialog {
    Q_OBJECT
public:
    // The kinds of line offered for an account, in the order of the combo box; the code is what
    // the account stores as its connexion. Two kinds share the code 0.
    struct LineKind {
        QString text;
        qint32 code;
    };
    static const QList<LineKind>& lineKinds();

    explicit UIConfigure(QWidget* parent = nullptr);
    // `dialup` stands behind the emergency button (a fake one in tests).
    UIConfigure(std::shared_ptr<platform::DialupSystem> dialup, QWidget* parent = nullptr);
    ~UIConfigure() override;

    // The one dialog, created on first use.
    static UIConfigure* instance(QWidget* parent = nullptr);

    EmergencyAccess* emergencyAccess() const { return emergency; }

public slots:
    void updateConnexionButton();
    void kvMenu_clicked(int page);
    void loadOrvaneAccounts();
    void saveOrvaneAccounts();
    void loadSettings();
    bool saveSettings();
    void accept() override;
    void on_lwOrvaneAccounts_itemActivated(QListWidgetItem* item);
    void on_kvAddUser_clicked();
    void on_kvRemoveUser_clicked();
    void on_kvConnexion_clicked();

private:
    void emergencyFinished(int result, const QString& message);
    void loadProxySettings();
    void saveProxySettings();
    QListWidgetItem* itemOfLogin(const QString& login) const;

    std::unique_ptr<Ui::UIConfigure> ui;
    EmergencyAccess* emergency = nullptr;
};
