#pragma once

#include "dialup.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

// A system with chosen modems and peers folder that records the commands it is given. pppd
// answers with `dialExitCode`, or never answers: it then waits out the timeout it was given,
// as a real process would be stopped.
class FakeDialup : public platform::DialupSystem {
public:
    struct Command {
        QString program;
        QStringList arguments;
        int timeoutMs = 0;
        QByteArray secret; // what the program would read from its pipe
    };

    // Set before a dial starts; read from the dialling thread.
    QStringList devices{QStringLiteral("/dev/ttyACM0")};
    QString folder;
    int dialExitCode = 0;
    bool neverAnswers = false;
    bool detachedStarts = true;

    QStringList modemDevices() override { return devices; }
    QString peersFolder() override { return folder; }

    int runAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                   QString* output, const QByteArray& secret = QByteArray()) override {
        record(runs, {program, arguments, timeoutMs, secret});
        if (output)
            output->clear();
        if (neverAnswers) {
            QSemaphore never;
            never.tryAcquire(1, timeoutMs);
            returned.release();
            return -1;
        }
        if (output && dialExitCode != 0)
            *output = QStringLiteral("Connect script failed\n");
        returned.release();
        return dialExitCode;
    }

    bool startDetached(const QString& program, const QStringList& arguments,
                       const QByteArray& secret = QByteArray()) override {
        record(detached, {program, arguments, 0, secret});
        return detachedStarts;
    }

    QList<Command> runsSoFar() {
        QMutexLocker lock(&mutex);
        return runs;
    }
    QList<Command> detachedSoFar() {
        QMutexLocker lock(&mutex);
        return detached;
    }

    // Released each time runAndWait returns.
    QSemaphore returned;

private:
    void record(QList<Command>& list, const Command& command) {
        QMutexLocker lock(&mutex);
        list.append(command);
    }

    QMutex mutex;
    QList<Command> runs;
    QList<Command> detached;
};
