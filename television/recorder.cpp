/*
 * Keeps the scheduled recordings as owned Records with ids, checks them on a repeating clock tick,
 * and runs each due slot through its own RecordingProcess. addRecord and replaceRecord refuse a
 * record that conflicts with one not yet done. A run's end sets the status, marks a single record
 * done and saves, and done records are left out of the store. Windows follow through newRecord,
 * changeState, recordFinished and recordRemoved, addressing records by index or id.
 */
#include "recorder.h"

#include "clock.h"
#include "mediaplayer.h"
#include "playerlaunch.h"
#include "recordingprocess.h"
#include "recordstore.h"
#include "recordtexts.h"
#include "schedule.h"
#include "settings.h"
#include "uialert.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextDocument>

namespace {

// Why a run recorded nothing, as the player's watch for the window tells it.
QString runFailure(const Record& record, bool failedToStart, const QString& complaint) {
    // When the system refused to start the player, only the path advice is given. Otherwise the
    // file holds no stream, and the player's first error line is added once made readable.
    if (failedToStart)
        return QStringLiteral(
                   "L'enregistrement de %1 n'a pas pu commencer : le lecteur VLC n'a pas "
                   "pu démarrer. Vérifiez l'emplacement de VLC dans les options de la "
                   "télévision.")
            .arg(record.channel);
    QString text = QStringLiteral("L'enregistrement de %1 a échoué : le fichier « %2 » ne "
                                  "contient aucun flux enregistré.")
                       .arg(record.channel, record.outputPath);
    const QString said = PlayerLaunch::readableReason(complaint);
    if (!said.isEmpty())
        text += QStringLiteral(" VLC a indiqué : « %1 ».").arg(said);
    return text;
}

} // namespace

Recorder::Recorder(Clock* clock, QObject* parent)
    : QObject(parent)
    , clock(clock) {
    loadRecords();
    scheduleTick();
}

Recorder::~Recorder() {
    // Player processes end with their objects (children of this one).
    records.clear();
}

Recorder* Recorder::instance() {
    static QPointer<Recorder> recorder;
    if (!recorder) {
        recorder = new Recorder(Clock::system());
        connect(recorder, &Recorder::message, recorder, [](const QString& text) {
            // Names of channels and files, and the player's words: never markup.
            UIAlert::alertPlainText(nullptr, text);
        });
        // Recordings end with the program: no player is left behind recording on its own.
        if (QCoreApplication::instance()) {
            // Deleting the recorder destroys its child RecordingProcess objects, whose destructors
            // terminate players still running. The QPointer then becomes null, so a later
            // instance() would build a new recorder.
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, recorder,
                    [] { delete recorder.data(); });
        }
    }
    return recorder;
}

void Recorder::scheduleTick() {
    if (!clock)
        return;
    // The next tick is scheduled only after the check, so checks never overlap. A null clock ends
    // the cycle.
    clock->singleShot(TickMs, this, [this] {
        checkRecords();
        scheduleTick();
    });
}

Record* Recorder::at(int index) const {
    return index >= 0 && index < count() ? records[std::size_t(index)].get() : nullptr;
}

int Recorder::indexOf(quint64 id) const {
    for (int i = 0; i < count(); ++i) {
        if (records[std::size_t(i)]->id == id)
            return i;
    }
    return -1;
}

Record* Recorder::find(quint64 id) const {
    return at(indexOf(id));
}

void Recorder::loadRecords() {
    // While `loading` is set, addRecord neither announces, saves nor checks, so reading the store
    // neither rewrites it nor starts runs from the constructor.
    loading = true;
    const QList<Record> stored = loadStoredRecords();
    for (const Record& record : stored)
        addRecord(record);
    loading = false;
}

bool Recorder::addRecord(const Record& candidate) {
    for (const auto& existing : records) {
        if (!existing->done && recordsConflict(*existing, candidate)) {
            emit message(QStringLiteral(
                "Votre programmation est en conflit avec une seconde déjà définie."));
            return false;
        }
    }
    auto record = std::make_unique<Record>(candidate);
    // Ids come from an ever-growing counter and are never reused, so an id held by a window stays
    // unambiguous. Running and status are reset because a stored or edited copy may carry old
    // values.
    record->id = nextId++;
    record->running = false;
    record->status.clear();
    Record* added = record.get();
    records.push_back(std::move(record));
    if (!loading) {
        emit message(QStringLiteral("Enregistrement ajouté à la liste"));
        save();
    }
    emit newRecord(added);
    if (!loading)
        checkRecords(); // a slot already under way starts at once
    return true;
}

bool Recorder::replaceRecord(quint64 id, const Record& record) {
    for (const auto& existing : records) {
        if (existing->id != id && !existing->done && recordsConflict(*existing, record)) {
            emit message(QStringLiteral(
                "Votre programmation est en conflit avec une seconde déjà définie."));
            return false;
        }
    }
    // The check above skips the replaced record itself. Only once it passes is the old record
    // removed (stopping its run), and the new one is then added under a fresh id.
    removeRecord(indexOf(id));
    return addRecord(record);
}

void Recorder::checkRecords() {
    if (!clock)
        return;
    const QDateTime now = clock->now();
    // A run may end (and a window remove its record) while this loop starts others: walk ids.
    QList<quint64> ids;
    for (const auto& record : records)
        ids.append(record->id);
    for (const quint64 id : ids) {
        Record* record = find(id);
        if (!record || record->done)
            continue;
        if (record->running) {
            // Also catches a stop minute missed while the machine slept.
            if (now >= record->runStop) {
                // Only a stop is requested here. `running` stays true until the process reports
                // its end through runEnded().
                if (const auto process = processes.find(id);
                    process != processes.end() && process->second)
                    process->second->stop();
            }
            continue;
        }
        const auto slot = slotAt(*record, now);
        // Comparing with lastSlotStart keeps a slot from running twice: once a slot's run has
        // begun or failed, later ticks inside that slot see the same start and skip it.
        if (slot && slot->start != record->lastSlotStart)
            startRun(*record, slot->start, slot->stop);
    }
}

void Recorder::startRun(Record& record, const QDateTime& slotStart, const QDateTime& slotStop) {
    // Set first, so that a failure below also counts as this slot's attempt and is not retried on
    // every tick.
    record.lastSlotStart = slotStart;
    const QString program = mediaplayer::locate(readSetting(Setting::VlcPath).toString());
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        failRun(
            record,
            QStringLiteral("VLC est introuvable ou n'est pas exécutable (« %1 »).").arg(program));
        return;
    }
    const QString file = nextFreeFileName(runFileName(record, slotStart.date()));
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        failRun(record, QStringLiteral("Le répertoire d'enregistrement « %1 » n'existe pas ou "
                                       "n'est pas accessible en écriture.")
                            .arg(folder.filePath()));
        return;
    }
    auto* process = new RecordingProcess(program, record.url, file, this);
    process->setGraceMs(stopGraceMs);
    const quint64 id = record.id;
    // The map entry is erased and deletion deferred before runEnded(), so handlers of the later
    // signals see no stale process. deleteLater keeps `process` valid for the calls that follow in
    // this lambda.
    connect(process, &RecordingProcess::ended, this, [this, id, process](bool recorded) {
        processes.erase(id);
        process->deleteLater();
        runEnded(id, recorded, process->startFailed(), process->complaint());
    });
    processes[id] = process;
    record.running = true;
    record.status = RecordStatus::Running;
    record.outputPath = file;
    record.runStop = slotStop;
    process->start();
    record.port = process->port();
    emit changeState(indexOf(id), RecordState::Running);
}

void Recorder::failRun(Record& record, const QString& why) {
    record.status = RecordStatus::Failed;
    // A weekly record stays active for its next slot. A single one is marked done, and the next
    // save drops it.
    if (!record.isWeekly())
        record.done = true;
    emit message(QStringLiteral("L'enregistrement de %1 n'a pas pu commencer : %2")
                     .arg(record.channel, why));
    emit changeState(indexOf(record.id), RecordState::Failed);
    save();
}

void Recorder::runEnded(quint64 id, bool recorded, bool failedToStart, const QString& complaint) {
    Record* record = find(id);
    if (!record)
        return; // removed meanwhile; its file stays in the folder
    record->running = false;
    record->status = recorded ? RecordStatus::Finished : RecordStatus::Failed;
    if (!record->isWeekly())
        record->done = true;
    if (!recorded)
        emit message(runFailure(*record, failedToStart, complaint));
    save();
    emit changeState(indexOf(id), recorded ? RecordState::Finished : RecordState::Failed);
    // Last: a window may remove the record from here.
    emit recordFinished(record);
}

void Recorder::removeRecord(int index) {
    Record* record = at(index);
    if (!record)
        return;
    const quint64 id = record->id;
    if (const auto process = processes.find(id); process != processes.end()) {
        if (process->second)
            process->second->stop();
    }
    // Emitted while the record still exists, so listeners can drop their rows. A running process
    // is only asked to stop, and its later runEnded() finds no record.
    emit recordRemoved(id);
    records.erase(records.begin() + index);
    save();
}

void Recorder::save() {
    QList<const Record*> kept;
    for (const auto& record : records) {
        // Only records not done are written, so a finished single recording leaves the store at
        // the next save while staying in memory.
        if (!record->done)
            kept.append(record.get());
    }
    saveStoredRecords(kept);
}
