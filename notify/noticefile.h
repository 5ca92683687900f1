#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The maker's notice file (notif/index.php), an INI document read line by line so that every
// value arrives whole: a value holding a comma stays one text, and ";" is part of the value
// (a generic INI reader turns the first into a list and drops what follows the second).
class NoticeFile {
public:
    // Group and key names are case-sensitive; a key outside any group is in group "".
    QString value(const QString& group, const QString& key) const;
    bool hasGroup(const QString& group) const;
    // {"GROUP": {"Key": "value", ...}, ...}
    QJsonObject toJson() const;

    // Groups in file order; a repeated group or key keeps its first place and its last value.
    QList<QPair<QString, QList<QPair<QString, QString>>>> groups;
};

// Files past this size are not notice files.
inline constexpr qsizetype kMaxNoticeFileSize = 1024 * 1024;

// Text as UTF-8 when it is valid UTF-8, else as Latin-1. A value wrapped whole in double quotes
// loses them (\" and \\ inside are unescaped); anything else is kept as written, trimmed.
NoticeFile parseNoticeFile(const QByteArray& bytes);

// The date format of the notices' "Version" keys.
inline constexpr char kNoticeDateFormat[] = "yyyy-MM-dd HH:mm";

// A dated notice (MAJORVABOX, ACTUORVANE, MSGEQUIPE, ANNONCE) as read from its group.
struct DatedNotice {
    qint64 validityDays = 0; // "Validite"; 0 when not a number
    QDateTime date;          // "Version"; invalid when absent or not a date
    QString message;         // "Message"
};
DatedNotice readDatedNotice(const NoticeFile& file, const QString& group);

// What becomes of a dated notice, given the date of the last one of its kind already handled.
enum class NoticeOutcome {
    Announce, // new and within its validity: shown, then its date is stored
    Expired,  // new but past its validity (or a negative one): its date is stored
    Seen,     // not newer than the stored date: nothing
    NotYet,   // dated in the future: nothing now, it comes when its date does
    Invalid,  // no readable date: nothing, the stored date is kept
};
NoticeOutcome judgeDatedNotice(const DatedNotice& notice, const QDateTime& stored,
                               const QDateTime& now);
inline bool storesDate(NoticeOutcome outcome) {
    return outcome == NoticeOutcome::Announce || outcome == NoticeOutcome::Expired;
}

// True when `announced` is a version newer than the program's and than the last one handled
// (`stored`, empty when none), all compared as versions ("10.0" is newer than "4.0").
bool isNewerProgramVersion(const QString& announced, const QString& stored, const QString& ours);
