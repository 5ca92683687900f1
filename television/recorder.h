#pragma once

#include "record.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class Clock;
class RecordingProcess;

// The scheduled recordings: kept in the settings store, checked every 20 seconds, each run by a
// player process of its own that is stopped at the end of its slot. There is one recorder in
// the program (instance()); it runs whether or not a television window is open.
class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(Clock* clock, QObject* parent = nullptr);
    ~Recorder() override;

    // The program's recorder, on the system clock; its messages go to alert windows.
    static Recorder* instance();

    static constexpr int TickMs = 20000;

    // Conflict check, then append, store and announce. False (and the conflict message) when the
    // record meets another of the same channel.
    bool addRecord(const Record& record);
    // Puts `record` in place of the one with `id` (stopping it if it records), unless it
    // conflicts with another.
    bool replaceRecord(quint64 id, const Record& record);

    int count() const { return int(records.size()); }
    Record* at(int index) const;
    int indexOf(quint64 id) const;
    Record* find(quint64 id) const;

    // How long a player may take to leave after "quit", then after terminate.
    void setStopGraceMs(int ms) { stopGraceMs = ms; }

public slots:
    void checkRecords();
    // Removes the record at `index`; if it is recording, that recording is stopped (and only it).
    void removeRecord(int index);
    void loadRecords();

signals:
    void newRecord(Record* record);
    // A run has ended; for a single record this is its end.
    void recordFinished(Record* record);
    void changeState(int index, int state);
    // Before the record is deleted.
    void recordRemoved(quint64 id);
    // Text for the user (confirmation, conflict, failures); may hold markup.
    void message(const QString& text);

private:
    void scheduleTick();
    void startRun(Record& record, const QDateTime& slotStart, const QDateTime& slotStop);
    void failRun(Record& record, const QString& why);
    // `failedToStart`: the system could not start the player; `complaint`: the first line the
    // player wrote on its standard error.
    void runEnded(quint64 id, bool recorded, bool failedToStart, const QString& complaint);
    void save();

    QPointer<Clock> clock;
    std::vector<std::unique_ptr<Record>> records;
    std::map<quint64, QPointer<RecordingProcess>> processes;
    quint64 nextId = 1;
    int stopGraceMs = 5000;
    bool loading = false;
};
