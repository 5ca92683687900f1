#pragma once

#include "uploadsink.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QTcpSocket;
class QTimer;

// Stand-in for the maker's speed-test server, on 127.0.0.1 with an ephemeral port:
//   "up.php"   the upload target, by default "http://127.0.0.1:<sink port>/" of its own sink
//   "32m.rnd"  32 MiB of incompressible bytes (the same on every run), at a set rate
// It speaks HTTP/1.1 with keep-alive itself, so that it can pace a body, stall or cut it.
class SpeedTestServer : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        NotFound,    // 404 with a small HTML page
        ServerError, // 500 with a small HTML page
        Empty,       // 200 with an empty body
        Stall,       // the request is read and never answered
        DropMidBody, // the full length is announced, half the body sent, then the connection cut
    };
    Q_ENUM(Fault)

    struct Received {
        QByteArray method;
        QByteArray path;                       // without the leading '/' nor the query
        QByteArray rawQuery;                   // as sent
        QHash<QByteArray, QByteArray> headers; // names lower-cased
    };

    static constexpr qint64 DownloadSize = 32 * 1024 * 1024;

    explicit SpeedTestServer(QObject* parent = nullptr);
    ~SpeedTestServer() override;

    // Starts the server and its upload sink; false if either cannot listen.
    bool start();
    QUrl base() const; // http://127.0.0.1:PORT/
    UploadSink* sink() const { return uploadSink.get(); }

    // Bytes per second of the download body; 0 sends as fast as the connection takes them.
    void setDownloadRate(qint64 bytesPerSecond) { rate = bytesPerSecond; }
    // What "up.php" answers instead of naming the sink; null bytes restore the default.
    void setUploadReply(const QByteArray& body) { uploadReply = body; }
    void setFault(const QByteArray& path, Fault fault);

    QList<Received> received() const { return requests; }
    int count(const QByteArray& path) const;
    // Body bytes of "32m.rnd" written to connections so far.
    qint64 downloadBytesSent() const { return bodyBytesSent; }
    void clearReceived();
    int openConnections() const { return int(connections.size()); }

private:
    struct Connection;

    void accept();
    void readRequests(Connection* connection);
    void answer(Connection* connection, const Received& request);
    void writeHead(Connection* connection, int status, const QByteArray& type, qint64 length);
    void pump();
    void pumpOne(Connection* connection);
    void drop(Connection* connection);

    QTcpServer server;
    std::unique_ptr<UploadSink> uploadSink;
    QTimer* pacer = nullptr;
    QList<Connection*> connections;
    QList<Connection*> dropped; // deleted once their handlers have returned
    QHash<QByteArray, Fault> faults;
    QList<Received> requests;
    QByteArray uploadReply;
    qint64 rate = 0;
    qint64 bodyBytesSent = 0;
};
