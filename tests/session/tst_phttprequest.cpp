/*
 * Exercises pHttpRequest, a session that queues HTTP requests and hands each reply to a receiver
 * object's slot named by string, according to a ReplyKind. It runs the session against the
 * ConsoleSimulator from SessionFixture, and against a scriptable RawHttpServer where raw wire
 * behaviour matters. Each test gets a fresh fixture and Receiver from init(). Results are read
 * from Receiver::deliveries, from the simulator's record of received requests, and from the
 * customRequestFinished signal. The tests check several rules: the id and idt tokens go only to
 * console URLs, passwords and tokens are percent-encoded, a failed login clears the tokens,
 * requests reach the server one at a time in order, and replyFiles() is empty once replies are
 * delivered.
 */
#include "rawhttpserver.h"
#include "sessionfixture.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>

#include <optional>

namespace {

// Builds size pseudo-random bytes from a generator seeded with seed, so the same seed always gives
// the same content. bounded(256) spans every byte value, NUL and high bytes included, so the data
// tests binary handling rather than text.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    // Qt::Uninitialized skips zero-filling, because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

// A page window in miniature: asks for its page as soon as its login answers.
class PageAsker : public QObject {
    Q_OBJECT
public:
    // The session is not owned here. It must still exist when readLogin runs, since that slot
    // calls it.
    PageAsker(pHttpRequest* session, const QUrl& page)
        : session(session)
        , pageUrl(page) {}

    // Stays empty until the login reply arrives, so a test can tell "not answered yet" apart from
    // "answered with success".
    std::optional<bool> loginError;
    // A copy of the session's id token taken inside the login slot, before any later login can
    // replace it. The in-flight test compares the two askers' copies.
    QString tokenIdAtLogin;
    // Empty until readPage runs. An error delivery stores an empty array, so "answered with error"
    // still counts as has_value().
    std::optional<QByteArray> page;

public slots:
    // Takes the settings-kind arguments (QSettings*, bool) and ignores the settings object. The
    // page request is made from inside this slot, so it joins the queue only once this login has
    // answered.
    void readLogin(QSettings*, bool error) {
        loginError = error;
        tokenIdAtLogin = session->tokenId();
        if (!error)
            session->request(this, "readPage", pageUrl, QStringLiteral("GET"), ReplyKind::Bytes);
    }
    // Bytes-kind signature (QByteArray, bool). An error reply is recorded as an empty page rather
    // than its body.
    void readPage(const QByteArray& bytes, bool error) { page = error ? QByteArray() : bytes; }

private:
    pHttpRequest* session;
    QUrl pageUrl;
};

// QtTest calls init() before and cleanup() after every test slot. Each slot ending in _data
// supplies the rows for the slot of the same name without the suffix.
class tst_pHttpRequest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginThenPageCarriesTokens();
    void tokensAddedOrNot_data();
    void tokensAddedOrNot();
    void tokenValuesAreEncoded();
    void tokensStayInTheConsoleFolder();
    void passwordsReachTheConsoleAsTyped_data();
    void passwordsReachTheConsoleAsTyped();
    void failedLogins_data();
    void failedLogins();
    void loginsInFlightEachGetTheirOwnOutcome_data();
    void loginsInFlightEachGetTheirOwnOutcome();
    void replyKinds();
    void largeAndBinaryReplies();
    void notFoundIsAnErrorWithItsBody();
    void brokenTransfersFailAndTheQueueGoesOn_data();
    void brokenTransfersFailAndTheQueueGoesOn();
    void deadlinesComeFromTheSettings();
    void receiverGoneBeforeTheReply();
    void slotThatCannotTakeTheReplyIsRefusedWhenQueued_data();
    void slotThatCannotTakeTheReplyIsRefusedWhenQueued();
    void signalComesBeforeDeliveryWithTheFileAtItsStart();
    void queuedRequestsReachTheServerOneAtATimeInOrder();
    void httpsUrlSpeaksTls();
    void unusableUrlFailsCleanly();

private:
    bool loginAsDemo();

    // Recreated by init() for every test, so tokens, settings-driven sessions and the simulator's
    // request record never carry over between tests.
    std::unique_ptr<SessionFixture> fixture;
    std::unique_ptr<Receiver> receiver;
};

// A QVERIFY failure here fails the current test before its body runs.
void tst_pHttpRequest::init() {
    fixture = std::make_unique<SessionFixture>();
    QVERIFY(fixture->isReady());
    receiver = std::make_unique<Receiver>();
}

// Tears down in the reverse order of init(): the receiver goes before the fixture that provides
// the session.
void tst_pHttpRequest::cleanup() {
    receiver.reset();
    fixture.reset();
}

// Uses the two-argument login, which takes the stored identity. It returns false if no new
// delivery arrives within 10 s, or if the newest one reports an error.
bool tst_pHttpRequest::loginAsDemo() {
    // Counting from the current size lets this helper work when earlier deliveries already exist,
    // for example when a test logs in twice.
    const qsizetype before = receiver->deliveries.size();
    fixture->session()->login(receiver.get(), "readLogin");
    // qWaitFor keeps the event loop running, which the queued request needs in order to progress.
    return QTest::qWaitFor([&] { return receiver->deliveries.size() > before; }, 10000) &&
           !receiver->deliveries.last().error;
}

// Both bases end in '/', so relative paths can be appended directly. fileExisted on the login
// delivery shows the reply file existed while the slot ran. The empty replyFiles() at the end
// shows the file was removed afterwards.
void tst_pHttpRequest::loginThenPageCarriesTokens() {
    ConsoleSimulator& sim = fixture->simulator();
    sim.setConsolePage("suivi/suivi.pl", "<html>suivi</html>");
    pHttpRequest* session = fixture->session();
    QVERIFY(session->consoleBase.endsWith(u'/'));
    QVERIFY(session->makerBase.endsWith(u'/'));

    QVERIFY(loginAsDemo());
    // The simulator reports tokens as QByteArray, hence the Latin-1 conversion for the comparison.
    QCOMPARE(session->tokenId().toLatin1(), sim.currentId());
    QCOMPARE(session->tokenIdt().toLatin1(), sim.currentIdt());
    const Receiver::Delivery login = receiver->deliveries.last();
    QCOMPARE(login.slot, QByteArray("readLogin"));
    QVERIFY(login.fileExisted);

    session->request(receiver.get(), "readBytes",
                     fixture->consoleUrl(QStringLiteral("suivi/suivi.pl")), QStringLiteral("GET"),
                     ReplyKind::Bytes);
    // Two deliveries: the login, then this page.
    QTRY_COMPARE(receiver->deliveries.size(), 2);
    QCOMPARE(receiver->deliveries.last().error, false);
    QCOMPARE(receiver->deliveries.last().body, QByteArray("<html>suivi</html>"));

    // The connection went to the URL's own port; the Host header names the host alone.
    const ConsoleSimulator::Received page = sim.received().last();
    QCOMPARE(page.path, QByteArray("suivi/suivi.pl"));
    // The exact order is id first, then idt, appended to a URL that had no query.
    QCOMPARE(page.rawQuery, "id=" + sim.currentId() + "&idt=" + sim.currentIdt());
    QCOMPARE(page.headers.value("host"), QByteArray("127.0.0.1"));
    QCOMPARE(sim.received().first().headers.value("host"), QByteArray("127.0.0.1"));
    QCOMPARE(fixture->replyFiles(), QStringList());
}

// ID and IDT in expectedQuery are placeholders that the test replaces after login. The rows show
// three rules. Tokens go to console pages and to the configured mailbox creation URL, but not to
// the maker's host or the login URL. An id or idt already present is kept, and only the missing
// one is appended. An existing query, leading '&' included, is kept verbatim with the tokens added
// after it.
void tst_pHttpRequest::tokensAddedOrNot_data() {
    QTest::addColumn<QString>("base"); // "console", "maker" or "login"
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("expectedQuery"); // ID and IDT stand for the tokens

    QTest::newRow("console page") << "console"
                                  << "suivi/suivi.pl" << QByteArray("id=ID&idt=IDT");
    QTest::newRow("own id kept, idt added")
        << "console"
        << "suivi/suivi.pl?id=mine" << QByteArray("id=mine&idt=IDT");
    QTest::newRow("own idt kept, id added")
        << "console"
        << "suivi/suivi.pl?idt=mine" << QByteArray("idt=mine&id=ID");
    QTest::newRow("form query kept")
        << "console"
        << "admin/obxcfg/obxcfg.pl?&tpl=wifi" << QByteArray("&tpl=wifi&id=ID&idt=IDT");
    QTest::newRow("maker's site: another host") << "maker"
                                                << "first.php" << QByteArray();
    QTest::newRow("maker's site with a query of its own")
        << "maker"
        << "notif/index.php?v=4" << QByteArray("v=4");
    // relative is unused here. The URL sits under the maker's base, yet it still gets tokens
    // because it is written as the MailboxCreationUrl setting.
    QTest::newRow("mailbox creation page") << "mailbox"
                                           << "" << QByteArray("id=ID&idt=IDT");
    QTest::newRow("login URL") << "login"
                               << "" << QByteArray("login=x&pass=y");
    // The test upper-cases the whole login URL and appends '/'. Expecting no tokens shows that the
    // login URL is still recognised despite the case and the trailing slash.
    QTest::newRow("login URL, other case and trailing slash")
        << "login"
        << "UPPER/" << QByteArray("login=x&pass=y");
}

void tst_pHttpRequest::tokensAddedOrNot() {
    QFETCH(QString, base);
    QFETCH(QString, relative);
    QFETCH(QByteArray, expectedQuery);
    ConsoleSimulator& sim = fixture->simulator();
    QVERIFY(loginAsDemo());

    QUrl url;
    if (base == QLatin1String("console")) {
        url = fixture->consoleUrl(relative);
    } else if (base == QLatin1String("maker")) {
        url = fixture->makerUrl(relative);
    } else if (base == QLatin1String("mailbox")) {
        url = fixture->makerUrl(QStringLiteral("email/creation.pl"));
        // Written before the request is made, so the session sees this URL as the mailbox creation
        // page.
        writeSetting(Setting::MailboxCreationUrl, url.toString());
    } else {
        QString text = fixture->loginUrl().toString();
        // Here relative serves only as a flag; its text after "UPPER" is not used.
        if (relative.startsWith(QLatin1String("UPPER")))
            text = text.toUpper() + QLatin1Char('/');
        url = QUrl(text + QStringLiteral("?login=x&pass=y"));
    }
    fixture->session()->request(receiver.get(), "readBytes", url, QStringLiteral("GET"),
                                ReplyKind::Bytes);
    // Two deliveries: the login, then this request.
    QTRY_COMPARE(receiver->deliveries.size(), 2);

    // IDT must be replaced first. Replacing ID first would also hit the ID inside IDT, turning
    // "idt=IDT" into "idt=<id>T".
    expectedQuery.replace("IDT", sim.currentIdt()).replace("ID", sim.currentId());
    QCOMPARE(sim.received().last().rawQuery, expectedQuery);
}

// Tokens come back decoded from the login reply and go out percent-encoded again.
void tst_pHttpRequest::tokenValuesAreEncoded() {
    // The login answers with a 302 whose Location carries percent-escaped tokens. %2B, %26, %20
    // and %3D decode to '+', '&', ' ' and '='. Every other request gets the default answer.
    RawHttpServer console;
    QVERIFY(console.start());
    console.setScript([](const RawHttpServer::Request& r) {
        RawHttpServer::Answer answer;
        if (r.target.startsWith("/login/login.pl")) {
            answer.status = 302;
            answer.headers.append(qMakePair(QByteArray("Location"),
                                            QByteArray("/accueil.pl?id=a%2Bb%26c&idt=x%20y%3D")));
        }
        return answer;
    });
    // The origin ends in '/', matching the trailing slash the tests expect on consoleBase.
    const QString origin = QStringLiteral("http://127.0.0.1:%1/").arg(console.port());
    writeSetting(Setting::ConsoleLoginUrl, QString(origin + QStringLiteral("login/login.pl")));
    writeSetting(Setting::ConsoleBase, origin);
    // A session created after the settings are written, so it uses this server's login URL and
    // console base.
    pHttpRequest* session = fixture->newSession();

    QVERIFY(loginAsDemo());
    QCOMPARE(session->tokenId(), QStringLiteral("a+b&c"));
    QCOMPARE(session->tokenIdt(), QStringLiteral("x y="));
    session->request(receiver.get(), "readBytes", fixture->consoleUrl(QStringLiteral("page.pl")),
                     QStringLiteral("GET"), ReplyKind::Bytes);
    QTRY_COMPARE(receiver->deliveries.size(), 2);
    // The tokens must go out with exactly the escapes they arrived with. A raw '+' or '&' would
    // change how the server splits or reads the query.
    QCOMPARE(console.requests().last().target, QByteArray("/page.pl?id=a%2Bb%26c&idt=x%20y%3D"));
}

// A console under a folder of its host: the host's other pages get no tokens.
void tst_pHttpRequest::tokensStayInTheConsoleFolder() {
    // Both pages are served, so the test checks which requests carried tokens, not which ones
    // succeeded.
    ConsoleSimulator& sim = fixture->simulator();
    sim.setConsolePage("console/suivi.pl", "in");
    sim.setConsolePage("other/page.pl", "out");
    pHttpRequest* session = fixture->session();
    const QString host = session->consoleBase;
    // The console now lives in the "console/" folder of the same host. Addresses elsewhere on that
    // host share its scheme, host and port.
    session->consoleBase = host + QStringLiteral("console/");
    QVERIFY(loginAsDemo());

    // Only the first address is inside the console folder. The ".." path starts with the folder's
    // text but leaves it. "consolex/" shares the prefix "console" without being that folder.
    const QStringList addresses = {
        QStringLiteral("console/suivi.pl"), QStringLiteral("other/page.pl"),
        QStringLiteral("console/../other/page.pl"), QStringLiteral("consolex/page.pl")};
    for (const QString& address : addresses)
        session->request(receiver.get(), "readBytes", QUrl(host + address), QStringLiteral("GET"),
                         ReplyKind::Bytes);
    QTRY_COMPARE(receiver->deliveries.size(), 1 + addresses.size());
    // Skips the login request, which the simulator saw first.
    const QList<ConsoleSimulator::Received> received = sim.received().mid(1);
    QCOMPARE(received.size(), addresses.size());
    QCOMPARE(received.at(0).query.value("idt"), sim.currentIdt());
    for (qsizetype i = 1; i < received.size(); ++i)
        QVERIFY2(received.at(i).rawQuery.isEmpty(), received.at(i).path.constData());
}

// Each row pairs a typed password with the exact bytes expected in the login query. Characters
// that mean something in a URL, such as + & = space % # ;, are escaped. Non-ASCII text goes as
// UTF-8, so ü becomes the two bytes C3 BC. "%41" must become "%2541" so the server does not decode
// it into another character.
void tst_pHttpRequest::passwordsReachTheConsoleAsTyped_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("onTheWire");

    QTest::newRow("plus") << QStringLiteral("a+b") << QByteArray("a%2Bb");
    QTest::newRow("ampersand") << QStringLiteral("a&b") << QByteArray("a%26b");
    QTest::newRow("equals") << QStringLiteral("a=b") << QByteArray("a%3Db");
    QTest::newRow("space") << QStringLiteral("a b") << QByteArray("a%20b");
    QTest::newRow("percent") << QStringLiteral("100%") << QByteArray("100%25");
    QTest::newRow("escape-like") << QStringLiteral("%41") << QByteArray("%2541");
    QTest::newRow("u umlaut") << QStringLiteral("\u00fc") << QByteArray("%C3%BC");
    QTest::newRow("hash") << QStringLiteral("#") << QByteArray("%23");
    QTest::newRow("semicolon") << QStringLiteral(";") << QByteArray("%3B");
    QTest::newRow("letters and digits") << QStringLiteral("Secret42") << QByteArray("Secret42");
}

void tst_pHttpRequest::passwordsReachTheConsoleAsTyped() {
    QFETCH(QString, password);
    QFETCH(QByteArray, onTheWire);
    ConsoleSimulator& sim = fixture->simulator();
    // Registers the password as UTF-8, so the login succeeds only if the server decodes exactly
    // what was typed.
    sim.addAccount("user-7", password.toUtf8());

    fixture->session()->login(receiver.get(), "readLogin", QStringLiteral("user-7"), password);
    QTRY_COMPARE(receiver->deliveries.size(), 1);
    QCOMPARE(receiver->deliveries.first().error, false);
    const ConsoleSimulator::Received login = sim.received().last();
    // Checks the raw bytes on the wire, then the value the simulator decoded, which must equal the
    // typed password.
    QCOMPARE(login.rawQuery, "login=user-7&pass=" + onTheWire);
    QCOMPARE(login.query.value("pass"), password.toUtf8());
    QCOMPARE(fixture->session()->tokenId().toLatin1(), sim.currentId());

    // The stored identity takes the same road.
    SessionFixture::setIdentity(QStringLiteral("user-7"), password);
    QVERIFY(loginAsDemo());
}

// omitIdt makes the simulator's successful redirect leave out idt, and fault injects a transport
// failure on the login page. idKept is true only for the redirect without idt: there the id from
// the redirect survives while idt stays empty. The "wrong" password gets a 200 login page, which
// also counts as a failure.
void tst_pHttpRequest::failedLogins_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("omitIdt");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("idKept");

    QTest::newRow("302 without idt")
        << "demo" << true << int(ConsoleSimulator::Fault::None) << true;
    QTest::newRow("200 login page")
        << "wrong" << false << int(ConsoleSimulator::Fault::None) << false;
    QTest::newRow("404") << "demo" << false << int(ConsoleSimulator::Fault::NotFound) << false;
    QTest::newRow("dropped") << "demo" << false << int(ConsoleSimulator::Fault::DropMidBody)
                             << false;
}

void tst_pHttpRequest::failedLogins() {
    QFETCH(QString, password);
    QFETCH(bool, omitIdt);
    QFETCH(int, fault);
    QFETCH(bool, idKept);
    ConsoleSimulator& sim = fixture->simulator();
    QVERIFY(loginAsDemo()); // tokens of an earlier session must not survive a failed login
    sim.setLoginOmitsIdt(omitIdt);
    sim.setFault("login/login.pl", ConsoleSimulator::Fault(fault));
    sim.setConsolePage("suivi/suivi.pl", "page");
    pHttpRequest* session = fixture->session();

    session->login(receiver.get(), "readLogin", QStringLiteral("demo"), password);
    // The first delivery is the earlier successful login; the second is this failed one.
    QTRY_COMPARE(receiver->deliveries.size(), 2);
    QCOMPARE(receiver->deliveries.last().error, true);
    QCOMPARE(session->tokenId(), idKept ? QString::fromLatin1(sim.currentId()) : QString());
    QCOMPARE(session->tokenIdt(), QString());

    session->request(receiver.get(), "readBytes",
                     fixture->consoleUrl(QStringLiteral("suivi/suivi.pl")), QStringLiteral("GET"),
                     ReplyKind::Bytes);
    QTRY_COMPARE(receiver->deliveries.size(), 3);
    // The page afterwards carries only what the session still holds: "id=<id>" after a redirect
    // without idt, otherwise no query at all.
    QCOMPARE(sim.received().last().rawQuery, idKept ? "id=" + sim.currentId() : QByteArray());
    QCOMPARE(fixture->replyFiles(), QStringList());
}

// Two windows log in at once, each asking for its page as soon as its own login answers: each
// gets the outcome of its own login, and a successful one brings the tokens its page needs.
void tst_pHttpRequest::loginsInFlightEachGetTheirOwnOutcome_data() {
    QTest::addColumn<QString>("firstPassword");
    QTest::newRow("both succeed") << "demo";
    QTest::newRow("the first is refused") << "wrong";
}

void tst_pHttpRequest::loginsInFlightEachGetTheirOwnOutcome() {
    QFETCH(QString, firstPassword);
    // The simulator accepts only "demo" here, so any other first password is refused.
    const bool firstRefused = firstPassword != QLatin1String("demo");
    ConsoleSimulator& sim = fixture->simulator();
    sim.setConsolePage("suivi/suivi.pl", "<html>suivi</html>");
    pHttpRequest* session = fixture->session();
    const QUrl page = fixture->consoleUrl(QStringLiteral("suivi/suivi.pl"));
    PageAsker first(session, page);
    PageAsker second(session, page);
    // Both logins are queued before either answers. The first uses explicit credentials, the
    // second the stored identity.
    session->login(&first, "readLogin", QStringLiteral("demo"), firstPassword);
    session->login(&second, "readLogin");

    // Waits for the second asker's page. The first asker's page may arrive later, hence the
    // separate wait below.
    QTRY_VERIFY(second.page.has_value());
    QVERIFY(first.loginError.has_value());
    QCOMPARE(*first.loginError, firstRefused);
    QCOMPARE(*second.loginError, false);
    QCOMPARE(second.page, std::optional<QByteArray>("<html>suivi</html>"));
    if (firstRefused) {
        // A refused login leaves no id at delivery time. Its asker never requests a page, so the
        // server saw the page only once.
        QCOMPARE(first.tokenIdAtLogin, QString());
        QCOMPARE(sim.count("suivi/suivi.pl"), 1);
    } else {
        QTRY_VERIFY(first.page.has_value());
        QCOMPARE(first.page, std::optional<QByteArray>("<html>suivi</html>"));
        QVERIFY(!first.tokenIdAtLogin.isEmpty());
        // Each login got its own tokens from the simulator. Each copy was taken in its own login
        // slot, before the other login could overwrite the session.
        QVERIFY(first.tokenIdAtLogin != second.tokenIdAtLogin);
    }
    QCOMPARE(fixture->replyFiles(), QStringList());
}

// One maker URL is fetched with each reply kind. Settings parses the body as INI into the
// QSettings passed to readLogin. FileName passes the path of a temporary file under the temp
// folder, prefixed "Kivano". Bytes passes the content. The request with a null receiver and slot
// still reaches the server (4 hits) but delivers nothing (3 deliveries).
void tst_pHttpRequest::replyKinds() {
    ConsoleSimulator& sim = fixture->simulator();
    sim.setMakerPage("notif/index.php", "[Kivano]\nVersion=4.1\n[Message]\nText=Bonjour\n");
    pHttpRequest* session = fixture->session();
    const QUrl url = fixture->makerUrl(QStringLiteral("notif/index.php"));
    session->request(receiver.get(), "readLogin", url, QStringLiteral("GET"), ReplyKind::Settings);
    session->request(receiver.get(), "readFile", url, QStringLiteral("GET"), ReplyKind::FileName);
    session->request(receiver.get(), "readBytes", url, QStringLiteral("GET"), ReplyKind::Bytes);
    session->request(nullptr, nullptr, url, QStringLiteral("GET"), ReplyKind::Settings);
    // The spy can be made after queuing, because nothing is served until wait() runs the event
    // loop. The four-hit count shows done came only after the whole queue was served.
    QSignalSpy done(session, &HttpClient::done);
    QVERIFY(done.wait());
    QCOMPARE(sim.count("notif/index.php"), 4);

    QCOMPARE(receiver->deliveries.size(), 3);
    const Receiver::Delivery ini = receiver->deliveries.at(0);
    QCOMPARE(ini.ini.value(QStringLiteral("Kivano/Version")).toString(), QStringLiteral("4.1"));
    QCOMPARE(ini.ini.value(QStringLiteral("Message/Text")).toString(), QStringLiteral("Bonjour"));
    // A settings delivery also reports that its reply file existed while the slot ran.
    QVERIFY(ini.fileExisted);
    const Receiver::Delivery file = receiver->deliveries.at(1);
    QVERIFY(file.fileExisted);
    QVERIFY(file.fileName.startsWith(QDir::tempPath() + QStringLiteral("/Kivano")));
    QCOMPARE(file.body, QByteArray("[Kivano]\nVersion=4.1\n[Message]\nText=Bonjour\n"));
    QCOMPARE(receiver->deliveries.at(2).body, file.body);
    for (const Receiver::Delivery& delivery : std::as_const(receiver->deliveries)) {
        QCOMPARE(delivery.error, false);
        // Every temporary file handed to a slot is deleted once delivery ends.
        if (!delivery.fileName.isEmpty())
            QVERIFY(!QFile::exists(delivery.fileName));
    }
    QCOMPARE(fixture->replyFiles(), QStringList());
}

void tst_pHttpRequest::largeAndBinaryReplies() {
    ConsoleSimulator& sim = fixture->simulator();
    // 6 MiB of seeded random bytes, and 64 KiB of random bytes with a tail of malformed
    // INI-looking text. The fixed seeds keep each run identical.
    const QByteArray big = randomBytes(6 * 1024 * 1024, 7);
    QByteArray garbage = randomBytes(64 * 1024, 11);
    garbage += "\n[\x01\xff]\n=\n\\\n%General\n[a/b]\nkey\\=x=\"unterminated\n";
    sim.setMakerPage("big.bin", big, "application/octet-stream");
    sim.setMakerPage("garbage.html", garbage, "text/html");
    pHttpRequest* session = fixture->session();
    session->request(receiver.get(), "readBytes", fixture->makerUrl(QStringLiteral("big.bin")),
                     QStringLiteral("GET"), ReplyKind::Bytes);
    session->request(receiver.get(), "readFile", fixture->makerUrl(QStringLiteral("big.bin")),
                     QStringLiteral("GET"), ReplyKind::FileName);
    session->request(receiver.get(), "readLogin", fixture->makerUrl(QStringLiteral("garbage.html")),
                     QStringLiteral("GET"), ReplyKind::Settings);
    // The longer timeout leaves room for two 6 MiB transfers run one after the other.
    QTRY_COMPARE_WITH_TIMEOUT(receiver->deliveries.size(), 3, 20000);
    QCOMPARE(receiver->deliveries.at(0).error, false);
    // The big body must arrive byte for byte, both in memory and through the file route.
    QVERIFY(receiver->deliveries.at(0).body == big);
    QVERIFY(receiver->deliveries.at(1).body == big);
    QCOMPARE(receiver->deliveries.at(2).error, false); // read as INI, whatever it held
    QCOMPARE(fixture->replyFiles(), QStringList());
}

void tst_pHttpRequest::notFoundIsAnErrorWithItsBody() {
    ConsoleSimulator& sim = fixture->simulator();
    QVERIFY(loginAsDemo());
    // Argument 1 of customRequestFinished is the error flag, read from the spy below.
    QSignalSpy finished(fixture->session(), &pHttpRequest::customRequestFinished);
    QByteArray signalled;
    connect(fixture->session(), &pHttpRequest::customRequestFinished, this,
            [&](int, bool, QIODevice* device) { signalled = device->readAll(); });
    fixture->session()->request(receiver.get(), "readBytes",
                                fixture->consoleUrl(QStringLiteral("absent.pl")),
                                QStringLiteral("GET"), ReplyKind::Bytes);
    QTRY_COMPARE(receiver->deliveries.size(), 2);
    QCOMPARE(sim.received().last().path, QByteArray("absent.pl"));
    QCOMPARE(receiver->deliveries.last().error, true);
    // A 404 is reported as an error, yet the slot still receives the server's error page as the
    // body.
    QVERIFY(!receiver->deliveries.last().body.isEmpty());
    QCOMPARE(signalled, receiver->deliveries.last().body);
    QCOMPARE(finished.last().at(1).toBool(), true);
}

void tst_pHttpRequest::brokenTransfersFailAndTheQueueGoesOn_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("stall") << int(ConsoleSimulator::Fault::Stall);
    QTest::newRow("drop mid-body") << int(ConsoleSimulator::Fault::DropMidBody);
}

void tst_pHttpRequest::brokenTransfersFailAndTheQueueGoesOn() {
    QFETCH(int, fault);
    ConsoleSimulator& sim = fixture->simulator();
    sim.setMakerPage("broken.txt", randomBytes(256 * 1024, 3));
    sim.setMakerPage("fine.txt", "fine");
    sim.setFault("broken.txt", ConsoleSimulator::Fault(fault));
    pHttpRequest* session = fixture->session();
    // A short transfer timeout makes the broken transfer fail fast. The lambda below restores the
    // long one as soon as any request finishes.
    session->setTransferTimeout(300);
    connect(session, &pHttpRequest::customRequestFinished, this,
            [session] { session->setTransferTimeout(10000); }); // only the broken one times out
    session->request(receiver.get(), "readBytes", fixture->makerUrl(QStringLiteral("broken.txt")),
                     QStringLiteral("GET"), ReplyKind::Bytes);
    session->request(receiver.get(), "readFile", fixture->makerUrl(QStringLiteral("fine.txt")),
                     QStringLiteral("GET"), ReplyKind::FileName);
    // The failed first request must not block the queue: the second still completes and is
    // delivered.
    QTRY_COMPARE_WITH_TIMEOUT(receiver->deliveries.size(), 2, 10000);
    QCOMPARE(receiver->deliveries.at(0).error, true);
    QCOMPARE(receiver->deliveries.at(1).error, false);
    QCOMPARE(receiver->deliveries.at(1).body, QByteArray("fine"));
    QCOMPARE(fixture->replyFiles(), QStringList());
}

// A server dripping its answer: a page fails at its deadline, a file read as a download (the
// program's update) has the longer one. Both come from the settings.
void tst_pHttpRequest::deadlinesComeFromTheSettings() {
    RawHttpServer dripping;
    QVERIFY(dripping.start());
    dripping.setScript([](const RawHttpServer::Request&) {
        RawHttpServer::Answer answer;
        answer.mode = RawHttpServer::Answer::Mode::Drip;
        answer.dripIntervalMs = 100;
        answer.body = "0123456789abcdef"; // 1.6 s
        return answer;
    });
    // A 1.6 s body overruns a RequestDeadline of 1 but fits within a DownloadDeadline of 30. So
    // the Bytes request fails while the FileName request, which uses the download deadline,
    // succeeds.
    writeSetting(Setting::RequestDeadline, 1);
    writeSetting(Setting::DownloadDeadline, 30);
    // Created after the deadlines are written, so this session uses them.
    pHttpRequest* session = fixture->newSession();
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/update.bin").arg(dripping.port()));
    session->request(receiver.get(), "readBytes", url, QStringLiteral("GET"), ReplyKind::Bytes);
    session->request(receiver.get(), "readFile", url, QStringLiteral("GET"), ReplyKind::FileName);
    // Two drips of 1.6 s each, run in sequence, fit well within 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(receiver->deliveries.size(), 2, 20000);
    QCOMPARE(receiver->deliveries.at(0).error, true);
    QCOMPARE(receiver->deliveries.at(1).error, false);
    QCOMPARE(receiver->deliveries.at(1).body, QByteArray("0123456789abcdef"));
}

void tst_pHttpRequest::receiverGoneBeforeTheReply() {
    ConsoleSimulator& sim = fixture->simulator();
    sim.setMakerPage("later.txt", "later");
    sim.setFault("later.txt", ConsoleSimulator::Fault::Slow);
    sim.setSlowDelayMs(100);
    pHttpRequest* session = fixture->session();
    QSignalSpy finished(session, &pHttpRequest::customRequestFinished);
    // Owned here, not by the fixture, so it can be deleted while its requests are still queued.
    auto* window = new Receiver;
    const int id =
        session->request(window, "readBytes", fixture->makerUrl(QStringLiteral("later.txt")),
                         QStringLiteral("GET"), ReplyKind::Bytes);
    session->request(window, "readFile", fixture->makerUrl(QStringLiteral("later.txt")),
                     QStringLiteral("GET"), ReplyKind::FileName);
    // Deleted before the 100 ms slow answer arrives. Both requests must still run and signal, with
    // no slot call to the destroyed object and no temporary file left behind.
    delete window;
    QTRY_COMPARE(finished.size(), 2);
    // The first signal belongs to the first request, by the id request() returned, and reports
    // success.
    QCOMPARE(finished.first().at(0).toInt(), id);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(fixture->replyFiles(), QStringList());
}

void tst_pHttpRequest::signalComesBeforeDeliveryWithTheFileAtItsStart() {
    fixture->simulator().setMakerPage("order.txt", "0123456789");
    pHttpRequest* session = fixture->session();
    QStringList events;
    // Receiver appends "deliver <slot>" to this list, so signal and delivery land in one timeline.
    receiver->events = &events;
    connect(session, &pHttpRequest::customRequestFinished, this,
            [&](int id, bool error, QIODevice* device) {
                // Records, for example, "signal <id> 0 pos=0 size=10": the device is at its start
                // and holds the whole 10-byte body when the signal fires.
                events << QStringLiteral("signal %1 %2 pos=%3 size=%4")
                              .arg(id)
                              .arg(int(error))
                              .arg(device->pos())
                              .arg(device->size());
                device->read(4); // a listener that reads must not rob the receiver
            });
    const int id = session->request(receiver.get(), "readBytes",
                                    fixture->makerUrl(QStringLiteral("order.txt")),
                                    QStringLiteral("GET"), ReplyKind::Bytes);
    QTRY_COMPARE(receiver->deliveries.size(), 1);
    // The signal comes before the delivery. Despite the listener's 4-byte read, the receiver still
    // gets all 10 bytes.
    QCOMPARE(events, (QStringList{QStringLiteral("signal %1 0 pos=0 size=10").arg(id),
                                  QStringLiteral("deliver readBytes")}));
    QCOMPARE(receiver->deliveries.first().body, QByteArray("0123456789"));
}

void tst_pHttpRequest::queuedRequestsReachTheServerOneAtATimeInOrder() {
    ConsoleSimulator& sim = fixture->simulator();
    sim.setSlowDelayMs(20);
    // Pages 0, 3, 6, 9, 12, 15 and 18, seven in all, answer slowly (20 ms), giving any parallel
    // request a chance to overtake them.
    for (int i = 0; i < 20; ++i) {
        const QByteArray path = "queue/" + QByteArray::number(i) + ".txt";
        sim.setMakerPage(path, QByteArray::number(i));
        if (i % 3 == 0) // a slow answer would let a parallel request overtake it
            sim.setFault(path, ConsoleSimulator::Fault::Slow);
    }
    pHttpRequest* session = fixture->session();
    QList<int> ids;
    QList<qsizetype> receivedAtFinish;
    connect(session, &pHttpRequest::customRequestFinished, this,
            [&](int, bool, QIODevice*) { receivedAtFinish << sim.received().size(); });
    for (int i = 0; i < 20; ++i)
        ids << session->request(receiver.get(), "readBytes",
                                fixture->makerUrl(QStringLiteral("queue/%1.txt").arg(i)),
                                QStringLiteral("GET"), ReplyKind::Bytes);
    QTRY_COMPARE_WITH_TIMEOUT(receiver->deliveries.size(), 20, 20000);

    const QList<ConsoleSimulator::Received> seen = sim.received();
    QCOMPARE(seen.size(), 20);
    for (int i = 0; i < 20; ++i) {
        if (i > 0)
            QVERIFY(ids[i] > ids[i - 1]);
        QCOMPARE(seen[i].path, "queue/" + QByteArray::number(i) + ".txt");
        QCOMPARE(receiver->deliveries[i].body, QByteArray::number(i));
        // When request i completed, the server had seen exactly i + 1 requests.
        QCOMPARE(receivedAtFinish[i], qsizetype(i + 1));
    }
}

void tst_pHttpRequest::httpsUrlSpeaksTls() {
    // Without a TLS backend an https request cannot start its handshake, so the test is skipped.
    if (!QSslSocket::supportsSsl())
        QSKIP("This Qt has no TLS backend");
    // A plain HTTP server on the https port: whatever it cannot parse as HTTP shows up in
    // strayBytes().
    RawHttpServer plain;
    QVERIFY(plain.start());
    pHttpRequest* session = fixture->session();
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/secure.pl").arg(plain.port()));
    session->request(receiver.get(), "readBytes", url, QStringLiteral("GET"), ReplyKind::Bytes);
    // The handshake starts (0x16); the plain server cannot finish it, so the request fails.
    QTRY_VERIFY(plain.strayBytes().startsWith('\x16'));
    // Ends the request, which would otherwise keep waiting on a handshake that cannot finish. It
    // must still be delivered once, as an error.
    session->abort();
    QTRY_COMPARE(receiver->deliveries.size(), 1);
    QCOMPARE(receiver->deliveries.first().error, true);
}

void tst_pHttpRequest::unusableUrlFailsCleanly() {
    pHttpRequest* session = fixture->session();
    // An empty URL and a relative URL are both delivered as errors, without any request reaching
    // the simulator and without leaving temporary files.
    session->request(receiver.get(), "readLogin", QUrl(), QStringLiteral("GET"),
                     ReplyKind::Settings);
    session->request(receiver.get(), "readBytes", QUrl(QStringLiteral("relative/page.pl")),
                     QStringLiteral("GET"), ReplyKind::Bytes);
    QTRY_COMPARE(receiver->deliveries.size(), 2);
    QCOMPARE(receiver->deliveries.at(0).error, true);
    QCOMPARE(receiver->deliveries.at(1).error, true);
    QCOMPARE(fixture->simulator().received().size(), 0);
    QCOMPARE(fixture->replyFiles(), QStringList());
}

void tst_pHttpRequest::slotThatCannotTakeTheReplyIsRefusedWhenQueued_data() {
    // The expected warnings give the signature each kind needs: Bytes needs (QByteArray,bool) and
    // FileName needs (QString,bool). Receiver's readBytes exists, but only with the Bytes
    // signature.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<ReplyKind>("kind");
    QTest::addColumn<QByteArray>("warning");

    QTest::newRow("misspelt") << QByteArray("readByte") << ReplyKind::Bytes
                              << QByteArray("Receiver has no slot readByte(QByteArray,bool)");
    QTest::newRow("arguments of another kind")
        << QByteArray("readBytes") << ReplyKind::FileName
        << QByteArray("Receiver has no slot readBytes(QString,bool)");
    QTest::newRow("no such kind") << QByteArray("readBytes") << ReplyKind(7)
                                  << QByteArray("Receiver has no slot readBytes (unknown reply "
                                                "kind)");
}

// A slot name that cannot take the reply is a programming error: it is told when the request is
// made, not discovered as silence when the reply comes.
void tst_pHttpRequest::slotThatCannotTakeTheReplyIsRefusedWhenQueued() {
    QFETCH(QByteArray, slot);
    QFETCH(ReplyKind, kind);
    QFETCH(QByteArray, warning);
    ConsoleSimulator& sim = fixture->simulator();
    sim.setMakerPage("later.txt", "later");
    pHttpRequest* session = fixture->session();
    // Positive control: the same receiver and slot are accepted for the kind they match.
    QVERIFY(pHttpRequest::canDeliver(receiver.get(), "readBytes", ReplyKind::Bytes));
    QVERIFY(!pHttpRequest::canDeliver(receiver.get(), slot.constData(), kind));

    // The escaped pattern matches the warning's parentheses literally. QtTest also fails the test
    // if the warning is never emitted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // A refused request returns -1 and queues nothing.
    QCOMPARE(session->request(receiver.get(), slot.constData(),
                              fixture->makerUrl(QStringLiteral("later.txt")), QStringLiteral("GET"),
                              kind),
             -1);
    // The next request is served and is the only one the server saw.
    const int next = session->request(receiver.get(), "readBytes",
                                      fixture->makerUrl(QStringLiteral("later.txt")),
                                      QStringLiteral("GET"), ReplyKind::Bytes);
    QVERIFY(next > 0);
    QTRY_COMPARE(receiver->deliveries.size(), 1);
    QCOMPARE(receiver->deliveries.first().body, QByteArray("later"));
    // One hit proves the refused request never reached the server.
    QCOMPARE(sim.count("later.txt"), 1);
    QCOMPARE(fixture->replyFiles(), QStringList());
}

// Runs the tests under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT classes are defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_pHttpRequest)
#include "tst_phttprequest.moc"
