#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A small IMAP server on 127.0.0.1 (ephemeral port) for the demo and for the faults a real
// server does not produce. It knows LOGIN (quoted strings, atoms and literals, synchronising or
// not), CAPABILITY, EXAMINE/SELECT INBOX, SEARCH and UID SEARCH UNSEEN, NOOP and LOGOUT, and
// records every command it receives.
class ImapResponder : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        Silent,               // the connection is accepted and nothing is ever sent
        StallAfterGreeting,   // the greeting, then no answer to anything
        CloseAfterGreeting,   // the greeting, then the connection is closed
        GreetingWithoutOk,    // "* NO ..." instead of the greeting
        ByeGreeting,          // "* BYE ..." and the connection closed
        LoginBad,             // LOGIN answered BAD
        LoginBye,             // LOGIN answered "* BYE" and the connection closed
        ExamineNo,            // EXAMINE and SELECT answered NO
        ExamineDropped,       // the connection closed when EXAMINE arrives
        UntaggedBeforeSearch, // other untagged data before and after the SEARCH reply
        HugeLine,             // the SEARCH reply is a single 2 MB line
        SearchDropped,        // the connection closed when SEARCH arrives
        SearchNo,             // SEARCH answered NO
    };
    Q_ENUM(Fault)

    // One command as received: the tag, the command name upper-cased ("UID SEARCH" for UID
    // commands) and its arguments decoded (quoted strings unescaped, literals as their bytes).
    struct Command {
        int connection = 0; // counted from 1
        QByteArray tag;
        QByteArray name;
        QList<QByteArray> arguments;
    };

    explicit ImapResponder(QObject* parent = nullptr);
    ~ImapResponder() override;

    bool start();
    quint16 port() const;

    // A mailbox: its login name and password, and the UIDs of its unseen messages (the message
    // numbers of SEARCH are 1 to their count).
    void setMailbox(const QByteArray& login, const QByteArray& password,
                    const QList<quint32>& unseenUids, quint32 uidValidity = 1);
    void setFault(Fault fault) { currentFault = fault; }
    // The capability list after "IMAP4rev1" (default "AUTH=PLAIN"); add "LITERAL+" or
    // "LOGINDISABLED" to see what the client does with them.
    void setCapabilities(const QByteArray& capabilities) { extraCapabilities = capabilities; }

    QList<Command> commands() const { return received; }
    QList<QByteArray> commandNames() const;
    int connectionCount() const { return connectionsSeen; }
    void clear();

signals:
    void commandReceived(const QByteArray& name);

private:
    struct Connection;
    struct Mailbox {
        QByteArray password;
        QList<quint32> unseenUids;
        quint32 uidValidity = 1;
    };

    void accept();
    void readCommands(Connection* connection);
    void answer(Connection* connection, const Command& command);
    void answerLogin(Connection* connection, const Command& command);
    void answerExamine(Connection* connection, const Command& command);
    void answerSearch(Connection* connection, const Command& command, bool byUid);
    void close(Connection* connection);
    QByteArray capabilityLine() const;

    QTcpServer server;
    QList<Connection*> connections;
    QHash<QByteArray, Mailbox> mailboxes;
    QList<Command> received;
    QByteArray extraCapabilities = "AUTH=PLAIN";
    Fault currentFault = Fault::None;
    int connectionsSeen = 0;
};
