#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One pop-up as it was shown: its kind (which decides where its links lead), when, and its
// content (rich text, shown through a SafeTextDocument only).
struct PastNotification {
    unsigned kind = 0;
    QDateTime date;
    QString html;

    bool operator==(const PastNotification&) const = default;
};

// The recent notices, kept in notifications.json in the user data folder, newest first, so a
// pop-up missed while away can still be read. Unreadable or damaged files read as empty.
namespace NotificationHistory {

inline constexpr int kKept = 30;

QString filePath(); // <user data folder>/notifications.json
QList<PastNotification> load(const QString& path = filePath());
// Puts `notice` first and keeps the newest kKept. False when the file cannot be written.
bool record(const PastNotification& notice, const QString& path = filePath());

} // namespace NotificationHistory
