/*
 * Turns a record's date or weekdays and its start and stop times into concrete slots, then answers
 * which slot runs at a moment, which comes next, and whether two records clash. slotOn is the
 * base: isDueOn picks the day, toMinute drops seconds, and a stop not after the start moves to the
 * next day. slotAt and nextSlot scan a few days around a moment. recordsConflict tries every slot
 * of one record against every slot of the other, over the days daysToCompare picks.
 */
#include "schedule.h"

namespace {

// Seconds and milliseconds are dropped, so 20:45:30 counts as 20:45; an invalid time stays invalid
// so that slotOn can refuse it.
QTime toMinute(const QTime& time) {
    return time.isValid() ? QTime(time.hour(), time.minute()) : QTime();
}

// Bounds are closed: a slot ending at 21:00 meets one starting at 21:00.
bool meet(const Slot& a, const Slot& b) {
    return a.start <= b.stop && b.start <= a.stop;
}

// The days whose slots can meet the other record's: around a single date, or a whole week (and
// its neighbours, for slots across midnight) when both are weekly.
QList<QDate> daysToCompare(const Record& a, const Record& b) {
    // With one weekly record both ends come from the dated one; with two dated records the range
    // runs from the day before the earlier to the day after the later, e.g. 07/12 and 09/12 give
    // 06/12 to 10/12.
    QDate first;
    QDate last;
    if (!a.isWeekly() || !b.isWeekly()) {
        const QDate single = a.isWeekly() ? b.date : a.date;
        const QDate other = (a.isWeekly() || b.isWeekly()) ? single : b.date;
        first = qMin(single, other).addDays(-1);
        last = qMax(single, other).addDays(1);
    } else {
        // Ten days, a Sunday to the Tuesday after next: one full Monday-to-Sunday week plus a day
        // on each side, so every weekday occurs and slots crossing midnight find their neighbours.
        first = QDate(2024, 1, 1).addDays(-1); // a Monday
        last = first.addDays(9);
    }
    QList<QDate> days;
    // When `first` is not valid the loop yields no day at all.
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1))
        days.append(day);
    return days;
}

} // namespace

// Anything but a lone "*" keeps only the digits 1 to 7, once each and in increasing order: "5,1,5"
// gives "15", "0 8" gives "".
QString normalizedDays(const QString& days) {
    if (days.trimmed() == QLatin1String("*"))
        return QStringLiteral("*");
    QString digits;
    for (char digit = '1'; digit <= '7'; ++digit) {
        if (days.contains(QLatin1Char(digit)))
            digits += QLatin1Char(digit);
    }
    return digits;
}

bool isDueOn(const Record& record, QDate day) {
    if (!day.isValid())
        return false;
    if (!record.isWeekly())
        return record.date.isValid() && record.date == day;
    const QString days = normalizedDays(record.days);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Friday matches '5'.
    return days == QLatin1String("*") || days.contains(QChar(u'0' + day.dayOfWeek()));
}

std::optional<Slot> slotOn(const Record& record, QDate day) {
    const QTime start = toMinute(record.hstart);
    const QTime stop = toMinute(record.hstop);
    if (!start.isValid() || !stop.isValid() || start == stop || !isDueOn(record, day))
        return std::nullopt;
    // A stop not after the start ends the next day: 23:00–01:00 on 07/12 runs to 08/12 at 01:00.
    Slot slot{QDateTime(day, start), QDateTime(stop > start ? day : day.addDays(1), stop)};
    return slot;
}

std::optional<Slot> slotAt(const Record& record, const QDateTime& now) {
    // Yesterday is tried first so that a slot begun last night and still running past midnight is
    // found.
    for (const QDate day : {now.date().addDays(-1), now.date()}) {
        const auto slot = slotOn(record, day);
        if (slot && slot->start <= now && now < slot->stop)
            return slot;
    }
    return std::nullopt;
}

std::optional<Slot> nextSlot(const Record& record, const QDateTime& now) {
    if (const auto current = slotAt(record, now))
        return current;
    // Offsets 0 to 7 reach the same weekday a week on, for a weekly record whose slot today has
    // already begun and ended.
    for (int offset = 0; offset <= 7; ++offset) {
        const auto slot = slotOn(record, now.date().addDays(offset));
        if (slot && slot->start > now)
            return slot;
    }
    return std::nullopt;
}

bool recordsConflict(const Record& existing, const Record& candidate) {
    // Only the channel name is compared; different channels never conflict, whatever the times.
    if (existing.channel != candidate.channel)
        return false;
    const QList<QDate> days = daysToCompare(existing, candidate);
    // Every pair of days is tried, not only equal days, so a slot crossing midnight can meet one
    // on the next day.
    for (const QDate& one : days) {
        const auto left = slotOn(existing, one);
        if (!left)
            continue;
        for (const QDate& other : days) {
            const auto right = slotOn(candidate, other);
            if (right && meet(*left, *right))
                return true;
        }
    }
    return false;
}
