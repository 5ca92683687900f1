#pragma once

#include "consolewindow.h"
#include "types.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QSettings;
class QShowEvent;
class QTreeWidgetItem;
struct InvoiceList;
struct TelephonyConsumption;
struct TelevisionSubscription;

namespace Ui {
class UIInvoice;
}

// What the subscriber pays: the monthly invoices, the telephone consumption of the period and
// the television subscriptions, from up to three console pages depending on the line. Invoices
// open in the browser and can be saved as HTML files.
class UIInvoice : public ConsoleWindow {
    Q_OBJECT
public:
    explicit UIInvoice(QWidget* parent = nullptr);
    ~UIInvoice() override;

    // The open window, or a new one with that parent.
    static UIInvoice* instance(QWidget* parent);

    // Asks for the folder invoices are saved in: (window, title, starting folder) -> folder, or
    // "" when the user cancels. A folder dialog unless replaced (tests).
    using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
    static void setFolderChooser(FolderChooser chooser);

    int mode() const { return pageMode; }

public slots:
    void changeMode(DialogMode mode);
    void readLogin(QSettings* settings, bool error);
    void readInvoices(const QByteArray& buffer, bool error);
    void readTelephony(const QByteArray& buffer, bool error);
    void readTelevision(const QByteArray& buffer, bool error);
    void on_twInvoices_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_kvShowDetails_clicked();
    void saveInvoices();

protected:
    void showEvent(QShowEvent* event) override;
    void loginSucceeded() override;

private:
    void setColumnWidths();
    void requestConsolePage(QString& url, const QString& path, const char* member);
    void showInvoices(const InvoiceList& invoices);
    void showTelephony(const TelephonyConsumption& consumption);
    void showTelevision(const QList<TelevisionSubscription>& subscriptions);
    void openConsoleLink(const QString& link);

    std::unique_ptr<Ui::UIInvoice> ui;
    QString invoicesUrl;
    QString telephonyUrl;
    QString televisionUrl;
    int pageMode = DialogMode0; // the invoices alone until a line kind says more
};
