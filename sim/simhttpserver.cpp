#include "simhttpserver.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace sim {

namespace {

// The HTTP server reads a request inside a socket transaction and commits it once the request
// is complete. This socket keeps a copy of the bytes since the last commit: its own readyRead
// connection is made first, so it runs before the server's parser consumes anything.
class TappedSocket : public QTcpSocket {
public:
    explicit TappedSocket(QObject* parent)
        : QTcpSocket(parent) {
        connect(this, &QIODevice::readyRead, this, &TappedSocket::keepUnread);
    }

    // Bytes of the request the server has just parsed: what it read since the last commit.
    QByteArray takeParsedRequest() {
        const qsizetype parsed = m_unread.size() - bytesAvailable();
        if (parsed <= 0 || parsed > m_unread.size())
            return {};
        QByteArray request = m_unread.first(parsed);
        m_unread.remove(0, parsed);
        return request;
    }

private:
    void keepUnread() {
        const QByteArray fresh = peek(bytesAvailable());
        if (isTransactionStarted())
            m_unread += fresh; // a request still being read: fresh bytes follow the older ones
        else
            m_unread = fresh;
    }

    QByteArray m_unread;
};

class TappedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new TappedSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }
};

QByteArray methodName(QHttpServerRequest::Method method) {
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

// What the server's own parse says, for requests whose bytes could not be matched.
RequestTarget targetFromParsedUrl(const QHttpServerRequest& request) {
    RequestTarget target;
    target.method = methodName(request.method());
    target.path = request.url().path(QUrl::FullyEncoded).toLatin1();
    if (target.path.startsWith('/'))
        target.path.remove(0, 1);
    target.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    return target;
}

RequestTarget readTarget(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto* tapped = dynamic_cast<TappedSocket*>(socket);
    if (tapped) {
        const std::optional<RequestTarget> target = parseRequestLine(tapped->takeParsedRequest());
        const QString parsedPath = request.url().path();
        if (target && target->method == methodName(request.method()) &&
            QUrl::fromEncoded("/" + target->path).path() == parsedPath)
            return *target;
    }
    qWarning("Simulator: request bytes not matched, using the parsed URL");
    return targetFromParsedUrl(request);
}

} // namespace

SimHttpServer::SimHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler)) {}

quint16 SimHttpServer::listenOnLoopback() {
    auto* tcp = new TappedTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, 0)) {
        qWarning("Simulator: cannot listen on 127.0.0.1: %s", qPrintable(tcp->errorString()));
        delete tcp;
        return 0;
    }
    bind(tcp);
    m_port = tcp->serverPort();
    return m_port;
}

QHttpServerResponder SimHttpServer::responderFor(const QHttpServerRequest& request,
                                                 QTcpSocket* socket) {
    return makeResponder(request, socket);
}

bool SimHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    m_handler(request, readTarget(request, socket), socket);
    return true;
}

void SimHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {
    // Every request is handled above.
}

} // namespace sim
