#pragma once

#include "kvdialog.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class UITelevision;
}

class ChannelsGrabber;
class Clock;
class QTreeWidgetItem;
class kvLabel;
class Recorder;
struct Record;

// The television window: the channel list and favourites, watching and recording at once in the
// player, the scheduling form, the recorder's schedules, the finished files and the options.
class UITelevision : public kvDialog {
    Q_OBJECT
public:
    UITelevision(QWidget* parent, Recorder* recorder, Clock* clock);
    explicit UITelevision(QWidget* parent = nullptr);
    ~UITelevision() override;

    static UITelevision* instance(QWidget* parent = nullptr);

    // Starts the player, which outlives the program; true if it started. A player that stops
    // with a failure within its first seconds is reported. Tests put their own in its place.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setLauncher(Launcher launcher) { launch = std::move(launcher); }

    // The file dialogs; tests answer them.
    enum class Chooser { Player, SaveFile, Folder };
    using ChooserFunction = std::function<QString(Chooser kind, const QString& title,
                                                  const QString& start, const QString& filter)>;
    void setChooser(ChooserFunction chooser) { choose = std::move(chooser); }

    ChannelsGrabber* channelsGrabber() const;
    // The picture at a resource path, or no icon when there is none (a channel without logo).
    static QIcon iconOf(const QString& path);
    QString recordingFolder() const { return recordPath; }
    QString playerPath() const { return vlcPath; }

public slots:
    void initObjects();
    void initSignals();
    void setChannels();
    void kvMenu_clicked(int page);
    void on_kvList_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_kvWatch_clicked();
    void on_kvRecordNow_clicked();
    void addRemoveFavorites();
    void on_kvFavWatch_clicked();
    void on_kvRemoveChannel_clicked();
    void on_kvRemoveSel_clicked();
    void on_kvEdit_clicked();
    void addToFinished(Record* record);
    void on_kvFinishedTree_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_kvFinishedRemove_clicked();
    void on_kvFinishedOpen_clicked();
    void on_kvSetPath_clicked();
    void on_kvConfirm_clicked();
    void on_kvBrowse_clicked();
    void addRecord(Record* record);
    void updateState(int index, int state);
    void browseForVLC();
    void checkVLC();
    void checkVLCPath();
    bool watchUrl(const QString& address);
    bool recordNow(const QString& address, const QString& name);
    bool recordNow(const QString& address);
    void on_kvApply_clicked();
    void enableDays(bool enabled);
    void toggleDays(bool on);
    void restoreFavoritesChannels();
    void saveFavoritesChannels();
    void syncRecordsFolder();
    void on_kvRetry_clicked();
    void on_leSearch_textChanged(const QString& text);
    void on_leFavSearch_textChanged(const QString& text);

signals:
    // Every message shown to the user, also sent here.
    void message(const QString& text);
    // A player started here is past its first seconds: still running or ended without failure
    // (true), or reported as failed (false).
    void playerChecked(bool started);

private:
    void tell(const QString& text);
    bool startPlayer(const QString& program, const QStringList& arguments);
    bool playerReady();
    bool folderReady(const QString& folder);
    QTreeWidgetItem* recordItem(quint64 id) const;
    void removeRecordItem(quint64 id);
    QTreeWidgetItem* favoriteNamed(const QString& name) const;
    void setStar(QTreeWidgetItem* channel, bool on);
    bool buildRecord(Record& record);

    std::unique_ptr<Ui::UITelevision> ui;
    QPointer<Recorder> recorder;
    QPointer<Clock> clock;
    QPointer<ChannelsGrabber> grabber;
    QString vlcPath;
    QString recordPath;
    QList<kvLabel*> dayButtons;
    quint64 editingId = 0;
    Launcher launch;
    ChooserFunction choose;
};
