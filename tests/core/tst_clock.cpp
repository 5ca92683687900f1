/*
 * Tests the Clock interface on a ManualClock, whose time moves only when advance is called, and on
 * the shared system clock. Each test arms single-shot timers tied to a context QObject, moves
 * time, then checks which actions ran, elapsedMs(), now() and pendingTimers(). Only
 * systemClockFires waits on real time.
 */
#include "clock.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Every ManualClock here starts at the fixed wall time in start, so now() can be compared to
// offsets from it.
class TestClock : public QObject {
    Q_OBJECT

    const QDateTime start = QDateTime(QDate(2026, 3, 29), QTime(1, 59, 0));

private slots:
    // Due timers run in due order, each seeing its own due time; equal due times keep the order
    // in which they were armed; a timer armed by an action runs within the same advance.
    void timersRunInOrder() {
        ManualClock clock(start);
        QObject context;
        QStringList ran;
        // Due at 3000, the end of the advance, so it still runs, and runs last.
        clock.singleShot(3000, &context,
                         [&] { ran << QStringLiteral("c@%1").arg(clock.elapsedMs()); });
        // Armed before b with the same due time, so it runs first; its chained timer is due at
        // 1000 + 500 = 1500, inside the 3000 advance.
        clock.singleShot(1000, &context, [&] {
            ran << QStringLiteral("a@%1").arg(clock.elapsedMs());
            clock.singleShot(500, &context,
                             [&] { ran << QStringLiteral("chained@%1").arg(clock.elapsedMs()); });
        });
        clock.singleShot(1000, &context,
                         [&] { ran << QStringLiteral("b@%1").arg(clock.elapsedMs()); });
        // Due at 9000, past the advance: the one timer still pending.
        clock.singleShot(9000, &context, [&] { ran << QStringLiteral("late"); });
        clock.advance(3000);
        QCOMPARE(ran, (QStringList{"a@1000", "b@1000", "chained@1500", "c@3000"}));
        QCOMPARE(clock.elapsedMs(), 3000);
        // 3000 ms of advance moves the wall time by 3 s.
        QCOMPARE(clock.now(), start.addSecs(3));
        QCOMPARE(clock.pendingTimers(), 1);
    }

    void destroyedContextCancels() {
        ManualClock clock(start);
        bool ran = false;
        auto context = std::make_unique<QObject>();
        clock.singleShot(10, context.get(), [&] { ran = true; });
        // Destroying the context before the due time drops the timer outright, so none stays
        // pending.
        context.reset();
        clock.advance(20);
        QVERIFY(!ran);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A wall clock set back an hour moves now() but neither fires nor delays the timers.
    void wallClockMovedBackwards() {
        ManualClock clock(start);
        QObject context;
        int runs = 0;
        clock.singleShot(60000, &context, [&] { ++runs; });
        clock.advance(30000);
        // 30000 of the 60000 ms have passed; timers follow elapsed time, so 30000 ms remain.
        clock.setWallClock(start.addSecs(-3600));
        QCOMPARE(clock.now(), start.addSecs(-3600));
        QCOMPARE(clock.elapsedMs(), 30000);
        clock.advance(29999);
        QCOMPARE(runs, 0);
        clock.advance(1);
        QCOMPARE(runs, 1);
        // The set-back wall time then moves with the next 30000 ms of advance.
        QCOMPARE(clock.now(), start.addSecs(-3600 + 30));
    }

    void negativeDelayRunsAtOnce() {
        ManualClock clock(start);
        QObject context;
        bool ran = false;
        // A negative delay counts as already due, so even a zero advance runs it.
        clock.singleShot(-5, &context, [&] { ran = true; });
        clock.advance(0);
        QVERIFY(ran);
    }

    void systemClockFires() {
        Clock* clock = Clock::system();
        // One second of tolerance between the clock's now() and the current time.
        QVERIFY(qAbs(clock->now().secsTo(QDateTime::currentDateTime())) <= 1);
        const qint64 before = clock->elapsedMs();
        bool ran = false;
        QObject context;
        clock->singleShot(20, &context, [&] { ran = true; });
        // QTRY_VERIFY spins the event loop until the real 20 ms timer fires or the wait times out.
        QTRY_VERIFY(ran);
        QVERIFY(clock->elapsedMs() - before >= 20);
    }
};

// A GUI-less application is enough: these tests need only the event loop.
QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
