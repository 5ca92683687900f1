/*
 * Serves the two speed-test paths with its own minimal HTTP/1.1 on a loopback QTcpServer. accept()
 * wraps each socket in a Connection. readRequests() cuts the buffered bytes into heads, records
 * each as Received and calls answer(), which writes a whole reply or starts the download stream.
 * pumpOne() then writes slices of one shared generated body, driven both by bytesWritten and by a
 * 5 ms timer through pump(), so a paced stream keeps moving when nothing was written. Per-path
 * faults change answer()'s choice, and drop() retires connections with deferred deletion.
 */
#include "speedtestserver.h"

#include "simrequest.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <utility>

namespace {

constexpr char kUploadPath[] = "up.php";
constexpr char kDownloadPath[] = "32m.rnd";
// A head that grows past this without a blank line ends the connection.
constexpr qint64 kMaxHead = 64 * 1024;
constexpr qint64 kChunk = 256 * 1024;
constexpr int kPaceIntervalMs = 5;

// Scrambles a word index into a 64-bit value; the same index always gives the same value, so the
// body is identical on every run.
quint64 mixed(quint64 x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

QByteArray statusLine(int status) {
    switch (status) {
    case 200:
        return "HTTP/1.1 200 OK\r\n";
    case 404:
        return "HTTP/1.1 404 Not Found\r\n";
    default:
        return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}

QByteArray errorPage(int status) {
    return "<html><head><title>" + QByteArray::number(status) +
           "</title></head><body><h1>Erreur</h1></body></html>";
}

} // namespace

// One client connection and the body it is being sent, if any.
struct SpeedTestServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray pending;     // request bytes not parsed yet
    bool streaming = false; // sending the download body
    // Set by a Stall fault and never cleared, so no further request is read on this connection.
    bool stalled = false;
    qint64 offset = 0; // next body byte
    qint64 stopAt = 0; // the connection is cut here (the whole body unless dropped)
    QElapsedTimer started;
};

SpeedTestServer::SpeedTestServer(QObject* parent)
    : QObject(parent)
    , uploadSink(std::make_unique<UploadSink>())
    , pacer(new QTimer(this)) {
    pacer->setInterval(kPaceIntervalMs);
    pacer->setTimerType(Qt::PreciseTimer);
    connect(pacer, &QTimer::timeout, this, &SpeedTestServer::pump);
    connect(&server, &QTcpServer::newConnection, this, &SpeedTestServer::accept);
}

// Sockets are children of the QTcpServer member, which is destroyed after this body; disconnecting
// first keeps their signals from reaching handlers that hold the Connection pointers freed here.
SpeedTestServer::~SpeedTestServer() {
    for (Connection* connection : std::as_const(connections)) {
        if (connection->socket)
            connection->socket->disconnect(this);
    }
    qDeleteAll(connections);
    qDeleteAll(dropped);
}

bool SpeedTestServer::start() {
    if (server.isListening())
        return true;
    // The sink starts first; if it listens and the server then fails, false is returned with the
    // sink still listening.
    if (!uploadSink->start() || !server.listen(QHostAddress::LocalHost, 0))
        return false;
    pacer->start();
    return true;
}

QUrl SpeedTestServer::base() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server.serverPort());
    url.setPath(QStringLiteral("/"));
    return url;
}

void SpeedTestServer::setFault(const QByteArray& path, Fault fault) {
    // Keys lose a leading '/' to match Received::path, so "/up.php" and "up.php" name the same
    // fault.
    const QByteArray key = path.startsWith('/') ? path.mid(1) : path;
    if (fault == Fault::None)
        faults.remove(key);
    else
        faults.insert(key, fault);
}

int SpeedTestServer::count(const QByteArray& path) const {
    const QByteArray key = path.startsWith('/') ? path.mid(1) : path;
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [&key](const Received& request) { return request.path == key; }));
}

void SpeedTestServer::clearReceived() {
    requests.clear();
    bodyBytesSent = 0;
}

namespace {

// The whole body, made once per process: sending slices of it costs nothing, even in a
// sanitizer build, so the server is never what limits a measured rate.
const QByteArray& downloadBody() {
    static const QByteArray body = [] {
        QByteArray bytes(SpeedTestServer::DownloadSize, Qt::Uninitialized);
        // 32 MiB / 8 gives 4,194,304 words; storing each one little-endian keeps the bytes the
        // same on any host.
        for (qint64 word = 0; word < SpeedTestServer::DownloadSize / 8; ++word) {
            const quint64 value = qToLittleEndian(mixed(quint64(word)));
            std::memcpy(bytes.data() + word * 8, &value, 8);
        }
        return bytes;
    }();
    return body;
}

} // namespace

void SpeedTestServer::accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto* connection = new Connection;
        connection->socket = socket;
        connections << connection;
        // The lambdas hold the raw pointer; drop() disconnects them before the Connection is
        // queued for deletion.
        connect(socket, &QTcpSocket::readyRead, this,
                [this, connection] { readRequests(connection); });
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, connection] { pumpOne(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { drop(connection); });
    }
}

// Deferred: a connection may be dropped from inside its own handlers.
void SpeedTestServer::drop(Connection* connection) {
    if (!connections.removeOne(connection))
        return;
    if (connection->socket) {
        connection->socket->disconnect(this);
        connection->socket->deleteLater();
    }
    // Kept with the server, so a run that ends before the next turn of the loop frees it too.
    dropped << connection;
    // Each drop schedules a call; the first call frees every queued connection, and later ones
    // find the list empty.
    QTimer::singleShot(0, this, [this] { qDeleteAll(std::exchange(dropped, {})); });
}

void SpeedTestServer::readRequests(Connection* connection) {
    if (!connection->socket)
        return;
    connection->pending += connection->socket->readAll();
    // One request at a time: the next one waits until this answer is out.
    while (!connection->streaming && !connection->stalled) {
        // Bytes after the blank line stay in pending as the start of the next request.
        const qsizetype end = connection->pending.indexOf("\r\n\r\n");
        if (end < 0) {
            if (connection->pending.size() > kMaxHead)
                connection->socket->abort();
            return;
        }
        const QByteArray head = connection->pending.left(end);
        connection->pending.remove(0, end + 4);
        const std::optional<sim::RequestTarget> target = sim::parseRequestLine(head);
        if (!target) {
            connection->socket->abort();
            return;
        }
        Received request{target->method, target->path, target->rawQuery, {}};
        // Lines keep their '\r', which trimmed() removes; a repeated header name keeps its last
        // value.
        const QList<QByteArray> lines = head.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        requests << request;
        answer(connection, request);
        // answer() may have aborted or closed the socket, and an abort can run drop() at once, so
        // the loop stops once the connection has left the list or is no longer connected.
        if (!connections.contains(connection) ||
            connection->socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void SpeedTestServer::writeHead(Connection* connection, int status, const QByteArray& type,
                                qint64 length) {
    connection->socket->write(statusLine(status) + "Content-Type: " + type +
                              "\r\nContent-Length: " + QByteArray::number(length) +
                              "\r\nConnection: keep-alive\r\n\r\n");
}

void SpeedTestServer::answer(Connection* connection, const Received& request) {
    const Fault fault = faults.value(request.path, Fault::None);
    // Stall is tested before the path, so it also holds for an unknown path; the other faults only
    // change the answer for a known path.
    const bool known = request.path == kUploadPath || request.path == kDownloadPath;
    if (fault == Fault::Stall) {
        connection->stalled = true;
        return;
    }
    if (!known || fault == Fault::NotFound || fault == Fault::ServerError) {
        // An unknown path gets 404 whatever its fault; a known path gets 500 only for ServerError.
        const int status = known && fault == Fault::ServerError ? 500 : 404;
        const QByteArray page = errorPage(status);
        writeHead(connection, status, "text/html; charset=iso-8859-1", page.size());
        connection->socket->write(page);
        return;
    }
    if (fault == Fault::Empty) {
        writeHead(connection, 200, "text/plain", 0);
        return;
    }
    if (request.path == kUploadPath) {
        QByteArray body = uploadReply;
        if (body.isNull())
            body = "http://127.0.0.1:" + QByteArray::number(uploadSink->port()) + "/";
        if (fault == Fault::DropMidBody) {
            writeHead(connection, 200, "text/plain", body.size());
            connection->socket->write(body.left(body.size() / 2));
            connection->socket->disconnectFromHost();
            return;
        }
        writeHead(connection, 200, "text/plain", body.size());
        connection->socket->write(body);
        return;
    }
    writeHead(connection, 200, "application/octet-stream", DownloadSize);
    connection->streaming = true;
    connection->offset = 0;
    // DropMidBody stops at 16 MiB while the head still announces 32 MiB.
    connection->stopAt = fault == Fault::DropMidBody ? DownloadSize / 2 : DownloadSize;
    connection->started.start();
    pumpOne(connection);
}

void SpeedTestServer::pump() {
    // pumpOne() can close a socket and so run drop(), which edits connections; the loop walks a
    // copy and checks each entry again.
    const QList<Connection*> current = connections;
    for (Connection* connection : current) {
        if (connections.contains(connection))
            pumpOne(connection);
    }
}

// Sends what the rate allows of the body now, keeping the socket's own buffer small.
void SpeedTestServer::pumpOne(Connection* connection) {
    QTcpSocket* socket = connection->socket;
    if (!socket || !connection->streaming)
        return;
    // Requiring bytesToWrite() below kChunk keeps the socket from buffering much beyond a chunk,
    // so buffered data does not hide the pacing.
    while (connection->offset < connection->stopAt && socket->bytesToWrite() < kChunk) {
        qint64 allowed = kChunk;
        if (rate > 0) {
            // The due total grows with elapsed time plus a 10 ms head start. At 1,000,000 B/s
            // after 50 ms, due is 50,000 + 10,000 = 60,000, so with offset 40,000 up to 20,000
            // bytes go out.
            const qint64 due = rate * connection->started.elapsed() / 1000 + rate / 100;
            allowed = qMin(allowed, due - connection->offset);
        }
        allowed = qMin(allowed, connection->stopAt - connection->offset);
        if (allowed <= 0)
            break;
        const qint64 written =
            socket->write(downloadBody().constData() + connection->offset, allowed);
        if (written <= 0)
            break;
        connection->offset += written;
        bodyBytesSent += written;
    }
    if (connection->offset < connection->stopAt)
        return;
    connection->streaming = false;
    if (connection->stopAt < DownloadSize) {
        socket->disconnectFromHost(); // once what was written has left
        return;
    }
    // A request that arrived during the stream is read in the next turn of the loop rather than
    // from inside this handler.
    if (!connection->pending.isEmpty())
        QTimer::singleShot(0, this, [this, connection] {
            if (connections.contains(connection))
                readRequests(connection);
        });
}
