#pragma once

#include "consolewindow.h"
#include "routersettings.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

class QSettings;
class QWidget;
struct FormProblem;

namespace Ui {
class UIWifiRooter;
}

// The Orvabox's router and Wi-Fi settings, read from the console's two forms and written back
// to them: a menu of six pages (general router settings, port redirections, port ranges,
// permanent leases, Wi-Fi, Wi-Fi security). A page stays disabled until its form has been read;
// every accepted save is followed by a fresh read, so what is shown is what the console kept.
class UIWifiRooter : public ConsoleWindow {
    Q_OBJECT
public:
    explicit UIWifiRooter(QWidget* parent = nullptr);
    ~UIWifiRooter() override;

    // The open window, or a new one with that parent.
    static UIWifiRooter* instance(QWidget* parent);

    // What the widgets hold now, every table row included.
    RouterSettings routerSettings() const;
    WifiSettings wifiSettings() const;

public slots:
    void kvMenu_clicked(int index);
    void readLogin(QSettings* settings, bool error);
    void kvSaveRooter();
    void requestRooter(const QByteArray& reply, bool error);
    void readRooter(const QByteArray& page, bool error);
    void kvSaveWifi();
    void requestWifi(const QByteArray& reply, bool error);
    void readWifi(const QByteArray& page, bool error);
    void setIp3(const QString& value);
    void on_kvGenerateKey_clicked();
    void on_kvShareWifi_clicked();

protected:
    void loginSucceeded() override;

private:
    QList<QWidget*> routerPages() const;
    QList<QWidget*> wifiPages() const;
    void showRouter(const RouterSettings& settings);
    void showWifi(const WifiSettings& settings);
    WifiKeyType checkedKeyType() const;
    // Shows the page holding the field, marks the field and tells the user what is wrong.
    void pointAt(const FormProblem& problem);
    void clearMark();
    void submissionAnswered(const QList<QWidget*>& pages, const QString& failure,
                            const QString& formPath, const char* readSlot, const QByteArray& reply,
                            bool error);
    // The console's refusal of a submission, with its explanation when it gives one.
    void tellRefusal(const QString& message, const QByteArray& reply, bool error);

    std::unique_ptr<Ui::UIWifiRooter> ui;
    QPointer<QWidget> markedField;
};
