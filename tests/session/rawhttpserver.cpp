/*
 * Serves scripted HTTP/1.1 answers on loopback and records what clients send. Each connection's
 * bytes collect in buffers until a blank line closes a request head. onReadyRead then parses the
 * head into a Request, appends it to received, counts it as busy and asks the script for an
 * Answer. respond() writes that answer at once or after delayMs. Bytes that never completed a head
 * move to stray when their connection closes. respond() ends the busy count for every mode except
 * Stall, and Drip hands the body to a per-connection timer.
 */
#include "rawhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

RawHttpServer::RawHttpServer(QObject* parent)
    : QObject(parent) {
    connect(&server, &QTcpServer::newConnection, this, &RawHttpServer::onNewConnection);
}

RawHttpServer::~RawHttpServer() {
    // The connections outlive the members they report to otherwise.
    const QList<QTcpSocket*> sockets = server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        // Disconnecting first keeps any signal the socket emits while being destroyed from
        // reaching the lambdas, which touch buffers and stray.
        socket->disconnect(this);
        delete socket;
    }
}

bool RawHttpServer::start() {
    // Port 0 lets the system choose the port, and port() then reports it. Returns false if the
    // bind fails.
    return server.listen(QHostAddress::LocalHost, 0);
}

QByteArray RawHttpServer::strayBytes() const {
    // Bytes of connections that have closed come first. Then comes whatever each open connection
    // still holds after its last complete head, in hash order.
    QByteArray all = stray;
    for (const QByteArray& pending : buffers)
        all += pending;
    return all;
}

void RawHttpServer::onNewConnection() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Whatever was left unparsed on this connection moves to stray, and take() also drops
            // the buffer entry.
            stray += buffers.take(socket);
            socket->deleteLater();
        });
    }
}

void RawHttpServer::onReadyRead(QTcpSocket* socket) {
    // operator[] creates an empty buffer on a connection's first read.
    QByteArray& buffer = buffers[socket];
    buffer += socket->readAll();
    // One read may hold several heads, and each pass cuts one off. For "GET /a HTTP/1.1\r\nHost:
    // x\r\n\r\nGET /b ...", end points at the blank line and the head keeps its four closing
    // bytes. The next pass then finds /b.
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        Request request;
        request.head = buffer.left(end + 4);
        buffer.remove(0, end + 4);
        // Splitting on '\n' and trimming each line also drops the '\r'. A header line without a
        // colon, or starting with one, is skipped, and a repeated name keeps its last value.
        const QList<QByteArray> lines = request.head.trimmed().split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        // Request bodies are not used by the program; drop any announced one.
        buffer.remove(0, request.headers.value("content-length").toLongLong());
        received.append(request);
        // busy counts requests not yet answered or answered with Stall. maxBusy is its high-water
        // mark, returned by maxInFlight().
        maxBusy = qMax(maxBusy, ++busy);
        emit requestReceived(request.target);
        // With no script set, every request gets the default answer: 200 OK with an empty body.
        const Answer answer = answerFor ? answerFor(request) : Answer();
        // The guard becomes null if the connection is deleted before a delayed answer runs.
        QPointer<QTcpSocket> guarded(socket);
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, this, [=, this] { respond(guarded, answer); });
        else
            respond(guarded, answer);
    }
}

void RawHttpServer::respond(QPointer<QTcpSocket> socket, const Answer& answer) {
    if (answer.mode == Answer::Mode::Stall)
        return; // stays busy: the client must give up by itself
    // The count is decremented before the null check, so an answer meant for a vanished connection
    // still ends its count.
    --busy;
    if (!socket)
        return;
    if (answer.mode == Answer::Mode::Close) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    for (const auto& header : answer.headers)
        out += header.first + ": " + header.second + "\r\n";
    // Content-Length always states the full body, DropMidBody included, so the client sees the
    // connection end short of it. A 64 KiB body stops after 32 KiB.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    if (answer.mode == Answer::Mode::Drip) {
        socket->write(out);
        drip(socket, answer);
        return;
    }
    if (answer.mode == Answer::Mode::DropMidBody) {
        socket->write(out + answer.body.left(answer.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(out + answer.body);
}

void RawHttpServer::drip(QTcpSocket* socket, const Answer& answer) {
    auto* timer = new QTimer(socket); // goes with the connection
    // The count is shared so the non-mutable lambda can advance it from one timeout to the next;
    // one byte goes out per tick.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = answer.body] {
        // After the last byte the timer stops, but the connection stays open.
        if (*sent >= body.size()) {
            timer->stop();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(answer.dripIntervalMs);
}
