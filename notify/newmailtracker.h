#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Remembers, per mailbox, which unseen messages have been announced, so that the same mail is
// not announced again at every check. The first check of a mailbox announces whatever is unseen;
// later checks announce only when a message not announced before is unseen. Messages are known
// by their UID, which the server never gives to another message while its UIDVALIDITY stays.
class NewMailTracker {
public:
    // Whether this check's unseen messages are to be announced; they are remembered either way.
    bool shouldAnnounce(const QString& mailbox, quint32 uidValidity, const QList<quint32>& unseen);
    // Drops what is remembered of every mailbox not listed (removed from the settings).
    void keepOnly(const QStringList& mailboxes);

private:
    struct Announced {
        quint32 uidValidity = 0;
        QSet<quint32> uids;
    };
    static QString key(const QString& mailbox) { return mailbox.toLower(); }

    QHash<QString, Announced> announced;
};
