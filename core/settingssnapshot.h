#pragma once

#include "types.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <utility>

// Worker threads never read the settings store. A whole list read on one thread while another
// rewrites the list gives elements of two generations, so the GUI thread reads what a worker
// needs into a plain value, and the worker reads only that value. The shape to copy for each
// worker: a struct of plain values, one function that fills it on the GUI thread, and a
// SnapshotSlot that the GUI thread publishes to (before each cycle, or when the settings change)
// and the worker takes a copy from.

// What the mail checker needs for one cycle.
struct MailCheckSettings {
    bool enabled = false; // "Kivano/Notifications/Emails"
    QString imapHost;
    int imapPort = 143;
    QList<MailAccount> accounts; // passwords in clear

    bool operator==(const MailCheckSettings&) const = default;
};

// Reads it from the settings store. GUI thread only: elsewhere it reads nothing, says so on the
// debug output and gives a snapshot that checks nothing.
MailCheckSettings readMailCheckSettings();

// The latest snapshot of one kind, handed from the GUI thread to a worker whole: a copy goes in
// and a copy comes out under a lock, so the worker never sees half of one.
template <typename Snapshot> class SnapshotSlot {
public:
    explicit SnapshotSlot(Snapshot first = {})
        : value(std::move(first)) {}

    void publish(Snapshot next) {
        const QMutexLocker lock(&mutex);
        value = std::move(next);
    }

    Snapshot current() const {
        const QMutexLocker lock(&mutex);
        return value;
    }

private:
    mutable QMutex mutex;
    Snapshot value;
};

// True on the thread of the application object (the GUI thread).
bool onGuiThread();
