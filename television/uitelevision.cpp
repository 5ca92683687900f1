/*
 * Builds the television window and runs its channel and favourites side. The constructor sets up
 * widgets, options and the recorder's rows, wires signals, shows page 0, restores favourites and
 * lists the finished files; the destructor saves favourites. Favourites live in kvFavTree and are
 * matched to kvList rows by name, ignoring case; kvList's column 2 holds a star icon and, under
 * Qt::UserRole, a boolean that marks the row as a favourite. Each change to favourites is saved at
 * once. Players start through the replaceable `launch` function, file dialogs through `choose`.
 */
#include "uitelevision.h"
#include "ui_uitelevision.h"

#include "channels.h"
#include "clock.h"
#include "favorites.h"
#include "mediaplayer.h"
#include "playerlaunch.h"
#include "recorder.h"
#include "recordtexts.h"
#include "settings.h"
#include "uialert.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

constexpr int RecordRole = Qt::UserRole;      // 32: the record's id
// Column 1 of a kvList row and column 0 of a favourite keep the channel's address under this role.
constexpr int AddressRole = Qt::UserRole + 1; // 33: the channel's address
const QString kPictures = QStringLiteral(":/television/Pictures/television/");

QIcon logo(const QString& url) {
    return UITelevision::iconOf(channelLogoPath(url));
}

// The dialogs have no parent; Folder ignores the filter. A cancelled dialog gives an empty string,
// which each caller treats as no choice.
QString defaultChooser(UITelevision::Chooser kind, const QString& title, const QString& start,
                       const QString& filter) {
    switch (kind) {
    case UITelevision::Chooser::Player:
        return QFileDialog::getOpenFileName(nullptr, title, start, filter);
    case UITelevision::Chooser::SaveFile:
        return QFileDialog::getSaveFileName(nullptr, title, start, filter);
    case UITelevision::Chooser::Folder:
        return QFileDialog::getExistingDirectory(nullptr, title, start);
    }
    return {};
}

// The option, or the user's Videos folder: never the root of the disk.
QString defaultRecordingFolder() {
    const QString stored = readSetting(Setting::RecordPath).toString();
    if (!stored.isEmpty())
        return stored;
    // MoviesLocation can be empty; then ~/Videos is used. The folder is not created here:
    // folderReady does that when it is needed.
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath() + QStringLiteral("/Videos");
    return videos;
}

} // namespace

// Uses the shared recorder and the system clock; tests pass their own through the other
// constructor.
UITelevision::UITelevision(QWidget* parent)
    : UITelevision(parent, Recorder::instance(), Clock::system()) {}

UITelevision::UITelevision(QWidget* parent, Recorder* recorder, Clock* clock)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UITelevision>())
    , recorder(recorder)
    , clock(clock)
    , launch([this](const QString& program, const QStringList& arguments) {
        // By default `launch` calls startPlayer on this window; setLauncher replaces it.
        return startPlayer(program, arguments);
    })
    , choose(&defaultChooser) {
    // Order matters: ui exists before any widget is touched, and initObjects creates the grabber
    // before initSignals connects it. kvMenu_clicked runs here without a sender, so no button is
    // taken as the clicked one. setChannels stars rows by looking in kvFavTree, so favourites are
    // restored here.
    ui->setupUi(this);
    fixMacWidgets();
    initObjects();
    initSignals();
    enableDays(false);
    kvMenu_clicked(0);
    restoreFavoritesChannels();
    syncRecordsFolder();
}

UITelevision::~UITelevision() {
    // Favourites are written once more as the window goes.
    saveFavoritesChannels();
}

UITelevision* UITelevision::instance(QWidget* parent) {
    // QPointer becomes null when the window is deleted, so the next call builds a new one;
    // `parent` only counts on that first creation.
    static QPointer<UITelevision> window;
    if (!window)
        window = new UITelevision(parent);
    return window;
}

ChannelsGrabber* UITelevision::channelsGrabber() const {
    return grabber;
}

QIcon UITelevision::iconOf(const QString& path) {
    // QFile::exists also answers for ":/" resource paths, so a channel without a logo gets a null
    // icon.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

bool UITelevision::startPlayer(const QString& program, const QStringList& arguments) {
    // Owned by the application: the player is watched to its end even if this window goes.
    auto* player = new PlayerLaunch(clock, QCoreApplication::instance());
    // Connections to this window end with it; the player itself lives on under the application.
    connect(player, &PlayerLaunch::failed, this, &UITelevision::tell);
    connect(player, &PlayerLaunch::checked, this, &UITelevision::playerChecked);
    return player->start(program, arguments);
}

// Messages carry paths, addresses and what the player said: never taken for markup.
void UITelevision::tell(const QString& text) {
    // Listeners get each message first, then the user sees it as plain text.
    emit message(text);
    UIAlert::alertPlainText(nullptr, text);
}

void UITelevision::initObjects() {
    // Parented to the window; initSignals connects its completed signal afterwards.
    grabber = new ChannelsGrabber(this);
    checkVLC();
    recordPath = defaultRecordingFolder();
    ui->kvDirLabel->setText(recordPath);
    ui->cbFullscreen->setToggled(readSetting(Setting::Fullscreen).toBool());
    ui->cbOnTop->setToggled(readSetting(Setting::OnTop).toBool());
    ui->cbShowVideo->setToggled(readSetting(Setting::ShowVideo).toBool());
    ui->kvAutoDir->setToggled(true);
    // Channel messages are shown as plain text, never as markup.
    ui->lChannelsMessage->setTextFormat(Qt::PlainText);
    ui->lChannelsMessage->hide();
    ui->kvRetry->hide();
    // Logo 40, name 310, star 40 pixels; the header settings below then let only the name column
    // stretch.
    ui->kvList->setColumnWidth(0, 40);
    ui->kvList->setColumnWidth(1, 310);
    ui->kvList->setColumnWidth(2, 40);
    // The name gives up what the frame takes, so the star stays in view without a sideways
    // scroll bar.
    QHeaderView* header = ui->kvList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    ui->kvList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->kvTree->setColumnWidth(0, 280);
    ui->kvTree->setColumnWidth(1, 100);
    // The list's context menu holds only this action; initSignals reaches it through
    // actions().constFirst(), so it must stay first.
    auto* favoriteAction =
        new QAction(QStringLiteral("Ajouter ou supprimer des favoris"), ui->kvList);
    favoriteAction->setObjectName(QStringLiteral("aFavorite"));
    ui->kvList->addAction(favoriteAction);
    ui->kvList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Monday to Sunday: button i stands for day digit i + 1 in buildRecord and on_kvEdit_clicked.
    dayButtons = {ui->kvMonday, ui->kvTuesday,  ui->kvWednesday, ui->kvThursday,
                  ui->kvFriday, ui->kvSaturday, ui->kvSunday};
    // Without a clock the system time is used. Start and end both get the current time, so
    // buildRecord refuses the form until one of them changes.
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTime();
    ui->kvDateEdit->setDate(now.date());
    ui->kvStartEdit->setTime(now.time());
    ui->kvEndEdit->setTime(now.time());
    if (!recorder)
        return;
    // Rows follow the recorder's order: addRecord marks each one waiting, then the running ones
    // are updated by that same index.
    for (int i = 0; i < recorder->count(); ++i) {
        addRecord(recorder->at(i));
        if (recorder->at(i)->running)
            updateState(i, RecordState::Running);
    }
    recorder->checkRecords();
}

void UITelevision::initSignals() {
    // Each kvLabel whose name starts with "kvMenu" sends its page number to kvMenu_clicked.
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (button->objectName().startsWith(QLatin1String("kvMenu")))
            connect(button, qOverload<int>(&kvLabel::clicked), this, &UITelevision::kvMenu_clicked);
    }
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &QWidget::close);
    // Every completion, retries included, rebuilds the channel list.
    connect(grabber, &ChannelsGrabber::completed, this, &UITelevision::setChannels);
    if (recorder) {
        connect(recorder, &Recorder::newRecord, this, &UITelevision::addRecord);
        connect(recorder, &Recorder::changeState, this, &UITelevision::updateState);
        connect(recorder, &Recorder::recordFinished, this, &UITelevision::addToFinished);
        connect(recorder, &Recorder::recordRemoved, this, &UITelevision::removeRecordItem);
    }
    // Weekly enables the day buttons and disables the date; single-shot does the reverse.
    connect(ui->kvWeekly, &QRadioButton::toggled, this, &UITelevision::enableDays);
    // kvWeek switches all seven day buttons together.
    connect(ui->kvWeek, qOverload<bool>(&kvLabel::toggled), this, &UITelevision::toggleDays);
    connect(ui->kvBrowseVLC, qOverload<>(&kvLabel::clicked), this, &UITelevision::browseForVLC);
    connect(ui->kvValidVLC, qOverload<>(&kvLabel::clicked), this, &UITelevision::checkVLCPath);
    connect(ui->kvFavTree, &QTreeWidget::itemDoubleClicked, this,
            &UITelevision::on_kvFavWatch_clicked);
    // Relies on the favourites action that initObjects adds first.
    connect(ui->kvList->actions().constFirst(), &QAction::triggered, this,
            &UITelevision::addRemoveFavorites);
}

void UITelevision::kvMenu_clicked(int page) {
    // A toggle button flips itself right after reporting its click: the clicked one is left
    // un-toggled here so that it ends pushed.
    auto* clicked = qobject_cast<kvLabel*>(sender());
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (!button->objectName().startsWith(QLatin1String("kvMenu")))
            continue;
        const bool shown = button->data().toInt() == page;
        // A toggle button that sent the click for the shown page is set off here and then flips
        // itself on; any other button for that page is set on directly, and the rest are set off.
        button->setToggled(shown && !(button == clicked && button->toggleButton()));
    }
    ui->kvTVStack->setCurrentIndex(page);
}

void UITelevision::setChannels() {
    // Both are cleared so that a retry does not duplicate rows.
    ui->kvList->clear();
    ui->kvChooseBox->clear();
    const bool failed = grabber->failed();
    // On failure, the message and the retry button take the list's place.
    ui->lChannelsMessage->setVisible(failed);
    ui->kvRetry->setVisible(failed);
    ui->kvList->setVisible(!failed);
    if (failed) {
        ui->lChannelsMessage->setText(QStringLiteral(
            "La liste des chaînes n'a pas pu être téléchargée. Vérifiez votre connexion, "
            "puis réessayez."));
        return;
    }
    const QList<ChannelEntry> channels = grabber->channels();
    for (const ChannelEntry& channel : channels) {
        auto* item = new QTreeWidgetItem(ui->kvList);
        item->setText(1, channel.name);
        item->setData(1, AddressRole, channel.url);
        // The star comes from a favourite of the same name, ignoring case.
        setStar(item, favoriteNamed(channel.name) != nullptr);
        item->setIcon(0, logo(channel.url));
        // The combo keeps the address as item data; buildRecord reads it back as the record's url.
        ui->kvChooseBox->addItem(channel.name, channel.url);
    }
    // The current search is applied again to the new rows.
    on_leSearch_textChanged(ui->leSearch->text());
}

void UITelevision::on_kvRetry_clicked() {
    // The message stays visible during the download; setChannels decides again what to show once
    // the grabber completes.
    ui->lChannelsMessage->setText(QStringLiteral("Téléchargement de la liste des chaînes…"));
    ui->kvRetry->hide();
    grabber->retry();
}

void UITelevision::on_leSearch_textChanged(const QString& text) {
    for (int i = 0; i < ui->kvList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->kvList->topLevelItem(i);
        // Case-insensitive substring match on the trimmed text; blank text shows every row.
        item->setHidden(!item->text(1).contains(text.trimmed(), Qt::CaseInsensitive));
    }
}

void UITelevision::on_leFavSearch_textChanged(const QString& text) {
    for (int i = 0; i < ui->kvFavTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->kvFavTree->topLevelItem(i);
        item->setHidden(!item->text(0).contains(text.trimmed(), Qt::CaseInsensitive));
    }
}

void UITelevision::on_kvList_itemDoubleClicked(QTreeWidgetItem* item, int column) {
    if (!item)
        return;
    // Column 2 is the star. addRemoveFavorites works on kvList's selected rows, not on `item`.
    if (column == 2)
        addRemoveFavorites();
    else
        watchUrl(item->data(1, AddressRole).toString());
}

void UITelevision::on_kvWatch_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvList->selectedItems();
    if (!selected.isEmpty())
        watchUrl(selected.first()->data(1, AddressRole).toString());
}

void UITelevision::on_kvRecordNow_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvList->selectedItems();
    // Only the first selected row is recorded; its name goes into the file name.
    if (!selected.isEmpty())
        recordNow(selected.first()->data(1, AddressRole).toString(), selected.first()->text(1));
}

// The first favourite whose name matches, ignoring case.
QTreeWidgetItem* UITelevision::favoriteNamed(const QString& name) const {
    for (int i = 0; i < ui->kvFavTree->topLevelItemCount(); ++i) {
        if (ui->kvFavTree->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return ui->kvFavTree->topLevelItem(i);
    }
    return nullptr;
}

void UITelevision::setStar(QTreeWidgetItem* channel, bool on) {
    // The boolean next to the icon is what addRemoveFavorites reads to tell a favourite row.
    channel->setIcon(2, on ? QIcon(picture(kPictures + QStringLiteral("star.png"))) : QIcon());
    channel->setData(2, Qt::UserRole, on);
}

void UITelevision::addRemoveFavorites() {
    // Cleared first so that on_kvRemoveChannel_clicked only removes the favourites selected below.
    // Example: with A starred and B not selected, A's favourite is removed and unstarred, then B
    // is added and starred.
    ui->kvFavTree->clearSelection();
    QList<QTreeWidgetItem*> adding;
    const QList<QTreeWidgetItem*> selected = ui->kvList->selectedItems();
    for (QTreeWidgetItem* channel : selected) {
        if (!channel->data(2, Qt::UserRole).toBool()) {
            adding.append(channel);
            continue;
        }
        // Every favourite with this channel's name, ignoring case, is selected for removal.
        for (int i = 0; i < ui->kvFavTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* favorite = ui->kvFavTree->topLevelItem(i);
            if (favorite->text(0).compare(channel->text(1), Qt::CaseInsensitive) == 0)
                favorite->setSelected(true);
        }
    }
    // Removal runs before the additions, and the additions are not yet in the tree, so a channel
    // added here is never removed in the same call.
    on_kvRemoveChannel_clicked();
    for (QTreeWidgetItem* channel : std::as_const(adding)) {
        auto* favorite = new QTreeWidgetItem(ui->kvFavTree);
        favorite->setText(0, channel->text(1));
        favorite->setIcon(0, channel->icon(0));
        // The address moves from column 1 of the channel row to column 0 of the favourite.
        favorite->setData(0, AddressRole, channel->data(1, AddressRole));
        setStar(channel, true);
    }
    saveFavoritesChannels();
}

void UITelevision::on_kvFavWatch_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvFavTree->selectedItems();
    if (!selected.isEmpty())
        watchUrl(selected.first()->data(0, AddressRole).toString());
}

void UITelevision::on_kvRemoveChannel_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvFavTree->selectedItems();
    for (QTreeWidgetItem* favorite : selected) {
        // MatchFixedString without MatchCaseSensitive compares whole names, ignoring case, in
        // kvList's name column; each matching row loses its star.
        const QList<QTreeWidgetItem*> channels =
            ui->kvList->findItems(favorite->text(0), Qt::MatchFixedString | Qt::MatchRecursive, 1);
        for (QTreeWidgetItem* channel : channels)
            setStar(channel, false);
        // Deleting the item takes it out of kvFavTree.
        delete favorite;
    }
    saveFavoritesChannels();
}

void UITelevision::restoreFavoritesChannels() {
    // Cleared first so that a second call does not duplicate favourites.
    ui->kvFavTree->clear();
    const QList<FavoriteChannel> favorites = loadFavoriteChannels();
    for (const FavoriteChannel& stored : favorites) {
        auto* favorite = new QTreeWidgetItem(ui->kvFavTree);
        favorite->setText(0, stored.name);
        favorite->setIcon(0, logo(stored.url));
        favorite->setData(0, AddressRole, stored.url);
    }
}

void UITelevision::saveFavoritesChannels() {
    QList<FavoriteChannel> favorites;
    for (int i = 0; i < ui->kvFavTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->kvFavTree->topLevelItem(i);
        // Name and address of each favourite, in the tree's order.
        favorites.append({item->text(0), item->data(0, AddressRole).toString()});
    }
    saveFavoriteChannels(favorites);
}
