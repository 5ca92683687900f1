/*
 * Runs one blocking IMAP session to list the unseen messages of INBOX. The steps are: connect with
 * implicit TLS or plain TCP, read the greeting, ask CAPABILITY, run STARTTLS and LOGIN unless
 * pre-authenticated, EXAMINE INBOX, UID SEARCH UNSEEN, then LOGOUT. Every wait is cut into slices
 * of limits.sliceMs so the stop callback is polled between them. Each wait is also bounded by its
 * own limit and by the mailbox deadline set when the check starts. Responses come from a
 * ResponseReader fed from the socket in chunks of at most kReadChunk bytes.
 */
#include "imapclient.h"

#include "imapwire.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

using Failure = UnseenMail::Failure;
using imap::Response;

namespace {

// Bytes taken from the socket at a time; the socket keeps little more than that, so a server
// sending without end fills neither its buffer nor ours past the response limit.
constexpr qint64 kReadChunk = 64 * 1024;

} // namespace

// Nothing connects here. Each checkUnseen call opens and drops its own socket.
ImapClient::ImapClient(ImapServer server, ImapLimits limits, std::function<bool()> stopRequested)
    : server(std::move(server))
    , limits(limits)
    , stopRequested(std::move(stopRequested)) {}

ImapClient::~ImapClient() = default;

// Resets all per-session state (tag counter, capabilities, reader, flags), so one client can run
// several checks in turn. The mailbox deadline starts here and covers the whole check.
UnseenMail ImapClient::checkUnseen(const QString& loginName, const QString& password) {
    UnseenMail result;
    stopped = false;
    encrypted = false;
    tagNumber = 0;
    capabilitySet.clear();
    reader = std::make_unique<imap::ResponseReader>();
    mailboxDeadline = QDeadlineTimer(limits.mailboxMs);
    // A line break inside an argument would end the command and start another of the
    // server's choosing: such credentials are never sent.
    if (!imap::isSendable(loginName) || !imap::isSendable(password)) {
        result.failure = Failure::LoginRejected;
        return result;
    }
    // dialogue may report another failure after a stop ended one of its waits, so Stopped
    // overrides it next. Any failure clears the UIDs, so a partial list is never returned. The
    // socket is aborted rather than closed, since LOGOUT, when reached, has already been written.
    result.failure = dialogue(loginName, password, result);
    if (stopped)
        result.failure = Failure::Stopped;
    if (!result.ok())
        result.unseenUids.clear();
    if (socket) {
        socket->abort();
        socket.reset();
    }
    return result;
}

// A PREAUTH greeting skips both STARTTLS and LOGIN. Capabilities are asked in every case.
Failure ImapClient::dialogue(const QString& loginName, const QString& password,
                             UnseenMail& result) {
    if (!connectToServer()) {
        // Handshake errors recorded during connectToHostEncrypted mark a certificate failure
        // rather than an unreachable host.
        if (socket && !socket->sslHandshakeErrors().isEmpty())
            return Failure::TlsFailed;
        return Failure::Unreachable;
    }
    // With implicit TLS the greeting itself arrives encrypted, so the handshake must finish first.
    if (server.implicitTls() && !handshake())
        return Failure::TlsFailed;

    Response greeting;
    // Only an untagged OK or PREAUTH greeting is accepted. BYE, or anything else, gives
    // NoGreeting.
    if (readResponse(greeting) != Read::Line || greeting.kind != Response::Kind::Untagged ||
        (greeting.status != Response::Status::Ok && greeting.status != Response::Status::Preauth))
        return Failure::NoGreeting;
    if (!askCapabilities())
        return Failure::Communication;
    if (greeting.status != Response::Status::Preauth) {
        if (const Failure failure = secureIfOffered(); failure != Failure::None)
            return failure;
        if (const Failure failure = logIn(loginName, password); failure != Failure::None)
            return failure;
    }
    if (const Failure failure = examineInbox(result); failure != Failure::None)
        return failure;
    if (const Failure failure = searchUnseen(result); failure != Failure::None)
        return failure;
    logOut();
    return Failure::None;
}

bool ImapClient::connectToServer() {
    // Each connection gets a fresh socket with a capped read buffer. It uses the default TLS
    // configuration, plus any extra authorities, and requires the peer to verify.
    socket = std::make_unique<QSslSocket>();
    socket->setReadBufferSize(kReadChunk);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!server.extraAuthorities.isEmpty())
        configuration.addCaCertificates(server.extraAuthorities);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(configuration);
    if (server.implicitTls())
        socket->connectToHostEncrypted(server.host, server.port);
    else
        socket->connectToHost(server.host, server.port);

    const QDeadlineTimer wait = waitDeadline(limits.connectMs);
    // Falling back to UnconnectedState means the lookup or the connection failed, so the loop
    // returns at once instead of waiting out the deadline.
    while (socket->state() != QAbstractSocket::ConnectedState) {
        if (socket->state() == QAbstractSocket::UnconnectedState || !sliceLeft(wait))
            return false;
        socket->waitForConnected(int(std::min<qint64>(limits.sliceMs, wait.remainingTime())));
    }
    return true;
}

// With implicit TLS, connectToHostEncrypted has already started encryption, so this only waits.
// The encrypted flag is set only here, and it keeps secureIfOffered from sending STARTTLS on a TLS
// connection.
bool ImapClient::handshake() {
    if (!server.implicitTls())
        socket->startClientEncryption();
    const QDeadlineTimer wait = waitDeadline(limits.replyMs);
    while (!socket->isEncrypted()) {
        // A certificate that does not verify aborts the connection.
        if (socket->state() != QAbstractSocket::ConnectedState || !sliceLeft(wait))
            return false;
        socket->waitForEncrypted(limits.sliceMs);
    }
    encrypted = true;
    return true;
}

Failure ImapClient::secureIfOffered() {
    if (!encrypted && capabilitySet.contains("STARTTLS")) {
        const QByteArray tag = nextTag();
        if (!send(tag + " STARTTLS\r\n"))
            return Failure::Communication;
        Response tagged;
        const Read got = readTagged(tag, tagged);
        if (got != Read::Line)
            return got == Read::Stopped ? Failure::Stopped : Failure::Communication;
        if (tagged.status != Response::Status::Ok)
            return Failure::TlsFailed;
        // Bytes sent before the handshake would be read as if they came over TLS.
        if (reader->buffered() > 0 || socket->bytesAvailable() > 0)
            return Failure::TlsFailed;
        if (!handshake())
            return stopped ? Failure::Stopped : Failure::TlsFailed;
        // What the server offers may change once the connection is private.
        if (!askCapabilities())
            return Failure::Communication;
    }
    // This is checked after any STARTTLS and the refreshed capability list, so a server that lifts
    // LOGINDISABLED once encrypted can still be logged in to.
    if (capabilitySet.contains("LOGINDISABLED"))
        return Failure::CleartextRefused;
    return Failure::None;
}

// Non-literal arguments build up in pending and leave in one write with the final CRLF. Each
// literal flushes what is pending, together with its announcement.
Failure ImapClient::logIn(const QString& loginName, const QString& password) {
    const bool literalPlus = capabilitySet.contains("LITERAL+");
    const QByteArray tag = nextTag();
    QByteArray pending = tag + " LOGIN ";
    Failure refused = Failure::None;

    // A literal ends a part of the command: unless the server takes them without asking, the
    // rest goes once it has answered "+".
    const auto add = [&](const imap::Argument& argument) {
        if (!argument.isLiteral) {
            pending += argument.quoted;
            return true;
        }
        pending += argument.announcement(literalPlus) + "\r\n";
        // std::exchange sends pending and empties it, so the literal's bytes start the next part.
        if (!send(std::exchange(pending, {}))) {
            refused = Failure::Communication;
            return false;
        }
        // Without LITERAL+, untagged lines and other tags are skipped until the server's "+". If
        // the server answers our tag first, it refused the command before the literal was sent.
        while (!literalPlus) {
            Response response;
            const Read got = readResponse(response);
            if (got != Read::Line) {
                refused = got == Read::Stopped ? Failure::Stopped : Failure::Communication;
                return false;
            }
            if (response.kind == Response::Kind::Continuation)
                break;
            if (response.kind == Response::Kind::Tagged && response.tag == tag) {
                refused = Failure::LoginRejected;
                return false;
            }
            if (response.status == Response::Status::Bye) {
                refused = Failure::Communication;
                return false;
            }
        }
        pending += argument.literal;
        return true;
    };
    if (!add(imap::stringArgument(loginName)))
        return refused;
    pending += ' ';
    if (!add(imap::stringArgument(password)))
        return refused;
    if (!send(pending + "\r\n"))
        return Failure::Communication;

    Response tagged;
    const Read got = readTagged(tag, tagged);
    if (got != Read::Line)
        return got == Read::Stopped ? Failure::Stopped : Failure::Communication;
    // Any tagged status other than OK, such as NO or BAD, counts as a rejected login.
    return tagged.status == Response::Status::Ok ? Failure::None : Failure::LoginRejected;
}

// EXAMINE selects the mailbox read-only, so the check leaves the \Seen flags alone. UIDVALIDITY is
// taken from untagged responses as they pass.
Failure ImapClient::examineInbox(UnseenMail& result) {
    const QByteArray tag = nextTag();
    if (!send(tag + " EXAMINE INBOX\r\n"))
        return Failure::MailboxLost;
    Response tagged;
    const Read got = readTagged(tag, tagged, [&result](const Response& response) {
        if (const auto validity = imap::responseCodeNumber(response, "UIDVALIDITY"))
            result.uidValidity = *validity;
    });
    if (got != Read::Line)
        return got == Read::Stopped ? Failure::Stopped : Failure::MailboxLost;
    return tagged.status == Response::Status::Ok ? Failure::None : Failure::MailboxRefused;
}

// The set removes UIDs repeated across several untagged SEARCH lines, and the list is then sorted.
// For example, "7 3" and "3 9" give [3, 7, 9].
Failure ImapClient::searchUnseen(UnseenMail& result) {
    const QByteArray tag = nextTag();
    if (!send(tag + " UID SEARCH UNSEEN\r\n"))
        return Failure::SearchFailed;
    QSet<quint32> uids;
    Response tagged;
    const Read got = readTagged(tag, tagged, [&uids](const Response& response) {
        if (const auto numbers = imap::searchNumbers(response)) {
            for (const quint32 uid : *numbers)
                uids.insert(uid);
        }
    });
    if (got != Read::Line)
        return got == Read::Stopped ? Failure::Stopped : Failure::SearchFailed;
    if (tagged.status != Response::Status::Ok)
        return Failure::SearchFailed;
    result.unseenUids = QList<quint32>(uids.cbegin(), uids.cend());
    std::sort(result.unseenUids.begin(), result.unseenUids.end());
    return Failure::None;
}

// Polite, not awaited: the count is known already.
void ImapClient::logOut() {
    // The wait is at most the smaller of sliceMs and one second, and the server's reply is never
    // read.
    const QByteArray tag = nextTag();
    socket->write(tag + " LOGOUT\r\n");
    socket->waitForBytesWritten(std::min(limits.sliceMs, 1000));
}

// Tags run a001, a002 and so on. rightJustified pads but does not truncate, so the thousandth tag
// is a1000.
QByteArray ImapClient::nextTag() {
    return 'a' + QByteArray::number(++tagNumber).rightJustified(3, '0');
}

// A short write counts as failure. The loop then drains the socket's buffer in slices, so a stop
// request is noticed.
bool ImapClient::send(const QByteArray& bytes) {
    if (socket->write(bytes) != bytes.size())
        return false;
    const QDeadlineTimer wait = waitDeadline(limits.replyMs);
    while (socket->bytesToWrite() > 0) {
        if (socket->state() != QAbstractSocket::ConnectedState || !sliceLeft(wait))
            return false;
        socket->waitForBytesWritten(limits.sliceMs);
    }
    return true;
}

// A complete buffered response is returned before the overflow, connection or deadline checks, so
// a reply that arrived just before the server closed is still read. Stopped is returned only when
// the stop ended the wait, and a timeout gives Failed.
ImapClient::Read ImapClient::readResponse(Response& response) {
    const QDeadlineTimer wait = waitDeadline(limits.replyMs);
    while (true) {
        if (const auto line = reader->takeResponse()) {
            response = imap::parseResponse(*line);
            return Read::Line;
        }
        if (reader->overflowed())
            return Read::Failed;
        if (socket->bytesAvailable() > 0) {
            reader->append(socket->read(kReadChunk));
            continue;
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            return Read::Failed;
        if (!sliceLeft(wait))
            return stopped ? Read::Stopped : Read::Failed;
        socket->waitForReadyRead(limits.sliceMs);
    }
}

// Each readResponse starts a fresh reply budget, capped by the mailbox deadline. Tagged lines for
// other tags and continuations are dropped, and an untagged BYE ends the wait.
ImapClient::Read ImapClient::readTagged(const QByteArray& tag, Response& tagged,
                                        const std::function<void(const Response&)>& untagged) {
    while (true) {
        Response response;
        const Read got = readResponse(response);
        if (got != Read::Line)
            return got;
        if (response.kind == Response::Kind::Tagged && response.tag == tag) {
            tagged = response;
            return Read::Line;
        }
        if (response.kind == Response::Kind::Untagged) {
            if (response.status == Response::Status::Bye) // the server is closing
                return Read::Failed;
            if (untagged)
                untagged(response);
        }
    }
}

// The set is cleared only after the command is sent. The tagged reply is also collected, because
// capabilities can come there as well as in untagged lines.
bool ImapClient::askCapabilities() {
    const QByteArray tag = nextTag();
    if (!send(tag + " CAPABILITY\r\n"))
        return false;
    capabilitySet.clear();
    Response tagged;
    const auto collect = [this](const Response& response) {
        if (const auto names = imap::capabilities(response))
            capabilitySet.unite(*names);
    };
    if (readTagged(tag, tagged, collect) != Read::Line)
        return false;
    collect(tagged);
    return true;
}

// Setting stopped here lets every waiting loop tell a stop apart from a timeout.
bool ImapClient::sliceLeft(const QDeadlineTimer& wait) {
    if (stopping()) {
        stopped = true;
        return false;
    }
    return !wait.hasExpired();
}

// The earlier of the two deadlines wins. With replyMs of 30000 and 5000 ms left on the mailbox
// deadline, the wait gets 5 seconds.
QDeadlineTimer ImapClient::waitDeadline(int ms) const {
    const QDeadlineTimer own(ms);
    return own.deadline() < mailboxDeadline.deadline() ? own : mailboxDeadline;
}
