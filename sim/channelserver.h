#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

// Stand-in for the maker's channel server on 127.0.0.1 (an ephemeral port): the channel list at
// "listemenutest.php" and, under "stream", endless MPEG-TS streams paced like live television
// (a short recording made by VLC, sent again and again). Requests are recorded as sent.
class ChannelServer : public QObject {
    Q_OBJECT
public:
    struct Received {
        QByteArray method;
        QByteArray target;   // path and query exactly as sent, with the leading "/"
        QByteArray path;     // without the leading "/" nor the query
        QByteArray rawQuery; // still percent-encoded
    };

    explicit ChannelServer(QObject* parent = nullptr);
    ~ChannelServer() override;

    bool start();
    QUrl base() const; // http://127.0.0.1:PORT/

    // The list served; by default the demo's eight channels pointing at this server's streams.
    void setChannelList(const QByteArray& body);
    // Status of the list's answer (a 404 page for anything but 200).
    void setListStatus(int status);
    // Stream bytes per second; the default is the fixture's own rate.
    void setBytesPerSecond(int rate);

    // "…/stream?service=N"
    QUrl streamUrl(const QString& service) const;
    static QByteArray demoChannelList(const QUrl& base);
    // The MPEG-TS fixture.
    static QByteArray streamBytes();

    QList<Received> received() const;
    int count(const QByteArray& path) const;
    int openStreams() const;

signals:
    void requestReceived(const QByteArray& path);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
