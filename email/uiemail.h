#pragma once

#include "consolewindow.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSettings;
class QShowEvent;
class QTreeWidgetItem;

namespace Ui {
class UIEmail;
}

// The user's provider mailboxes: the stored ones (each opens in the webmail), adding an
// existing one, and creating a new one on the provider's subscription site, which needs the
// console: the window logs in only when a creation is asked for.
class UIEmail : public ConsoleWindow {
    Q_OBJECT
public:
    explicit UIEmail(QWidget* parent = nullptr);
    ~UIEmail() override;

    // The open window, or a new one with that parent.
    static UIEmail* instance(QWidget* parent);

signals:
    // A mailbox was added, created or removed.
    void mailAccountsChanged();

public slots:
    void loadMailAccounts();
    void removeEmailAccount();
    void on_twEmails_itemClicked(QTreeWidgetItem* item, int column);
    void on_kvAdd_clicked();
    void on_kvCreate_clicked();
    void readLogin(QSettings* settings, bool error);
    void readCreateEmail(const QByteArray& page, bool error);

protected:
    void showEvent(QShowEvent* event) override;
    void loginSucceeded() override;

private:
    // What the user asked to create, as checked when the button was clicked.
    struct Creation {
        QString name; // cut before any "@"
        QString password;
        QString confirmation;
    };

    void storeMailbox(const QString& address, const QString& password);
    void creationFinished();

    std::unique_ptr<Ui::UIEmail> ui;
    std::optional<Creation> creation;
};
