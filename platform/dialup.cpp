/*
 * Implements the Linux side of the emergency dial-up access: it finds modems through mmcli when
 * ModemManager answers and then among serial tty devices, runs programs through QProcess without a
 * shell, and builds the pppd peer file and chat script. A password reaches a child through
 * SecretPipe, a close-on-exec pipe that already holds the whole secret and whose reading end only
 * that child inherits, its number replacing SecretDescriptor in the arguments. runAndWait bounds
 * both start and run with one deadline and stops a late program with SIGTERM, then SIGKILL. The
 * free functions parse mmcli output and check numbers and paths before they go into files read by
 * pppd, chat and a shell.
 */
#include "dialup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A modem that ignores SIGTERM this long is killed.
constexpr int StopGraceMs = 3000;

// Trims, strips one pair of enclosing single quotes and turns mmcli's "--" into a null string: "
// 'ttyUSB2' " gives "ttyUSB2", and "--" gives "".
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2);
    return value == QStringLiteral("--") ? QString() : value;
}

// The value of the first line "key : value" (mmcli -K) or "label: value" (readable output).
QString mmcliValue(const QString& output, const QRegularExpression& line) {
    // Only the first match counts, so with a multiline pattern the earliest matching line wins.
    const QRegularExpressionMatch match = line.match(output);
    return match.hasMatch() ? unquoted(match.captured(1)) : QString();
}

// A pipe holding a secret, whose reading end one child process inherits. The secret is short:
// the pipe's buffer takes it whole, and its writing end is closed at once, so the reader sees
// the end of the secret. Both ends are close-on-exec here; only the child's copy is not.
class SecretPipe {
public:
    // A secret over 4096 bytes is refused before anything is written, keeping it within what the
    // pipe's buffer takes whole while no reader exists yet.
    explicit SecretPipe(const QByteArray& secret) {
        int ends[2];
        if (secret.size() > 4096 || ::pipe2(ends, O_CLOEXEC) != 0)
            return;
        qsizetype written = 0;
        while (written < secret.size()) {
            const ssize_t n =
                ::write(ends[1], secret.constData() + written, size_t(secret.size() - written));
            // A failed or zero-length write ends the loop, and the check below then drops the pipe
            // rather than hand over a truncated secret.
            if (n <= 0)
                break;
            written += n;
        }
        ::close(ends[1]);
        // The reading end is kept only when every byte went in; because the writing end is already
        // closed, the reader gets end of file right after the secret.
        if (written == secret.size())
            readEnd = ends[0];
        else
            ::close(ends[0]);
    }
    ~SecretPipe() {
        if (readEnd >= 0)
            ::close(readEnd);
    }
    // Not copyable, so exactly one owner closes readEnd.
    SecretPipe(const SecretPipe&) = delete;
    SecretPipe& operator=(const SecretPipe&) = delete;

    bool isValid() const { return readEnd >= 0; }

    // The arguments with the descriptor's number in place of SecretDescriptor, and a process
    // whose child keeps the descriptor open across exec.
    QStringList argumentsFor(const QStringList& arguments) const {
        QStringList filled = arguments;
        // Each occurrence inside every argument is replaced, so {"passwordfd", SecretDescriptor}
        // becomes, for instance, {"passwordfd", "7"}.
        filled.replaceInStrings(QLatin1String(SecretDescriptor), QString::number(readEnd));
        return filled;
    }
    void handTo(QProcess& process) const {
        const int descriptor = readEnd;
        // The modifier runs in the child between fork and exec and clears FD_CLOEXEC on the
        // child's copy only, so the parent's descriptor stays close-on-exec and other children do
        // not inherit it.
        process.setChildProcessModifier([descriptor] { ::fcntl(descriptor, F_SETFD, 0); });
    }
    // For a detached start, which runs no child modifier: the descriptor stays inheritable
    // until this pipe is destroyed, right after the start.
    void makeInheritable() const { ::fcntl(readEnd, F_SETFD, 0); }

private:
    int readEnd = -1;
};

// Waits for the end of a process that was asked to stop, killing it if it does not comply.
void stop(QProcess& process) {
    // If the process has not ended StopGraceMs after SIGTERM, it gets SIGKILL and one more wait of
    // the same length.
    process.terminate();
    if (!process.waitForFinished(StopGraceMs)) {
        process.kill();
        process.waitForFinished(StopGraceMs);
    }
}

} // namespace

LinuxDialupSystem::LinuxDialupSystem(const QString& devFolder, const QString& peersFolder)
    : dev(devFolder)
    , peers(peersFolder) {}

// Absolute names are returned unchecked; a bare name is searched on PATH, then in /usr/local/sbin,
// /usr/sbin and /sbin in that order, and an empty result means not found.
QString LinuxDialupSystem::findProgram(const QString& name) const {
    if (QDir::isAbsolutePath(name))
        return name;
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(
        name,
        {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// ModemManager's devices come first in their own order; serial devices are appended unless the
// same path is already listed, so a modem seen both ways appears once.
QStringList LinuxDialupSystem::modemDevices() {
    QStringList devices = modemManagerDevices();
    // QDir::System is needed because device nodes are not regular files and Files alone would skip
    // them.
    const QStringList entries = QDir(dev).entryList(QDir::System | QDir::Files);
    for (const QString& name : serialModemNames(entries)) {
        const QString path = dev + u'/' + name;
        if (!devices.contains(path))
            devices << path;
    }
    return devices;
}

QStringList LinuxDialupSystem::modemManagerDevices() {
    const QString mmcli = QStringLiteral("mmcli");
    QStringList devices;
    QString list;
    // Without mmcli, or when it fails or times out, the list stays empty and only serial devices
    // are offered.
    if (findProgram(mmcli).isEmpty() ||
        runAndWait(mmcli, {QStringLiteral("-K"), QStringLiteral("-L")}, MmcliTimeoutMs, &list) != 0)
        return devices;
    for (const QString& modem : mmcliModemPaths(list)) {
        QString details;
        // A modem whose details cannot be read is skipped, and one without a usable dial port adds
        // nothing.
        if (runAndWait(mmcli, {QStringLiteral("-K"), QStringLiteral("-m"), modem}, MmcliTimeoutMs,
                       &details) != 0)
            continue;
        const QString port = mmcliDialPort(details);
        if (!port.isEmpty())
            devices << dev + u'/' + port;
    }
    return devices;
}

int LinuxDialupSystem::runAndWait(const QString& program, const QStringList& arguments,
                                  int timeoutMs, QString* output, const QByteArray& secret) {
    const QString path = findProgram(program);
    if (path.isEmpty())
        return -1;
    // One deadline covers start and run together: a 5000 ms timeout with 200 ms spent starting
    // leaves 4800 ms to finish. A negative timeout becomes 0.
    QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QProcess process;
    // Standard error goes into the same buffer as standard output, so output receives both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    std::optional<SecretPipe> pipe;
    QStringList filled = arguments;
    if (!secret.isEmpty()) {
        // An unusable secret pipe fails the call before anything starts, so the program never runs
        // without its secret.
        pipe.emplace(secret);
        if (!pipe->isValid())
            return -1;
        pipe->handTo(process);
        filled = pipe->argumentsFor(arguments);
    }
    process.start(path, filled, QIODevice::ReadOnly);
    // waitForFinished runs only if the start succeeded within the deadline, and it gets what
    // remains of the deadline, at least 1 ms.
    bool ended = process.waitForStarted(int(deadline.remainingTime())) &&
                 process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)));
    // A program still running past the deadline is stopped before its output is read, so output
    // holds what it printed up to then.
    if (!ended && process.state() != QProcess::NotRunning)
        stop(process);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A crash or a timeout gives -1, but the caller still receives whatever was printed.
    if (!ended || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Programs are resolved through findProgram as in runAndWait, so pppd in /usr/sbin is found even
// when PATH lacks that folder.
bool LinuxDialupSystem::startDetached(const QString& program, const QStringList& arguments,
                                      const QByteArray& secret) {
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    std::optional<SecretPipe> pipe;
    if (!secret.isEmpty()) {
        pipe.emplace(secret);
        if (!pipe->isValid())
            return false;
        // The parent's own descriptor is made inheritable here; the pipe's destructor closes it
        // when this function returns, after the start.
        pipe->makeInheritable();
        process.setArguments(pipe->argumentsFor(arguments));
    }
    return process.startDetached();
}

QStringList mmcliModemPaths(const QString& listOutput) {
    // Matches ModemManager object paths anywhere in the text, such as
    // /org/freedesktop/ModemManager1/Modem/0; a path listed twice is kept once, at its first
    // position.
    static const QRegularExpression modem(
        QStringLiteral("/org/freedesktop/ModemManager1/Modem/\\d+"));
    QStringList paths;
    for (auto it = modem.globalMatch(listOutput); it.hasNext();) {
        const QString path = it.next().captured();
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

QString mmcliDialPort(const QString& modemOutput) {
    // Three patterns tried in order: the -K primary-port key, the readable "| primary port:" line,
    // and the first port tagged "(at)".
    static const QRegularExpression keyed(
        QStringLiteral("^\\s*modem\\.generic\\.primary-port\\s*:\\s*(.*)$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression readable(
        QStringLiteral("^[^:\\n]*\\|\\s*primary port:\\s*(.*)$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression atPort(
        QStringLiteral("^\\s*modem\\.generic\\.ports\\.value\\[\\d+\\]\\s*:\\s*(\\S+)\\s*\\(at\\)"),
        QRegularExpression::MultilineOption);

    QString primary = mmcliValue(modemOutput, keyed);
    if (primary.isEmpty())
        primary = mmcliValue(modemOutput, readable);
    // A primary port "ttyUSB2" is dialled directly, while "cdc-wdm0" does not start with tty, so
    // the first line such as "modem.generic.ports.value[1] : ttyUSB2 (at)" gives the port instead.
    if (primary.startsWith(QStringLiteral("tty")))
        return primary;
    // The primary port of a modem driven through QMI or MBIM is a control port pppd cannot use.
    return mmcliValue(modemOutput, atPort);
}

QStringList serialModemNames(const QStringList& entries) {
    // Only whole names ttyACM<n> and ttyUSB<n> match.
    static const QRegularExpression serial(QStringLiteral("^tty(ACM|USB)(\\d+)$"));
    struct Named {
        QString kind;
        qulonglong number;
        QString name;
    };
    QList<Named> found;
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = serial.match(entry);
        if (match.hasMatch())
            found.append({match.captured(1), match.captured(2).toULongLong(), entry});
    }
    // Kinds compare as strings, so ACM sorts before USB, and numbers compare as integers, so
    // ttyUSB2 comes before ttyUSB10, the reverse of a string sort.
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
    });
    QStringList names;
    for (const Named& named : found)
        names << named.name;
    return names;
}

QString dialString(const QString& number) {
    // "(01) 23-45" becomes "012345" and passes; a result holding a letter such as "a", an empty
    // result or one over 40 characters gives a null string.
    static const QRegularExpression separators(QStringLiteral("[\\s.()-]"));
    static const QRegularExpression dialable(QStringLiteral("^[0-9+*#,WwPpTt]{1,40}$"));
    QString digits = number;
    digits.remove(separators);
    return dialable.match(digits).hasMatch() ? digits : QString();
}

bool isPlainPath(const QString& path) {
    // ".." is refused only as a whole path component: "/a/b..c" passes, and "/a/../b" does not.
    static const QRegularExpression plain(QStringLiteral("^/[A-Za-z0-9/_.+:-]*$"));
    return plain.match(path).hasMatch() && !path.split(u'/').contains(QStringLiteral(".."));
}

bool isDevicePath(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/")) && isPlainPath(path);
}

namespace {

// Earlier peers are recognised by this first line, so changing its text would stop
// isOutdatedEmergencyPeer from finding peers already written.
const QString kPeerHeading = QStringLiteral("# Emergency dial-up access, written by Kivano.\n");
const QString kPasswordPlugin = QStringLiteral("plugin passwordfd.so\n");

} // namespace

// A peer written by someone else lacks the heading and is never taken as outdated, and a current
// peer contains the plugin line and is kept.
bool isOutdatedEmergencyPeer(const QString& peerText) {
    return peerText.startsWith(kPeerHeading) && !peerText.contains(kPasswordPlugin);
}

QString emergencyPeerText(const QString& device, const QString& chatScriptPath) {
    // Q_ASSERT is checked only in debug builds, so callers must validate both paths themselves
    // before they are written unquoted into the peer.
    Q_ASSERT(isDevicePath(device) && isPlainPath(chatScriptPath));
    // The user name is given on pppd's command line when dialling, the password on a pipe.
    return kPeerHeading + device +
           QStringLiteral("\n"
                          "115200\n"
                          "modem\n"
                          "crtscts\n"
                          "lock\n"
                          "noauth\n"
                          "noipdefault\n"
                          "defaultroute\n"
                          "usepeerdns\n"
                          "hide-password\n") +
           kPasswordPlugin + QStringLiteral("connect \"/usr/sbin/chat -v -f ") + chatScriptPath +
           QStringLiteral("\"\n");
}

QString emergencyChatScriptText(const QString& dialString) {
    // A single quote would end chat's quoting, and dialString's output never contains one. The
    // number follows ATDT directly, and chat gives up on any ABORT reply or after 45 seconds on
    // one expect string.
    Q_ASSERT(!dialString.isEmpty() && !dialString.contains(u'\''));
    return QStringLiteral("ABORT BUSY\n"
                          "ABORT 'NO CARRIER'\n"
                          "ABORT 'NO DIALTONE'\n"
                          "ABORT 'NO ANSWER'\n"
                          "ABORT ERROR\n"
                          "TIMEOUT 45\n"
                          "'' ATZ\n"
                          "OK ATDT") +
           dialString + QStringLiteral("\nCONNECT ''\n");
}

} // namespace platform
