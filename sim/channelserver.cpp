/*
 * Serves a channel list and endless paced MPEG-TS streams over HTTP/1.0 on a loopback listener,
 * recording each request. A connection's head is gathered in socket properties until the blank
 * line, parsed by sim::parseRequestLine and answered once; later bytes are drained. List and error
 * answers are written whole, and the socket is then disconnected. Stream sockets instead join a
 * list that a 100 ms timer feeds from the looping fixture until no stream is left. start refuses
 * to listen when the fixture could not be read, which keeps the feeding arithmetic away from an
 * empty buffer.
 */
#include "channelserver.h"

#include "simrequest.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A connection whose head is still missing its blank line after 16 KiB is aborted.
constexpr int kMaxHeadBytes = 16 * 1024;
constexpr int kPaceMs = 100;
// Size of an MPEG-TS packet; each tick's chunk is a whole multiple of it.
constexpr int kPacket = 188;
// The fixture holds three seconds of 64 kbit/s audio.
constexpr int kFixtureSeconds = 3;

// The QPointer becomes null once the socket is deleted after disconnecting, and feed takes that as
// the sign to drop the stream. position is the next fixture byte to send.
struct Stream {
    QPointer<QTcpSocket> socket;
    qsizetype position = 0;
};

// A length of -1 leaves out Content-Length, so a stream's body ends only when the connection
// closes. The reason phrase is "OK" for 200 and "Not Found" for any other status.
QByteArray answerHead(int status, const QByteArray& type, qsizetype length) {
    QByteArray head = "HTTP/1.0 " + QByteArray::number(status) +
                      (status == 200 ? " OK" : " Not Found") + "\r\nContent-Type: " + type +
                      "\r\nConnection: close\r\n";
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return head + "\r\n";
}

} // namespace

struct ChannelServer::Private {
    ChannelServer* q = nullptr;
    QTcpServer listener;
    QByteArray list;
    bool listSet = false;
    int listStatus = 200;
    QByteArray ts = ChannelServer::streamBytes();
    int bytesPerSecond = 0;
    QList<Stream> streams;
    QTimer pace;
    QList<Received> received;

    void accept();
    void readHead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const sim::RequestTarget& target);
    void feed();
};

void ChannelServer::Private::accept() {
    // Both connections use the socket as context, so they go away with it. readyRead may fire
    // several times for one request, and readHead handles each one.
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { readHead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ChannelServer::Private::readHead(QTcpSocket* socket) {
    // Bytes after the first head, such as a body or a further request, are read and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // A partial head is kept in the socket's "head" property between readyRead calls and joined
    // with the new bytes.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHeadBytes)
            socket->abort();
        else
            socket->setProperty("head", head);
        return;
    }
    // The socket is marked before parsing, so any later readyRead only drains.
    socket->setProperty("answered", true);
    const auto target = sim::parseRequestLine(head.left(end));
    if (!target) {
        socket->abort();
        return;
    }
    answer(socket, *target);
}

void ChannelServer::Private::answer(QTcpSocket* socket, const sim::RequestTarget& target) {
    // target rebuilds what was sent: path "stream" with query "service=201" gives
    // "/stream?service=201".
    Received entry{target.method, '/' + target.path, target.path, target.rawQuery};
    if (!target.rawQuery.isEmpty())
        entry.target += '?' + target.rawQuery;
    received.append(entry);
    emit q->requestReceived(target.path);

    // Any path that begins with "stream" opens a stream, whatever its query. The socket stays
    // open, and the timer starts with the first stream.
    if (target.path.startsWith("stream")) {
        socket->write(answerHead(200, "video/mp2t", -1));
        streams.append({socket, 0});
        if (!pace.isActive())
            pace.start(kPaceMs);
        return;
    }
    // A status other than 200 from setListStatus applies to the list and to every other non-stream
    // path, with the not-found body.
    if (target.path == "listemenutest.php" && listStatus == 200) {
        const QByteArray body = listSet ? list : demoChannelList(q->base());
        socket->write(answerHead(200, "text/plain; charset=utf-8", body.size()) + body);
    } else {
        const QByteArray body = "<html><body><h1>Not Found</h1></body></html>";
        socket->write(answerHead(listStatus == 200 ? 404 : listStatus, "text/html", body.size()) +
                      body);
    }
    socket->disconnectFromHost();
}

// Whole packets, at the stream's pace, starting over at the end of the fixture.
void ChannelServer::Private::feed() {
    // Example: a 24000-byte fixture with no set rate gives 8000 bytes per second; 8000 × 100 /
    // 1000 / 188 = 4 packets, so 752 bytes per tick. A rate under 1880 bytes per second still
    // sends one packet per tick.
    const int rate = bytesPerSecond > 0 ? bytesPerSecond : int(ts.size() / kFixtureSeconds);
    const qsizetype chunk = qMax<qsizetype>(1, rate * kPaceMs / 1000 / kPacket) * kPacket;
    // Walks backwards so that removeAt does not skip the next stream.
    for (qsizetype i = streams.size() - 1; i >= 0; --i) {
        Stream& stream = streams[i];
        if (!stream.socket || stream.socket->state() != QAbstractSocket::ConnectedState) {
            streams.removeAt(i);
            continue;
        }
        if (stream.socket->bytesToWrite() > 4 * chunk)
            continue; // the client is not reading: hold on
        // The inner loop wraps at the fixture's end, so one chunk may be the fixture's tail
        // followed by its head.
        qsizetype left = chunk;
        while (left > 0) {
            const qsizetype piece = qMin(left, ts.size() - stream.position);
            stream.socket->write(ts.constData() + stream.position, piece);
            stream.position = (stream.position + piece) % ts.size();
            left -= piece;
        }
    }
    if (streams.isEmpty())
        pace.stop();
}

// The timer and listener live in Private. Connecting with this as context stops the lambdas once
// the server is destroyed.
ChannelServer::ChannelServer(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    d->q = this;
    connect(&d->listener, &QTcpServer::newConnection, this, [this] { d->accept(); });
    connect(&d->pace, &QTimer::timeout, this, [this] { d->feed(); });
}

ChannelServer::~ChannelServer() {
    d->pace.stop();
    d->listener.close();
}

// Returns true at once if already listening. Port 0 lets the system choose, and base reads the
// chosen port back.
bool ChannelServer::start() {
    if (d->listener.isListening())
        return true;
    return !d->ts.isEmpty() && d->listener.listen(QHostAddress::LocalHost, 0);
}

QUrl ChannelServer::base() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(d->listener.serverPort());
    url.setPath(QStringLiteral("/"));
    return url;
}

void ChannelServer::setChannelList(const QByteArray& body) {
    d->list = body;
    d->listSet = true;
}

void ChannelServer::setListStatus(int status) {
    d->listStatus = status;
}

void ChannelServer::setBytesPerSecond(int rate) {
    d->bytesPerSecond = rate;
}

// The service text is appended as given, without percent-encoding.
QUrl ChannelServer::streamUrl(const QString& service) const {
    return QUrl(base().toString() + QStringLiteral("stream?service=") + service);
}

QByteArray ChannelServer::demoChannelList(const QUrl& base) {
    struct Channel {
        const char* head;
        const char* name;
        const char* service;
    };
    // Services 201, 202, 203, 412 and 617 have logos among the pictures; 305, 518 and 999 none.
    const Channel channels[] = {
        {"201", "Orvane Une", "201"},       {"202", "Canal Horizon", "202"},
        {"203", "Mosaïque Infos", "203"},   {"305", "Cinéma Club", "305"},
        {"412", "Planète Sport*HD", "412"}, {"518", "Jeunesse & Cie", "518"},
        {"617", "Musique Live", "617"},     {"999", "Chaîne Locale", "999"},
    };
    QByteArray list;
    // Each channel gives two lines: its head and name joined by '*', then its stream URL on this
    // base.
    for (const Channel& channel : channels) {
        list += QByteArray(channel.head) + '*' + channel.name + '\n';
        list += base.toEncoded() + "stream?service=" + channel.service + '\n';
    }
    return list;
}

QByteArray ChannelServer::streamBytes() {
    QFile fixture(QStringLiteral(":/sim/stream.ts"));
    return fixture.open(QIODevice::ReadOnly) ? fixture.readAll() : QByteArray();
}

QList<ChannelServer::Received> ChannelServer::received() const {
    return d->received;
}

// Compares the whole path exactly, with no leading slash, so "/stream" never matches.
int ChannelServer::count(const QByteArray& path) const {
    int n = 0;
    for (const Received& entry : d->received)
        n += entry.path == path ? 1 : 0;
    return n;
}

int ChannelServer::openStreams() const {
    return int(d->streams.size());
}
