#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A loopback HTTP/1.1 server for client tests: it keeps every request head byte for byte, counts
// requests that are being served at once, and answers as the test's script says (including not
// at all, or with a body cut short).
class RawHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;                     // as on the request line
        QByteArray head;                       // request line and headers, as received
        QHash<QByteArray, QByteArray> headers; // names lower-cased
    };

    struct Answer {
        // Drip: the head at once, then the body one byte every dripIntervalMs.
        enum class Mode { Reply, Stall, DropMidBody, Close, Drip };
        Mode mode = Mode::Reply;
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;
        int dripIntervalMs = 100;
    };
    using Script = std::function<Answer(const Request&)>;

    explicit RawHttpServer(QObject* parent = nullptr);
    ~RawHttpServer() override;

    bool start(); // ephemeral port on 127.0.0.1
    quint16 port() const { return server.serverPort(); }
    void setScript(Script script) { answerFor = std::move(script); }

    QList<Request> requests() const { return received; }
    int maxInFlight() const { return maxBusy; }
    // Bytes received that never formed a complete request head (e.g. a TLS hello).
    QByteArray strayBytes() const;

signals:
    void requestReceived(const QByteArray& target);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QPointer<QTcpSocket> socket, const Answer& answer);
    void drip(QTcpSocket* socket, const Answer& answer);

    QTcpServer server;
    Script answerFor;
    QList<Request> received;
    QHash<QTcpSocket*, QByteArray> buffers;
    QByteArray stray;
    int busy = 0;
    int maxBusy = 0;
};
