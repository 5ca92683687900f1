/*
 * Runs ThreadMailChecker against a scripted IMAP responder, a closed port and real Dovecot
 * servers, and checks what it announces, alerts and counts. init gives each test a fresh home for
 * settings and accounts, plus a responder on a local port. The test then stores accounts, builds a
 * Checker that records the thread's signals on the test's thread, and drives cycles one at a time
 * with start and nextCycle. The responder's recorded commands and connection count show what went
 * over the wire, while the Checker's lists show what the user would have been shown.
 */
#include "accounts.h"
#include "dovecotserver.h"
#include "imapresponder.h"
#include "settings.h"
#include "testhome.h"
#include "threadmailchecker.h"
#include "threadregistry.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

using Fault = ImapResponder::Fault;
// Registers the fault enum as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Fault)

namespace {

const QString kCamille = QStringLiteral("camille@orvane.example");

// newEmails as received: the mailbox and its count.
using Announcements = QList<QPair<QString, int>>;

// The checker of one test: cycles an hour apart (a test wakes it for the next one), short
// replies, registered so that the registry stops it whatever happens to the test. What it
// reports is received here, on the test's thread.
struct Checker : QObject {
    // A QPointer, so it turns null once the registry deletes the thread object.
    QPointer<ThreadMailChecker> thread;
    // Handed to the thread through setAdvertisementFlag. It is true by default so cycles run at
    // once; a test sets it false before starting to hold the first cycle back.
    std::shared_ptr<std::atomic<bool>> advertisementSeen =
        std::make_shared<std::atomic<bool>>(true);
    Announcements newEmails;
    QStringList alerts;
    // One entry per unreadTotalChanged. announcesOnlyNewMail shows it is emitted only when the
    // total changes.
    QList<int> totals;
    // Counts cycleEnded; start and nextCycle wait on it.
    int cycles = 0;
    bool waitingForAdvertisement = false;

    // The default argument builds a new thread with the short test timing at each construction; a
    // test passes its own thread to get other limits. All signals are connected before the thread
    // is started, so nothing from the first cycle is lost.
    explicit Checker(ThreadMailChecker* checker = new ThreadMailChecker(timing()))
        : thread(checker) {
        connect(checker, &ThreadMailChecker::newEmails, this,
                [this](const QString& name, int count) {
                    newEmails.append({name, count});
                });
        connect(checker, &ThreadMailChecker::alert, this,
                [this](const QString& text) { alerts.append(text); });
        connect(checker, &ThreadMailChecker::unreadTotalChanged, this,
                [this](int total) { totals.append(total); });
        connect(checker, &ThreadMailChecker::cycleEnded, this, [this] { ++cycles; });
        connect(checker, &ThreadMailChecker::waitingForAdvertisement, this,
                [this] { waitingForAdvertisement = true; });
        // Set before registering, and so before startAll, which means the first cycle already
        // reads the flag.
        thread->setAdvertisementFlag(advertisementSeen);
        ThreadRegistry::registerThread(thread);
    }
    // deleteAll acts on the registry, not on this checker alone. That is why announcesOnlyNewMail
    // closes the first Checker's scope before building a second one.
    ~Checker() override { ThreadRegistry::deleteAll(); }

    // With an hour between cycles the timer never starts a second cycle during a test; only wake
    // does. The 20 ms advertisement wait and the 1.5 s reply limit keep failing cycles short.
    static MailCheckTiming timing() {
        MailCheckTiming timing;
        timing.advertisementWaitMs = 20;
        timing.cycleMs = 3600000;
        timing.imap.replyMs = 1500;
        return timing;
    }
    // Starts the thread; true once its first cycle has ended.
    bool start() {
        ThreadRegistry::startAll();
        // 20 s covers a cycle that waits out its reply limits. qWaitFor processes events, so the
        // queued signals reach the lambdas while it waits.
        return QTest::qWaitFor([&] { return cycles == 1; }, 20000);
    }
    // Runs one more cycle; true once it has ended.
    bool nextCycle() {
        // Read before wake, so a cycle that ends quickly is still counted as the new one.
        const int before = cycles;
        thread->wake();
        return QTest::qWaitFor([&] { return cycles == before + 1; }, 20000);
    }
};

QPair<QString, int> announced(const QString& name, int count) {
    return {name, count};
}

// Written into the test home's settings, which a checker reads when each cycle starts.
void useServer(const QString& host, quint16 port) {
    writeSetting(Setting::ImapHost, host);
    writeSetting(Setting::ImapPort, int(port));
}

// LOGIN user names in the order the responder received them, across every connection and cycle;
// the first argument is the user name.
QList<QByteArray> logins(const ImapResponder& responder) {
    QList<QByteArray> names;
    for (const ImapResponder::Command& command : responder.commands()) {
        if (command.name == "LOGIN")
            names.append(command.arguments.value(0));
    }
    return names;
}

} // namespace

class TestMailChecker : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    // Replaced by init before each test, so recorded commands and connection counts cover one test
    // only.
    std::unique_ptr<ImapResponder> responder;

private slots:
    // The home is created before the server address is written, so the setting lands in this
    // test's home.
    void init() {
        home = std::make_unique<TestHome>();
        responder = std::make_unique<ImapResponder>();
        QVERIFY(responder->start());
        useServer(QStringLiteral("127.0.0.1"), responder->port());
    }
    // Runs after the test's local Checker has been destroyed, so no thread is still talking to the
    // responder when it is reset.
    void cleanup() {
        responder.reset();
        home.reset();
    }

    // Mailboxes with unseen mail are announced under their full name; LOGIN gets the name up to
    // its first "@"; a mailbox without unseen mail is checked and not announced.
    void announcesMailboxesWithUnseenMail() {
        // setMailbox takes the user, the password and the unseen UIDs.
        responder->setMailbox("camille", "s3cret", {11, 12, 13});
        responder->setMailbox("famille", "demo", {});
        responder->setMailbox("jo", "pa ss", {7});
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        saveMailAccount(QStringLiteral("famille@orvane.example"), QStringLiteral("demo"),
                        QStringLiteral("imap"));
        saveMailAccount(QStringLiteral("jo@maison@orvane.example"), QStringLiteral("pa ss"),
                        QStringLiteral("imap"));
        Checker checker;
        QVERIFY(checker.start());
        // A single total of 4 = 3 + 0 + 1, sent once for the whole cycle rather than once per
        // mailbox.
        QCOMPARE(checker.totals, QList<int>({4}));
        // Only mailboxes with unseen mail appear, in account order; the mailbox with an empty list
        // is left out.
        QCOMPARE(checker.newEmails,
                 Announcements({announced(kCamille, 3),
                                announced(QStringLiteral("jo@maison@orvane.example"), 1)}));
        QVERIFY(checker.alerts.isEmpty());
        // The second login shows the empty mailbox was still logged into and checked. The account
        // with two @ signs logs in as the part before the first one.
        QCOMPARE(logins(*responder), QList<QByteArray>({"camille", "famille", "jo"}));
        // Counting never goes through SELECT.
        QVERIFY(!responder->commandNames().contains("SELECT"));
    }

    // The first cycle is held until the shared flag turns true, then runs as usual.
    void waitsForTheAdvertisement() {
        responder->setMailbox("camille", "s3cret", {1});
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        Checker checker;
        *checker.advertisementSeen = false;
        ThreadRegistry::startAll();
        QTRY_VERIFY_WITH_TIMEOUT(checker.waitingForAdvertisement, 10000);
        // While it waits, no cycle ends and no connection is opened.
        QCOMPARE(checker.cycles, 0);
        QCOMPARE(responder->connectionCount(), 0);
        *checker.advertisementSeen = true;
        // No wake is needed: turning the flag on is enough for the waiting cycle to go on.
        QTRY_COMPARE_WITH_TIMEOUT(checker.cycles, 1, 20000);
        QCOMPARE(checker.newEmails, Announcements({announced(kCamille, 1)}));
        QCOMPARE(responder->connectionCount(), 1);
    }

    // Switched off: nothing is sent, the cycles go on (the next one may find it on).
    void switchedOffSendsNothing() {
        responder->setMailbox("camille", "s3cret", {1});
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        // Switched off before the checker starts.
        writeSetting(Setting::NotifyEmails, false);
        Checker checker;
        QVERIFY(checker.start());
        QVERIFY(checker.nextCycle());
        // Two cycles have ended with no connection at all, so a switched-off cycle still emits
        // cycleEnded.
        QCOMPARE(responder->connectionCount(), 0);
        writeSetting(Setting::NotifyEmails, true);
        QVERIFY(checker.nextCycle());
        // The first cycle after switching on announces the mailbox as a first check would.
        QCOMPARE(checker.newEmails, Announcements({announced(kCamille, 1)}));
    }

    // Each cycle works on what the settings hold when it starts.
    void eachCycleTakesTheSettingsOfTheMoment() {
        responder->setMailbox("camille", "s3cret", {1});
        responder->setMailbox("famille", "demo", {2});
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        Checker checker;
        QVERIFY(checker.start());
        // Changed between cycles, on the test's thread, while the checker idles in its hour-long
        // wait.
        removeMailAccount(kCamille);
        saveMailAccount(QStringLiteral("famille@orvane.example"), QStringLiteral("demo"),
                        QStringLiteral("imap"));
        QVERIFY(checker.nextCycle());
        // The earlier announcement stays in the list; the new cycle adds only the new account, and
        // the logins show the removed account was not checked again.
        QCOMPARE(checker.newEmails,
                 Announcements({announced(kCamille, 1),
                                announced(QStringLiteral("famille@orvane.example"), 1)}));
        QCOMPARE(logins(*responder), QList<QByteArray>({"camille", "famille"}));
    }

    // The same unseen mail is announced once; a new message announces the mailbox again with
    // its whole count; a new UIDVALIDITY starts afresh; a new run announces as the first check.
    void announcesOnlyNewMail() {
        // The last argument is the UIDVALIDITY, 5 here; a different value later stands for a
        // rebuilt mailbox.
        responder->setMailbox("camille", "s3cret", {1, 2}, 5);
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        {
            Checker checker;
            QVERIFY(checker.start());
            QCOMPARE(checker.newEmails, Announcements({announced(kCamille, 2)}));
            // The mailbox is rewritten before each cycle, and the next connection is served the
            // new state.
            const auto cycleWith = [&](const QList<quint32>& unseen, quint32 validity) {
                responder->setMailbox("camille", "s3cret", unseen, validity);
                return checker.nextCycle();
            };
            QVERIFY(cycleWith({1, 2}, 5));
            QCOMPARE(checker.newEmails.size(), 1);
            // UID 3 is new, so the mailbox is announced with all 3 unseen messages, not with 1.
            QVERIFY(cycleWith({1, 2, 3}, 5));
            QCOMPARE(checker.newEmails.size(), 2);
            QCOMPARE(checker.newEmails.last(), announced(kCamille, 3));
            QVERIFY(cycleWith({2, 3}, 5)); // one read
            QVERIFY(cycleWith({}, 5));     // all read
            // UID 3 was already announced in the {1, 2, 3} cycle, so its return is not news.
            QVERIFY(cycleWith({3}, 5));    // marked unread again: announced before
            QCOMPARE(checker.newEmails.size(), 2);
            // Same UIDs under a new UIDVALIDITY: what was known is dropped, and UID 3 counts as
            // new.
            QVERIFY(cycleWith({3}, 6)); // the mailbox was rebuilt
            QCOMPARE(checker.newEmails.size(), 3);
            QCOMPARE(checker.newEmails.last(), announced(kCamille, 1));
            // Seven cycles give five totals. The repeat of {1, 2} keeps 2 and the rebuilt {3}
            // keeps 1, and an unchanged total is not sent again.
            QCOMPARE(checker.totals, QList<int>({2, 3, 2, 0, 1}));
        }
        // The new checker starts without the previous one's announced UIDs.
        Checker restarted;
        QVERIFY(restarted.start());
        QCOMPARE(restarted.newEmails, Announcements({announced(kCamille, 1)}));
    }

    // Each row runs two cycles against the same fault. The alert column holds the single alert
    // expected across both cycles.
    void failuresAreToldOnce_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("alert"); // empty: none
        const QString good = QStringLiteral("s3cret");
        // The advertised capabilities. Adding LOGINDISABLED forbids a plaintext LOGIN.
        const QByteArray plain = "AUTH=PLAIN";
        const QString count =
            QStringLiteral(
                "Verification messagerie: Impossible de compter les emails non lu pour ") +
            kCamille;
        const QString identification =
            QStringLiteral("Verification messagerie: Echec a l'identification pour ") + kCamille;
        // A silent server gives the reply reader's own error text rather than a message naming the
        // account.
        QTest::newRow("never greets")
            << Fault::Silent << plain << good << QStringLiteral("Read OK Response: Error");
        QTest::newRow("stalls after the greeting")
            << Fault::StallAfterGreeting << plain << good
            << QStringLiteral("Verification messagerie: erreur de communication avec le serveur");
        QTest::newRow("wrong password")
            << Fault::None << plain << QStringLiteral("faux") << identification;
        // A password containing CR is refused before any connection is opened (connectionCount
        // stays 0 below), and it is reported as a failed identification.
        QTest::newRow("CR in password")
            << Fault::None << plain << QStringLiteral("s3\rcret") << identification;
        QTest::newRow("login disabled")
            << Fault::None << QByteArray("AUTH=PLAIN LOGINDISABLED") << good
            << QStringLiteral("Verification messagerie: le serveur refuse l'identification sans "
                              "chiffrement et n'en propose pas. Mot de passe non envoyé pour ") +
                   kCamille;
        QTest::newRow("EXAMINE answered NO") << Fault::ExamineNo << plain << good << count;
        // An oversized line from the server ends in the count alert rather than in unbounded
        // reading.
        QTest::newRow("2 MB line") << Fault::HugeLine << plain << good << count;
        // Extra untagged lines do not disturb the search result: both unseen UIDs are counted and
        // nothing is alerted.
        QTest::newRow("untagged data around the search")
            << Fault::UntaggedBeforeSearch << plain << good << QString();
        // A connection dropped at EXAMINE gives neither an alert nor a count.
        QTest::newRow("dropped at EXAMINE") << Fault::ExamineDropped << plain << good << QString();
    }
    void failuresAreToldOnce() {
        QFETCH(Fault, fault);
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, password);
        QFETCH(QString, alert);
        responder->setMailbox("camille", "s3cret", {4, 8});
        responder->setFault(fault);
        responder->setCapabilities(capabilities);
        saveMailAccount(kCamille, password, QStringLiteral("imap"));
        Checker checker;
        QVERIFY(checker.start());
        QVERIFY(checker.nextCycle());
        // Two failing cycles give one alert: the second cycle's identical failure is not repeated.
        QCOMPARE(checker.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
        // Only this fault lets the count through.
        const bool counted = fault == Fault::UntaggedBeforeSearch;
        QCOMPARE(checker.newEmails,
                 counted ? Announcements({announced(kCamille, 2)}) : Announcements());
        if (password.contains(u'\r'))
            QCOMPARE(responder->connectionCount(), 0);
        // Each cycle shows CAPABILITY then LOGIN, with nothing after the refused LOGIN. The CR row
        // is left out because it never connects.
        if (alert == QStringLiteral("Verification messagerie: Echec a l'identification pour ") +
                         kCamille &&
            !password.contains(u'\r')) {
            // No further command after the refused LOGIN, at either cycle.
            QCOMPARE(responder->commandNames(),
                     QList<QByteArray>({"CAPABILITY", "LOGIN", "CAPABILITY", "LOGIN"}));
        }
    }

    void unreachableServer() {
        quint16 closedPort = 0;
        {
            // Listening on port 0 lets the system pick a free port. The probe closes it when this
            // scope ends, so connecting to it is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        useServer(QStringLiteral("127.0.0.1"), closedPort);
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        Checker checker;
        QVERIFY(checker.start());
        // The single cycle of start yields exactly this alert, which names no account.
        QCOMPARE(checker.alerts,
                 QStringList{QStringLiteral("Impossible de contacter le serveur de messagerie")});
    }

    // Stopping Kivano while a server stalls: the registry gets the thread back at once, not
    // after the 30-second reply wait.
    void stopWhileAServerStallsReturnsPromptly() {
        responder->setFault(Fault::StallAfterGreeting);
        saveMailAccount(kCamille, QStringLiteral("s3cret"), QStringLiteral("imap"));
        // A default-built ThreadMailChecker keeps its own limits, so the stall would last the full
        // reply wait if nothing cut it short.
        Checker checker(new ThreadMailChecker); // the real limits
        // A separate pointer, so the check below does not rely on the Checker's own member.
        QPointer<ThreadMailChecker> guard(checker.thread);
        ThreadRegistry::startAll();
        // Once CAPABILITY is seen, the checker is connected and waiting on the stalled server.
        QTRY_VERIFY_WITH_TIMEOUT(responder->commandNames().contains("CAPABILITY"), 20000);
        QElapsedTimer timer;
        timer.start();
        ThreadRegistry::deleteAll();
        // deleteAll must return within 5 s; on failure the message shows the elapsed milliseconds.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // A null guard means deleteAll deleted the thread object itself.
        QVERIFY(guard.isNull());
    }

    // Against a real server: the count, and a certificate nobody vouches for, which gives an
    // alert while the password stays here.
    void realServer() {
        // The test fails rather than skips when the server cannot be run.
        QVERIFY2(DovecotServer::installed(), "Dovecot is needed: scripts/setup test installs it");
        DovecotServer dovecot;
        // The space, the quotes and the non-ASCII letter test how LOGIN arguments are quoted
        // against a real parser. The last argument matches the count announced below.
        dovecot.addUser(QStringLiteral("camille"), QStringLiteral("s3 \"cret\" é"), 2);
        QVERIFY2(dovecot.start(), qPrintable(dovecot.errorString()));
        // A second server on another loopback address, with encryption and an untrusted
        // certificate.
        DovecotServer secure(QStringLiteral("127.0.0.2"), true);
        secure.addUser(QStringLiteral("famille"), QStringLiteral("demo"), 1);
        QVERIFY2(secure.start(), qPrintable(secure.errorString()));

        useServer(dovecot.address(), dovecot.port());
        saveMailAccount(kCamille, QStringLiteral("s3 \"cret\" é"), QStringLiteral("imap"));
        {
            Checker checker;
            QVERIFY(checker.start());
            QCOMPARE(checker.newEmails, Announcements({announced(kCamille, 2)}));
        }
        removeMailAccount(kCamille);
        useServer(secure.address(), secure.port());
        saveMailAccount(QStringLiteral("famille@orvane.example"), QStringLiteral("demo"),
                        QStringLiteral("imap"));
        // The log size is taken before the second checker runs, so only its lines are searched.
        const qsizetype logBefore = secure.log().size();
        Checker checker;
        QVERIFY(checker.start());
        QCOMPARE(checker.alerts.size(), 1);
        QVERIFY2(checker.alerts.first().startsWith(
                     QStringLiteral("Verification messagerie: connexion chiffrée impossible")),
                 qPrintable(checker.alerts.first()));
        QVERIFY(checker.alerts.first().endsWith(QStringLiteral("famille@orvane.example")));
        // QTRY because the server may write its log after the client has gone. "no auth attempts"
        // with no "Login: user=" line shows the password was never sent.
        QTRY_VERIFY(secure.log().mid(logBefore).contains("no auth attempts"));
        QVERIFY(!secure.log().mid(logBefore).contains("Login: user="));
    }
};

QTEST_GUILESS_MAIN(TestMailChecker)
#include "tst_mailchecker.moc"
