#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// One scheduled recording. The recorder owns every Record; windows refer to one by its `id`.
struct Record {
    QTime hstart;
    QTime hstop;
    QDate date;   // single recordings
    QString days; // weekly recordings: "*" or the day digits 1 (Monday) to 7, e.g. "135"
    int weekly = 0;
    QString channel;
    QString url;
    QString status; // empty, "En cours...", "Terminé" or "Échec"
    QString path;   // the file as scheduled
    quint16 port = 0;
    bool running = false;

    // Kept by the recorder.
    quint64 id = 0;
    QString outputPath;      // the file of the current or last run
    QDateTime runStop;       // end of the slot being recorded
    QDateTime lastSlotStart; // the slot last started, so that a slot runs once
    bool done = false;       // a single recording whose slot is over

    bool isWeekly() const { return weekly != 0; }
};

namespace RecordStatus {
inline const QString Running = QStringLiteral("En cours...");
inline const QString Finished = QStringLiteral("Terminé");
inline const QString Failed = QStringLiteral("Échec");
} // namespace RecordStatus

// State numbers of Recorder::changeState and of the window's rows.
enum RecordState { Waiting = 0, Running = 1, Finished = 2, Failed = 3 };
