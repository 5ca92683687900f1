#include "newmailtracker.h"

#include <algorithm>

bool NewMailTracker::shouldAnnounce(const QString& mailbox, quint32 uidValidity,
                                    const QList<quint32>& unseen) {
    const auto known = announced.find(key(mailbox));
    if (known == announced.end()) {
        announced.insert(key(mailbox),
                         {uidValidity, QSet<quint32>(unseen.cbegin(), unseen.cend())});
        return !unseen.isEmpty();
    }
    // Another UIDVALIDITY: the old UIDs name nothing any more.
    if (known->uidValidity != uidValidity) {
        *known = {uidValidity, QSet<quint32>(unseen.cbegin(), unseen.cend())};
        return !unseen.isEmpty();
    }
    const bool somethingNew = std::any_of(unseen.cbegin(), unseen.cend(),
                                          [&](quint32 uid) { return !known->uids.contains(uid); });
    for (const quint32 uid : unseen)
        known->uids.insert(uid);
    return somethingNew;
}

void NewMailTracker::keepOnly(const QStringList& mailboxes) {
    QSet<QString> kept;
    for (const QString& mailbox : mailboxes)
        kept.insert(key(mailbox));
    for (auto it = announced.begin(); it != announced.end();) {
        if (kept.contains(it.key()))
            ++it;
        else
            it = announced.erase(it);
    }
}
