#include "uploadsink.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// A small receive buffer, so that what the kernel acknowledges is close to what was read: a
// rate-limited reader with megabytes of buffer would acknowledge far more than it reads.
constexpr int kReceiveBuffer = 64 * 1024;
constexpr int kPaceIntervalMs = 5;

} // namespace

UploadSink::UploadSink(QObject* parent)
    : QObject(parent)
    , pacer(new QTimer(this)) {
    clock.start();
    pacer->setInterval(kPaceIntervalMs);
    pacer->setTimerType(Qt::PreciseTimer);
    connect(pacer, &QTimer::timeout, this, &UploadSink::readPaced);
    connect(&server, &QTcpServer::newConnection, this, &UploadSink::accept);
}

UploadSink::~UploadSink() = default;

bool UploadSink::start() {
    if (server.isListening())
        return true;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return false;
    // Accepted sockets inherit the listener's buffer size, before the window is negotiated.
    const int size = kReceiveBuffer;
    ::setsockopt(int(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    pacer->start();
    return true;
}

quint16 UploadSink::port() const {
    return server.serverPort();
}

qint64 UploadSink::receivingMs() const {
    return firstByteMs < 0 ? 0 : lastByteMs - firstByteMs;
}

void UploadSink::reset() {
    received = 0;
    accepted = 0;
    firstByteMs = lastByteMs = -1;
    pacingStartMs = -1;
    pacedBytes = 0;
}

void UploadSink::accept() {
    while (QTcpSocket* peer = server.nextPendingConnection()) {
        ++accepted;
        // What the peer sent before closing may still wait in the read buffer: the pacer reads
        // it, then lets the socket go.
        connect(peer, &QTcpSocket::disconnected, peer, [this, peer] {
            if (mode != Behaviour::Read)
                peer->deleteLater();
        });
        if (mode == Behaviour::CloseAtOnce) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // Reading is done by the pacer: Qt's own buffering would read everything at once.
        peer->setReadBufferSize(kReceiveBuffer);
        peers << peer;
    }
}

void UploadSink::readPaced() {
    if (mode != Behaviour::Read)
        return;
    const qint64 now = clock.elapsed();
    for (const QPointer<QTcpSocket>& peer : std::as_const(peers)) {
        if (!peer)
            continue;
        qint64 allowed = kReceiveBuffer;
        if (rate > 0) {
            if (pacingStartMs < 0 && peer->bytesAvailable() == 0)
                continue; // the rate counts from the first byte
            if (pacingStartMs < 0)
                pacingStartMs = now;
            allowed =
                qMax<qint64>(0, rate * (now - pacingStartMs) / 1000 + rate / 100 - pacedBytes);
        }
        const QByteArray chunk = peer->read(qMin<qint64>(allowed, kReceiveBuffer));
        if (peer->state() == QAbstractSocket::UnconnectedState && peer->bytesAvailable() == 0)
            peer->deleteLater();
        if (chunk.isEmpty())
            continue;
        pacedBytes += chunk.size();
        received += chunk.size();
        if (firstByteMs < 0)
            firstByteMs = now;
        lastByteMs = now;
        emit bytesArrived(received);
    }
    peers.removeAll(nullptr);
}
