#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The pppd peer of the emergency access, and its chat script beside it in the peers folder.
inline constexpr char EmergencyPeer[] = "KivanoSecours";
inline constexpr char EmergencyChatScript[] = "KivanoSecours.chat";

// In the arguments of a program given a secret, stands for the number of the descriptor it
// reads the secret from.
inline constexpr char SecretDescriptor[] = "{secret-descriptor}";

// What the emergency dial-up access needs from the system: the modems, the folder pppd reads
// its peers from, and a way to run commands. Calls may come from a worker thread, one at a
// time; startDetached comes from the GUI thread.
class DialupSystem {
public:
    virtual ~DialupSystem() = default;

    // Full device paths (e.g. "/dev/ttyACM0"), the preferred first; empty when there is none.
    virtual QStringList modemDevices() = 0;
    virtual QString peersFolder() = 0;

    // Runs a program directly (no shell) and waits at most `timeoutMs` for it to end. Returns
    // its exit code, or -1 when it could not start, crashed or ran out of time (it is then
    // stopped). `output` receives what it printed, standard output and error merged.
    // A `secret` (a password) never goes on the command line, where every user of the machine
    // sees it: the program reads it, up to its end, from an inherited pipe whose descriptor
    // number replaces the argument SecretDescriptor.
    virtual int runAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                           QString* output, const QByteArray& secret = QByteArray()) = 0;
    // Starts a program that outlives us; false when it could not be started. `secret` as above.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QByteArray& secret = QByteArray()) = 0;
};

// ModemManager's modems through mmcli when it answers, then the serial modem devices.
// Programs are looked up on PATH and in the administrator folders, which a user's PATH often
// lacks (pppd lives in /usr/sbin).
class LinuxDialupSystem : public DialupSystem {
public:
    explicit LinuxDialupSystem(const QString& devFolder = QStringLiteral("/dev"),
                               const QString& peersFolder = QStringLiteral("/etc/ppp/peers"));

    QStringList modemDevices() override;
    QString peersFolder() override { return peers; }
    int runAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                   QString* output, const QByteArray& secret = QByteArray()) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QByteArray& secret = QByteArray()) override;

    // Absolute path of a program, empty when it is not installed.
    virtual QString findProgram(const QString& name) const;

    static constexpr int MmcliTimeoutMs = 5000;

private:
    QStringList modemManagerDevices();

    QString dev;
    QString peers;
};

// mmcli output, machine-readable (-K) or not.
// D-Bus paths of the modems in `mmcli -L`, in listed order.
QStringList mmcliModemPaths(const QString& listOutput);
// The serial port to dial on from `mmcli -K -m <path>`: the primary port when it is a tty,
// otherwise the first AT port; empty when the modem has none.
QString mmcliDialPort(const QString& modemOutput);

// The names among `entries` that are serial modems (ttyACM*, ttyUSB*), ACM first, each kind
// in numeric order (ttyACM2 before ttyACM10).
QStringList serialModemNames(const QStringList& entries);

// The peer and its chat script are read by pppd, chat and the shell pppd runs the connect
// line with: only values that need no quoting at all are written into them.
// The number reduced to what a modem dials (digits, + * # and the dial modifiers , W P T),
// its readable separators (blanks, dots, dashes, brackets) dropped; null when anything else
// is left or nothing is.
QString dialString(const QString& number);
// An absolute path of plain characters (letters, digits, / _ . - + :) without "..".
bool isPlainPath(const QString& path);
// A plain path under /dev.
bool isDevicePath(const QString& path);

// The peer loads pppd's passwordfd plugin (a privileged option, allowed in a peer file): the
// dial gives the password on a pipe (passwordfd N), never on the command line.
QString emergencyPeerText(const QString& device, const QString& chatScriptPath);
// Whether a peer's text is one written by an earlier Kivano, which took the password on the
// command line: it is written again.
bool isOutdatedEmergencyPeer(const QString& peerText);
QString emergencyChatScriptText(const QString& dialString);

} // namespace platform
