#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// A program started for the user that must outlive us (a media player the user watches): it
// runs in a session of its own, with standard input and output on /dev/null. Its standard error
// is read and discarded while we run, so it never stalls on a full pipe; the first line of it is
// kept as the reason of a failure. Once we are gone its writes there fail quietly (SIGPIPE is
// ignored in it) instead of ending it. Unlike a detached QProcess, it stays our child while we
// run, so its exit status is known.
class DetachedProcess : public QObject {
    Q_OBJECT
public:
    explicit DetachedProcess(QObject* parent = nullptr);
    // Leaves the program running.
    ~DetachedProcess() override;

    // False when the program could not be run at all (missing, not executable, a script whose
    // interpreter is missing); startError() then holds the system's error number.
    bool start(const QString& program, const QStringList& arguments);

    qint64 pid() const { return childPid; }
    bool isRunning() const { return running; }
    int startError() const { return startErrno; }
    // The first non-blank line written on standard error, as far as it came in the first
    // kilobytes; empty when none.
    QString firstErrorLine() const;
    // The first non-blank line of a program's output, trimmed.
    static QString firstLine(const QByteArray& output);
    // Adds to `head` what it lacks of the first kilobytes of an output, enough for its first
    // complaint; the rest of `chunk` is dropped.
    static void keepHead(QByteArray& head, QByteArrayView chunk);

signals:
    // The program has ended: its exit code, or crashed when a signal ended it.
    void finished(int exitCode, bool crashed);

private:
    void readErrors();
    void closeErrors();
    void reap();

    qint64 childPid = 0;
    bool running = false;
    int startErrno = 0;
    int errorFd = -1;
    int exitFd = -1;
    QSocketNotifier* errorNotifier = nullptr;
    QSocketNotifier* exitNotifier = nullptr;
    QByteArray errorHead;
};
