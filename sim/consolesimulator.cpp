// Stand-in for the provider's subscriber console and the maker's servers.
//
// Three listeners on 127.0.0.1, ports chosen by the system when start() runs, so that each looks
// like a host of its own:
//   console pages  http://127.0.0.1:P1/               "accueil.pl" by default
//   login host     http://127.0.0.1:P2/login/login.pl?login=L&pass=P
//   maker's site   http://127.0.0.1:P3/               "first.php" answers "[FIRST]\nOk=1\n"
// Login: query values are decoded %XX only ('+' stays a plus sign) and compared byte for byte.
// A known account ("demo"/"demo" exists from the start) gets 302 to
// consoleBase + "accueil.pl?id=…&idt=…" with fresh tokens; the sessions of the last
// kOpenSessions logins open console pages (each window logs in on its own), anything else gets
// 302 back to the login URL. Wrong or missing credentials get
// 200 with the login form. Unknown paths answer 404. Pages are served as Latin-1.
// Faults (setFault) apply to a path on any of the three hosts; Slow waits 1500 ms by default.

#include "consolesimulator.h"

#include "accountpages.h"
#include "channelserver.h"
#include "directorypages.h"
#include "emailpages.h"
#include "imapresponder.h"
#include "networkbulletins.h"
#include "notifypages.h"
#include "phonepages.h"
#include "routerpages.h"
#include "simhttpserver.h"
#include "simpages.h"
#include "speedtestserver.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <map>

namespace {

// Starting delay of the Slow fault, changed by setSlowDelayMs.
constexpr int kDefaultSlowDelayMs = 1500;
// These paths carry no leading slash, matching the keys that relativePath stores.
constexpr char kLoginPath[] = "login/login.pl";
constexpr char kHomePath[] = "accueil.pl";
constexpr char kFirstLaunchPath[] = "first.php";
constexpr char kHtmlType[] = "text/html; charset=iso-8859-1";
constexpr char kTextType[] = "text/plain; charset=iso-8859-1";

// Indexes servers; HostCount is both the array size and the loop bound in start.
enum Host { ConsoleHost, LoginHost, MakerHost, HostCount };

// location is set only for redirects, where it becomes a Location header.
struct Answer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QByteArray location;
};

Answer htmlAnswer(const QByteArray& body) {
    return {200, kHtmlType, body, {}};
}

Answer redirectAnswer(const QByteArray& location, const QByteArray& body) {
    return {302, kHtmlType, body, location};
}

Answer notFoundAnswer() {
    return {404, kHtmlType, sim::pages::notFound(), {}};
}

// Drops one leading slash only, so "/accueil.pl" and "accueil.pl" name the same page while "//x"
// keeps one slash.
QByteArray relativePath(QByteArray path) {
    if (path.startsWith('/'))
        path.remove(0, 1);
    return path;
}

// Four 32-bit words from the system generator make 16 bytes, which hex encoding turns into 32
// characters.
QByteArray randomToken() {
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

// Writes status, headers and the first `bodyBytes` of the body; Content-Length always announces
// the whole body.
void writeAnswer(QHttpServerResponder& out, const Answer& answer, qsizetype bodyBytes) {
    // Content-Length is the full body size even when bodyBytes is smaller, so a client that reads
    // to the announced length finds the body short.
    out.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    out.writeHeader("Content-Type", answer.contentType);
    if (!answer.location.isEmpty())
        out.writeHeader("Location", answer.location);
    out.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    out.writeBody(answer.body.constData(), bodyBytes);
}

// Closes the connection once what was written has left; deferred so that the HTTP server is done
// with the request before its socket goes.
void abortOnceWritten(QTcpSocket* socket) {
    // The timer uses the socket as context, so it never runs on a deleted socket. If bytes remain
    // after flush, the abort waits for the bytesWritten signal that empties the buffer.
    QTimer::singleShot(0, socket, [socket] {
        socket->flush();
        if (socket->bytesToWrite() == 0) {
            socket->abort();
            return;
        }
        QObject::connect(socket, &QIODevice::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->abort();
        });
    });
}

// An answer kept back by the Slow fault until its timer fires.
struct HeldAnswer {
    // The responder lives on the heap until releaseHeld writes through it or the map entry is
    // erased. The QPointer becomes null if the socket is deleted in the meantime.
    std::unique_ptr<QHttpServerResponder> responder;
    QPointer<QTcpSocket> socket;
    Answer answer;
};

// With four sessions open, a fifth login removes the oldest from openSessions, so that session's
// tokens then lead back to the login URL.
constexpr int kOpenSessions = 4;

} // namespace

struct ConsoleSimulator::Private {
    explicit Private(ConsoleSimulator* owner)
        : q(owner) {}

    ConsoleSimulator* q;
    std::array<std::unique_ptr<sim::SimHttpServer>, HostCount> servers;
    std::unique_ptr<SpeedTestServer> speedTest = std::make_unique<SpeedTestServer>();
    std::unique_ptr<ImapResponder> imap = std::make_unique<ImapResponder>();
    // Maps each login to its password, compared byte for byte; addAccount replaces the password of
    // an existing login.
    QHash<QByteArray, QByteArray> accounts;
    // Tokens of the latest successful login, empty until the first one; currentId and currentIdt
    // read them.
    QByteArray id;
    QByteArray idt;
    // Each entry is one login's id and idt pair, and consoleAnswer requires the request's pair to
    // be among them.
    QList<QPair<QByteArray, QByteArray>> openSessions; // oldest first
    bool loginOmitsIdt = false;
    QHash<QByteArray, ReplyHandler> consolePages;
    QHash<QByteArray, ReplyHandler> makerPages;
    // Keyed by relative path alone, so a fault hits that path on all three hosts.
    QHash<QByteArray, Fault> faults;
    int slowDelayMs = kDefaultSlowDelayMs;
    QList<Received> received;
    // Answers held by the Slow fault, keyed by a counter that only grows, so no key is ever
    // reused.
    std::map<quint64, HeldAnswer> held;
    // A member rather than a pointer; start starts it after the HTTP servers.
    ChannelServer channels;
    quint64 nextHeldKey = 0;

    QUrl baseUrl(Host host) const;
    void handle(Host host, const QHttpServerRequest& request, const sim::RequestTarget& target,
                QTcpSocket* socket);
    Received record(const QHttpServerRequest& request, const sim::RequestTarget& target);
    Answer answerFor(Host host, const Received& request);
    Answer loginAnswer(const Received& request);
    Answer consoleAnswer(const Received& request) const;
    void holdAnswer(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& answer);
    void releaseHeld(quint64 key);
    void stopServing();
};

QUrl ConsoleSimulator::Private::baseUrl(Host host) const {
    if (!servers[host])
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(servers[host]->port());
    url.setPath(QStringLiteral("/"));
    return url;
}

void ConsoleSimulator::Private::handle(Host host, const QHttpServerRequest& request,
                                       const sim::RequestTarget& target, QTcpSocket* socket) {
    // Recorded before any fault applies, so stalled, slowed and dropped requests all appear in
    // received and count.
    const Received entry = record(request, target);
    // Queued, so slots run after this handler has written or held its answer, not inside the HTTP
    // server's callback.
    QMetaObject::invokeMethod(
        q, [q = q, path = entry.path] { emit q->requestReceived(path); }, Qt::QueuedConnection);

    switch (faults.value(entry.path, Fault::None)) {
    case Fault::Stall:
        // Left unanswered: the connection stays with the HTTP server until it is destroyed.
        return;
    // Answers 404 on any host without consulting pages, sessions or accounts.
    case Fault::NotFound: {
        QHttpServerResponder out = sim::SimHttpServer::responderFor(request, socket);
        const Answer answer = notFoundAnswer();
        writeAnswer(out, answer, answer.body.size());
        return;
    }
    // The answer is built now, so a slowed login issues its tokens at once and only the write
    // waits.
    case Fault::Slow:
        holdAnswer(request, socket, answerFor(host, entry));
        return;
    // Sends half the body, rounded down: a 101-byte body sends 50 bytes under a Content-Length of
    // 101, and the connection is aborted once those bytes have left.
    case Fault::DropMidBody: {
        QHttpServerResponder out = sim::SimHttpServer::responderFor(request, socket);
        const Answer answer = answerFor(host, entry);
        writeAnswer(out, answer, answer.body.size() / 2);
        abortOnceWritten(socket);
        return;
    }
    case Fault::None:
        break;
    }
    QHttpServerResponder out = sim::SimHttpServer::responderFor(request, socket);
    const Answer answer = answerFor(host, entry);
    writeAnswer(out, answer, answer.body.size());
}

ConsoleSimulator::Received ConsoleSimulator::Private::record(const QHttpServerRequest& request,
                                                             const sim::RequestTarget& target) {
    Received entry;
    entry.method = target.method;
    entry.path = target.path;
    entry.rawQuery = target.rawQuery;
    entry.query = sim::decodeQuery(target.rawQuery);
    entry.body = request.body();
    const auto headers = request.headers();
    // Header names are lowercased and repeats are joined with ", ": "Accept: a" followed by
    // "accept: b" is kept as "a, b" under "accept".
    for (const auto& [name, value] : headers) {
        QByteArray& kept = entry.headers[name.toLower()];
        kept = kept.isEmpty() ? value : kept + ", " + value;
    }
    received.append(entry);
    return entry;
}

// The login and console hosts have their own rules. The maker host falls through to the maker
// pages, which need no session; HostCount never reaches here as a real host.
Answer ConsoleSimulator::Private::answerFor(Host host, const Received& request) {
    switch (host) {
    case LoginHost:
        return loginAnswer(request);
    case ConsoleHost:
        return consoleAnswer(request);
    case MakerHost:
    case HostCount:
        break;
    }
    const auto page = makerPages.constFind(request.path);
    if (page == makerPages.constEnd())
        return notFoundAnswer();
    const Reply reply = (*page)(request);
    return {reply.status, reply.contentType, reply.body, {}};
}

Answer ConsoleSimulator::Private::loginAnswer(const Received& request) {
    if (request.path != kLoginPath)
        return notFoundAnswer();
    // Both parameters must be present. The form's flag is false only when neither was given.
    const bool hasLogin = request.query.contains("login");
    const bool hasPass = request.query.contains("pass");
    if (!hasLogin || !hasPass)
        return htmlAnswer(sim::pages::loginForm(hasLogin || hasPass));
    // An unknown login and a wrong password both get the form with the flag set.
    const auto account = accounts.constFind(request.query.value("login"));
    if (account == accounts.constEnd() || *account != request.query.value("pass"))
        return htmlAnswer(sim::pages::loginForm(true));

    // A new login opens a session of its own; the oldest ones expire.
    id = randomToken();
    // id and idt both change on every successful login, even for the same account.
    idt = randomToken();
    openSessions.append({id, idt});
    while (openSessions.size() > kOpenSessions)
        openSessions.removeFirst();
    // The redirect is consoleBase followed by accueil.pl?id=<id>&idt=<idt>, each token being 32
    // hex characters.
    QByteArray location = baseUrl(ConsoleHost).toEncoded() + kHomePath + "?id=" + id;
    // When idt is left out, the stored session still has one. A client that follows this redirect
    // as it stands is then sent back to login by consoleAnswer, which matches the full pair.
    if (!loginOmitsIdt)
        location += "&idt=" + idt;
    return redirectAnswer(location, sim::pages::moved(location));
}

Answer ConsoleSimulator::Private::consoleAnswer(const Received& request) const {
    // An unknown path gets 404 before any session check, so a 404 needs no login.
    const auto page = consolePages.constFind(request.path);
    if (page == consolePages.constEnd())
        return notFoundAnswer();
    const QPair<QByteArray, QByteArray> tokens{request.query.value("id"),
                                               request.query.value("idt")};
    // An empty id is refused outright; otherwise the pair must match both tokens of one of the
    // last kOpenSessions logins.
    if (tokens.first.isEmpty() || !openSessions.contains(tokens)) {
        const QByteArray loginUrl = q->consoleLoginUrl().toEncoded();
        return redirectAnswer(loginUrl, sim::pages::sessionExpired());
    }
    // A hash insert during the handler may rehash and leave the iterator dangling, or replace the
    // very handler being run.
    const ReplyHandler handler = *page; // the handler may register pages itself
    const Reply reply = handler(request);
    return {reply.status, reply.contentType, reply.body, {}};
}

void ConsoleSimulator::Private::holdAnswer(const QHttpServerRequest& request, QTcpSocket* socket,
                                           const Answer& answer) {
    const quint64 key = nextHeldKey++;
    // The responder is built now, while request and socket are those of this call.
    held.emplace(key, HeldAnswer{std::make_unique<QHttpServerResponder>(
                                     sim::SimHttpServer::responderFor(request, socket)),
                                 socket, answer});
    // The timer uses q as context, so it is dropped with the simulator. The delay is the one in
    // force when the answer was held.
    QTimer::singleShot(slowDelayMs, Qt::PreciseTimer, q, [this, key] { releaseHeld(key); });
}

void ConsoleSimulator::Private::releaseHeld(quint64 key) {
    const auto entry = held.find(key);
    // A missing key means stopServing has already cleared held.
    if (entry == held.end())
        return;
    HeldAnswer& answer = entry->second;
    // The client may have left meanwhile; its socket is then gone or closed.
    if (answer.socket && answer.socket->state() == QAbstractSocket::ConnectedState)
        writeAnswer(*answer.responder, answer.answer, answer.answer.body.size());
    // Erasing destroys the responder, whether or not it wrote.
    held.erase(entry);
}

void ConsoleSimulator::Private::stopServing() {
    // Held responders first, while their sockets still exist; destroying a server then closes
    // its connections, stalled ones included.
    held.clear();
    for (auto& server : servers)
        server.reset();
}

// No server exists until start; the constructor only fills the accounts and page tables. Pages go
// in by hash insert, so a module registered later replaces an earlier module's page at the same
// path.
ConsoleSimulator::ConsoleSimulator(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this)) {
    addAccount(demoLogin(), demoPassword());
    setConsolePage(kHomePath, sim::pages::home());
    setMakerPage(kFirstLaunchPath, sim::pages::firstLaunchNotice(), kTextType);
    sim::account::registerPages(*this);
    sim::router::registerPages(*this);
    sim::phone::registerPages(*this);
    sim::directory::registerPages(*this);
    sim::bulletins::registerBulletins(*this);
    sim::notify::registerPages(*this);
    sim::email::registerPages(*this);
}

ConsoleSimulator::~ConsoleSimulator() {
    // Runs before Private's members are destroyed, so held responders go before the servers and
    // their sockets.
    d->stopServing();
}

bool ConsoleSimulator::start() {
    // Returns true at once if the console server already exists.
    if (d->servers[ConsoleHost])
        return true;
    for (int host = 0; host < HostCount; ++host) {
        // host is captured by value, so each server's handler answers for its own Host.
        auto handler = [this, host](const QHttpServerRequest& request,
                                    const sim::RequestTarget& target, QTcpSocket* socket) {
            d->handle(Host(host), request, target, socket);
        };
        d->servers[host] = std::make_unique<sim::SimHttpServer>(handler);
        // A failed listen tears down the servers made so far, so start can be called again.
        if (d->servers[host]->listenOnLoopback() == 0) {
            d->stopServing();
            return false;
        }
    }
    // The && chain stops at the first helper server that fails, leaving the later ones unstarted.
    return d->speedTest->start() && d->channels.start() && d->imap->start();
}

QUrl ConsoleSimulator::consoleBase() const {
    return d->baseUrl(ConsoleHost);
}

// Empty before start, since baseUrl gives an empty URL while no login server exists.
QUrl ConsoleSimulator::consoleLoginUrl() const {
    QUrl url = d->baseUrl(LoginHost);
    if (!url.isEmpty())
        url.setPath(QStringLiteral("/") + QLatin1String(kLoginPath));
    return url;
}

QUrl ConsoleSimulator::makerBase() const {
    return d->baseUrl(MakerHost);
}

SpeedTestServer* ConsoleSimulator::speedTest() const {
    return d->speedTest.get();
}

QUrl ConsoleSimulator::speedTestBase() const {
    return d->speedTest->base();
}

ImapResponder* ConsoleSimulator::imapResponder() const {
    return d->imap.get();
}

ChannelServer* ConsoleSimulator::channelServer() const {
    return &d->channels;
}

QUrl ConsoleSimulator::channelServerBase() const {
    return d->channels.base();
}

void ConsoleSimulator::addAccount(const QByteArray& login, const QByteArray& password) {
    d->accounts.insert(login, password);
}

QByteArray ConsoleSimulator::demoLogin() {
    return "demo";
}

QByteArray ConsoleSimulator::demoPassword() {
    return "demo";
}

QByteArray ConsoleSimulator::currentId() const {
    return d->id;
}

QByteArray ConsoleSimulator::currentIdt() const {
    return d->idt;
}

void ConsoleSimulator::setLoginOmitsIdt(bool omit) {
    d->loginOmitsIdt = omit;
}

void ConsoleSimulator::setConsolePage(const QByteArray& path, const QByteArray& latin1Body) {
    // The body is captured by value, so every request gets the same bytes whatever its query.
    setConsoleHandler(path, [latin1Body](const Received&) { return latin1Body; });
}

void ConsoleSimulator::setConsoleHandler(const QByteArray& path, PageHandler handler) {
    setConsoleReplyHandler(path, [handler = std::move(handler)](const Received& request) {
        // Always status 200 with the Latin-1 HTML type.
        return Reply{200, kHtmlType, handler(request)};
    });
}

void ConsoleSimulator::setConsoleReplyHandler(const QByteArray& path, ReplyHandler handler) {
    d->consolePages.insert(relativePath(path), std::move(handler));
}

void ConsoleSimulator::setMakerPage(const QByteArray& path, const QByteArray& body,
                                    const QByteArray& contentType) {
    // The Reply is built once and returned for every request.
    setMakerHandler(path,
                    [reply = Reply{200, contentType, body}](const Received&) { return reply; });
}

void ConsoleSimulator::setMakerHandler(const QByteArray& path, ReplyHandler handler) {
    d->makerPages.insert(relativePath(path), std::move(handler));
}

void ConsoleSimulator::setFault(const QByteArray& path, Fault fault) {
    // Fault::None removes the entry, so a cleared path is answered normally.
    if (fault == Fault::None)
        d->faults.remove(relativePath(path));
    else
        d->faults.insert(relativePath(path), fault);
}

void ConsoleSimulator::setSlowDelayMs(int ms) {
    // Negative values become 0. Answers already held keep the delay of their own timer.
    d->slowDelayMs = qMax(0, ms);
}

int ConsoleSimulator::slowDelayMs() const {
    return d->slowDelayMs;
}

void ConsoleSimulator::announceFormSubmission(const Received& request) {
    emit formSubmitted(request);
}

QList<ConsoleSimulator::Received> ConsoleSimulator::received() const {
    return d->received;
}

void ConsoleSimulator::clearReceived() {
    // Clears only this simulator's list; ChannelServer keeps its own.
    d->received.clear();
}

int ConsoleSimulator::count(const QByteArray& path) const {
    // Strips a leading slash, so count("/accueil.pl") and count("accueil.pl") agree; query and
    // host are ignored.
    const QByteArray wanted = relativePath(path);
    return int(std::count_if(d->received.cbegin(), d->received.cend(),
                             [&wanted](const Received& entry) { return entry.path == wanted; }));
}
