#pragma once

#include "record.h"

#include <QList>
#include <QString>
#include <QStringList>

// File names of recordings and the texts that describe records and finished files.

// "<folder>/<service>_<name>_<ddMMyyyy>_<hh>h<mm>.avi"; the name's blanks are simplified and
// turned into "_". Service number and name come from the network: "/", "\", control characters
// and the characters of the player's output chains become "_", so the file always lands in
// `folder`. A null date leaves its field empty (weekly records get theirs when they run).
QString recordFileName(const QString& folder, const QString& url, const QString& channel,
                       const QDate& date, const QTime& start);
QString safeFileNamePart(const QString& text);

// `path` if no file has that name yet, else the first free "<base>_2.avi", "<base>_3.avi"...:
// the player would truncate an existing file.
QString nextFreeFileName(const QString& path);

// The file a run of `record` on `day` writes before any suffix: a weekly record named
// automatically gets that day's date.
QString runFileName(const Record& record, const QDate& day);

// "Unique le 07/12/2026 de 20:45 à 21:30", "Hebdomaraire (Lun, Ven) de …".
QString recordDescription(const Record& record);
const QStringList& dayLabels();  // "Lun" … "Dim"
const QStringList& monthNames(); // "Janvier" … "Décembre"

// A file of the recording folder as the finished list shows it.
struct FinishedFile {
    QString path; // absolute
    QString icon; // resource path of the logo
    QString text;
};

FinishedFile describeFinishedFile(const QString& absolutePath);
// The "*.avi" files of `folder`, sorted by name.
QList<FinishedFile> finishedFiles(const QString& folder);
