#pragma once

#include "simrequest.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <functional>

class QTcpSocket;

namespace sim {

// One listener of the simulator on 127.0.0.1. It keeps the bytes of each request as they came
// (the parsed URL of QHttpServerRequest normalises escapes and loses non-UTF-8 bytes), and hands
// the request, its first line read from those bytes and the socket to a callback.
class SimHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler =
        std::function<void(const QHttpServerRequest&, const RequestTarget&, QTcpSocket*)>;

    explicit SimHttpServer(Handler handler, QObject* parent = nullptr);

    // Listens on an ephemeral loopback port; returns it, or 0 on failure.
    quint16 listenOnLoopback();
    quint16 port() const { return m_port; }

    static QHttpServerResponder responderFor(const QHttpServerRequest& request, QTcpSocket* socket);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
    quint16 m_port = 0;
};

} // namespace sim
