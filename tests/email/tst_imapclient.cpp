/*
 * Runs the IMAP client through BlockingCheck::run against an ImapResponder on 127.0.0.1. Each test
 * then compares the check's result with what the responder recorded: command names, tags and
 * arguments. Every slot starts a fresh responder and sets its mailbox, capabilities and injected
 * Fault before running the check. Data tables pair each fault or input with the expected Failure
 * and command list, so one body covers many kinds of server misbehaviour.
 */
#include "blockingcheck.h"
#include "imapresponder.h"

#include <QTcpServer>
#include <QTest>

#include <atomic>

using Failure = UnseenMail::Failure;
using Fault = ImapResponder::Fault;

// Registering the enums lets QTest carry them as data columns and read them back with QFETCH.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Fault)

// The IMAP dialogue against the simulator's responder: what is sent, and every way a server can
// fail that a real one will not show on demand.
class TestImapClient : public QObject {
    Q_OBJECT

    ImapServer serverOf(const ImapResponder& responder) const {
        // Only host and port are set; every other ImapServer field keeps its default.
        ImapServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = responder.port();
        return server;
    }

private slots:
    void countsTheUnseenOfInboxReadOnly_data() {
        QTest::addColumn<QList<quint32>>("unseen");
        QTest::addColumn<Fault>("fault");
        QList<quint32> many;
        // 5000 even UIDs, from 2 to 10000, give a SEARCH reply far longer than one small read.
        for (quint32 uid = 1; uid <= 5000; ++uid)
            many.append(uid * 2);
        // Nothing unseen is still a success, with an empty UID list.
        QTest::newRow("none") << QList<quint32>() << Fault::None;
        QTest::newRow("two") << QList<quint32>({4, 8}) << Fault::None;
        QTest::newRow("5000") << many << Fault::None;
        // Other untagged lines around the search must not be taken as results.
        QTest::newRow("other untagged data around the search")
            << QList<quint32>({4, 8}) << Fault::UntaggedBeforeSearch;
    }
    void countsTheUnseenOfInboxReadOnly() {
        QFETCH(QList<quint32>, unseen);
        QFETCH(Fault, fault);
        ImapResponder responder;
        QVERIFY(responder.start());
        // 77 is the UIDVALIDITY the responder reports; the check must return it unchanged.
        responder.setMailbox("camille", "secret", unseen, 77);
        responder.setFault(fault);

        const BlockingCheck check = BlockingCheck::run(
            serverOf(responder), QStringLiteral("camille"), QStringLiteral("secret"));
        // Checked first, because a check that never ended has no meaningful result.
        QVERIFY(check.finished);
        QCOMPARE(check.result.failure, Failure::None);
        QCOMPARE(check.result.unseenUids, unseen);
        QCOMPARE(check.result.uidValidity, 77u);
        // QTRY_ waits because LOGOUT may be recorded after the check returns. The exact list shows
        // the mailbox is opened read-only with EXAMINE, and nothing but UID SEARCH follows.
        QTRY_COMPARE(responder.commandNames(),
                     QList<QByteArray>({"CAPABILITY", "LOGIN", "EXAMINE", "UID SEARCH", "LOGOUT"}));
        const QList<ImapResponder::Command> commands = responder.commands();
        // By the order just checked, at(2) is EXAMINE and at(3) is the search.
        QCOMPARE(commands.at(2).arguments, QList<QByteArray>({"INBOX"}));
        QCOMPARE(commands.at(3).arguments, QList<QByteArray>({"UNSEEN"}));
        // Tags start at a001 and go up by one for each command.
        QCOMPARE(QByteArrayList({commands.at(0).tag, commands.at(1).tag}),
                 QByteArrayList({"a001", "a002"}));
    }

    // Each password reaches the server as its exact UTF-8 bytes, as a quoted string or as a
    // literal, whether the server takes literals without asking (LITERAL+) or not.
    void passwordsArriveExactly_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("literalPlus");
        // Quotes, backslashes, braces, % and *, non-ASCII characters and the empty string each
        // test a different choice between a quoted string and a literal.
        const QString passwords[] = {QStringLiteral("mot de passe"),
                                     QStringLiteral("gu\"il\"lemets"),
                                     QStringLiteral("anti\\slash"),
                                     QStringLiteral("café"),
                                     QStringLiteral("100€"),
                                     QStringLiteral("{5}"),
                                     QStringLiteral("50%*"),
                                     QStringLiteral("p\"a<s&é€ '"),
                                     QString()};
        for (const QString& password : passwords) {
            // Each password runs twice: LITERAL+ decides whether the client must wait for a
            // continuation before it sends a literal.
            QTest::addRow("%s", qPrintable(password)) << password << false;
            QTest::addRow("%s, LITERAL+", qPrintable(password)) << password << true;
        }
    }
    void passwordsArriveExactly() {
        QFETCH(QString, password);
        QFETCH(bool, literalPlus);
        ImapResponder responder;
        QVERIFY(responder.start());
        responder.setCapabilities(literalPlus ? "LITERAL+ AUTH=PLAIN" : "AUTH=PLAIN");
        // The responder compares UTF-8 bytes, so login succeeds only if they arrive unchanged.
        responder.setMailbox("camille", password.toUtf8(), {3});

        const BlockingCheck check =
            BlockingCheck::run(serverOf(responder), QStringLiteral("camille"), password);
        QCOMPARE(check.result.failure, Failure::None);
        QCOMPARE(check.result.count(), 1);
        // at(1) follows CAPABILITY; its arguments are the bytes as the responder read them, once
        // quoting or literal framing is gone.
        const ImapResponder::Command login = responder.commands().at(1);
        QCOMPARE(login.name, QByteArray("LOGIN"));
        QCOMPARE(login.arguments, QList<QByteArray>({"camille", password.toUtf8()}));
    }

    // A line break or NUL would end the command early and let the rest pass for another one:
    // such credentials do not leave the program.
    void lineBreaksAreNeverSent_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("CR in password") << QStringLiteral("camille") << QStringLiteral("a\rb");
        // The LF row carries a whole second command after the line break.
        QTest::newRow("LF in password")
            << QStringLiteral("camille") << QStringLiteral("x\r\na9 DELETE INBOX");
        QTest::newRow("NUL in password")
            << QStringLiteral("camille") << QString(QStringLiteral("a") + QChar(u'\0'));
        QTest::newRow("LF in name") << QStringLiteral("cam\nille") << QStringLiteral("secret");
    }
    void lineBreaksAreNeverSent() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        ImapResponder responder;
        QVERIFY(responder.start());
        const BlockingCheck check = BlockingCheck::run(serverOf(responder), login, password);
        // LoginRejected with a connection count of zero: the check refuses before connecting at
        // all.
        QCOMPARE(check.result.failure, Failure::LoginRejected);
        QCOMPARE(responder.connectionCount(), 0);
    }

    // Every failure is named, and nothing is sent after the step that failed.
    void failuresStopTheDialogue_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QList<QByteArray>>("commands");
        const QString good = QStringLiteral("secret");
        const QByteArray plain = "AUTH=PLAIN";
        using L = QList<QByteArray>;
        // An empty command list means the check gives up before sending anything when the greeting
        // is missing, lacks OK, or is BYE.
        QTest::newRow("never greets")
            << Fault::Silent << plain << good << Failure::NoGreeting << L();
        QTest::newRow("greets without OK")
            << Fault::GreetingWithoutOk << plain << good << Failure::NoGreeting << L();
        QTest::newRow("greets with BYE")
            << Fault::ByeGreeting << plain << good << Failure::NoGreeting << L();
        // CAPABILITY is recorded but never answered; replyMs below bounds the wait.
        QTest::newRow("stalls after the greeting") << Fault::StallAfterGreeting << plain << good
                                                   << Failure::Communication << L({"CAPABILITY"});
        QTest::newRow("closes after the greeting")
            << Fault::CloseAfterGreeting << plain << good << Failure::Communication << L();
        // No fault is needed here: the responder itself refuses the wrong password.
        QTest::newRow("wrong password") << Fault::None << plain << QStringLiteral("faux")
                                        << Failure::LoginRejected << L({"CAPABILITY", "LOGIN"});
        QTest::newRow("LOGIN answered BAD") << Fault::LoginBad << plain << good
                                            << Failure::LoginRejected << L({"CAPABILITY", "LOGIN"});
        // BYE in answer to LOGIN is a lost connection rather than a refused password, hence
        // Communication.
        QTest::newRow("LOGIN answered BYE") << Fault::LoginBye << plain << good
                                            << Failure::Communication << L({"CAPABILITY", "LOGIN"});
        // With LOGINDISABLED and no STARTTLS, the password is not sent in clear, and the dialogue
        // stops after CAPABILITY.
        QTest::newRow("login disabled, no TLS offered")
            << Fault::None << QByteArray("AUTH=PLAIN LOGINDISABLED") << good
            << Failure::CleartextRefused << L({"CAPABILITY"});
        QTest::newRow("EXAMINE answered NO")
            << Fault::ExamineNo << plain << good << Failure::MailboxRefused
            << L({"CAPABILITY", "LOGIN", "EXAMINE"});
        QTest::newRow("dropped at EXAMINE")
            << Fault::ExamineDropped << plain << good << Failure::MailboxLost
            << L({"CAPABILITY", "LOGIN", "EXAMINE"});
        // A 2 MB line is larger than the reader accepts, and the search ends as failed.
        QTest::newRow("2 MB line") << Fault::HugeLine << plain << good << Failure::SearchFailed
                                   << L({"CAPABILITY", "LOGIN", "EXAMINE", "UID SEARCH"});
        QTest::newRow("dropped at SEARCH")
            << Fault::SearchDropped << plain << good << Failure::SearchFailed
            << L({"CAPABILITY", "LOGIN", "EXAMINE", "UID SEARCH"});
        QTest::newRow("SEARCH answered NO")
            << Fault::SearchNo << plain << good << Failure::SearchFailed
            << L({"CAPABILITY", "LOGIN", "EXAMINE", "UID SEARCH"});
    }
    void failuresStopTheDialogue() {
        QFETCH(Fault, fault);
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, password);
        QFETCH(Failure, failure);
        QFETCH(QList<QByteArray>, commands);
        ImapResponder responder;
        QVERIFY(responder.start());
        responder.setMailbox("camille", "secret", {5, 6});
        responder.setFault(fault);
        responder.setCapabilities(capabilities);
        ImapLimits limits;
        // 1.5 s per reply keeps the stalling rows short.
        limits.replyMs = 1500;

        const BlockingCheck check =
            BlockingCheck::run(serverOf(responder), QStringLiteral("camille"), password, limits);
        QVERIFY(check.finished);
        QCOMPARE(check.result.failure, failure);
        // No partial result: any failure yields zero UIDs.
        QCOMPARE(check.result.count(), 0);
        // Whatever reached the server has been recorded once the connection is gone.
        QTRY_COMPARE(responder.commandNames(), commands);
    }

    // Listening and then closing the probe leaves a loopback port with no listener, so the
    // connection is refused.
    void unreachableServer() {
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        ImapServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = closedPort;
        const BlockingCheck check =
            BlockingCheck::run(server, QStringLiteral("camille"), QStringLiteral("secret"));
        QCOMPARE(check.result.failure, Failure::Unreachable);
    }

    // A stalled server holds a check for at most the mailbox's time, whatever the wait of one
    // reply; and a stop request ends any wait within a slice.
    void stalledServerIsLeftInTime_data() {
        QTest::addColumn<bool>("stopAsked");
        QTest::newRow("mailbox time runs out") << false;
        QTest::newRow("stop asked") << true;
    }
    void stalledServerIsLeftInTime() {
        QFETCH(bool, stopAsked);
        ImapResponder responder;
        QVERIFY(responder.start());
        responder.setFault(Fault::StallAfterGreeting);
        ImapLimits limits;
        // Connect and reply waits are ten minutes, so only the mailbox time or the stop request
        // can end the check within the 60 s bound below.
        limits.connectMs = 600000;
        limits.replyMs = 600000;
        // With stopAsked the mailbox time is ten minutes too, so only the stop can end that row in
        // time.
        limits.mailboxMs = stopAsked ? 600000 : 1000;
        // Atomic because it is written by the signal handler and read by the stop callback passed
        // to the check.
        std::atomic<bool> stop = false;
        if (stopAsked) {
            // The stop is raised only once CAPABILITY has arrived, so the check is already waiting
            // on the stalled reply.
            connect(&responder, &ImapResponder::commandReceived, this,
                    [&stop](const QByteArray& name) {
                        if (name == "CAPABILITY")
                            stop = true;
                    });
        }

        const BlockingCheck check =
            BlockingCheck::run(serverOf(responder), QStringLiteral("camille"),
                               QStringLiteral("secret"), limits, [&stop] { return stop.load(); });
        QVERIFY(check.finished);
        // Stopped versus Communication shows which limit ended the wait.
        QCOMPARE(check.result.failure, stopAsked ? Failure::Stopped : Failure::Communication);
        // On failure the message shows the elapsed milliseconds.
        QVERIFY2(check.elapsedMs < 60000, qPrintable(QString::number(check.elapsedMs)));
    }
};

// QCoreApplication gives the responder and the sockets the event loop they need.
QTEST_GUILESS_MAIN(TestImapClient)
#include "tst_imapclient.moc"
