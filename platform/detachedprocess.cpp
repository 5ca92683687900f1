/*
 * Starts a program with fork and execv so it stays this process's child, with standard input and
 * output on /dev/null and standard error on a pipe back to us. start() learns whether execv worked
 * through a second close-on-exec pipe: end of file with no data means success, and a whole int
 * means the child's errno. After a start, a notifier on the error pipe drives readErrors, which
 * keeps only the first kErrorHeadBytes in errorHead. reap runs from a pidfd notifier or, without
 * one, from a timer every 250 ms; it collects the status with waitpid, drains standard error and
 * emits finished.
 */
#include "detachedprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Enough for a player's first complaint; the rest is read and dropped.
constexpr qsizetype kErrorHeadBytes = 4096;

// Resetting fd to -1 makes a second call a no-op, as when the destructor runs after closeErrors.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A descriptor that becomes readable when the process ends; -1 on kernels without pidfd.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // On failure syscall returns -1, which start() treats as no pidfd and so falls back to
    // polling.
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void execChild(const char* path, char* const* argv, int errorWrite, int execWrite) {
    ::setsid(); // not hung up or interrupted with our terminal or session
    // An ignored signal stays ignored across execv, so once our reading end is gone the child's
    // writes to standard error fail with EPIPE instead of killing it.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    // The signal mask is inherited across execv, so clearing it here lets the program start with
    // no blocked signals.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // When /dev/null cannot be opened, standard input and output stay as inherited.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }
    ::dup2(errorWrite, STDERR_FILENO); // dup2 clears close-on-exec on the copy
    // None of our other descriptors (sockets, files) goes along with the player.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(path, argv);
    // errno is saved before write can change it; the parent reads this int as the reason execv
    // failed.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(execWrite, &error, sizeof error);
    ::_exit(127);
}

// A name with a slash is used as given; a bare name not found on PATH is kept as is, so the
// failure comes back from execv through the exec pipe.
QString resolved(const QString& program) {
    if (program.contains(u'/'))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

} // namespace

DetachedProcess::DetachedProcess(QObject* parent)
    : QObject(parent) {}

// Only our descriptors are closed; the program is neither signalled nor waited for.
DetachedProcess::~DetachedProcess() {
    closeErrors();
    closeFd(exitFd);
}

bool DetachedProcess::start(const QString& program, const QStringList& arguments) {
    const QByteArray path = QFile::encodeName(resolved(program));
    // argv points into the buffers of encoded, so encoded is filled completely before any pointer
    // is taken and must not change afterwards.
    std::vector<QByteArray> encoded{path};
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Both pipes are close-on-exec, so the exec pipe's writer vanishes on a successful execv, and
    // only the copy of the error pipe made by dup2 survives in the program.
    int errorPipe[2];
    int execPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        startErrno = errno;
        return false;
    }
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        startErrno = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(path.constData(), argv.data(), errorPipe[1], execPipe[1]);
    ::close(errorPipe[1]);
    ::close(execPipe[1]);
    // The writing ends are closed before this check, so after a successful fork only the child
    // holds them and the read below ends once the child has exec'd or exited.
    if (pid < 0) {
        startErrno = errno;
        ::close(errorPipe[0]);
        ::close(execPipe[0]);
        return false;
    }
    // The exec pipe closes on a successful exec; otherwise it brings the error first.
    int error = 0;
    ssize_t got;
    // A read of 0 bytes means execv succeeded, and a full int is the child's errno; any other
    // outcome is also taken as a successful start.
    do {
        got = ::read(execPipe[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(execPipe[0]);
    // The child wrote its errno just before _exit, so this waitpid returns quickly and leaves no
    // zombie.
    if (got == ssize_t(sizeof error)) {
        startErrno = error;
        ::close(errorPipe[0]);
        ::waitpid(pid, nullptr, 0); // it has called _exit already
        qWarning("DetachedProcess: could not run %s (errno %d)", path.constData(), error);
        return false;
    }

    childPid = pid;
    running = true;
    // The error pipe is made non-blocking so readErrors can read until the pipe is empty without
    // stalling the event loop.
    errorFd = errorPipe[0];
    ::fcntl(errorFd, F_SETFL, ::fcntl(errorFd, F_GETFL) | O_NONBLOCK);
    errorNotifier = new QSocketNotifier(errorFd, QSocketNotifier::Read, this);
    connect(errorNotifier, &QSocketNotifier::activated, this, &DetachedProcess::readErrors);

    exitFd = openPidFd(pid);
    if (exitFd >= 0) {
        exitNotifier = new QSocketNotifier(exitFd, QSocketNotifier::Read, this);
        connect(exitNotifier, &QSocketNotifier::activated, this, &DetachedProcess::reap);
    } else {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, &DetachedProcess::reap);
        poll->start(250);
    }
    return true;
}

QString DetachedProcess::firstErrorLine() const {
    return firstLine(errorHead);
}

// Appends at most what is missing up to kErrorHeadBytes: with 4000 bytes kept and a 500-byte
// chunk, only the first 96 are added, and once the head is full every chunk is dropped.
void DetachedProcess::keepHead(QByteArray& head, QByteArrayView chunk) {
    if (head.size() < kErrorHeadBytes)
        head.append(chunk.first(qMin(chunk.size(), kErrorHeadBytes - head.size())));
}

// Lines that are blank after trimming are skipped: "\n  \nerror: x\n" gives "error: x".
QString DetachedProcess::firstLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Reads 8 KiB at a time until a read fails for a reason other than EINTR (normally an empty pipe)
// or reaches end of file, so the pipe is emptied on each activation.
void DetachedProcess::readErrors() {
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(errorFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return; // nothing more for now
        if (got == 0) {
            closeErrors(); // every writer has closed it
            return;
        }
        keepHead(errorHead, QByteArrayView(buffer, qsizetype(got)));
    }
}

// The notifier is deleted before its descriptor is closed, so it never watches a closed descriptor
// number.
void DetachedProcess::closeErrors() {
    delete errorNotifier;
    errorNotifier = nullptr;
    closeFd(errorFd);
}

void DetachedProcess::reap() {
    int status = 0;
    // WNOHANG keeps reap from blocking: 0 means still running, as on most polling ticks, and EINTR
    // is left for the next activation.
    const pid_t done = ::waitpid(pid_t(childPid), &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR))
        return;
    running = false;
    delete exitNotifier;
    exitNotifier = nullptr;
    closeFd(exitFd);
    // No pointer to the polling timer is kept, so it is found among this object's QTimer children.
    for (QTimer* poll : findChildren<QTimer*>())
        poll->stop();
    if (errorFd >= 0)
        readErrors(); // what it wrote before it ended
    // Any other waitpid failure is reported as a crash with exit code -1.
    if (done < 0) {
        emit finished(-1, true);
        return;
    }
    // A child ended by a signal gives -1 and crashed true; otherwise the exit code, for example 3
    // after exit(3).
    const bool crashed = WIFSIGNALED(status);
    emit finished(crashed ? -1 : WEXITSTATUS(status), crashed);
}
