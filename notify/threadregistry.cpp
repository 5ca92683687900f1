/*
 * Keeps the process-wide list of background threads as QPointers, so a thread deleted elsewhere
 * simply drops out of threads(), which every other function iterates.
 */
#include "threadregistry.h"

#include "backgroundthread.h"

#include <QPointer>

namespace {

QList<QPointer<BackgroundThread>>& registered() {
    static QList<QPointer<BackgroundThread>> list;
    return list;
}

} // namespace

namespace ThreadRegistry {

void registerThread(BackgroundThread* thread) {
    // Checked against the live list, so a second registration of the same pointer is ignored.
    if (thread && !threads().contains(thread))
        registered().append(thread);
}

void startAll() {
    for (BackgroundThread* thread : threads()) {
        if (!thread->isRunning())
            thread->start(QThread::InheritPriority);
    }
}

void wakeAll() {
    for (BackgroundThread* thread : threads())
        thread->wake();
}

void deleteAll(int graceMs) {
    const QList<BackgroundThread*> all = threads();
    registered().clear();
    // Every thread is told to stop before any is waited for, so they wind down together; each
    // thread then gets its own graceMs deadline.
    for (BackgroundThread* thread : all) {
        thread->stop();
        thread->quit();
    }
    for (BackgroundThread* thread : all) {
        if (!thread->wait(QDeadlineTimer(graceMs))) {
            qWarning("Background thread %s did not stop; it is left running",
                     thread->metaObject()->className());
            continue;
        }
        // Deleted only after wait confirmed the thread finished.
        delete thread;
    }
}

QList<BackgroundThread*> threads() {
    QList<BackgroundThread*> alive;
    for (const QPointer<BackgroundThread>& thread : std::as_const(registered())) {
        if (thread)
            alive.append(thread);
    }
    return alive;
}

} // namespace ThreadRegistry
