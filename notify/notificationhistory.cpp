/*
 * Keeps shown pop-ups as a JSON array of {kind, date, html} objects, newest first. load reads the
 * file back, skips entries with no usable kind or with empty html, and stops at kKept. record
 * reloads that list, puts the new notice in front, cuts it to kKept and rewrites the whole file
 * through QSaveFile, so a failed write leaves the old file as it was.
 */
#include "notificationhistory.h"

#include "options.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// A history file larger than this is not parsed and reads as empty.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

QJsonObject toJson(const PastNotification& notice) {
    return {{QStringLiteral("kind"), int(notice.kind)},
            {QStringLiteral("date"), notice.date.toString(Qt::ISODate)},
            {QStringLiteral("html"), notice.html}};
}

} // namespace

namespace NotificationHistory {

QString filePath() {
    return userDataPath() + QStringLiteral("/notifications.json");
}

QList<PastNotification> load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return {};
    // Text that is not a JSON array, such as a damaged file or an object, gives an empty array and
    // so an empty list.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    QList<PastNotification> notices;
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        // A missing or non-number kind becomes -1, so the check below drops the entry. A date that
        // cannot be read is kept as an invalid QDateTime.
        const int kind = object.value(QStringLiteral("kind")).toInt(-1);
        const QString html = object.value(QStringLiteral("html")).toString();
        if (kind < 0 || html.isEmpty())
            continue;
        notices.append(
            {unsigned(kind),
             QDateTime::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate),
             html});
        if (notices.size() == kKept)
            break;
    }
    return notices;
}

bool record(const PastNotification& notice, const QString& path) {
    QList<PastNotification> notices = load(path);
    notices.prepend(notice);
    QJsonArray entries;
    for (const PastNotification& kept : std::as_const(notices).first(qMin(notices.size(), kKept)))
        entries.append(toJson(kept));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace NotificationHistory
