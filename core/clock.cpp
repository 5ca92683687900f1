/*
 * Backs Clock with the real system time and QTimer, and gives tests a ManualClock whose monotonic
 * count moves only through advance, with pending timers in an ordered map run as the count reaches
 * them.
 */
#include "clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemClock : public Clock {
public:
    SystemClock() { started.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override { return started.elapsed(); }

    void singleShot(qint64 ms, QObject* context, std::function<void()> action) override {
        // A negative delay is clamped to zero, so an overdue timer still fires once.
        QTimer::singleShot(std::chrono::milliseconds(qMax<qint64>(0, ms)), context,
                           std::move(action));
    }

private:
    QElapsedTimer started;
};

} // namespace

Clock* Clock::system() {
    static SystemClock* clock = new SystemClock; // lives as long as the process
    return clock;
}

ManualClock::ManualClock(const QDateTime& start, QObject* parent)
    : Clock(parent)
    , wallAtZero(start) {}

QDateTime ManualClock::now() const {
    return wallAtZero.addMSecs(elapsed);
}

void ManualClock::singleShot(qint64 ms, QObject* context, std::function<void()> action) {
    // Example: with elapsed at 500 and sequence at 3, singleShot(-10, ...) is keyed (500, 3) and
    // runs on the next advance, even advance(0).
    timers.emplace(std::make_pair(elapsed + qMax<qint64>(0, ms), sequence++),
                   Timer{context, std::move(action)});
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = elapsed + qMax<qint64>(0, ms);
    // An action may arm new timers, even ones due before `target`: take them one at a time.
    while (!timers.empty() && timers.begin()->first.first <= target) {
        auto first = timers.begin();
        elapsed = first->first.first;
        Timer timer = std::move(first->second);
        timers.erase(first);
        // A destroyed context leaves its QPointer null, and that timer is dropped without running.
        if (timer.context)
            timer.action();
    }
    elapsed = target;
}

void ManualClock::setWallClock(const QDateTime& wall) {
    wallAtZero = wall.addMSecs(-elapsed);
}
