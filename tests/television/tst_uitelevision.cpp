// The television window against the simulated channel server, with a recorder on a manual clock
// and a launcher that records what would start, or the real launcher with small fake players.

#include "channels.h"
#include "channelserver.h"
#include "favorites.h"
#include "kvlabel.h"
#include "playerlaunch.h"
#include "recorderfixture.h"
#include "settings.h"
#include "uialert.h"
#include "uitelevision.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTreeWidget>

#include <csignal>

namespace {

// The manual clock of every fixture starts here, so recording names such as 07122026_20h45 and the
// 20:44 to 20:46 slot that is already running all follow from 20:45:05.
const QDateTime kNow(QDate(2026, 12, 7), QTime(20, 45, 5)); // a Monday

// One call received by the fake launcher, kept so a test can check which program and which
// arguments would have been started.
struct Launch {
    QString program;
    QStringList arguments;
};

// qFatal ends the whole run instead of returning null, so a renamed or missing widget fails at
// once rather than crashing later on a null pointer.
template <typename T> T* child(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

kvLabel* button(QWidget* window, const char* name) {
    return child<kvLabel>(window, name);
}

void click(kvLabel* label) {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
}

// Writes a fake player script and makes it executable for its owner, so its shebang line picks the
// interpreter that runs it. Returns an empty string when the file cannot be opened.
// playerStoppingAtOnceIsReported checks for that, while playerThatKeepsRunningIsNotReported passes
// the result straight on as the player path.
QString writePlayer(const QString& path, const QByteArray& script) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(script);
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

// The texts of the open alerts, as the user reads them.
QStringList alertTexts() {
    QStringList texts;
    // Only visible UIAlert windows count, so alerts that were closed or other top-level windows
    // add nothing.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<UIAlert*>(window) || !window->isVisible())
            continue;
        // What the user reads: the text itself when shown as plain text, else its rendering.
        const QLabel* label = child<QLabel>(window, "lMessage");
        QTextDocument shown;
        if (label->textFormat() == Qt::PlainText)
            shown.setPlainText(label->text());
        else
            shown.setHtml(label->text());
        // simplified() collapses line breaks and runs of spaces, so a message laid out over
        // several lines compares equal to the single-line expected text.
        texts.append(shown.toPlainText().simplified());
    }
    return texts;
}

} // namespace

// init() gives each test a fresh fixture, a fresh channel server and settings pointing at both.
// cleanup() deletes every top-level window before releasing the fixture and server, so no window
// outlives the recorder and clock it was given.
class TestUITelevision : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void channelsLogosFavoritesAndSearch();
    void failedListOffersRetry();
    void watchAndRecordNow();
    void scheduleFormAndRows();
    void editReplacesTheSchedule();
    void finishedFilesAndDefaultFolder();
    void playerPath();
    void playerStoppingAtOnceIsReported_data();
    void playerStoppingAtOnceIsReported();
    void playerThatKeepsRunningIsNotReported();

private:
    // With `realPlayer`, the window starts the configured player itself.
    UITelevision* open(bool realPlayer = false);

    // Supplies the recorder, its manual clock, the recording folder and a test home. The recorder
    // and clock are handed to every window opened here.
    std::unique_ptr<RecorderFixture> fixture;
    // Simulated channel server. Its list status and stream URLs are set per test, and its base URL
    // is written to the settings in init().
    std::unique_ptr<ChannelServer> server;
    // Filled by the fake launcher that open() installs, and emptied in init() so indexes start at
    // 0 in each test.
    QList<Launch> launches;
    // Spies on the message signal of the most recently opened window, and is replaced by every
    // call to open().
    std::unique_ptr<QSignalSpy> messages;
};

// The settings must be written before open(), because the window reads the server address and the
// recording folder from them.
void TestUITelevision::init() {
    fixture = std::make_unique<RecorderFixture>(QStringLiteral(FAKE_PLAYER), kNow);
    server = std::make_unique<ChannelServer>();
    QVERIFY(server->start());
    writeSetting(Setting::ChannelServer, server->base().toString());
    writeSetting(Setting::RecordPath, fixture->folder.path());
    launches.clear();
}

void TestUITelevision::cleanup() {
    // The spy is dropped first because it is attached to a window that is about to be deleted.
    messages.reset();
    // Guarded pointers are used because deleting one top-level window can destroy another one in
    // the list; a pointer that has gone null makes delete do nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    // Released only after the windows are gone, since those windows still hold the recorder and
    // the clock.
    fixture.reset();
    server.reset();
}

UITelevision* TestUITelevision::open(bool realPlayer) {
    auto* window = new UITelevision(nullptr, fixture->recorder.get(), &fixture->clock);
    // The fake launcher records the call and reports success without starting anything.
    if (!realPlayer)
        window->setLauncher([this](const QString& program, const QStringList& arguments) {
            launches.append({program, arguments});
            // Like the player, create the file of a recording.
            const QString chain = arguments.value(arguments.indexOf(QStringLiteral("--sout")) + 1);
            const qsizetype at = chain.indexOf(QLatin1String("dst=\""));
            if (at >= 0) {
                // The path starts 5 characters after dst=" and runs up to the next double quote.
                // Its length is that quote's index minus (at + 5).
                QFile file(chain.mid(at + 5, chain.indexOf(u'"', at + 5) - at - 5));
                file.open(QIODevice::WriteOnly);
            }
            return true;
        });
    // Every file or folder dialog answers as if it were cancelled, so browseForVLC never blocks
    // the test.
    window->setChooser([](UITelevision::Chooser, const QString&, const QString&, const QString&) {
        return QString(); // cancelled
    });
    messages = std::make_unique<QSignalSpy>(window, &UITelevision::message);
    // Waits up to 5 s for the first channel list load. The result is not checked: a window whose
    // list failed to load is still returned, and each test checks the list itself.
    QSignalSpy completed(window->channelsGrabber(), &ChannelsGrabber::completed);
    completed.wait(5000);
    return window;
}

void TestUITelevision::channelsLogosFavoritesAndSearch() {
    // The favourite is stored with a lower-case name before the window opens, so the star on
    // Orvane Une shows that names are matched without regard to case.
    saveFavoriteChannels({{QStringLiteral("orvane une"), server->streamUrl("201").toString()}});
    UITelevision* window = open();
    auto* list = child<QTreeWidget>(window, "kvList");
    // The simulated server lists eight channels. The same eight appear in the combo box used by
    // the scheduling form.
    QCOMPARE(list->topLevelItemCount(), 8);
    QTreeWidgetItem* first = list->topLevelItem(0);
    QCOMPARE(first->text(1), QStringLiteral("Orvane Une"));
    QVERIFY(!first->icon(0).isNull());                // 201 has a logo
    QVERIFY(list->topLevelItem(3)->icon(0).isNull()); // 305 has none
    QVERIFY(!first->icon(2).isNull());                // favourite, case-insensitively
    QCOMPARE(child<QComboBox>(window, "kvChooseBox")->count(), 8);

    // Double click on the star column: out of the favourites, then back with its logo.
    list->setCurrentItem(first);
    // Column 2 is the star column. A double click there toggles the favourite and saves the change
    // at once, as loadFavoriteChannels shows.
    window->on_kvList_itemDoubleClicked(first, 2);
    QVERIFY(first->icon(2).isNull());
    QVERIFY(loadFavoriteChannels().isEmpty());
    window->on_kvList_itemDoubleClicked(first, 2);
    QVERIFY(!first->icon(2).isNull());
    auto* favorites = child<QTreeWidget>(window, "kvFavTree");
    QCOMPARE(favorites->topLevelItemCount(), 1);
    QVERIFY(!favorites->topLevelItem(0)->icon(0).isNull());
    QCOMPARE(loadFavoriteChannels().size(), 1);

    // Setting the search text filters straight away: of the eight rows, only the one matching
    // "canal" stays visible.
    child<QLineEdit>(window, "leSearch")->setText(QStringLiteral("canal"));
    int shown = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown += list->topLevelItem(i)->isHidden() ? 0 : 1;
    QCOMPARE(shown, 1);
}

void TestUITelevision::failedListOffersRetry() {
    // A 404 on the list leaves the tree empty and shows a message with a retry button.
    server->setListStatus(404);
    UITelevision* window = open();
    auto* list = child<QTreeWidget>(window, "kvList");
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(child<QLabel>(window, "lChannelsMessage")->isVisibleTo(window));
    QVERIFY(button(window, "kvRetry")->isVisibleTo(window));
    server->setListStatus(200);
    // The spy is created before the click, so a completion emitted during the click is not missed.
    QSignalSpy completed(window->channelsGrabber(), &ChannelsGrabber::completed);
    click(button(window, "kvRetry"));
    QVERIFY(completed.wait(5000));
    QCOMPARE(list->topLevelItemCount(), 8);
    QVERIFY(!button(window, "kvRetry")->isVisibleTo(window));
}

void TestUITelevision::watchAndRecordNow() {
    // On top on and fullscreen off give exactly the arguments --video-on-top and the URL.
    writeSetting(Setting::OnTop, true);
    writeSetting(Setting::Fullscreen, false);
    UITelevision* window = open();
    const QString url = server->streamUrl("201").toString();
    QVERIFY(window->watchUrl(url));
    QCOMPARE(launches.last().program, QStringLiteral(FAKE_PLAYER));
    QCOMPARE(launches.last().arguments, (QStringList{"--video-on-top", url}));

    // A string that looks like an option and a local file URL are both refused. Each refusal emits
    // one message and launches nothing, hence two messages and still one launch.
    QVERIFY(!window->watchUrl(QStringLiteral("--extraintf=lua")));
    QVERIFY(!window->watchUrl(QStringLiteral("file:///etc/passwd")));
    QCOMPARE(messages->size(), 2);
    QCOMPARE(launches.size(), 1);

    // Twice in one minute: the second takes the next free name.
    QVERIFY(window->recordNow(url, QStringLiteral("Orvane Une")));
    QVERIFY(window->recordNow(url, QStringLiteral("Orvane Une")));
    const QString folder = fixture->folder.path();
    QVERIFY(launches.at(1).arguments.contains("#std{access=file,mux=ts,dst=\"" + folder +
                                              "/201_Orvane_Une_07122026_20h45.avi\"}"));
    QVERIFY(launches.at(2).arguments.contains("#std{access=file,mux=ts,dst=\"" + folder +
                                              "/201_Orvane_Une_07122026_20h45_2.avi\"}"));

    // The player path is changed and a new window is opened. Even with the fake launcher, watchUrl
    // then fails, so the missing player is detected before anything is launched.
    writeSetting(Setting::VlcPath, QStringLiteral("/nonexistent/vlc"));
    delete window;
    window = open();
    QVERIFY(!window->watchUrl(url));
    QVERIFY(messages->last().at(0).toString().contains(QStringLiteral("VLC est introuvable")));
}

void TestUITelevision::scheduleFormAndRows() {
    UITelevision* window = open();
    auto* tree = child<QTreeWidget>(window, "kvTree");
    // Index 1 is Canal Horizon, service 202, as the expected path shows.
    child<QComboBox>(window, "kvChooseBox")->setCurrentIndex(1);
    child<QTimeEdit>(window, "kvStartEdit")->setTime(QTime(21, 0));
    child<QTimeEdit>(window, "kvEndEdit")->setTime(QTime(21, 0));
    window->on_kvConfirm_clicked();
    // A slot starting and ending at 21:00 is refused, and nothing reaches the recorder.
    QCOMPARE(fixture->recorder->count(), 0); // equal start and end refused
    child<QTimeEdit>(window, "kvEndEdit")->setTime(QTime(22, 0));
    child<QRadioButton>(window, "kvWeekly")->setChecked(true);
    button(window, "kvMonday")->setToggled(true);
    button(window, "kvFriday")->setToggled(true);
    window->on_kvConfirm_clicked();
    QCOMPARE(fixture->recorder->count(), 1);
    Record* weekly = fixture->recorder->at(0);
    // Monday and Friday are stored as the day numbers 1 and 5, giving "15".
    QCOMPARE(weekly->days, QStringLiteral("15"));
    // A weekly record has no date, which leaves two underscores between the channel name and
    // 21h00.
    QCOMPARE(weekly->path, fixture->folder.path() + "/202_Canal_Horizon__21h00.avi");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->toolTip(0),
             QStringLiteral("Hebdomaraire (Lun, Ven) de 21:00 à 22:00"));
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("En attente"));

    // A single one now: it starts at once for the rest of its slot; rows follow by identity.
    child<QRadioButton>(window, "kvSingleShot")->setChecked(true);
    child<QComboBox>(window, "kvChooseBox")->setCurrentIndex(0);
    child<QTimeEdit>(window, "kvStartEdit")->setTime(QTime(20, 44));
    child<QTimeEdit>(window, "kvEndEdit")->setTime(QTime(20, 46));
    window->on_kvConfirm_clicked();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("En cours"));
    // Polls until the recording's output file holds data.
    QTRY_VERIFY(QFileInfo(fixture->recorder->at(1)->outputPath).size() > 0);
    // Removing the weekly record at index 0 leaves the Orvane Une row, showing that rows are tied
    // to records rather than to positions.
    fixture->recorder->removeRecord(0);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Orvane Une"));

    // At its end the single record leaves the list and its file is listed.
    QSignalSpy finished(fixture->recorder.get(), &Recorder::recordFinished);
    // Runs the manual clock to 10 s past the slot's end. The finished title uses the slot start,
    // 20h44, not the 20:45 when recording began.
    fixture->runUntil(QDateTime(kNow.date(), QTime(20, 46, 10)));
    QVERIFY(finished.wait(5000));
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(fixture->recorder->count(), 0);
    auto* files = child<QTreeWidget>(window, "kvFinishedTree");
    QCOMPARE(files->topLevelItemCount(), 1);
    QCOMPARE(files->topLevelItem(0)->text(0),
             QStringLiteral("Orvane Une le 07 Décembre 2026 à 20h44"));
}

void TestUITelevision::editReplacesTheSchedule() {
    UITelevision* window = open();
    // Index 2 is a third channel, scheduled from 22:00 to 23:00.
    child<QComboBox>(window, "kvChooseBox")->setCurrentIndex(2);
    child<QTimeEdit>(window, "kvStartEdit")->setTime(QTime(22, 0));
    child<QTimeEdit>(window, "kvEndEdit")->setTime(QTime(23, 0));
    window->on_kvConfirm_clicked();
    auto* tree = child<QTreeWidget>(window, "kvTree");
    tree->setCurrentItem(tree->topLevelItem(0));
    // Editing switches the stack to the form page (index 2) with the record's times loaded.
    // Confirming then replaces that record instead of adding one, so the count stays 1 and only
    // the end time changes.
    window->on_kvEdit_clicked();
    QCOMPARE(child<QStackedWidget>(window, "kvTVStack")->currentIndex(), 2);
    QCOMPARE(child<QTimeEdit>(window, "kvStartEdit")->time(), QTime(22, 0));
    child<QTimeEdit>(window, "kvEndEdit")->setTime(QTime(23, 30));
    window->on_kvConfirm_clicked();
    QCOMPARE(fixture->recorder->count(), 1);
    QCOMPARE(fixture->recorder->at(0)->hstop, QTime(23, 30));
    QCOMPARE(tree->topLevelItemCount(), 1);
}

void TestUITelevision::finishedFilesAndDefaultFolder() {
    for (const char* name : {"201_Orvane_Une_07122026_20h45.avi", "film.avi", "notes.txt"}) {
        QFile file(fixture->folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    UITelevision* window = open();
    auto* files = child<QTreeWidget>(window, "kvFinishedTree");
    // Three files give two rows: the .txt file is not listed. The dated recording comes first, so
    // film is row 1 and appears under its bare name.
    QCOMPARE(files->topLevelItemCount(), 2);
    QCOMPARE(files->topLevelItem(1)->text(0), QStringLiteral("film"));
    files->setCurrentItem(files->topLevelItem(1));
    window->on_kvFinishedOpen_clicked();
    QCOMPARE(launches.last().arguments.last(), "file://" + fixture->folder.filePath("film.avi"));
    // Removing a row also deletes the file from disk.
    window->on_kvFinishedRemove_clicked();
    QCOMPARE(files->topLevelItemCount(), 1);
    QVERIFY(!QFile::exists(fixture->folder.filePath("film.avi")));
    delete window;

    // No folder set: the Videos folder of the (test) home, never "/".
    writeSetting(Setting::RecordPath, QString());
    window = open();
    QVERIFY(window->recordingFolder().startsWith(fixture->home.path()));
    QVERIFY(window->recordNow(server->streamUrl("201").toString(), QStringLiteral("A")));
    QVERIFY(QFileInfo(window->recordingFolder()).isDir());
}

void TestUITelevision::playerPath() {
    UITelevision* window = open();
    auto* path = child<QLineEdit>(window, "kvVLCPath");
    QCOMPARE(window->playerPath(), QStringLiteral(FAKE_PLAYER));
    // A path ending in .EXE is reported as incorrect, and the player path in use keeps its
    // previous value.
    path->setText(QStringLiteral("C:/VideoLAN/VLC.EXE"));
    window->checkVLCPath();
    QVERIFY(messages->last().at(0).toString().endsWith(QStringLiteral("incorrect!")));
    QCOMPARE(window->playerPath(), QStringLiteral(FAKE_PLAYER));
    path->setText(QStringLiteral(FAKE_PLAYER));
    window->checkVLCPath();
    QVERIFY(messages->last().at(0).toString().endsWith(QStringLiteral("est correct!")));
    // A cancelled dialog changes nothing and says nothing.
    const int told = int(messages->size());
    path->setText(QStringLiteral("/somewhere/vlc"));
    window->browseForVLC();
    QCOMPARE(path->text(), QStringLiteral("/somewhere/vlc"));
    QCOMPARE(messages->size(), told);
}

void TestUITelevision::playerStoppingAtOnceIsReported_data() {
    // Each row pairs a player script with the exact text the user must be shown for it.
    QTest::addColumn<QByteArray>("script"); // empty: nothing at the configured path
    QTest::addColumn<QString>("told");      // empty: nothing to tell
    const QString check =
        QStringLiteral(" Vérifiez l'emplacement de VLC dans les options de la télévision.");
    // Only the first line of the player's error output is quoted. The <b> tags must stay in the
    // alert as literal text, since alertTexts reads what is displayed.
    QTest::newRow("refuses to run")
        << QByteArray("#!/bin/sh\necho 'VLC is not supposed to be run as root. <b>Sorry</b>!' "
                      ">&2\necho 'second line' >&2\nexit 1\n")
        << "Le lecteur VLC s'est arrêté aussitôt après son lancement : « VLC is not supposed to "
           "be run as root. <b>Sorry</b>! »." +
               check;
    // 300 characters of complaint are cut to 199 followed by a single ellipsis character, 200 in
    // all.
    const QByteArray longLine(300, 'x');
    QTest::newRow("long complaint")
        << QByteArray("#!/bin/sh\necho " + longLine + " >&2\nexit 3\n")
        << "Le lecteur VLC s'est arrêté aussitôt après son lancement : « " + QString(199, u'x') +
               QChar(0x2026) + " »." + check;
    QTest::newRow("silent failure") << QByteArray("#!/bin/sh\nexit 1\n")
                                    << "Le lecteur VLC s'est arrêté aussitôt après son "
                                       "lancement." +
                                           check;
    // The script exists but its interpreter does not, so the process never starts. The message
    // then names a start failure instead of an early stop.
    QTest::newRow("interpreter missing")
        << QByteArray("#!/nonexistent/interpreter\n")
        << "Le lecteur VLC n'a pas pu démarrer : programme introuvable." + check;
    // An empty script means no file is written at the configured path, and the missing player is
    // reported without any launch.
    QTest::newRow("no player") << QByteArray()
                               << "VLC est introuvable ou n'est pas exécutable. Indiquez son "
                                  "emplacement dans les options de la télévision.";
    // Closed by the user at once, say: not a failure.
    QTest::newRow("ends cleanly") << QByteArray("#!/bin/sh\nexit 0\n") << QString();
}

void TestUITelevision::playerStoppingAtOnceIsReported() {
    QFETCH(QByteArray, script);
    QFETCH(QString, told);
    QString player = fixture->folder.filePath(QStringLiteral("broken-vlc"));
    if (!script.isEmpty())
        QVERIFY(!writePlayer(player, script).isEmpty());
    writeSetting(Setting::VlcPath, player);
    // The real launcher runs the configured script, and playerChecked reports whether the player
    // survived its first moments.
    UITelevision* window = open(true);
    QSignalSpy checked(window, &UITelevision::playerChecked);
    window->watchUrl(server->streamUrl("201").toString());
    if (told.isEmpty()) {
        // Exit status 0 counts as success: one playerChecked(true), with no message and no alert.
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 10000);
        QCOMPARE(checked.at(0).at(0).toBool(), true);
        QCOMPARE(messages->size(), 0);
        QVERIFY(alertTexts().isEmpty());
        return;
    }
    // Exactly one message is expected, and the same text must be visible in exactly one open
    // alert.
    QTRY_COMPARE_WITH_TIMEOUT(messages->size(), 1, 10000);
    QCOMPARE(messages->at(0).at(0).toString(), told);
    QCOMPARE(alertTexts(), QStringList{told});
    // With no player file nothing was started, so playerChecked is only checked when a script
    // exists.
    if (!script.isEmpty()) {
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.at(0).at(0).toBool(), false);
    }
}

// Still running when its first seconds are over: nothing to tell, and it is watched to its end.
void TestUITelevision::playerThatKeepsRunningIsNotReported() {
    // The script writes its pid and then execs sleep, so that pid belongs to the sleeping process.
    // Killing it later stops the player itself, not a shell that outlives it.
    const QString pidFile = fixture->folder.filePath(QStringLiteral("player.pid"));
    writeSetting(Setting::VlcPath, writePlayer(fixture->folder.filePath(QStringLiteral("calm-vlc")),
                                               "#!/bin/sh\necho \"$$\" > '" + pidFile.toUtf8() +
                                                   "'\necho 'some chatter' >&2\nexec sleep 60\n"));
    UITelevision* window = open(true);
    QSignalSpy checked(window, &UITelevision::playerChecked);
    QVERIFY(window->watchUrl(server->streamUrl("201").toString()));
    // Waits until the script has really started before moving the clock.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 10000);
    // The watch period runs on the fixture's manual clock. Advancing it by kWatchMs ends the watch
    // at once, with one playerChecked(true).
    fixture->clock.advance(PlayerLaunch::kWatchMs);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.at(0).at(0).toBool(), true);
    QCOMPARE(messages->size(), 0);

    // Its end later on, failure or not, is no news: the watch is over and goes away.
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    QCOMPARE(::kill(pid_t(pid.readAll().trimmed().toInt()), SIGTERM), 0);
    // Once the player has ended, every PlayerLaunch object must go away without emitting any
    // further message or check.
    QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<PlayerLaunch*>().isEmpty(), 10000);
    QCOMPARE(messages->size(), 0);
    QCOMPARE(checked.size(), 1);
}

QTEST_MAIN(TestUITelevision)
#include "tst_uitelevision.moc"
