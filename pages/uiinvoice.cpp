/*
 * Runs the invoices window. On construction it picks a page mode from the identity's connexion
 * kind, and after login it always requests the invoice list, the telephony page in DialogMode1 and
 * DialogMode2, and the television page in DialogMode2 only. Each reply goes through its extractor
 * and then into the tree lists or, for telephony, into the labels through telephonyView. Saving
 * asks for a folder, remembers it in the settings and hands one download per selected month to the
 * session's InvoiceSaver.
 */
#include "uiinvoice.h"

#include "ui_uiinvoice.h"

#include "accounts.h"
#include "invoiceextract.h"
#include "invoicesaver.h"
#include "options.h"
#include "pageviews.h"
#include "pagewindow.h"
#include "plaintext.h"
#include "settings.h"

#include <QAction>
#include <QFileDialog>
#include <QUrl>

namespace {

// A function-local static, built on first use; setFolderChooser replaces it for every later save,
// in any window.
UIInvoice::FolderChooser& folderChooser() {
    static UIInvoice::FolderChooser chooser = [](QWidget* parent, const QString& title,
                                                 const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };
    return chooser;
}

// The ten consumption labels, hidden at construction and shown again by showTelephony.
QList<QLabel*> consumptionLabels(const Ui::UIInvoice& ui) {
    return {ui.lLine1,    ui.lLine2,    ui.lInternational1, ui.lInternational2, ui.lMobiles1,
            ui.lMobiles2, ui.lSpecial1, ui.lSpecial2,       ui.lTotal1,         ui.lTotal2};
}

} // namespace

UIInvoice::UIInvoice(QWidget* parent)
    : ConsoleWindow(parent)
    , ui(std::make_unique<Ui::UIInvoice>()) {
    setupForm(*ui);

    ui->twInvoices->setHeaderHidden(true);
    // Extended selection lets several months go into one save, and the actions context menu offers
    // the save action on right click.
    ui->twInvoices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->twInvoices->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->twTelevision->setHeaderHidden(true);
    setColumnWidths();
    auto* save = new QAction(QStringLiteral("Enregistrer..."), ui->twInvoices);
    connect(save, &QAction::triggered, this, &UIInvoice::saveInvoices);
    ui->twInvoices->addAction(save);
    // Hidden until the telephony reply says which of them apply.
    for (QLabel* label : consumptionLabels(*ui))
        label->hide();

    // Connexion 0 and 1 give DialogMode2 (all three pages), 2 and 3 DialogMode1 (invoices and
    // telephony); any other value calls no changeMode and pageMode stays DialogMode0.
    switch (currentIdentity().connexion) {
    case 0:
    case 1:
        changeMode(DialogMode2);
        break;
    case 2:
    case 3:
        changeMode(DialogMode1);
        break;
    default:
        break;
    }
    // Saved invoices are written by the session's InvoiceSaver, which outlives this window.
    InvoiceSaver::instance(session());
}

UIInvoice::~UIInvoice() = default;

UIInvoice* UIInvoice::instance(QWidget* parent) {
    return sharedInstance<UIInvoice>(parent);
}

void UIInvoice::setFolderChooser(FolderChooser chooser) {
    folderChooser() = std::move(chooser);
}

void UIInvoice::setColumnWidths() {
    ui->twInvoices->setColumnWidth(0, 150);
    // Column 1 takes the rest of the viewport; qMax keeps it at 0 when the viewport is narrower
    // than 150.
    ui->twInvoices->setColumnWidth(1, qMax(0, ui->twInvoices->viewport()->width() - 150));
    ui->twTelevision->setColumnWidth(0, 220);
    ui->twTelevision->setColumnWidth(1, qMax(0, ui->twTelevision->viewport()->width() - 220));
}

void UIInvoice::showEvent(QShowEvent* event) {
    kvDialog::showEvent(event);
    setColumnWidths(); // the viewports have their real size only now
}

void UIInvoice::changeMode(DialogMode mode) {
    pageMode = mode;
    static const char* const pictures[] = {":/facture/Pictures/facture/invoice01.png",
                                           ":/facture/Pictures/facture/invoice02.png",
                                           ":/facture/Pictures/facture/invoice03.png"};
    // The check keeps the index inside the three pictures; a mode outside it keeps the current
    // background, though the close button and transparency are still redone.
    if (mode >= DialogMode0 && mode <= DialogMode2)
        setBackgroundPixmap(picture(pictures[mode]));
    // Puts the close button 5 pixels from the right edge and 4 from the top.
    ui->kvClose->move(width() - ui->kvClose->width() - 5, 4);
    // Done after the background changes, so the lists are made transparent against the new
    // picture.
    setWidgetTransparent(ui->twInvoices, backgroundPixmap(), true, QPalette::Base);
    setWidgetTransparent(ui->twTelevision, backgroundPixmap(), true, QPalette::Base);
}

void UIInvoice::requestConsolePage(QString& url, const QString& path, const char* member) {
    // The full address is kept in the given member so that the matching read slot can name it in
    // its error message.
    url = consoleAddress(path);
    requestPage(path, member);
}

void UIInvoice::readLogin(QSettings*, bool error) {
    loginFinished(error);
}

void UIInvoice::loginSucceeded() {
    requestConsolePage(invoicesUrl, QStringLiteral("conso/liste-factures.pl"), "readInvoices");
    // Telephony only when pageMode says the line has it; in DialogMode0 only the invoice list is
    // asked for.
    if (pageMode == DialogMode1 || pageMode == DialogMode2)
        requestConsolePage(telephonyUrl, QStringLiteral("conso/suivi_conso_tel.pl"),
                           "readTelephony");
    if (pageMode == DialogMode2)
        requestConsolePage(televisionUrl, QStringLiteral("conso/suivi_conso_tv.pl"),
                           "readTelevision");
}

void UIInvoice::readInvoices(const QByteArray& buffer, bool error) {
    if (error) {
        // On error nothing is shown, and the list keeps what it had.
        alertUser(QStringLiteral("An error occurs getting file: %1").arg(invoicesUrl));
        return;
    }
    showInvoices(extractInvoices(buffer));
}

void UIInvoice::readTelephony(const QByteArray& buffer, bool error) {
    if (error) {
        alertUser(QStringLiteral("An error occurs getting file: %1").arg(telephonyUrl));
        return;
    }
    showTelephony(extractTelephony(buffer));
}

void UIInvoice::readTelevision(const QByteArray& buffer, bool error) {
    if (error) {
        alertUser(QStringLiteral("An error occurs getting file: %1").arg(televisionUrl));
        return;
    }
    showTelevision(extractTelevision(buffer));
}

void UIInvoice::showInvoices(const InvoiceList& invoices) {
    // An empty details link leaves the button's data as it was.
    if (!invoices.detailsLink.isEmpty())
        ui->kvShowDetails->setData(invoices.detailsLink);
    for (const InvoiceMonth& month : invoices.months) {
        auto* item = new QTreeWidgetItem(ui->twInvoices);
        item->setText(0, month.label);
        // The month's link is kept in the item's user role; a double click and a save both read it
        // back from there.
        item->setData(0, Qt::UserRole, month.link);
        item->setText(1, month.amount);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void UIInvoice::showTelephony(const TelephonyConsumption& consumption) {
    if (consumption.available) {
        for (QLabel* label : consumptionLabels(*ui))
            label->show();
    } else {
        // Without consumption only lLine1 is shown, and the view then carries only its text.
        ui->lLine1->show();
    }
    applyLabelTexts(this, telephonyView(consumption));
}

void UIInvoice::showTelevision(const QList<TelevisionSubscription>& subscriptions) {
    // televisionRows returns at least one row, so first() is either the heading or the lone "no
    // subscription" row.
    const QList<QStringList> rows = televisionRows(subscriptions);
    auto* heading = new QTreeWidgetItem(ui->twTelevision, rows.first());
    // Enabled but not selectable, so the heading cannot be picked like a subscription.
    heading->setFlags(Qt::ItemIsEnabled);
    heading->setTextAlignment(1, Qt::AlignCenter);
    if (subscriptions.isEmpty()) {
        // The lone row spans both columns, is centred, and no other row follows.
        heading->setFirstColumnSpanned(true);
        heading->setTextAlignment(0, Qt::AlignCenter);
        return;
    }
    // Rows are built here from the subscriptions rather than from rows, because they also take the
    // red price and the tooltip.
    for (const TelevisionSubscription& subscription : subscriptions) {
        auto* item = new QTreeWidgetItem(ui->twTelevision);
        item->setText(0, subscription.name);
        item->setText(1, subscription.price);
        item->setForeground(1, QColor(Qt::red));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, plainToolTip(subscription.tooltip));
        item->setToolTip(1, plainToolTip(subscription.tooltip));
    }
}

void UIInvoice::openConsoleLink(const QString& link) {
    // Links from the invoices page are relative to the console's "conso/" folder.
    const QString address = consoleAddress(QStringLiteral("conso/") + link);
    if (!openUrl(address))
        alertUser(QStringLiteral("Can't open: %1").arg(address));
}

void UIInvoice::on_twInvoices_itemDoubleClicked(QTreeWidgetItem* item, int) {
    // The item can be null, in which case nothing is opened.
    if (item)
        openConsoleLink(item->data(0, Qt::UserRole).toString());
}

void UIInvoice::on_kvShowDetails_clicked() {
    openConsoleLink(ui->kvShowDetails->data().toString());
}

void UIInvoice::saveInvoices() {
    const QList<QTreeWidgetItem*> months = ui->twInvoices->selectedItems();
    if (months.isEmpty()) {
        alertUser(QStringLiteral("Vous devez séléctionnez au moins 1 mois."));
        return;
    }
    const QString folder = folderChooser()(
        this, QStringLiteral("Choisissez un dossier pour la sauvegarde de vos factures"),
        readSetting(Setting::InvoicesPath).toString());
    // An empty folder means the user cancelled: nothing is saved and the setting is kept.
    if (folder.isEmpty())
        return;
    // Written before the downloads start, so the next folder dialog opens there.
    writeSetting(Setting::InvoicesPath, folder);
    InvoiceSaver* saver = InvoiceSaver::instance(session());
    for (const QTreeWidgetItem* month : months) {
        const QString link = month->data(0, Qt::UserRole).toString();
        // One request per selected month, each carrying the folder chosen now.
        saver->save(QUrl(consoleAddress(QStringLiteral("conso/") + link)), folder);
    }
}
