/*
 * Plays a small IMAP server on a local port for the unread-mail counter. Each accepted socket gets
 * a Connection; readCommands frames complete commands from its bytes, logs each one and hands it
 * to answer, which dispatches by command name. Within a connection, LOGIN sets the login that
 * EXAMINE and SELECT require, and those set the selected flag that SEARCH requires. currentFault,
 * shared by all connections, swaps the greeting or a given answer for a failure, and
 * extraCapabilities feeds every capability list.
 */
#include "imapresponder.h"

#include <QPointer>
#include <QTcpSocket>

#include <cctype>
#include <functional>

namespace {

// A client that never ends its command is cut off here.
constexpr qsizetype kMaxCommand = 64 * 1024;
// The number of '7' digits in the single oversized number that the HugeLine fault writes into a
// SEARCH line: 2 MiB.
constexpr qsizetype kHugeLineBytes = 2 * 1024 * 1024;

// A literal announcement ("{12}" or "{12+}") closing the line [start, end); its length and
// whether it waits for our go-ahead.
struct Literal {
    // A length of -1 means no usable literal closes the line, which makes that line the end of the
    // command.
    qsizetype length = -1;
    bool synchronising = true;
};
Literal literalAtEnd(const QByteArray& bytes, qsizetype start, qsizetype end) {
    Literal literal;
    // An announcement needs at least three bytes, as in "{n}", and must end with '}'.
    if (end - start < 3 || bytes.at(end - 1) != '}')
        return literal;
    qsizetype digitsEnd = end - 1;
    // A '+' before the brace marks the non-synchronising form, which gets no go-ahead.
    if (bytes.at(digitsEnd - 1) == '+') {
        literal.synchronising = false;
        --digitsEnd;
    }
    const qsizetype open = bytes.lastIndexOf('{', digitsEnd - 1);
    // A brace that lies before the line start, or with no digits between it and '}' (as in "{}" or
    // "{+}"), is not an announcement.
    if (open < start || open + 1 == digitsEnd)
        return literal;
    bool ok = false;
    const qlonglong length = bytes.mid(open + 1, digitsEnd - open - 1).toLongLong(&ok);
    // Lengths over kMaxCommand are refused, so a line ending in "{70000}" ends the command instead
    // of waiting for 70000 bytes.
    if (ok && length >= 0 && length <= kMaxCommand)
        literal.length = qsizetype(length);
    return literal;
}

bool isAtomChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && !QByteArray("(){%*\"\\]").contains(c);
}

// The words of a whole command (literals inline, final line end removed). An argument that is
// neither a quoted string, a literal nor a clean atom makes `clean` false.
QList<QByteArray> words(const QByteArray& text, bool& clean) {
    QList<QByteArray> result;
    clean = true;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.at(at) == ' ') {
            ++at;
            continue;
        }
        QByteArray word;
        if (text.at(at) == '"') {
            ++at;
            while (at < text.size() && text.at(at) != '"') {
                // A backslash takes the next byte literally, so "a\"b" reads as a"b. An unclosed
                // quote takes the rest of the text.
                if (text.at(at) == '\\' && at + 1 < text.size())
                    ++at;
                word += text.at(at++);
            }
            ++at;
        } else if (text.at(at) == '{') {
            // The literal's bytes start after the line end that follows its brace, and the word
            // takes exactly the announced count, so a literal may hold spaces, quotes or line
            // breaks.
            const qsizetype close = text.indexOf('}', at);
            const qsizetype dataStart = text.indexOf('\n', close) + 1;
            bool ok = false;
            const qsizetype length =
                text.mid(at + 1, close - at - 1).replace("+", "").toLongLong(&ok);
            // A brace that does not announce a readable length stops the split and marks the
            // command unclean.
            if (close < 0 || dataStart <= 0 || !ok) {
                clean = false;
                break;
            }
            word = text.mid(dataStart, length);
            at = dataStart + length;
        } else {
            // An atom runs to the next space. Any byte outside isAtomChar marks the command
            // unclean but is still kept in the word.
            while (at < text.size() && text.at(at) != ' ') {
                if (!isAtomChar(text.at(at)))
                    clean = false;
                word += text.at(at++);
            }
        }
        result.append(word);
    }
    return result;
}

// Builds an untagged SEARCH line from count numbers; with none it is just "* SEARCH\r\n".
QByteArray numbers(qsizetype count, const std::function<quint32(qsizetype)>& number) {
    QByteArray line = "* SEARCH";
    for (qsizetype i = 0; i < count; ++i)
        line += ' ' + QByteArray::number(number(i));
    return line + "\r\n";
}

} // namespace

struct ImapResponder::Connection {
    int number = 0;
    QPointer<QTcpSocket> socket;
    QByteArray pending;
    int literalsPrompted = 0; // go-aheads sent for the command being received
    QByteArray login;         // the mailbox logged in, if any
    bool selected = false;
};

ImapResponder::ImapResponder(QObject* parent)
    : QObject(parent) {
    connect(&server, &QTcpServer::newConnection, this, &ImapResponder::accept);
}

ImapResponder::~ImapResponder() {
    for (Connection* connection : std::as_const(connections)) {
        // Each socket's signals are cut from this before its Connection is deleted, so they no
        // longer reach the lambdas that hold the deleted Connection.
        if (connection->socket)
            connection->socket->disconnect(this);
        delete connection;
    }
}

bool ImapResponder::start() {
    // A second call keeps the port already bound. Port 0 lets the system pick a free one.
    return server.isListening() || server.listen(QHostAddress::LocalHost, 0);
}

quint16 ImapResponder::port() const {
    return server.serverPort();
}

void ImapResponder::setMailbox(const QByteArray& login, const QByteArray& password,
                               const QList<quint32>& unseenUids, quint32 uidValidity) {
    // Replaces any earlier mailbox with the same login.
    mailboxes.insert(login, {password, unseenUids, uidValidity});
}

QList<QByteArray> ImapResponder::commandNames() const {
    QList<QByteArray> names;
    for (const Command& command : received)
        names.append(command.name);
    return names;
}

void ImapResponder::clear() {
    // Also restarts the connection numbering, so the next accepted connection is number 1 again.
    // Connections already open keep their numbers.
    received.clear();
    connectionsSeen = 0;
}

QByteArray ImapResponder::capabilityLine() const {
    return "IMAP4rev1 " + extraCapabilities;
}

void ImapResponder::accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto* connection = new Connection;
        // Connections are numbered from 1 in accept order. Each logged Command carries this
        // number, so tests can tell sessions apart.
        connection->number = ++connectionsSeen;
        connection->socket = socket;
        connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, connection] { readCommands(connection); });
        // Queued: a connection closed while one of its commands is being answered goes after.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, connection] { close(connection); },
            Qt::QueuedConnection);
        // The fault in force at accept time picks the greeting. Silent sends nothing but still
        // reads commands, and any fault not listed here gets the normal OK greeting.
        switch (currentFault) {
        case Fault::Silent:
            break;
        case Fault::GreetingWithoutOk:
            socket->write("* NO Service unavailable\r\n");
            break;
        case Fault::ByeGreeting:
            socket->write("* BYE Too many connections\r\n");
            socket->disconnectFromHost();
            break;
        case Fault::CloseAfterGreeting:
            socket->write("* OK Ready\r\n");
            socket->disconnectFromHost();
            break;
        default:
            socket->write("* OK [CAPABILITY " + capabilityLine() +
                          "] Kivano IMAP simulator ready.\r\n");
            break;
        }
    }
}

// Frames whole commands: a line closed by a literal announcement goes on after the literal's
// bytes; a synchronising literal gets its go-ahead first.
void ImapResponder::readCommands(Connection* connection) {
    if (!connection->socket)
        return;
    connection->pending += connection->socket->readAll();
    // The loop runs because one read can hold several commands. It stops once an answer has closed
    // or aborted the socket.
    while (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState) {
        qsizetype lineStart = 0;
        int literalsSeen = 0;
        qsizetype commandEnd = -1;
        while (true) {
            const qsizetype lineEnd = connection->pending.indexOf('\n', lineStart);
            if (lineEnd < 0)
                break;
            // An optional CR is stripped so that literal detection sees the last visible byte of
            // the line; lines ending in a bare LF are accepted too.
            const qsizetype end = lineEnd > lineStart && connection->pending.at(lineEnd - 1) == '\r'
                                      ? lineEnd - 1
                                      : lineEnd;
            const Literal literal = literalAtEnd(connection->pending, lineStart, end);
            if (literal.length < 0) {
                commandEnd = lineEnd;
                break;
            }
            ++literalsSeen;
            // The literal's bytes are not all here yet, so framing waits for more.
            // literalsPrompted counts the go-aheads already sent for this command, so rescanning
            // it on the next read does not send "+ OK" twice.
            if (connection->pending.size() < lineEnd + 1 + literal.length) {
                if (literal.synchronising && connection->literalsPrompted < literalsSeen) {
                    connection->socket->write("+ OK\r\n");
                    ++connection->literalsPrompted;
                }
                break;
            }
            // Skips the literal's bytes and goes on with the line that follows them. For "a LOGIN
            // {3}\r\nbob {6}\r\nsecret\r\n" the command ends at the final CRLF.
            lineStart = lineEnd + 1 + literal.length;
        }
        if (commandEnd < 0) {
            // An unfinished command longer than kMaxCommand aborts the connection instead of being
            // buffered without bound.
            if (connection->pending.size() > kMaxCommand)
                connection->socket->abort();
            return;
        }
        QByteArray text = connection->pending.left(commandEnd);
        if (text.endsWith('\r'))
            text.chop(1);
        connection->pending.remove(0, commandEnd + 1);
        connection->literalsPrompted = 0;

        bool clean = true;
        QList<QByteArray> parts = words(text, clean);
        Command command;
        command.connection = connection->number;
        if (!parts.isEmpty())
            command.tag = parts.takeFirst();
        if (!parts.isEmpty())
            command.name = parts.takeFirst().toUpper();
        // UID prefixes the real command, so "a uid search unseen" is logged as "UID SEARCH" with
        // the argument "unseen".
        if (command.name == "UID" && !parts.isEmpty())
            command.name += ' ' + parts.takeFirst().toUpper();
        command.arguments = parts;
        // Every framed command is logged and signalled before it is answered, including commands
        // that a fault leaves unanswered.
        received.append(command);
        emit commandReceived(command.name);
        // Only LOGIN is refused for unclean words; other commands are answered whatever their
        // arguments.
        if (!clean && command.name == "LOGIN") {
            connection->socket->write(command.tag + " BAD Invalid characters in atom\r\n");
            continue;
        }
        answer(connection, command);
    }
}

void ImapResponder::answer(Connection* connection, const Command& command) {
    QTcpSocket* socket = connection->socket;
    // Under this fault, commands after the greeting are logged but get no reply.
    if (currentFault == Fault::StallAfterGreeting)
        return;
    const QByteArray& name = command.name;
    if (name == "CAPABILITY") {
        socket->write("* CAPABILITY " + capabilityLine() + "\r\n" + command.tag +
                      " OK Capability completed.\r\n");
    } else if (name == "LOGIN") {
        answerLogin(connection, command);
    } else if (name == "EXAMINE" || name == "SELECT") {
        answerExamine(connection, command);
    } else if (name == "SEARCH" || name == "UID SEARCH") {
        answerSearch(connection, command, name == "UID SEARCH");
    } else if (name == "NOOP") {
        socket->write(command.tag + " OK NOOP completed.\r\n");
    } else if (name == "LOGOUT") {
        socket->write("* BYE Logging out\r\n" + command.tag + " OK Logout completed.\r\n");
        socket->disconnectFromHost();
    } else {
        socket->write(command.tag + " BAD Error in IMAP command " + name +
                      ": Unknown command.\r\n");
    }
}

void ImapResponder::answerLogin(Connection* connection, const Command& command) {
    QTcpSocket* socket = connection->socket;
    if (currentFault == Fault::LoginBad) {
        socket->write(command.tag + " BAD Error in IMAP command LOGIN\r\n");
        return;
    }
    if (currentFault == Fault::LoginBye) {
        socket->write("* BYE Server shutting down.\r\n");
        socket->disconnectFromHost();
        return;
    }
    // LOGINDISABLED among the extra capabilities refuses every login, before the arguments are
    // looked at.
    if (extraCapabilities.split(' ').contains("LOGINDISABLED")) {
        socket->write(command.tag +
                      " NO [PRIVACYREQUIRED] Plaintext authentication disallowed on non-secure "
                      "(SSL/TLS) connections.\r\n");
        return;
    }
    // LOGIN takes exactly a user and a password. A wrong count gets the same "Invalid characters"
    // answer.
    if (command.arguments.size() != 2) {
        socket->write(command.tag + " BAD Invalid characters in atom\r\n");
        return;
    }
    const auto mailbox = mailboxes.constFind(command.arguments.at(0));
    // An unknown login and a wrong password get the same answer.
    if (mailbox == mailboxes.cend() || mailbox->password != command.arguments.at(1)) {
        socket->write(command.tag + " NO [AUTHENTICATIONFAILED] Authentication failed.\r\n");
        return;
    }
    connection->login = command.arguments.at(0);
    socket->write(command.tag + " OK [CAPABILITY " + capabilityLine() + "] Logged in\r\n");
}

void ImapResponder::answerExamine(Connection* connection, const Command& command) {
    QTcpSocket* socket = connection->socket;
    // The login check comes before the faults, so ExamineDropped and ExamineNo only apply to a
    // logged-in connection.
    if (connection->login.isEmpty()) {
        socket->write(command.tag + " BAD Command not valid in this state\r\n");
        return;
    }
    if (currentFault == Fault::ExamineDropped) {
        socket->abort();
        return;
    }
    if (currentFault == Fault::ExamineNo) {
        socket->write(command.tag + " NO Mailbox doesn't exist: INBOX\r\n");
        return;
    }
    // The mailbox name that was sent is not read; the mailbox set for the logged-in login is used.
    const Mailbox& mailbox = mailboxes[connection->login];
    connection->selected = true;
    // EXISTS is one more than the unseen count, so three unseen uids give "* 4 EXISTS".
    const QByteArray count = QByteArray::number(mailbox.unseenUids.size() + 1);
    socket->write("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* " + count +
                  " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY " +
                  QByteArray::number(mailbox.uidValidity) + "] UIDs valid\r\n" + command.tag +
                  (command.name == "SELECT" ? " OK [READ-WRITE] Select completed.\r\n"
                                            : " OK [READ-ONLY] Examine completed.\r\n"));
}

void ImapResponder::answerSearch(Connection* connection, const Command& command, bool byUid) {
    QTcpSocket* socket = connection->socket;
    if (!connection->selected) {
        socket->write(command.tag + " BAD No mailbox selected\r\n");
        return;
    }
    switch (currentFault) {
    case Fault::SearchDropped:
        socket->abort();
        return;
    case Fault::SearchNo:
        socket->write(command.tag + " NO Search failed\r\n");
        return;
    case Fault::HugeLine:
        socket->write("* SEARCH " + QByteArray(kHugeLineBytes, '7') + "\r\n" + command.tag +
                      " OK Search completed.\r\n");
        return;
    default:
        break;
    }
    // Plain SEARCH answers sequence numbers 1..n and UID SEARCH answers the stored uids. With uids
    // 17 and 42 these give "* SEARCH 1 2" and "* SEARCH 17 42". The search criteria are never
    // read.
    const QList<quint32>& uids = mailboxes[connection->login].unseenUids;
    const QByteArray found =
        numbers(uids.size(), [&](qsizetype i) { return byUid ? uids.at(i) : quint32(i + 1); });
    if (currentFault == Fault::UntaggedBeforeSearch) {
        // Surrounds the normal result with untagged EXISTS, RECENT, FETCH and OK lines, plus one
        // more EXISTS after it, before the tagged OK.
        socket->write("* 4 EXISTS\r\n* 1 RECENT\r\n* 3 FETCH (FLAGS (\\Seen))\r\n"
                      "* OK [UNSEEN 2] First unseen.\r\n" +
                      found + "* 9 EXISTS\r\n" + command.tag + " OK Search completed.\r\n");
        return;
    }
    socket->write(found + command.tag + " OK Search completed.\r\n");
}

void ImapResponder::close(Connection* connection) {
    // This runs queued after disconnected, so it does not delete a Connection while readCommands
    // for that connection is still running. The socket itself is left to deleteLater.
    connections.removeOne(connection);
    if (connection->socket)
        connection->socket->deleteLater();
    delete connection;
}
