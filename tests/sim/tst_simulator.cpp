// The simulator over real loopback HTTP: login, tokens, pages, faults and hostile clients.

#include "consolesimulator.h"
#include "simrequest.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Upper bound, in milliseconds, for every wait on a reply or a socket in this file.
constexpr int kWaitMs = 5000;

// finished separates a timed-out reply from one that ended. The other fields are read either way,
// so an unfinished reply shows status 0.
struct Fetched {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray location;
    QByteArray body;
};

// Joins encoded bytes, so pathAndQuery must already be encoded. The base must end with a slash, as
// consoleBase and makerBase do, since their path is "/".
QUrl appended(const QUrl& base, const QByteArray& pathAndQuery) {
    return QUrl::fromEncoded(base.toEncoded() + pathAndQuery);
}

// Turns UTF-8 source text into the Latin-1 bytes the console pages are served in.
QByteArray latin1(const char* utf8) {
    return QString::fromUtf8(utf8).toLatin1();
}

// A client speaking HTTP by hand, for requests QNetworkAccessManager would normalise or refuse.
class RawClient {
public:
    // Connects and writes at once; the socket buffers the bytes until the connection is made.
    // m_answer grows and m_closed flips only from signals, so callers must let the event loop run,
    // as the QTRY macros do.
    RawClient(quint16 port, const QByteArray& bytes) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket,
                         [this] { m_answer += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket,
                         [this] { m_closed = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.write(bytes);
    }

    bool closed() const { return m_closed; }
    // Connected, and every byte handed to the system.
    bool sent() const {
        // bytesToWrite reaches 0 once the buffer has been handed to the system, so a client that
        // leaves after this point has still delivered its request.
        return m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesToWrite() == 0;
    }
    const QByteArray& answer() const { return m_answer; }
    // abort closes at once and drops anything still unsent, like a client that vanishes.
    void leave() { m_socket.abort(); }

    // True once a whole answer (head and Content-Length bytes of body) has arrived.
    bool answered() const {
        // The head ends at the first blank line. Example: a head of "HTTP/1.1 200
        // OK\r\nContent-Length: 5" gives headEnd 34, so the answer is whole at 34 + 4 + 5 = 43
        // bytes or more.
        const qsizetype headEnd = m_answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // Lowercased, so the header name matches however the server capitalised it.
        const QByteArray head = m_answer.first(headEnd).toLower();
        const qsizetype field = head.indexOf("content-length:");
        // Without Content-Length, the answer counts as whole as soon as the head has arrived.
        if (field < 0)
            return true;
        const qsizetype valueEnd = head.indexOf('\r', field);
        // 15 is the length of "content-length:". The value runs to the next carriage return, or to
        // the end of the head, and is trimmed; a value that does not parse gives 0, so the head
        // alone then counts as a whole answer.
        const qsizetype length =
            head.mid(field + 15, valueEnd < 0 ? -1 : valueEnd - field - 15).trimmed().toLongLong();
        return m_answer.size() - headEnd - 4 >= length;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_answer;
    bool m_closed = false;
};

} // namespace

class tst_Simulator : public QObject {
    Q_OBJECT

private:
    // Recreated for every test with NoProxy, so loopback requests never pass through a proxy taken
    // from the environment.
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<ConsoleSimulator> m_sim;

    // Manual redirects keep a 302 and its Location visible instead of following them.
    QNetworkReply* get(const QUrl& url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        return m_nam->get(request);
    }

    // Reads every field even after a timeout, leaving the caller to decide from finished whether
    // the rest means anything. It does not delete the reply.
    static Fetched collect(QNetworkReply* reply) {
        Fetched fetched;
        QSignalSpy done(reply, &QNetworkReply::finished);
        fetched.finished = reply->isFinished() || done.wait(kWaitMs);
        fetched.error = reply->error();
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fetched.contentType = reply->rawHeader("Content-Type");
        fetched.location = reply->rawHeader("Location");
        fetched.body = reply->readAll();
        return fetched;
    }

    Fetched fetch(const QUrl& url) { return collect(get(url)); }

    // Both parts are percent-encoded, so characters such as +, &, = and # reach the simulator as
    // data; the loginAcceptsEncodedPasswords rows depend on this.
    QUrl loginUrl(const QByteArray& login, const QByteArray& password) const {
        return appended(m_sim->consoleLoginUrl(), "?login=" + QUrl::toPercentEncoding(login) +
                                                      "&pass=" + QUrl::toPercentEncoding(password));
    }

    QUrl consoleUrl(const QByteArray& pathAndQuery) const {
        return appended(m_sim->consoleBase(), pathAndQuery);
    }

    // A console page with the tokens of the latest login.
    QUrl pageWithTokens(const QByteArray& path) const {
        // Only for paths without a query, because it starts the query with ?.
        return consoleUrl(path + "?id=" + m_sim->currentId() + "&idt=" + m_sim->currentIdt());
    }

    // A good login answers 302, after which currentId and currentIdt hold the new tokens.
    bool logIn() {
        const Fetched reply =
            fetch(loginUrl(ConsoleSimulator::demoLogin(), ConsoleSimulator::demoPassword()));
        return reply.finished && reply.status == 302;
    }

private slots:
    void init() {
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_nam->setProxy(QNetworkProxy::NoProxy);
        m_sim = std::make_unique<ConsoleSimulator>();
        QVERIFY(m_sim->start());
        // 150 ms keeps Slow faults short but still long enough for another request to be answered
        // first in faultSlowAnswersLaterWithoutBlocking.
        m_sim->setSlowDelayMs(150);
    }

    void cleanup() {
        m_sim.reset();
        m_nam.reset();
    }

    void listensOnThreeLoopbackHosts() {
        const QList<QUrl> urls{m_sim->consoleBase(), m_sim->consoleLoginUrl(), m_sim->makerBase()};
        QSet<int> ports;
        for (const QUrl& url : urls) {
            QCOMPARE(url.scheme(), QStringLiteral("http"));
            QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
            ports.insert(url.port());
        }
        QCOMPARE(ports.size(), 3);
        QCOMPARE(m_sim->consoleBase().path(), QStringLiteral("/"));
        QCOMPARE(m_sim->makerBase().path(), QStringLiteral("/"));
        QCOMPARE(m_sim->consoleLoginUrl().path(), QStringLiteral("/login/login.pl"));
        QVERIFY(m_sim->start()); // a second start keeps the same listeners
        QCOMPARE(m_sim->consoleBase(), urls.first());
    }

    // Each password holds a character that has a meaning in a query string or in percent-encoding;
    // a row passes only if that exact password comes back decoded byte for byte. "%41" must arrive
    // as those three characters, not as A.
    void loginAcceptsEncodedPasswords_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("plus") << QByteArray("a+b");
        QTest::newRow("ampersand") << QByteArray("a&b");
        QTest::newRow("equals") << QByteArray("a=b");
        QTest::newRow("space") << QByteArray("a b");
        QTest::newRow("percent") << QByteArray("100%");
        QTest::newRow("escape-like") << QByteArray("%41");
        QTest::newRow("utf-8") << QByteArray("\xc3\xbc");
        QTest::newRow("hash") << QByteArray("#");
        QTest::newRow("semicolon") << QByteArray(";");
    }

    void loginAcceptsEncodedPasswords() {
        QFETCH(QByteArray, password);
        m_sim->addAccount("abonne", password);

        const Fetched reply = fetch(loginUrl("abonne", password));
        QVERIFY(reply.finished);
        QCOMPARE(reply.status, 302);
        // The simulator's decoded query keeps the password byte for byte.
        QCOMPARE(m_sim->received().last().query.value("pass"), password);

        // The redirect leads to the console port and carries the new id and idt in its query.
        const QUrl location = QUrl::fromEncoded(reply.location);
        QCOMPARE(location.port(), m_sim->consoleBase().port());
        const QUrlQuery query(location);
        QVERIFY(!m_sim->currentId().isEmpty());
        QVERIFY(!m_sim->currentIdt().isEmpty());
        QCOMPARE(query.queryItemValue(QStringLiteral("id")).toLatin1(), m_sim->currentId());
        QCOMPARE(query.queryItemValue(QStringLiteral("idt")).toLatin1(), m_sim->currentIdt());
        // The landing page opens with those tokens.
        QCOMPARE(fetch(location).status, 200);
    }

    // Every row but the last makes a login attempt that must fail. Example: "a+b" stays a plus
    // rather than a space, so the "a b" account refuses it, and "%41" decodes once to A, which is
    // not the literal "%41" password. With no query at all the login page shows without a refusal
    // message.
    void loginRefuses_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("refusalShown");
        QTest::newRow("wrong password") << QByteArray("?login=demo&pass=wrong") << true;
        QTest::newRow("password prefix") << QByteArray("?login=demo&pass=dem") << true;
        QTest::newRow("login case") << QByteArray("?login=DEMO&pass=demo") << true;
        QTest::newRow("unknown login") << QByteArray("?login=nobody&pass=demo") << true;
        QTest::newRow("plus is no space") << QByteArray("?login=spaced&pass=a+b") << true;
        QTest::newRow("escape decoded once") << QByteArray("?login=escaped&pass=%41") << true;
        QTest::newRow("missing password") << QByteArray("?login=demo") << true;
        QTest::newRow("no query") << QByteArray() << false;
    }

    void loginRefuses() {
        QFETCH(QByteArray, query);
        QFETCH(bool, refusalShown);
        m_sim->addAccount("spaced", "a b");
        m_sim->addAccount("escaped", "%41");

        const Fetched reply = fetch(appended(m_sim->consoleLoginUrl(), query));
        QVERIFY(reply.finished);
        // A refused login answers 200 with the Latin-1 login page, not a redirect, and opens no
        // session.
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("text/html; charset=iso-8859-1"));
        QVERIFY(reply.body.contains(latin1("Espace abonné")));
        QCOMPARE(reply.body.contains("Identifiant ou mot de passe incorrect"), refusalShown);
        QVERIFY(m_sim->currentId().isEmpty());
    }

    // Two logins in a row leave both sessions usable, but after four more logins the first
    // session's tokens are refused.
    void recentLoginsKeepTheirSessions() {
        QVERIFY(logIn());
        const QUrl firstSession = pageWithTokens("accueil.pl");
        QVERIFY(logIn());
        const QUrl secondSession = pageWithTokens("accueil.pl");
        QVERIFY(firstSession != secondSession);
        QCOMPARE(fetch(firstSession).status, 200); // two windows logged in one after the other

        for (int i = 0; i < 4; ++i)
            QVERIFY(logIn());
        const Fetched old = fetch(firstSession); // expired by later logins
        QCOMPARE(old.status, 302);
        // An expired session redirects to the login page.
        QCOMPARE(QUrl::fromEncoded(old.location), m_sim->consoleLoginUrl());
        const QUrl latest = pageWithTokens("accueil.pl");
        QCOMPARE(fetch(latest).status, 200);

        // A failed login does not end the open session.
        QCOMPARE(fetch(loginUrl("demo", "wrong")).status, 200);
        QCOMPARE(fetch(latest).status, 200);
    }

    // Only both correct tokens open the page; their order and an empty item do not matter.
    void consolePagesNeedTokens_data() {
        QTest::addColumn<QByteArray>("query"); // ID and IDT stand for the current tokens
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QByteArray() << 302;
        QTest::newRow("id only") << QByteArray("?id=ID") << 302;
        QTest::newRow("idt only") << QByteArray("?idt=IDT") << 302;
        QTest::newRow("wrong id") << QByteArray("?id=x&idt=IDT") << 302;
        QTest::newRow("wrong idt") << QByteArray("?id=ID&idt=x") << 302;
        QTest::newRow("swapped") << QByteArray("?id=IDT&idt=ID") << 302;
        QTest::newRow("empty values") << QByteArray("?id=&idt=") << 302;
        QTest::newRow("both") << QByteArray("?id=ID&idt=IDT") << 200;
        QTest::newRow("other order, empty item") << QByteArray("?&tpl=wifi&idt=IDT&id=ID") << 200;
    }

    void consolePagesNeedTokens() {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QVERIFY(logIn());
        // IDT is replaced before ID because ID is a prefix of IDT; replacing ID first would break
        // every IDT placeholder.
        query.replace("IDT", m_sim->currentIdt()).replace("ID", m_sim->currentId());

        const Fetched reply = fetch(consoleUrl("accueil.pl" + query));
        QVERIFY(reply.finished);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.contentType, QByteArray("text/html; charset=iso-8859-1"));
        // A refusal redirects to the login URL with a page that mentions expiry.
        if (status == 302) {
            QCOMPARE(QUrl::fromEncoded(reply.location), m_sim->consoleLoginUrl());
            QVERIFY(reply.body.contains(latin1("expiré")));
        } else {
            QVERIFY(reply.body.contains(latin1("Bienvenue dans votre espace abonné")));
        }
    }

    // Before any login the current tokens are empty, and empty values in the URL must still not
    // match them.
    void emptyTokensOpenNothingBeforeLogin() {
        QCOMPARE(fetch(consoleUrl("accueil.pl?id=&idt=")).status, 302);
    }

    void loginCanOmitIdt() {
        // With this option set, the redirect carries id but no idt.
        m_sim->setLoginOmitsIdt(true);
        const Fetched reply = fetch(loginUrl("demo", "demo"));
        QCOMPARE(reply.status, 302);
        const QUrlQuery query(QUrl::fromEncoded(reply.location));
        QCOMPARE(query.queryItemValue(QStringLiteral("id")).toLatin1(), m_sim->currentId());
        QVERIFY(!query.hasQueryItem(QStringLiteral("idt")));
    }

    // Appending every byte from 0x80 to 0xff makes any re-encoding of the body show up in the
    // comparison.
    void latin1BytesArePreserved() {
        QByteArray everyHighByte;
        for (int byte = 0x80; byte <= 0xff; ++byte)
            everyHighByte.append(char(byte));
        const QByteArray page = latin1("<p>Débit : 8 Mbit/s</p>") + everyHighByte;
        m_sim->setConsolePage("suivi/suivi.pl", page);
        QVERIFY(logIn());

        const Fetched reply = fetch(pageWithTokens("suivi/suivi.pl"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("text/html; charset=iso-8859-1"));
        QCOMPARE(reply.body, page);
    }

    void consoleHandlerSeesTheRequest() {
        // The handler receives the decoded request, and its return value becomes the page body.
        m_sim->setConsoleHandler("admin/obxcfg/obxcfg.pl", [](const auto& request) -> QByteArray {
            return "tpl=" + request.query.value("tpl");
        });
        QVERIFY(logIn());
        const Fetched reply =
            fetch(consoleUrl("admin/obxcfg/obxcfg.pl?&tpl=wifi&id=" + m_sim->currentId() +
                             "&idt=" + m_sim->currentIdt()));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("tpl=wifi"));
    }

    // first.php answers with a built-in body, and setMakerPage adds a page with its own content
    // type.
    void makerSite() {
        const Fetched first = fetch(appended(m_sim->makerBase(), "first.php"));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body, QByteArray("[FIRST]\nOk=1\n"));

        m_sim->setMakerPage("notif/index.php", "[Infos]\nVersion=4\n", "text/plain");
        const Fetched notice = fetch(appended(m_sim->makerBase(), "notif/index.php"));
        QCOMPARE(notice.status, 200);
        QCOMPARE(notice.contentType, QByteArray("text/plain"));
        QCOMPARE(notice.body, QByteArray("[Infos]\nVersion=4\n"));
    }

    void unknownPathsAnswer404_data() {
        QTest::addColumn<int>("host"); // 0 console, 1 login host, 2 maker
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("console") << 0 << QByteArray("nulle/part.pl");
        QTest::newRow("login page on console host") << 0 << QByteArray("login/login.pl");
        QTest::newRow("login host") << 1 << QByteArray("accueil.pl");
        QTest::newRow("maker") << 2 << QByteArray("absent.php");
        QTest::newRow("console page on maker host") << 2 << QByteArray("accueil.pl");
    }

    // Each host knows only its own paths: the login path is unknown on the console host, and
    // console pages are unknown on the maker host.
    void unknownPathsAnswer404() {
        QFETCH(int, host);
        QFETCH(QByteArray, path);
        const QUrl base = host == 0   ? m_sim->consoleBase()
                          : host == 1 ? m_sim->consoleLoginUrl().resolved(QUrl(QStringLiteral("/")))
                                      : m_sim->makerBase();
        const Fetched reply = fetch(appended(base, path));
        QCOMPARE(reply.status, 404);
        QVERIFY(reply.body.contains("introuvable"));
    }

    // A hand-written request shows that the recording keeps the path and the raw query as sent,
    // while the query values are decoded separately.
    void receivedKeepsRequestsAsSent() {
        QSignalSpy seen(m_sim.get(), &ConsoleSimulator::requestReceived);
        const quint16 port = quint16(m_sim->consoleBase().port());
        // The query mixes an escape, an encoded plus, a literal plus and a raw 0xff byte.
        RawClient client(port, "GET /accueil.pl?id=%41b&x=a%2bb+c&raw=\xff HTTP/1.1\r\n"
                               "Host: 127.0.0.1:" +
                                   QByteArray::number(port) + "\r\nX-Test: Oui\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(client.answered(), kWaitMs);

        QCOMPARE(m_sim->received().size(), 1);
        const ConsoleSimulator::Received request = m_sim->received().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("accueil.pl"));
        QCOMPARE(request.rawQuery, QByteArray("id=%41b&x=a%2bb+c&raw=\xff"));
        QCOMPARE(request.query.value("id"), QByteArray("Ab"));
        // Only %2b becomes a plus, and a literal + is not turned into a space: a%2bb+c gives
        // a+b+c.
        QCOMPARE(request.query.value("x"), QByteArray("a+b+c"));
        QCOMPARE(request.query.value("raw"), QByteArray("\xff"));
        // Header names are stored in lower case.
        QCOMPARE(request.headers.value("host"), "127.0.0.1:" + QByteArray::number(port));
        QCOMPARE(request.headers.value("x-test"), QByteArray("Oui"));

        QCOMPARE(m_sim->count("accueil.pl"), 1);
        // count accepts the path with or without its leading slash.
        QCOMPARE(m_sim->count("/accueil.pl"), 1);
        QTRY_COMPARE(seen.size(), 1);
        // requestReceived carries the path without its leading slash as its first argument.
        QCOMPARE(seen.first().first().toByteArray(), QByteArray("accueil.pl"));

        m_sim->clearReceived();
        QCOMPARE(m_sim->count("accueil.pl"), 0);
    }

    // Two requests in a single write are both recorded, even though the second path is unknown.
    void pipelinedRequestsAreEachRecorded() {
        const quint16 port = quint16(m_sim->makerBase().port());
        RawClient client(port, "GET /first.php?a=1 HTTP/1.1\r\nHost: x\r\n\r\n"
                               "GET /absent.php?b=%32 HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->received().size(), 2, kWaitMs);
        QCOMPARE(m_sim->received().at(0).rawQuery, QByteArray("a=1"));
        QCOMPARE(m_sim->received().at(1).path, QByteArray("absent.php"));
        QCOMPARE(m_sim->received().at(1).rawQuery, QByteArray("b=%32"));
    }

    // normalStatus is what each path answers once the fault is cleared; the login answers 302.
    void faultNotFound_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("normalStatus");
        QTest::newRow("console page") << QByteArray("accueil.pl") << 200;
        QTest::newRow("login") << QByteArray("login/login.pl") << 302;
        QTest::newRow("maker") << QByteArray("first.php") << 200;
    }

    void faultNotFound() {
        QFETCH(QByteArray, path);
        QFETCH(int, normalStatus);
        QVERIFY(logIn());
        // Builds the URL each path needs: tokens for the console page, the maker base for
        // first.php, and credentials for the login.
        const QUrl url = path == "accueil.pl"  ? pageWithTokens(path)
                         : path == "first.php" ? appended(m_sim->makerBase(), path)
                                               : loginUrl("demo", "demo");

        m_sim->setFault(path, ConsoleSimulator::Fault::NotFound);
        const Fetched faulty = fetch(url);
        QCOMPARE(faulty.status, 404);
        QVERIFY(faulty.body.contains("introuvable"));

        m_sim->setFault(path, ConsoleSimulator::Fault::None);
        QCOMPARE(fetch(path == "accueil.pl" ? pageWithTokens(path) : url).status, normalStatus);
    }

    // The slow request is started but not waited for. A quick request to the same maker host
    // finishes first, which shows that the delay does not block the simulator.
    void faultSlowAnswersLaterWithoutBlocking() {
        m_sim->setMakerPage("other.txt", "vite");
        m_sim->setFault("first.php", ConsoleSimulator::Fault::Slow);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* slow = get(appended(m_sim->makerBase(), "first.php"));

        const Fetched quick = fetch(appended(m_sim->makerBase(), "other.txt"));
        QCOMPARE(quick.body, QByteArray("vite"));
        QVERIFY(!slow->isFinished());

        const Fetched late = collect(slow);
        QVERIFY(late.finished);
        // At least the configured delay has passed since the slow request was sent.
        QVERIFY(clock.elapsed() >= m_sim->slowDelayMs());
        QCOMPARE(late.error, QNetworkReply::NoError);
        QCOMPARE(late.status, 200);
        QCOMPARE(late.body, QByteArray("[FIRST]\nOk=1\n"));
    }

    void faultSlowWithClientGone() {
        m_sim->setFault("first.php", ConsoleSimulator::Fault::Slow);
        // 50 ms applies both to the answer held for the client that leaves and to the later
        // request.
        m_sim->setSlowDelayMs(50);
        const quint16 port = quint16(m_sim->makerBase().port());
        {
            RawClient client(port, "GET /first.php HTTP/1.1\r\nHost: x\r\n\r\n");
            // Waits until the request has been read before leaving, so the held answer is really
            // pending.
            QTRY_COMPARE_WITH_TIMEOUT(m_sim->count("first.php"), 1, kWaitMs);
            client.leave();
        }
        // A second slow request, held as long, comes due after the first: once it is
        // answered, the answer owed to the client that left has come due too.
        const Fetched later = fetch(appended(m_sim->makerBase(), "first.php"));
        QCOMPARE(later.status, 200);
        m_sim->setFault("first.php", ConsoleSimulator::Fault::None);
        QCOMPARE(fetch(appended(m_sim->makerBase(), "first.php")).status, 200);
    }

    void faultDropMidBody() {
        QVERIFY(logIn());
        const QByteArray page = fetch(pageWithTokens("accueil.pl")).body;
        // The page must be long enough that a cut in the middle of the body leaves bytes out.
        QVERIFY(page.size() > 100);

        m_sim->setFault("accueil.pl", ConsoleSimulator::Fault::DropMidBody);
        const Fetched dropped = fetch(pageWithTokens("accueil.pl"));
        QVERIFY(dropped.finished);
        QVERIFY(dropped.error != QNetworkReply::NoError);
        // The status line arrived before the cut, so the status is 200 even though the reply ends
        // in an error.
        QCOMPARE(dropped.status, 200);
        QVERIFY(dropped.body.size() < page.size());
        QVERIFY(page.startsWith(dropped.body));
    }

    void faultStallThenSimulatorDestroyed() {
        m_sim->setFault("login/login.pl", ConsoleSimulator::Fault::Stall);
        m_sim->setFault("first.php", ConsoleSimulator::Fault::Slow);
        QNetworkReply* stalled = get(loginUrl("demo", "demo"));
        QNetworkReply* slow = get(appended(m_sim->makerBase(), "first.php"));
        // Both held requests must have been read before the rest of the test runs.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->received().size(), 2, kWaitMs);
        // The simulator answers in the order it reads: a page asked after the stalled login is
        // answered after anything the login would have got.
        m_sim->setMakerPage("after.txt", "after");
        QCOMPARE(fetch(appended(m_sim->makerBase(), "after.txt")).body, QByteArray("after"));
        QVERIFY(!stalled->isFinished());
        // The stalled login never completed, so no session exists.
        QVERIFY(m_sim->currentId().isEmpty());

        // Going away closes both held connections; the clients see an error, not a hang.
        m_sim.reset();
        QTRY_VERIFY_WITH_TIMEOUT(stalled->isFinished() && slow->isFinished(), kWaitMs);
        QVERIFY(stalled->error() != QNetworkReply::NoError);
        QVERIFY(slow->error() != QNetworkReply::NoError);
    }

    void survivesHostileClients_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("leaveEarly");
        // A query of about 300 KiB sent to the login host.
        QTest::newRow("huge query")
            << "GET /login/login.pl?login=demo&pass=" + QByteArray(300 * 1024, 'x') +
                   " HTTP/1.1\r\n\r\n"
            << false;
        // sizeof minus 1 drops the terminating NUL of the literal but keeps the embedded zero
        // byte.
        static const char garbage[] = "\x00\x16\x03\x01\xff\xfe garbage\r\n\r\n";
        QTest::newRow("binary garbage") << QByteArray(garbage, sizeof garbage - 1) << false;
        QTest::newRow("half a request") << QByteArray("GET /login/login.pl?login=de") << true;
        QTest::newRow("gone after asking")
            << QByteArray("GET /login/login.pl HTTP/1.1\r\n\r\n") << true;
    }

    // After each hostile client the simulator must still accept a normal login and serve a page.
    void survivesHostileClients() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, leaveEarly);
        {
            RawClient client(quint16(m_sim->consoleLoginUrl().port()), bytes);
            if (leaveEarly) {
                QTRY_VERIFY_WITH_TIMEOUT(client.sent(), kWaitMs); // the bytes left us
                client.leave();
            } else {
                // A client that stays waits for either a whole answer or the server closing the
                // connection.
                QTRY_VERIFY_WITH_TIMEOUT(client.answered() || client.closed(), kWaitMs);
            }
        }
        QVERIFY(logIn());
        QCOMPARE(fetch(pageWithTokens("accueil.pl")).status, 200);
    }

    // Escapes are decoded once and malformed ones stay literal, + is not a space, the first value
    // of a repeated name wins, and names are decoded too. Example: "a=%zz1" keeps "%zz1", because
    // zz is not hex.
    void queryDecoding_data() {
        QTest::addColumn<QByteArray>("rawQuery");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("escape") << QByteArray("a=%41") << QByteArray("a") << QByteArray("A");
        QTest::newRow("lower-case hex")
            << QByteArray("a=%2b") << QByteArray("a") << QByteArray("+");
        QTest::newRow("plus kept") << QByteArray("a=b+c") << QByteArray("a") << QByteArray("b+c");
        QTest::newRow("short escape") << QByteArray("a=%4") << QByteArray("a") << QByteArray("%4");
        QTest::newRow("bad hex") << QByteArray("a=%zz1") << QByteArray("a") << QByteArray("%zz1");
        QTest::newRow("trailing percent")
            << QByteArray("a=100%") << QByteArray("a") << QByteArray("100%");
        QTest::newRow("nul byte") << QByteArray("a=x%00y") << QByteArray("a")
                                  << QByteArray("x\0y", 3);
        QTest::newRow("utf-8 bytes")
            << QByteArray("a=%C3%BC") << QByteArray("a") << QByteArray("\xc3\xbc");
        QTest::newRow("equals in value")
            << QByteArray("a=b=c") << QByteArray("a") << QByteArray("b=c");
        QTest::newRow("first wins") << QByteArray("a=1&a=2") << QByteArray("a") << QByteArray("1");
        QTest::newRow("empty items") << QByteArray("&&a=1&&") << QByteArray("a") << QByteArray("1");
        QTest::newRow("no value") << QByteArray("flag&a=1") << QByteArray("flag") << QByteArray("");
        QTest::newRow("encoded name")
            << QByteArray("%69d=7") << QByteArray("id") << QByteArray("7");
    }

    void queryDecoding() {
        QFETCH(QByteArray, rawQuery);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        const QHash<QByteArray, QByteArray> items = sim::decodeQuery(rawQuery);
        QVERIFY(items.contains(name));
        QCOMPARE(items.value(name), value);
    }

    // Origin form and absolute form both reduce to the path without its leading slash, bare LF
    // line ends are accepted, and a request line with no version is refused.
    void requestLineReading_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("rawQuery");
        QTest::newRow("origin form") << QByteArray("GET /a/b.pl?x=1 HTTP/1.1\r\nHost: h\r\n\r\n")
                                     << true << QByteArray("a/b.pl") << QByteArray("x=1");
        QTest::newRow("absolute form") << QByteArray("GET http://h:81/c.pl?y HTTP/1.1\r\n\r\n")
                                       << true << QByteArray("c.pl") << QByteArray("y");
        QTest::newRow("empty query")
            << QByteArray("GET /d? HTTP/1.0\n\n") << true << QByteArray("d") << QByteArray("");
        QTest::newRow("no version")
            << QByteArray("GET /a\r\n\r\n") << false << QByteArray() << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02", 3) << false << QByteArray()
                                 << QByteArray();
    }

    void requestLineReading() {
        QFETCH(QByteArray, head);
        QFETCH(bool, valid);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, rawQuery);
        const std::optional<sim::RequestTarget> target = sim::parseRequestLine(head);
        QCOMPARE(target.has_value(), valid);
        // Invalid heads have nothing more to check.
        if (!valid)
            return;
        QCOMPARE(target->method, QByteArray("GET"));
        QCOMPARE(target->path, path);
        QCOMPARE(target->rawQuery, rawQuery);
    }
};

// A core application is enough for sockets and the network manager, so the tests run without a
// GUI.
QTEST_GUILESS_MAIN(tst_Simulator)
#include "tst_simulator.moc"
