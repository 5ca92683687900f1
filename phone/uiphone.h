#pragma once

#include "consolewindow.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QSettings;
class QShowEvent;
class QTreeWidgetItem;
class kvLabel;
struct FormWidgets;
struct FormWidgetNames;
struct VoicemailPage;
struct VoicemailRow;

namespace Ui {
class UIPhone;
}

// The telephony window: the phone services form, the voicemail messages with their
// notification settings, and the directory search, one page each.
class UIPhone : public ConsoleWindow {
    Q_OBJECT
public:
    explicit UIPhone(QWidget* parent = nullptr);
    ~UIPhone() override;

    // The open window, or a new one with that parent.
    static UIPhone* instance(QWidget* parent);
    // Opens the window, or brings it forward, on its voicemail page (the voicemail pop-ups).
    static UIPhone* openOnVoicemail(QWidget* parent);

    // Asks where a kept message goes: a folder, or "" when the user gives up. Starts at `start`.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
    // Tests replace the folder dialog; an empty function restores it.
    static void setFolderChooser(FolderChooser chooser);

public slots:
    void on_swRight_currentChanged(int index);
    void readLogin(QSettings* settings, bool error);
    void readService(const QByteArray& page, bool error);
    void on_kvServicesEnregistrer_clicked();
    void readNotification(const QByteArray& page, bool error);
    void playClicked();
    void deleteClicked();
    void on_kvMessagerieEnregistrer_clicked();
    void on_kvAnnuaireRechercher_clicked();
    void readAnnuaire(QSettings* settings, bool error);

    // A menu button: its page, downloaded again when it is already the current one.
    void showPage(int index);
    void keepClicked();
    // A click on a message's caller looks the number up in the directory.
    void lookUpCaller(QTreeWidgetItem* item, int column);
    void servicesSaved(const QByteArray& reply, bool error);
    void notificationsSaved(const QByteArray& reply, bool error);
    void messageDeleted(const QByteArray& reply, bool error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    kvLabel* menuButton(int index) const;
    void transparentOver(QWidget* field, const QLabel* background);
    void makeTransparent(int index);
    void showServices(const FormWidgets& widgets);
    void showMessages(const VoicemailPage& page);
    void addMessageRow(const VoicemailRow& row);
    void showFormWidgets(const FormWidgets& widgets);
    FormWidgets formWidgets(const FormWidgetNames& names) const;
    void changeAnswered(QWidget* page, bool error, const QString& failure);
    void reloadCurrentPage();
    void readFailed(QWidget* page, const QString& path);

    std::unique_ptr<Ui::UIPhone> ui;
    bool firstShow = false;
};
