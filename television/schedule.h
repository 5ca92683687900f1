#pragma once

#include "record.h"

#include <QDateTime>

#include <optional>

// When a record runs. A slot begins at `hstart` on a day the record is due and ends at the first
// `hstop` after that: 23:00–01:00 ends at one o'clock the next day. Times are taken to the minute.

struct Slot {
    QDateTime start;
    QDateTime stop;
};

// "*", or the distinct digits 1 to 7 in increasing order; empty when nothing valid is left.
QString normalizedDays(const QString& days);

bool isDueOn(const Record& record, QDate day);
// The slot that begins on `day`, if the record is due then and its times make sense.
std::optional<Slot> slotOn(const Record& record, QDate day);
// The slot that holds `now` (start <= now < stop), begun today or the day before.
std::optional<Slot> slotAt(const Record& record, const QDateTime& now);
// The slot that holds `now` or the next one to begin, within a week.
std::optional<Slot> nextSlot(const Record& record, const QDateTime& now);

// Same channel and slots that meet, bounds included, by dates and days: a slot inside another
// conflicts, and so do two weekly records sharing a day.
bool recordsConflict(const Record& existing, const Record& candidate);
