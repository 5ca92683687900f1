#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// A worker thread that can be told to stop or to wake up early. Its waits are interruptible:
// stop() ends a wait at once, so the thread finishes promptly and is never terminated.
// Every background thread of the program derives from it and registers in ThreadRegistry.
class BackgroundThread : public QThread {
    Q_OBJECT
public:
    explicit BackgroundThread(QObject* parent = nullptr);

    // Asks the thread to end and interrupts its current wait. Safe from any thread.
    void stop();
    // Ends the current wait early (the thread goes on with its next step). Safe from any thread.
    void wake();

    bool stopRequested() const { return stopping.load(); }

signals:
    // Each time a wait ends, from the thread: whatever the thread did before it has been
    // posted to its receivers already.
    void waitEnded();

protected:
    // Waits up to `ms` milliseconds, or until stop() or wake(). Returns false once a stop was
    // asked, so loops read `while (waitFor(ms))`.
    bool waitFor(qint64 ms);

private:
    QMutex mutex;
    QWaitCondition condition;
    std::atomic<bool> stopping = false;
    bool woken = false; // under mutex
};
