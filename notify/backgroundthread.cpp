#include "backgroundthread.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

BackgroundThread::BackgroundThread(QObject* parent)
    : QThread(parent) {}

void BackgroundThread::stop() {
    QMutexLocker lock(&mutex);
    stopping = true;
    condition.wakeAll();
}

void BackgroundThread::wake() {
    QMutexLocker lock(&mutex);
    woken = true;
    condition.wakeAll();
}

bool BackgroundThread::waitFor(qint64 ms) {
    {
        QMutexLocker lock(&mutex);
        const QDeadlineTimer deadline(qMax<qint64>(0, ms));
        while (!stopping && !woken && !deadline.hasExpired())
            condition.wait(&mutex, deadline);
        woken = false;
    }
    emit waitEnded();
    return !stopping;
}
