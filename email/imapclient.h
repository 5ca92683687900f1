#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class QSslSocket;

namespace imap {
class ResponseReader;
struct Response;
} // namespace imap

// Where the mailboxes are and how to reach them.
struct ImapServer {
    QString host;
    quint16 port = 143;
    // Port 993 speaks TLS from the first byte; any other port starts in clear and turns to TLS
    // with STARTTLS whenever the server offers it.
    bool implicitTls() const { return port == 993 || tlsFromFirstByte; }
    bool tlsFromFirstByte = false;
    // Trusted besides the system's authorities (tests: a throw-away certificate).
    QList<QSslCertificate> extraAuthorities;
};

// How long the dialogue may wait. Every wait is cut into slices after which a stop request is
// looked at, so a stalled server never holds up the program's end.
struct ImapLimits {
    int connectMs = 5000;
    int replyMs = 30000;   // one read or write
    int mailboxMs = 60000; // the whole dialogue of one mailbox
    int sliceMs = 100;
};

// The outcome of one mailbox's check.
struct UnseenMail {
    enum class Failure {
        None,
        Unreachable,      // no connection
        NoGreeting,       // the server said nothing, said BYE, or greeted without OK
        Communication,    // the dialogue broke before the login was answered
        TlsFailed,        // STARTTLS refused, or the handshake or the certificate failed
        CleartextRefused, // the server forbids a login in clear and offers no TLS
        LoginRejected,    // the server refused the name or password, or they cannot be sent
        MailboxLost,      // the dialogue broke while the mailbox was opened
        MailboxRefused,   // the server would not open the mailbox
        SearchFailed,     // the unseen messages could not be listed
        Stopped,          // a stop was requested
    };

    Failure failure = Failure::None;
    quint32 uidValidity = 0;
    QList<quint32> unseenUids; // distinct, ascending

    bool ok() const { return failure == Failure::None; }
    int count() const { return int(unseenUids.size()); }
};

// One IMAP dialogue per call, with blocking socket calls on the calling thread: greeting,
// CAPABILITY, STARTTLS when offered (the certificate is checked before anything secret is
// sent), LOGIN, EXAMINE INBOX (read-only: the \Recent flags other programs rely on stay), UID
// SEARCH UNSEEN, LOGOUT. Every reply is read up to its tagged line and its status word checked.
class ImapClient {
public:
    explicit ImapClient(ImapServer server, ImapLimits limits = {},
                        std::function<bool()> stopRequested = {});
    ~ImapClient();
    ImapClient(const ImapClient&) = delete;
    ImapClient& operator=(const ImapClient&) = delete;

    UnseenMail checkUnseen(const QString& loginName, const QString& password);

    // Whether the last dialogue ran over TLS.
    bool wasEncrypted() const { return encrypted; }

private:
    enum class Read { Line, Failed, Stopped };

    UnseenMail::Failure dialogue(const QString& loginName, const QString& password,
                                 UnseenMail& result);
    bool connectToServer();
    bool handshake();
    UnseenMail::Failure secureIfOffered();
    UnseenMail::Failure logIn(const QString& loginName, const QString& password);
    UnseenMail::Failure examineInbox(UnseenMail& result);
    UnseenMail::Failure searchUnseen(UnseenMail& result);
    void logOut();

    QByteArray nextTag();
    bool send(const QByteArray& bytes);
    Read readResponse(imap::Response& response);
    // Reads up to the tagged response of `tag`, handing every untagged one to `untagged`.
    Read readTagged(const QByteArray& tag, imap::Response& tagged,
                    const std::function<void(const imap::Response&)>& untagged = {});
    bool askCapabilities();
    // Waits one slice at most; false when the time is up or a stop was asked.
    bool sliceLeft(const QDeadlineTimer& wait);
    QDeadlineTimer waitDeadline(int ms) const;
    bool stopping() const { return stopRequested && stopRequested(); }

    ImapServer server;
    ImapLimits limits;
    std::function<bool()> stopRequested;
    std::unique_ptr<QSslSocket> socket;
    std::unique_ptr<imap::ResponseReader> reader;
    QDeadlineTimer mailboxDeadline;
    QSet<QByteArray> capabilitySet;
    int tagNumber = 0;
    bool encrypted = false;
    bool stopped = false;
};
