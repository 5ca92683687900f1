#pragma once

#include "imapclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

// One ImapClient check run on a thread of its own, as the mail checker runs it, while this
// thread's event loop keeps serving (the simulator lives here).
struct BlockingCheck {
    UnseenMail result;
    bool encrypted = false;
    bool finished = false;
    qint64 elapsedMs = 0;

    static BlockingCheck run(const ImapServer& server, const QString& login,
                             const QString& password, const ImapLimits& limits = {},
                             std::function<bool()> stopRequested = {}) {
        BlockingCheck check;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QThread> thread(QThread::create([&] {
            ImapClient client(server, limits, stopRequested);
            check.result = client.checkUnseen(login, password);
            check.encrypted = client.wasEncrypted();
        }));
        thread->start();
        const QDeadlineTimer deadline(180000);
        while (!thread->wait(QDeadlineTimer(5)) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        check.finished = thread->isFinished();
        check.elapsedMs = clock.elapsed();
        if (!check.finished)
            thread.release(); // never delete a running thread; the test fails anyway
        return check;
    }
};
