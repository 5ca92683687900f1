// The television window's recording side: the player, watching and recording at once, the
// scheduling form, the schedules' rows, the finished files and the options.

#include "ui_uitelevision.h"
#include "uitelevision.h"

#include "channels.h"
#include "clock.h"
#include "mediaplayer.h"
#include "plaintext.h"
#include "recorder.h"
#include "recordtexts.h"
#include "schedule.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The record's id in column 0 of a kvTree row; kvFinishedTree rows keep the file's path under the
// same role.
constexpr int RecordRole = Qt::UserRole; // 32: the record's id
const QString kStates = QStringLiteral(":/television/");

} // namespace

void UITelevision::checkVLC() {
    // The located player is stored only when no path was stored yet, so a stored choice is never
    // replaced here.
    const QString stored = readSetting(Setting::VlcPath).toString();
    vlcPath = mediaplayer::locate(stored);
    if (stored.isEmpty() && !vlcPath.isEmpty())
        writeSetting(Setting::VlcPath, vlcPath);
    ui->kvVLCPath->setText(vlcPath);
}

void UITelevision::checkVLCPath() {
    const QString text = ui->kvVLCPath->text();
    // vlcPath changes only for a valid path, and it is not written to the settings until Apply.
    if (mediaplayer::isPlayerExecutable(text)) {
        vlcPath = text;
        tell(QStringLiteral("L'emplacement %1 pour VLC est correct!").arg(text));
    } else {
        tell(QStringLiteral("L'emplacement %1 pour VLC est incorrect!").arg(text));
    }
}

void UITelevision::browseForVLC() {
    // A cancelled dialog changes nothing; a chosen file is checked at once.
    const QString chosen =
        choose(Chooser::Player, QStringLiteral("Sélectionnez l'emplacement de VLC"),
               QDir::homePath(), mediaplayer::browseFilter());
    if (chosen.isEmpty())
        return;
    ui->kvVLCPath->setText(chosen);
    checkVLCPath();
}

bool UITelevision::playerReady() {
    // It is vlcPath that is checked, not the text of the options field.
    if (!vlcPath.isEmpty() && QFileInfo(vlcPath).isExecutable())
        return true;
    tell(QStringLiteral("VLC est introuvable ou n'est pas exécutable. Indiquez son emplacement "
                        "dans les options de la télévision."));
    return false;
}

bool UITelevision::folderReady(const QString& folder) {
    // The folder is created only when no folder option is stored, that is, for the default one; a
    // chosen folder that is missing is reported instead.
    if (readSetting(Setting::RecordPath).toString().isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder); // the Videos folder of a new account may not exist yet
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable())
        return true;
    tell(QStringLiteral("Le répertoire d'enregistrement « %1 » n'existe pas ou n'est pas "
                        "accessible en écriture.")
             .arg(folder));
    return false;
}

bool UITelevision::watchUrl(const QString& address) {
    if (address.isEmpty())
        return false;
    // An existing file given by absolute path, such as a finished recording, may be played;
    // anything else must be a stream address.
    const bool ownFile = QDir::isAbsolutePath(address) && QFileInfo(address).isFile();
    if (!ownFile && !mediaplayer::isStreamAddress(address)) {
        tell(QStringLiteral("L'adresse « %1 » n'est pas une adresse de flux acceptée.")
                 .arg(address));
        return false;
    }
    if (!playerReady())
        return false;
    // Fullscreen and on-top come from the saved settings, not from the checkboxes before Apply.
    return launch(vlcPath,
                  mediaplayer::watchArguments(address, readSetting(Setting::Fullscreen).toBool(),
                                              readSetting(Setting::OnTop).toBool()));
}

bool UITelevision::recordNow(const QString& address) {
    return recordNow(address, QString());
}

bool UITelevision::recordNow(const QString& address, const QString& name) {
    if (address.isEmpty())
        return false;
    // Only stream addresses are recorded; local files are refused here, unlike in watchUrl.
    if (!mediaplayer::isStreamAddress(address)) {
        tell(QStringLiteral("L'adresse « %1 » n'est pas une adresse de flux acceptée.")
                 .arg(address));
        return false;
    }
    if (!playerReady() || !folderReady(recordPath))
        return false;
    // The date and time in the file name are those of the clock at the moment of the call.
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTime();
    // A second recording of the same channel in the same minute gets "_2" rather than overwriting
    // the first file.
    const QString file = nextFreeFileName(
        QDir::cleanPath(recordFileName(recordPath, address, name, now.date(), now.time())));
    return launch(vlcPath, mediaplayer::recordNowArguments(
                               address, file, readSetting(Setting::ShowVideo).toBool(),
                               readSetting(Setting::Fullscreen).toBool(),
                               readSetting(Setting::OnTop).toBool()));
}

void UITelevision::enableDays(bool enabled) {
    ui->kvWeek->setEnabled(enabled);
    for (kvLabel* day : std::as_const(dayButtons))
        day->setEnabled(enabled);
    // The date is used only by single-shot records.
    ui->kvDateEdit->setEnabled(!enabled);
}

void UITelevision::toggleDays(bool on) {
    for (kvLabel* day : std::as_const(dayButtons))
        day->setToggled(on);
}

// The form as a record; false (with a message) when it cannot be scheduled.
bool UITelevision::buildRecord(Record& record) {
    // Seconds are dropped, matching the minute precision of the schedule.
    record.hstart = QTime(ui->kvStartEdit->time().hour(), ui->kvStartEdit->time().minute());
    record.hstop = QTime(ui->kvEndEdit->time().hour(), ui->kvEndEdit->time().minute());
    record.channel = ui->kvChooseBox->currentText();
    record.url = ui->kvChooseBox->currentData().toString();
    if (record.url.isEmpty()) {
        tell(QStringLiteral("Choisissez une chaîne à enregistrer."));
        return false;
    }
    // 20:00–20:00 is refused; 23:00–01:00 is accepted and ends the next day.
    if (record.hstart == record.hstop) {
        tell(QStringLiteral("L'heure de fin doit être différente de l'heure de début."));
        return false;
    }
    // A weekly record keeps a null date, so its automatic file name has an empty date field until
    // a run fills it.
    if (ui->kvSingleShot->isChecked()) {
        record.weekly = 0;
        record.date = ui->kvDateEdit->date();
    } else {
        record.weekly = 1;
        // Toggled buttons give digits in order: Monday and Friday make "15".
        for (int day = 0; day < dayButtons.size(); ++day) {
            if (dayButtons.at(day)->toggled())
                record.days += QString::number(day + 1);
        }
        // kvWeek, or all seven days, becomes "*".
        if (ui->kvWeek->toggled() || record.days.size() == 7)
            record.days = QStringLiteral("*");
        if (record.days.isEmpty()) {
            tell(
                QStringLiteral("Choisissez au moins un jour pour un enregistrement hebdomadaire."));
            return false;
        }
    }
    // An automatic name needs a usable folder; a manual path is checked only for being non-empty
    // and absolute.
    if (ui->kvAutoDir->toggled()) {
        if (!folderReady(recordPath))
            return false;
        record.path =
            recordFileName(recordPath, record.url, record.channel, record.date, record.hstart);
    } else {
        record.path = ui->kvPath->text().trimmed();
        if (record.path.isEmpty() || !QDir::isAbsolutePath(record.path)) {
            tell(QStringLiteral("Choisissez le fichier de l'enregistrement."));
            return false;
        }
    }
    return true;
}

void UITelevision::on_kvConfirm_clicked() {
    Record record;
    if (!recorder || !buildRecord(record))
        return;
    // editingId is cleared by either branch, so the next confirm adds a record unless Edit is used
    // again. A refused form returns before this line and keeps editingId. If the edited record is
    // gone, a new one is added.
    const quint64 replacing = std::exchange(editingId, 0);
    if (replacing != 0 && recorder->find(replacing))
        recorder->replaceRecord(replacing, record);
    else
        recorder->addRecord(record);
}

// Loads the chosen schedule into the form; confirming it then replaces that schedule.
void UITelevision::on_kvEdit_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvTree->selectedItems();
    const Record* record = (recorder && !selected.isEmpty())
                               ? recorder->find(selected.first()->data(0, RecordRole).toULongLong())
                               : nullptr;
    if (!record)
        return;
    editingId = record->id;
    // An address not found in the combo gives -1, and the first channel is chosen instead.
    ui->kvChooseBox->setCurrentIndex(qMax(0, ui->kvChooseBox->findData(record->url)));
    ui->kvStartEdit->setTime(record->hstart);
    ui->kvEndEdit->setTime(record->hstop);
    (record->isWeekly() ? ui->kvWeekly : ui->kvSingleShot)->setChecked(true);
    // Weekly records have no valid date, so the form's date stays as it was.
    if (record->date.isValid())
        ui->kvDateEdit->setDate(record->date);
    const bool everyDay = record->days == QLatin1String("*");
    ui->kvWeek->setToggled(everyDay);
    // "*" turns on all seven buttons.
    for (int day = 0; day < dayButtons.size(); ++day)
        dayButtons.at(day)->setToggled(everyDay || record->days.contains(QString::number(day + 1)));
    // The path counts as automatic when it equals the name recordFileName gives in the same
    // folder; otherwise it is shown as a manual path.
    const bool automatic =
        record->path == recordFileName(QFileInfo(record->path).path(), record->url, record->channel,
                                       record->date, record->hstart);
    ui->kvAutoDir->setToggled(automatic);
    ui->kvPath->setText(automatic ? QString() : record->path);
    kvMenu_clicked(2);
}

// Linear search on the id stored in column 0.
QTreeWidgetItem* UITelevision::recordItem(quint64 id) const {
    for (int i = 0; i < ui->kvTree->topLevelItemCount(); ++i) {
        if (ui->kvTree->topLevelItem(i)->data(0, RecordRole).toULongLong() == id)
            return ui->kvTree->topLevelItem(i);
    }
    return nullptr;
}

void UITelevision::removeRecordItem(quint64 id) {
    // Deleting a null pointer does nothing, so an unknown id is ignored.
    delete recordItem(id);
}

void UITelevision::addRecord(Record* record) {
    // A row that already exists is left alone, since rows come both from initObjects and from
    // newRecord.
    if (!record || recordItem(record->id))
        return;
    auto* item = new QTreeWidgetItem(ui->kvTree);
    item->setData(0, RecordRole, QVariant::fromValue(record->id));
    // updateState fills the row as waiting; without a recorder the row stays empty.
    updateState(recorder ? recorder->indexOf(record->id) : -1, RecordState::Waiting);
}

void UITelevision::updateState(int index, int state) {
    // The record is found by its index in the recorder, and its row by the record's id.
    const Record* record = recorder ? recorder->at(index) : nullptr;
    QTreeWidgetItem* item = record ? recordItem(record->id) : nullptr;
    if (!item)
        return;
    const QString description = recordDescription(*record);
    item->setIcon(0, iconOf(channelLogoPath(record->url)));
    item->setText(0, record->channel);
    item->setToolTip(0, description);
    item->setToolTip(1, description);
    // Any state not listed here shows as waiting.
    switch (state) {
    case RecordState::Running:
        item->setIcon(1, QIcon(picture(kStates + QStringLiteral("rec.png"))));
        item->setText(1, QStringLiteral("En cours"));
        break;
    case RecordState::Finished:
        item->setIcon(1, QIcon(picture(kStates + QStringLiteral("stop.png"))));
        item->setText(1, QStringLiteral("Terminé"));
        break;
    case RecordState::Failed:
        item->setIcon(1, QIcon(picture(kStates + QStringLiteral("stop.png"))));
        item->setText(1, QStringLiteral("Échec"));
        break;
    default:
        item->setIcon(1, QIcon(picture(kStates + QStringLiteral("pause.png"))));
        item->setText(1, QStringLiteral("En attente"));
        break;
    }
}

void UITelevision::on_kvRemoveSel_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvTree->selectedItems();
    if (selected.isEmpty() || !recorder)
        return;
    const quint64 id = selected.first()->data(0, RecordRole).toULongLong();
    // If recordRemoved has already deleted the row, the call below finds nothing and does nothing.
    recorder->removeRecord(recorder->indexOf(id)); // its row goes on recordRemoved
    removeRecordItem(id);
}

// A single recording is over: its schedule leaves the list; a weekly one stays for its next day.
void UITelevision::addToFinished(Record* record) {
    // Only a record marked done is removed; the folder's list is reloaded either way.
    if (recorder && record && record->done)
        recorder->removeRecord(recorder->indexOf(record->id));
    syncRecordsFolder();
}

void UITelevision::syncRecordsFolder() {
    // The list is rebuilt from the folder each time, so it reflects files added or deleted outside
    // the program.
    ui->kvFinishedTree->clear();
    const QList<FinishedFile> files = finishedFiles(recordPath);
    for (const FinishedFile& file : files) {
        auto* item = new QTreeWidgetItem(ui->kvFinishedTree);
        item->setText(0, file.text);
        item->setIcon(0, iconOf(file.icon));
        item->setData(0, RecordRole, file.path);
        item->setToolTip(0, plainToolTip(file.path)); // names come from channel names
    }
}

void UITelevision::on_kvFinishedTree_itemDoubleClicked(QTreeWidgetItem*, int) {
    on_kvFinishedOpen_clicked();
}

void UITelevision::on_kvFinishedRemove_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvFinishedTree->selectedItems();
    if (selected.isEmpty())
        return;
    const QString path = selected.first()->data(0, RecordRole).toString();
    // The list is reloaded whether the removal worked or not.
    if (!QFile::remove(path))
        tell(QStringLiteral("Le fichier « %1 » n'a pas pu être supprimé.").arg(path));
    syncRecordsFolder();
}

void UITelevision::on_kvFinishedOpen_clicked() {
    const QList<QTreeWidgetItem*> selected = ui->kvFinishedTree->selectedItems();
    // watchUrl accepts the file because its stored path is absolute.
    if (!selected.isEmpty())
        watchUrl(selected.first()->data(0, RecordRole).toString());
}

void UITelevision::on_kvSetPath_clicked() {
    const QString chosen =
        choose(Chooser::SaveFile, QStringLiteral("Veuillez saisir un nom de fichier"), recordPath,
               QStringLiteral("Clip Vidéo AVI (*.avi)"));
    // A cancelled dialog leaves the manual path as it was.
    if (!chosen.isEmpty())
        ui->kvPath->setText(chosen);
}

void UITelevision::on_kvBrowse_clicked() {
    const QString chosen = choose(Chooser::Folder, QStringLiteral("Sélectionnez un répertoire"),
                                  recordPath, QString());
    if (chosen.isEmpty())
        return;
    // The new folder is saved at once and the finished list reloaded; kvDirLabel also feeds Apply.
    recordPath = chosen;
    ui->kvDirLabel->setText(recordPath);
    writeSetting(Setting::RecordPath, recordPath);
    syncRecordsFolder();
}

void UITelevision::on_kvApply_clicked() {
    // Each option is written from the widgets as they stand, the recording folder from kvDirLabel.
    writeSetting(Setting::VlcPath, ui->kvVLCPath->text());
    writeSetting(Setting::Fullscreen, ui->cbFullscreen->toggled());
    writeSetting(Setting::OnTop, ui->cbOnTop->toggled());
    writeSetting(Setting::ShowVideo, ui->cbShowVideo->toggled());
    writeSetting(Setting::RecordPath, ui->kvDirLabel->text());
}
