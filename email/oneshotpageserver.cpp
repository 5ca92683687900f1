/*
 * Serves a single HTML page over a loopback TCP listener. The constructor picks a random path and
 * routes new connections to accept(). listen() binds a port and starts the lifetime timer. Each
 * socket's bytes are collected in a socket property until the blank line that ends the request
 * head. answer() then writes either the page or a 404 and closes the connection. The state only
 * moves forward: Offering, then Spent (by serving, the timer or withdraw()), then Closed after
 * kLingerMs, when the listener and the remaining sockets stop and finished() is emitted.
 */
#include "oneshotpageserver.h"

#include "clock.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>

namespace {

// A request head larger than this is not a browser's GET of our page.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
// Dynamic property name under which a socket keeps its partial request head between readyRead
// signals; the bytes live on the socket and go with it.
const char kHeadBuffer[] = "kivanoRequestHead";

// Four 32-bit words from the system generator give 16 bytes, hex-encoded to 32 characters, so the
// path is "/" plus 32 lowercase hex digits, 33 characters in all.
QByteArray randomPath() {
    std::array<quint32, 4> words; // 128 bits
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return '/' + QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

struct RequestHead {
    QByteArray method;
    QByteArray target;
    QByteArray host;
};

RequestHead parseHead(const QByteArray& head) {
    RequestHead request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() == 3) {
        request.method = first.at(0);
        request.target = first.at(1);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host") {
            if (!request.host.isNull()) // two Host headers: not a request we answer
                return {};
            request.host = line.mid(colon + 1).trimmed().toLower();
        }
    }
    return request;
}

} // namespace

// A null clock falls back to the system clock; the QTcpServer is a child and is deleted with this
// object.
OneShotPageServer::OneShotPageServer(QByteArray page, Clock* clock, qint64 lifetimeMs,
                                     QObject* parent)
    : QObject(parent)
    , page(std::move(page))
    , path(randomPath())
    , clock(clock ? clock : Clock::system())
    , lifetimeMs(lifetimeMs)
    , server(new QTcpServer(this)) {
    connect(server, &QTcpServer::newConnection, this, &OneShotPageServer::accept);
}

OneShotPageServer::~OneShotPageServer() = default;

bool OneShotPageServer::listen() {
    // Port 0 lets the system choose; serverPort() then reports it for address() and the Host
    // check.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        qWarning("Webmail page: cannot listen on 127.0.0.1: %s", qPrintable(server->errorString()));
        return false;
    }
    // Once lifetimeMs has passed, the page is spent even if never fetched; spend() ignores this if
    // it already went out.
    clock->singleShot(lifetimeMs, this, [this] { spend(); });
    return true;
}

QUrl OneShotPageServer::address() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                    .arg(QString::number(server->serverPort()), QString::fromLatin1(path)));
}

bool OneShotPageServer::isListening() const {
    return server->isListening();
}

void OneShotPageServer::withdraw() {
    spend();
}

void OneShotPageServer::accept() {
    // Drains every pending connection per signal; the sockets come back as the server's children,
    // which close() finds.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void OneShotPageServer::readRequest(QTcpSocket* socket) {
    // Each readyRead appends to what earlier chunks left, so a head split as "GET /x HT" and
    // "TP/1.1...\r\n\r\n" is joined before the search.
    const QByteArray head = socket->property(kHeadBuffer).toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        // More than 16 KiB with no blank line is answered with a 404 and closed.
        if (head.size() > kMaxRequestHead)
            answer(socket, false);
        else
            socket->setProperty(kHeadBuffer, head);
        return;
    }
    // Once the head is complete, later bytes are ignored and the buffered head is dropped.
    disconnect(socket, &QIODevice::readyRead, this, nullptr);
    socket->setProperty(kHeadBuffer, QVariant());
    const RequestHead request = parseHead(head.left(end));
    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(server->serverPort());
    // The Host header keeps pages of other sites (a name made to point at 127.0.0.1) away.
    const bool ours = state == State::Offering && request.method == "GET" &&
                      request.target == path && request.host == expectedHost;
    answer(socket, ours);
    // answer() has already copied the page into the reply, so spend() may clear it now.
    if (ours) {
        served = true;
        spend();
    }
}

// Content-Length counts body bytes: the 404 body "Page introuvable.\n" gives 18.
void OneShotPageServer::answer(QTcpSocket* socket, bool withPage) {
    const QByteArray body = withPage ? page : QByteArrayLiteral("Page introuvable.\n");
    QByteArray reply = withPage ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += withPage ? "Content-Type: text/html; charset=utf-8\r\n"
                      : "Content-Type: text/plain; charset=utf-8\r\n";
    reply += "Cache-Control: no-store\r\n"
             "Referrer-Policy: no-referrer\r\n"
             "X-Content-Type-Options: nosniff\r\n"
             "Connection: close\r\n"
             "Content-Length: " +
             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(reply);
    // The connection closes after the reply is written; its disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}

// The page goes out of memory at once; the listener stays a moment to answer 404.
void OneShotPageServer::spend() {
    // Runs once: later calls from the timer, serving or withdraw() do nothing.
    if (state != State::Offering)
        return;
    state = State::Spent;
    page.clear();
    clock->singleShot(kLingerMs, this, [this] { close(); });
}

// The guard makes finished() fire only once. abort() drops the remaining connections without
// waiting for unsent data.
void OneShotPageServer::close() {
    if (state == State::Closed)
        return;
    state = State::Closed;
    server->close();
    const QList<QTcpSocket*> sockets = server->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets)
        socket->abort();
    emit finished();
}
