#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

// The raw TCP server that receives a speed test's upload: it reads (at a set rate, or not at
// all, or closes at once) and records how many bytes it received and when the first and last
// of them came. Listens on 127.0.0.1 with an ephemeral port.
class UploadSink : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        Read,        // reads, at readRate() bytes per second (0: as fast as they come)
        NeverRead,   // accepts and never reads
        CloseAtOnce, // accepts and closes the connection
    };
    Q_ENUM(Behaviour)

    explicit UploadSink(QObject* parent = nullptr);
    ~UploadSink() override;

    bool start();
    quint16 port() const;

    void setBehaviour(Behaviour behaviour) { mode = behaviour; }
    void setReadRate(qint64 bytesPerSecond) { rate = bytesPerSecond; }
    qint64 readRate() const { return rate; }

    // Since the last reset.
    qint64 bytesReceived() const { return received; }
    // Milliseconds between the first and the last byte received (0 before two reads).
    qint64 receivingMs() const;
    int connections() const { return accepted; }
    void reset();

signals:
    void bytesArrived(qint64 total);

private:
    void accept();
    void readPaced();

    QTcpServer server;
    QTimer* pacer = nullptr;
    QList<QPointer<QTcpSocket>> peers;
    Behaviour mode = Behaviour::Read;
    qint64 rate = 0;
    qint64 received = 0;
    int accepted = 0;
    QElapsedTimer clock;
    qint64 firstByteMs = -1;
    qint64 lastByteMs = -1;
    qint64 pacingStartMs = -1;
    qint64 pacedBytes = 0;
};
