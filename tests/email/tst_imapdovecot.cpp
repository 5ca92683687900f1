#include "blockingcheck.h"
#include "dovecotserver.h"

#include <QTest>

#include <memory>

using Failure = UnseenMail::Failure;
Q_DECLARE_METATYPE(Failure)

namespace {

// Users of the plain server: their password and their unseen messages.
struct Mailbox {
    const char* login;
    const char* password; // UTF-8
    int unseen;
};
const Mailbox kMailboxes[] = {
    {"simple", "secret", 0},
    {"espace", "mot de passe", 2},
    {"guillemets", "gu\"il\"\\lemets", 130},
    {"accents", "caf\xc3\xa9 100\xe2\x82\xac", 2},
    {"speciaux", "{5}%*()", 0},
    {"melange", "p\"a<s&\xc3\xa9\xe2\x82\xac '", 2},
};

} // namespace

// The IMAP dialogue against a real Dovecot on loopback: one in clear on 127.0.0.1, and one with
// TLS on 127.0.0.2, which a client coming from 127.0.0.1 may only log into after STARTTLS.
class TestImapDovecot : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotServer> plain;
    std::unique_ptr<DovecotServer> secure;

    static ImapServer serverOf(const DovecotServer& dovecot) {
        ImapServer server;
        server.host = dovecot.address();
        server.port = dovecot.port();
        return server;
    }

private slots:
    void initTestCase() {
        QVERIFY2(DovecotServer::installed(), "Dovecot is needed: scripts/setup test installs it");
        plain = std::make_unique<DovecotServer>();
        for (const Mailbox& mailbox : kMailboxes)
            plain->addUser(QLatin1String(mailbox.login), QString::fromUtf8(mailbox.password),
                           mailbox.unseen);
        QVERIFY2(plain->start(), qPrintable(plain->errorString()));

        secure = std::make_unique<DovecotServer>(QStringLiteral("127.0.0.2"), true);
        secure->addUser(QStringLiteral("chiffre"), QStringLiteral("s3cret"), 2);
        QVERIFY2(secure->start(), qPrintable(secure->errorString()));
    }

    void cleanupTestCase() {
        plain.reset();
        secure.reset();
    }

    // The table of passwords logs in; the counts are those of the INBOX, and the check leaves
    // the mailbox as it found it (no message moved, no flag changed).
    void countsTheUnseen_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("unseen");
        for (const Mailbox& mailbox : kMailboxes)
            QTest::newRow(mailbox.login) << QString::fromLatin1(mailbox.login)
                                         << QString::fromUtf8(mailbox.password) << mailbox.unseen;
    }
    void countsTheUnseen() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, unseen);
        const QStringList before = plain->mailFiles(login);
        for (int time = 0; time < 2; ++time) {
            const BlockingCheck check = BlockingCheck::run(serverOf(*plain), login, password);
            QCOMPARE(check.result.failure, Failure::None);
            QCOMPARE(check.result.count(), unseen);
            QVERIFY(check.result.uidValidity != 0);
        }
        QCOMPARE(plain->mailFiles(login), before);
    }

    void wrongPasswordIsRejected() {
        const BlockingCheck check = BlockingCheck::run(serverOf(*plain), QStringLiteral("simple"),
                                                       QStringLiteral("Secret"));
        QCOMPARE(check.result.failure, Failure::LoginRejected);
        QTRY_VERIFY(plain->log().contains("auth failed"));
    }

    // From 127.0.0.1 the server advertises STARTTLS and LOGINDISABLED: the count goes through
    // STARTTLS, with the server's certificate trusted.
    void countsThroughStartTls() {
        const qsizetype logBefore = secure->log().size();
        ImapServer server = serverOf(*secure);
        server.extraAuthorities = {secure->certificate()};
        const BlockingCheck check =
            BlockingCheck::run(server, QStringLiteral("chiffre"), QStringLiteral("s3cret"));
        QCOMPARE(check.result.failure, Failure::None);
        QCOMPARE(check.result.count(), 2);
        QVERIFY(check.encrypted);
        QTRY_VERIFY(secure->log().mid(logBefore).contains("Login: user=<chiffre>"));
        const QByteArray log = secure->log().mid(logBefore);
        const QByteArray loginLine = log.mid(log.indexOf("Login: user=<chiffre>"));
        QVERIFY2(loginLine.left(loginLine.indexOf('\n')).contains("TLS"), log.constData());
    }

    // A certificate nobody vouches for: the handshake fails and the password never leaves.
    void untrustedCertificateSendsNoLogin() {
        const qsizetype logBefore = secure->log().size();
        const BlockingCheck check = BlockingCheck::run(serverOf(*secure), QStringLiteral("chiffre"),
                                                       QStringLiteral("s3cret"));
        QCOMPARE(check.result.failure, Failure::TlsFailed);
        QVERIFY(!check.encrypted);
        QTRY_VERIFY(secure->log().mid(logBefore).contains("no auth attempts"));
        QVERIFY(!secure->log().mid(logBefore).contains("Login: user="));
        QVERIFY(!secure->log().mid(logBefore).contains("auth failed"));
    }
};

QTEST_GUILESS_MAIN(TestImapDovecot)
#include "tst_imapdovecot.moc"
