/*
 * Builds and reads recording file names and the French texts shown for records. recordFileName
 * joins service id, channel, date and start time into an ".avi" name. runFileName and
 * nextFreeFileName choose the file a run writes. describeFinishedFile parses such names back into
 * a caption and a channel logo, falling back to the bare name. recordDescription, with the day and
 * month tables, gives a record's summary.
 */
#include "recordtexts.h"

#include "channels.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString safeFileNamePart(const QString& text) {
    static const QString unsafe = QStringLiteral("/\\\"'{}#,:");
    QString safe = text;
    // Control characters, DEL and the listed characters each become one underscore, so the length
    // is kept.
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || unsafe.contains(c))
            c = u'_';
    }
    return safe;
}

QString recordFileName(const QString& folder, const QString& url, const QString& channel,
                       const QDate& date, const QTime& start) {
    const QString name = safeFileNamePart(channel.simplified()).replace(u' ', u'_');
    const QString service = safeFileNamePart(channelServiceId(url));
    // For channel "Ma chaîne" starting at 20:30 with an invalid date, the name is
    // "<folder>/<service>_Ma_chaîne__20h30.avi": the date field stays empty between its
    // underscores.
    return folder + u'/' + service + u'_' + name + u'_' +
           (date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) : QString()) + u'_' +
           start.toString(QStringLiteral("hh'h'mm")) + QStringLiteral(".avi");
}

QString nextFreeFileName(const QString& path) {
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = path.left(path.size() - suffix.size());
    // For an existing "a.avi" it tries "a_2.avi", "a_3.avi" and so on, returning the first name
    // that does not exist. The loop ends only there.
    for (int n = 2;; ++n) {
        const QString candidate = stem + u'_' + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString runFileName(const Record& record, const QDate& day) {
    if (!record.isWeekly())
        return record.path;
    const QString folder = QFileInfo(record.path).path();
    const QString automatic =
        recordFileName(folder, record.url, record.channel, QDate(), record.hstart);
    // A weekly record whose path equals the dateless automatic name gets the slot's day in its
    // file name, so each week writes a new file. Any other path is used as it stands.
    if (record.path != automatic)
        return record.path;
    return recordFileName(folder, record.url, record.channel, day, record.hstart);
}

const QStringList& dayLabels() {
    static const QStringList labels = {
        QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"), QStringLiteral("Jeu"),
        QStringLiteral("Ven"), QStringLiteral("Sam"), QStringLiteral("Dim")};
    return labels;
}

const QStringList& monthNames() {
    static const QStringList names = {
        QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
        QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
        QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
        QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
    return names;
}

QString recordDescription(const Record& record) {
    QString text;
    if (!record.isWeekly()) {
        text = QStringLiteral("Unique le ") + record.date.toString(QStringLiteral("dd/MM/yyyy"));
    } else if (record.days.trimmed() == QLatin1String("*")) {
        text = QStringLiteral("Hebdomaraire (Tout les jours)");
    } else {
        // Only digits 1 to 7 give labels, so "135" reads "Lun, Mer, Ven", and other characters are
        // ignored.
        QStringList labels;
        for (const QChar digit : record.days) {
            const int day = digit.digitValue();
            if (day >= 1 && day <= 7)
                labels.append(dayLabels().at(day - 1));
        }
        text = QStringLiteral("Hebdomaraire (") + labels.join(QStringLiteral(", ")) + u')';
    }
    return text + QStringLiteral(" de ") + record.hstart.toString(QStringLiteral("hh:mm")) +
           QStringLiteral(" à ") + record.hstop.toString(QStringLiteral("hh:mm"));
}

namespace {

QString blanksForSeparators(QString text) {
    return text.replace(u'_', u' ').replace(u'.', u' ').simplified();
}

} // namespace

FinishedFile describeFinishedFile(const QString& absolutePath) {
    // Groups: 1 service digits, 2 channel, 3 to 5 day, month and year, 6 time such as "20h30", and
    // 8 an optional suffix such as the "2" of nextFreeFileName. Group 7 holds that suffix with its
    // leading underscore.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d+)_(.+)_(\\d\\d)(\\d\\d)(\\d\\d\\d\\d)_(\\d\\dh\\d\\d)(_(.+))?\\.avi$"));
    const QFileInfo info(absolutePath);
    FinishedFile file{absolutePath, noLogoPath(), {}};
    const QRegularExpressionMatch match = pattern.match(info.fileName());
    if (!match.hasMatch()) {
        file.text = blanksForSeparators(info.completeBaseName());
        return file;
    }
    // A month outside 1 to 12 leaves the month name empty instead of rejecting the name.
    const int month = match.captured(4).toInt();
    file.icon = channelLogoPath(QStringLiteral("=") + match.captured(1));
    file.text = QString(match.captured(2)).replace(u'_', u' ') + QStringLiteral(" le ") +
                match.captured(3) + u' ' +
                (month >= 1 && month <= 12 ? monthNames().at(month - 1) : QString()) + u' ' +
                match.captured(5) + QStringLiteral(" à ") + match.captured(6);
    // blanksForSeparators turns "_2" into "2", so the caption ends with " (2)".
    const QString suffix = blanksForSeparators(match.captured(7));
    if (!suffix.isEmpty())
        file.text += QStringLiteral(" (") + suffix + u')';
    return file;
}

QList<FinishedFile> finishedFiles(const QString& folder) {
    QList<FinishedFile> files;
    if (folder.isEmpty())
        return files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries)
        files.append(describeFinishedFile(entry.absoluteFilePath()));
    return files;
}
