#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

// Time as the program sees it: the wall-clock date and time, a monotonic count of milliseconds,
// and single-shot timers. The recorder, the poller and the tools take a Clock so their tests
// move time by hand instead of waiting. Timers follow the monotonic count, so a wall clock set
// backwards (or forwards) neither fires them early nor holds them back.
class Clock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QDateTime now() const = 0;
    virtual qint64 elapsedMs() const = 0;

    // Runs `action` once, `ms` milliseconds from now, on the thread of `context`, unless
    // `context` is destroyed first.
    virtual void singleShot(qint64 ms, QObject* context, std::function<void()> action) = 0;

    // The process's real clock (system time, QElapsedTimer, QTimer).
    static Clock* system();
};

// A clock for tests: stands still until moved. Timers that come due while it moves run in the
// order they are due, each seeing the clock at its own due time.
class ManualClock : public Clock {
    Q_OBJECT
public:
    explicit ManualClock(const QDateTime& start, QObject* parent = nullptr);

    QDateTime now() const override;
    qint64 elapsedMs() const override { return elapsed; }
    void singleShot(qint64 ms, QObject* context, std::function<void()> action) override;

    // Moves both counts forward by `ms`, running the timers that come due.
    void advance(qint64 ms);
    // Sets the wall clock only (as a user or NTP would); the monotonic count does not move.
    void setWallClock(const QDateTime& wall);

    int pendingTimers() const { return int(timers.size()); }

private:
    struct Timer {
        QPointer<QObject> context;
        std::function<void()> action;
    };

    QDateTime wallAtZero;
    qint64 elapsed = 0;
    quint64 sequence = 0;
    // Keyed by (due time, order of arming), so equal due times keep their order.
    std::map<std::pair<qint64, quint64>, Timer> timers;
};
