/*
 * Converts Records to and from the recorder's settings group, one sub-group per record, with times
 * as "hh:mm" and dates as "ddMMyyyy". Loading sorts the sub-groups by their trailing number,
 * normalizes weekly days and drops records that could never run. Saving clears the whole group,
 * writes the given list numbered from zero, then syncs.
 */
#include "recordstore.h"

#include "options.h"
#include "schedule.h"
#include "settings.h"

#include <algorithm>
#include <limits>

namespace {

const QString kTimeFormat = QStringLiteral("hh:mm");
const QString kDateFormat = QStringLiteral("ddMMyyyy");

// "Rec_2" before "Rec_10"; names without a number come last, in the store's order.
QStringList groupsInNumericOrder(QStringList groups) {
    const auto number = [](const QString& group) {
        bool ok = false;
        // The number is the text after the last underscore: "Rec_2" gives 2, while "Rec" or
        // "Rec_x" gives the largest qlonglong, and the stable sort keeps those in store order at
        // the end.
        const qlonglong n = group.section(u'_', -1).toLongLong(&ok);
        return ok ? n : std::numeric_limits<qlonglong>::max();
    };
    std::stable_sort(groups.begin(), groups.end(), [&number](const QString& a, const QString& b) {
        return number(a) < number(b);
    });
    return groups;
}

// Empty when the record can run; else why not, for the warning.
const char* unusable(const Record& record) {
    if (!record.hstart.isValid() || !record.hstop.isValid())
        return "times do not parse";
    // Equal times would make an empty slot. Unequal ones are accepted here even when the stop
    // comes before the start.
    if (record.hstart == record.hstop)
        return "start equals stop";
    if (!record.isWeekly() && !record.date.isValid())
        return "no valid date";
    if (record.isWeekly() && normalizedDays(record.days).isEmpty())
        return "no valid day";
    return nullptr;
}

} // namespace

QList<Record> loadStoredRecords() {
    QSettings* settings = Options::instance();
    settings->beginGroup(QLatin1String(SettingLists::Recorder));
    QList<Record> records;
    const QStringList groups = groupsInNumericOrder(settings->childGroups());
    for (const QString& group : groups) {
        settings->beginGroup(group);
        Record record;
        record.channel = settings->value(QStringLiteral("channel")).toString();
        record.url = settings->value(QStringLiteral("url")).toString();
        record.path = settings->value(QStringLiteral("path")).toString();
        record.hstart =
            QTime::fromString(settings->value(QStringLiteral("hstart")).toString(), kTimeFormat);
        record.hstop =
            QTime::fromString(settings->value(QStringLiteral("hstop")).toString(), kTimeFormat);
        // Any nonzero stored value becomes 1, so isWeekly() and the value saved back agree.
        record.weekly = settings->value(QStringLiteral("weekly")).toInt() != 0 ? 1 : 0;
        record.date =
            QDate::fromString(settings->value(QStringLiteral("date")).toString(), kDateFormat);
        record.days = settings->value(QStringLiteral("days")).toString();
        if (record.isWeekly())
            record.days = normalizedDays(record.days);
        settings->endGroup();
        // The sub-group is closed before the check, so that `continue` leaves the settings at the
        // recorder group's level.
        if (const char* why = unusable(record)) {
            qWarning("Recorder: stored recording %s left out: %s", qPrintable(group), why);
            continue;
        }
        records.append(record);
    }
    settings->endGroup();
    return records;
}

void saveStoredRecords(const QList<const Record*>& records) {
    QSettings* settings = Options::instance();
    settings->beginGroup(QLatin1String(SettingLists::Recorder));
    // Removing the empty key clears every key of the current group, so records dropped since the
    // last save leave no sub-group behind.
    settings->remove(QString());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = *records.at(i);
        settings->beginGroup(QStringLiteral("Rec_%1").arg(i));
        settings->setValue(QStringLiteral("channel"), record.channel);
        settings->setValue(QStringLiteral("url"), record.url);
        settings->setValue(QStringLiteral("path"), record.path);
        settings->setValue(QStringLiteral("hstart"), record.hstart.toString(kTimeFormat));
        settings->setValue(QStringLiteral("hstop"), record.hstop.toString(kTimeFormat));
        settings->setValue(QStringLiteral("weekly"), record.weekly);
        // An invalid date or empty days string is not written, and loading reads the missing key
        // back as invalid or empty.
        if (record.date.isValid())
            settings->setValue(QStringLiteral("date"), record.date.toString(kDateFormat));
        if (!record.days.isEmpty())
            settings->setValue(QStringLiteral("days"), record.days);
        settings->endGroup();
    }
    settings->endGroup();
    settings->sync();
}
