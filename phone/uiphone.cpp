/*
 * Drives the telephony window's three pages, each picked by one of three menu labels. Changing the
 * page recolours the menu pictures, lays the page picture under the fields and, for the services
 * and voicemail pages, downloads that page from the console. The reply slots parse it and fill the
 * widgets by object name, and a page is enabled only once its read succeeded. Saves and deletes go
 * back to the console as queries built from the same widgets, and a successful answer reloads the
 * current page. Voicemail rows keep their console addresses in their buttons' tooltips, which the
 * click handlers read back as URLs.
 */
#include "uiphone.h"

#include "ui_uiphone.h"

#include "directorysearch.h"
#include "formquery.h"
#include "messagekeeper.h"
#include "paction.h"
#include "pagewindow.h"
#include "plaintext.h"
#include "servicesform.h"
#include "settings.h"
#include "voicemailpage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QShowEvent>

namespace {

const QString kServicesPath = QStringLiteral("admin/tel/adminservice.pl");
const QString kVoicemailPath = QStringLiteral("admin/tel/notification_tel.pl");
const QString kFolder = QStringLiteral(":/telephonie/Pictures/telephonie/");
// A line edit's own length limit, kept while a longer text from the console is shown.
constexpr char kTypingLimit[] = "typingLimit";

// Pages of swRight.
enum PageIndex { ServicesIndex = 0, VoicemailIndex = 1, DirectoryIndex = 2 };

// Empty until setFolderChooser gives one; while it is empty, askFolder falls back to the folder
// dialog.
UIPhone::FolderChooser folderChooser;

// Returns the chosen folder, or an empty string when the user gives up, which keepClicked treats
// as a cancel.
QString askFolder(QWidget* parent, const QString& start) {
    if (folderChooser)
        return folderChooser(parent, start);
    return QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Dossier où conserver le message"), start);
}

} // namespace

// The field shows, as its background, the part of the page picture that lies under it (the
// picture's label need not sit at the page's corner).
void UIPhone::transparentOver(QWidget* field, const QLabel* background) {
    // Both geometries are taken in their parent's coordinates, so shifting the field by minus the
    // label's position gives the matching rectangle in the picture: a field at (100, 50) over a
    // label at (10, 20) takes the picture's part at (90, 30).
    const QRect under = field->geometry().translated(-background->pos());
    setWidgetTransparent(field, background->pixmap().copy(under), false, QPalette::Base);
}

UIPhone::UIPhone(QWidget* parent)
    : ConsoleWindow(parent)
    , ui(std::make_unique<Ui::UIPhone>()) {
    setupForm(*ui);
    // Each menu label carries its page index as data, so its clicked(int) signal hands showPage
    // the page to show; the order of this list must follow PageIndex.
    const QList<kvLabel*> menu = {ui->kvServices, ui->kvMessagerie, ui->kvAnnuaire};
    for (int index = 0; index < menu.size(); ++index) {
        menu.at(index)->setData(index);
        connect(menu.at(index), qOverload<int>(&kvLabel::clicked), this, &UIPhone::showPage);
    }
    connect(ui->twMessages, &QTreeWidget::itemClicked, this, &UIPhone::lookUpCaller);
    // Both console pages stay disabled until their first successful read, which keeps their save
    // buttons from sending an unread form.
    ui->pServices->setEnabled(false);
    ui->pMessagerie->setEnabled(false);
    // The directory result panel stays hidden until readAnnuaire receives a first answer.
    ui->pfgResultat->hide();
    ui->teResultat->hide();
    ui->swRight->setCurrentIndex(ServicesIndex);
    // Called directly because setting an index the widget already holds emits no change, yet the
    // first page must still be drawn and requested.
    on_swRight_currentChanged(ServicesIndex);
}

UIPhone::~UIPhone() = default;

UIPhone* UIPhone::instance(QWidget* parent) {
    return sharedInstance<UIPhone>(parent);
}

UIPhone* UIPhone::openOnVoicemail(QWidget* parent) {
    UIPhone* window = instance(parent);
    // If the window already sits on the voicemail page, no change fires and the messages are not
    // downloaded again.
    window->ui->swRight->setCurrentIndex(VoicemailIndex);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void UIPhone::setFolderChooser(FolderChooser chooser) {
    folderChooser = std::move(chooser);
}

void UIPhone::showEvent(QShowEvent* event) {
    ConsoleWindow::showEvent(event);
    // The column widths are set on the first show only; firstShow records that it has happened, so
    // later shows leave the list as it is.
    if (firstShow)
        return;
    firstShow = true;
    // The header is hidden because showMessages writes the captions as the list's first row.
    ui->twMessages->setHeaderHidden(true);
    // One width per column; column 4 holds each row's action buttons.
    const int widths[] = {80, 90, 120, 80, 80};
    for (int column = 0; column < 5; ++column)
        ui->twMessages->setColumnWidth(column, widths[column]);
}

// Maps a PageIndex to its menu label; any other index gives nullptr, which
// on_swRight_currentChanged never meets since it walks pages 0 to 2 only.
kvLabel* UIPhone::menuButton(int index) const {
    switch (index) {
    case ServicesIndex:
        return ui->kvServices;
    case VoicemailIndex:
        return ui->kvMessagerie;
    case DirectoryIndex:
        return ui->kvAnnuaire;
    }
    return nullptr;
}

void UIPhone::showPage(int index) {
    if (ui->swRight->currentIndex() == index)
        on_swRight_currentChanged(index); // the page again, fresh from the console
    else
        ui->swRight->setCurrentIndex(index);
}

void UIPhone::on_swRight_currentChanged(int index) {
    // The names follow PageIndex order. Example: with index 1 the voicemail label gets
    // btn-messagerie02.png and the other two labels their 01 pictures, marking the current page.
    const char* names[] = {"btn-gestionservices", "btn-messagerie", "btn-annuaire"};
    for (int page = ServicesIndex; page <= DirectoryIndex; ++page) {
        const QString path = kFolder + QLatin1String(names[page]) +
                             (page == index ? QStringLiteral("02.png") : QStringLiteral("01.png"));
        menuButton(page)->setButtonNormalPixmap(picture(path));
    }
    makeTransparent(index);
    // The directory page requests nothing here; it is filled only by a search.
    if (index == ServicesIndex)
        requestPage(kServicesPath, "readService", ReplyKind::Bytes, {ui->pServices});
    else if (index == VoicemailIndex)
        requestPage(kVoicemailPath, "readNotification", ReplyKind::Bytes, {ui->pMessagerie});
}

void UIPhone::makeTransparent(int index) {
    if (index == ServicesIndex) {
        for (QWidget* field :
             {ui->leCode, ui->leNumeroNonReponse, ui->leDelaiNonReponse, ui->leNumeroOccupation,
              ui->leNumeroInconditionnel, ui->leDelaiRenvoi})
            transparentOver(field, ui->pfgServices);
    } else if (index == VoicemailIndex) {
        for (QWidget* field :
             QList<QWidget*>{ui->twMessages, ui->leNotification1, ui->leNotification2,
                             ui->leNotification3, ui->leNotification4})
            transparentOver(field, ui->pfgMessagerie);
    } else if (index == DirectoryIndex) {
        for (QWidget* field :
             {ui->leNom, ui->lePrenom, ui->leVille, ui->leCP, ui->leDept, ui->leNumOrvabox})
            transparentOver(field, ui->pfgAnnuaire);
        transparentOver(ui->teResultat, ui->pfgResultat);
    }
}

// Only the error flag is passed on; the settings are not read here.
void UIPhone::readLogin(QSettings*, bool error) {
    loginFinished(error);
}

void UIPhone::readFailed(QWidget* page, const QString& path) {
    // Disabling the page also stops its save button, which checks isEnabled before sending
    // anything.
    page->setEnabled(false);
    alertUser(QStringLiteral("An error occurs getting file: %1").arg(consoleAddress(path)));
}

void UIPhone::readService(const QByteArray& page, bool error) {
    const ServicesPage services = error ? ServicesPage() : readServicesPage(page);
    // An unreadable page leaves its form disabled and names the console address that failed.
    if (!services.readable) {
        readFailed(ui->pServices, kServicesPath);
        return;
    }
    showFormWidgets(services.widgets);
    ui->pServices->setEnabled(true);
}

void UIPhone::on_kvServicesEnregistrer_clicked() {
    if (!ui->pServices->isEnabled())
        return; // nothing read to save back, or a save already on its way
    // Reads back the widgets named by servicesWidgetNames and sends them as a query on the console
    // base; the answer arrives in servicesSaved.
    const FormQuery query = servicesSubmission(formWidgets(servicesWidgetNames()));
    requestUrl(query.url(session()->consoleBase), "servicesSaved", ReplyKind::Bytes,
               {ui->pServices});
}

void UIPhone::servicesSaved(const QByteArray&, bool error) {
    changeAnswered(ui->pServices, error,
                   QStringLiteral("Vos services n'ont pas pu être enregistrés : la console "
                                  "d'Orvane n'a pas répondu. Vos réglages sont conservés, "
                                  "réessayez dans un instant."));
}

void UIPhone::notificationsSaved(const QByteArray&, bool error) {
    changeAnswered(ui->pMessagerie, error,
                   QStringLiteral("Vos notifications n'ont pas pu être enregistrées : la "
                                  "console d'Orvane n'a pas répondu. Vos réglages sont "
                                  "conservés, réessayez dans un instant."));
}

void UIPhone::messageDeleted(const QByteArray&, bool error) {
    changeAnswered(ui->pMessagerie, error,
                   QStringLiteral("Le message n'a pas pu être effacé : la console d'Orvane n'a "
                                  "pas répondu."));
}

// Only a change that went through is followed by the reload showing what the console kept; a
// failed one is told and leaves the page as the user left it.
void UIPhone::changeAnswered(QWidget* page, bool error, const QString& failure) {
    // On failure the page is enabled again so the user can retry with the values still in the
    // form.
    if (error) {
        page->setEnabled(true);
        alertUser(failure);
        return;
    }
    // Reloads whichever page is current, which need not be the one that sent the change if the
    // user moved on meanwhile.
    reloadCurrentPage();
}

void UIPhone::reloadCurrentPage() {
    on_swRight_currentChanged(ui->swRight->currentIndex());
}

void UIPhone::showFormWidgets(const FormWidgets& widgets) {
    // Widgets are looked up by object name among the window's children; a name with no such widget
    // is skipped.
    for (auto it = widgets.toggles.cbegin(); it != widgets.toggles.cend(); ++it) {
        if (auto* toggle = findChild<kvLabel*>(it.key()))
            toggle->setToggled(it.value());
    }
    for (auto it = widgets.texts.cbegin(); it != widgets.texts.cend(); ++it) {
        if (auto* edit = findChild<QLineEdit*>(it.key())) {
            // A limit on typing never cuts what the console already holds.
            if (!edit->property(kTypingLimit).isValid())
                edit->setProperty(kTypingLimit, edit->maxLength());
            // Example: an edit limited to 20 that receives a 30-character console value allows 30;
            // a later 10-character value brings it back to 20, because the first limit stays in
            // the property.
            const int limit = edit->property(kTypingLimit).toInt();
            edit->setMaxLength(qMax(limit, int(it.value().size())));
            edit->setText(it.value());
        }
    }
    for (auto it = widgets.combos.cbegin(); it != widgets.combos.cend(); ++it) {
        auto* combo = findChild<QComboBox*>(it.key());
        if (!combo)
            continue;
        combo->clear();
        for (const auto& [text, data] : it.value().entries)
            combo->addItem(text, data);
        // An index of -1 leaves the list with no current entry.
        combo->setCurrentIndex(it.value().current);
    }
}

// The reverse of showFormWidgets for the named widgets; combos carry only their current position,
// not their entries, because the submissions send positions.
FormWidgets UIPhone::formWidgets(const FormWidgetNames& names) const {
    FormWidgets widgets;
    for (const QString& name : names.toggles) {
        if (const auto* toggle = findChild<kvLabel*>(name))
            widgets.toggles.insert(name, toggle->toggled());
    }
    for (const QString& name : names.texts) {
        if (const auto* edit = findChild<QLineEdit*>(name))
            widgets.texts.insert(name, edit->text());
    }
    for (const QString& name : names.combos) {
        if (const auto* combo = findChild<QComboBox*>(name))
            widgets.combos.insert(name, ComboContent{{}, combo->currentIndex()});
    }
    return widgets;
}

void UIPhone::readNotification(const QByteArray& page, bool error) {
    const VoicemailPage voicemail = error ? VoicemailPage() : readVoicemailPage(page);
    if (!voicemail.readable) {
        readFailed(ui->pMessagerie, kVoicemailPath);
        return;
    }
    showMessages(voicemail);
    showFormWidgets(voicemail.widgets);
    ui->pMessagerie->setEnabled(true);
}

void UIPhone::showMessages(const VoicemailPage& page) {
    QTreeWidget* list = ui->twMessages;
    list->clear();
    // The first row holds the captions in place of the hidden header; with only ItemIsEnabled it
    // cannot be selected.
    auto* captions = new QTreeWidgetItem(list, voicemailCaptions());
    captions->setFlags(Qt::ItemIsEnabled);
    for (int column = 0; column < list->columnCount(); ++column)
        captions->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    // An empty box turns the captions row into a single spanned, centred line with the no-message
    // text, and no rows follow it.
    if (page.noMessage) {
        for (int column = 1; column < list->columnCount(); ++column)
            captions->setText(column, QString());
        captions->setFirstColumnSpanned(true);
        captions->setTextAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
        captions->setText(0, kNoMessage);
        return;
    }
    for (const VoicemailRow& row : page.messages)
        addMessageRow(row);
}

void UIPhone::addMessageRow(const VoicemailRow& row) {
    auto* item =
        new QTreeWidgetItem(ui->twMessages, {row.type, row.origin, row.received, row.duration});
    // The hint matches lookUpCaller, which starts a search only from column 1 and only for a
    // number directoryNumber recognises.
    if (!directoryNumber(row.origin).isEmpty())
        item->setToolTip(1, QStringLiteral("Chercher ce numéro dans l'annuaire"));
    auto* actions = new pAction;
    // The button's tooltip holds the full console address; playClicked, deleteClicked and
    // keepClicked read it back as the URL to use, so it is where the link is stored.
    const auto link = [this, actions](kvLabel* button, const QString& relative) {
        // A row without that link gets no button rather than one that leads nowhere.
        button->setVisible(relative != kVoicemailLinkFolder);
        button->setToolTip(plainToolTip(consoleAddress(relative)));
    };
    link(actions->playButton(), row.playLink);
    link(actions->deleteButton(), row.deleteLink);
    // Keeping a message downloads its play link, so the keep button follows the play button's
    // visibility.
    actions->keepButton()->setVisible(row.playLink != kVoicemailLinkFolder);
    // The file name travels on the button for keepClicked to read.
    actions->keepButton()->setProperty("fileName", keptMessageFileName(row));
    ui->twMessages->setItemWidget(item, 4, actions);
    // The handlers tell rows apart through sender(), so no row data is bound in these connections.
    connect(actions->playButton(), qOverload<>(&kvLabel::clicked), this, &UIPhone::playClicked);
    connect(actions->deleteButton(), qOverload<>(&kvLabel::clicked), this, &UIPhone::deleteClicked);
    connect(actions->keepButton(), qOverload<>(&kvLabel::clicked), this, &UIPhone::keepClicked);
}

void UIPhone::playClicked() {
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return;
    // openUrl fails when no application handles the address's scheme.
    if (!QDesktopServices::openUrl(QUrl(button->toolTip())))
        alertUser(QStringLiteral("Impossible de trouver l'application associée à ce schéma"));
}

void UIPhone::deleteClicked() {
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return;
    // The answer reaches messageDeleted, which reloads the list on success.
    requestUrl(QUrl(button->toolTip()), "messageDeleted", ReplyKind::Bytes, {ui->pMessagerie});
}

void UIPhone::keepClicked() {
    auto* keep = qobject_cast<kvLabel*>(sender());
    // The keep button's parent must be the row's pAction, where the play button and its address
    // are found.
    auto* actions = keep ? qobject_cast<pAction*>(keep->parentWidget()) : nullptr;
    if (!actions)
        return;
    const QString folder = askFolder(this, readSetting(Setting::MessagesPath).toString());
    if (folder.isEmpty())
        return;
    // The chosen folder is remembered and offered first the next time.
    writeSetting(Setting::MessagesPath, folder);
    // The keeper is parented to the window and named as the receiver of the download through its
    // readMessage slot.
    auto* keeper = new MessageKeeper(folder, keep->property("fileName").toString(), this);
    session()->request(keeper, "readMessage", QUrl(actions->playButton()->toolTip()),
                       QStringLiteral("GET"), ReplyKind::Bytes);
}

void UIPhone::on_kvMessagerieEnregistrer_clicked() {
    // Nothing is sent unless the voicemail page was read successfully and is enabled.
    if (!ui->pMessagerie->isEnabled())
        return;
    const FormQuery query = notificationSubmission(formWidgets(notificationWidgetNames()));
    requestUrl(query.url(session()->consoleBase), "notificationsSaved", ReplyKind::Bytes,
               {ui->pMessagerie});
}

void UIPhone::lookUpCaller(QTreeWidgetItem* item, int column) {
    // Only a click in the caller column with a number directoryNumber accepts starts a search; any
    // other click does nothing.
    const QString number = item && column == 1 ? directoryNumber(item->text(1)) : QString();
    if (number.isEmpty())
        return;
    // Only the number field is filled; the other criteria keep what was typed and are sent with
    // it. Switching to the directory page requests nothing, so the search below is the only
    // request.
    ui->leNumOrvabox->setText(number);
    ui->swRight->setCurrentIndex(DirectoryIndex);
    on_kvAnnuaireRechercher_clicked();
}

void UIPhone::on_kvAnnuaireRechercher_clicked() {
    const std::optional<FormQuery> search =
        directorySearch({ui->leNom->text(), ui->lePrenom->text(), ui->leDept->text(),
                         ui->leCP->text(), ui->leVille->text(), ui->leNumOrvabox->text()});
    // When directorySearch gives no query, an alert asks for criteria and nothing is sent; a
    // search goes to makerBase, not the console base, and its answer is read as settings.
    if (!search) {
        alertUser(kMissingCriteria);
        return;
    }
    requestUrl(search->url(session()->makerBase), "readAnnuaire", ReplyKind::Settings,
               {ui->pAnnuaire});
}

void UIPhone::readAnnuaire(QSettings* settings, bool error) {
    // The answer is read from its own bytes: QSettings cuts values at commas and semicolons.
    QFile answerFile(settings ? settings->fileName() : QString());
    if (error || !answerFile.open(QIODevice::ReadOnly)) {
        ui->pAnnuaire->setEnabled(true); // the search can be tried again
        alertUser(QStringLiteral("Une erreur est apparu a la récéption du resultat"));
        return;
    }
    // At most kMaxDirectoryAnswer bytes of the answer are read.
    const DirectoryAnswer answer = readDirectoryAnswer(answerFile.read(kMaxDirectoryAnswer));
    ui->pfgResultat->show();
    ui->teResultat->show();
    ui->teResultat->clear();
    ui->teResultat->setHtml(directoryResultHtml(answer));
    ui->pAnnuaire->setEnabled(true);
}
