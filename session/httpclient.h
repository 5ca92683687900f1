#pragma once

#include "httpheaders.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>

#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// An asynchronous HTTP client that queues its operations (host, proxy, requests) and runs them
// one at a time, in the order they were queued. Every operation gets an id greater than zero,
// strictly increasing, and ends with exactly one requestFinished(id, error); done(error) follows
// when the queue has run dry. HTTP statuses are not errors (a 404 or a 302 is a reply like any
// other; redirects are never followed); transport failures, a body that cannot be decoded,
// timeouts, refused proxy credentials and abort() are. Bodies travel as the server has them
// (no compression is asked for unless the header says so), so what is saved or counted is
// the file itself.
class HttpClient : public QObject {
    Q_OBJECT
public:
    enum ConnectionMode { ConnectionModeHttp, ConnectionModeHttps };
    Q_ENUM(ConnectionMode)

    enum Error {
        NoError,
        UnknownError,
        HostNotFound,
        ConnectionRefused,
        UnexpectedClose,
        Aborted,
        Timeout,
        AuthenticationRequiredError,
        ProxyAuthenticationRequiredError,
        ProxyError,
        DestinationWriteError,
    };
    Q_ENUM(Error)

    // A transfer that makes no progress for this long fails instead of holding up the queue.
    static constexpr int DefaultTransferTimeoutMs = 30000;
    // However slowly a server drips its answer, a request ends by its deadline, counted from
    // when it is sent: a page's, or a download's (a large file on a slow line).
    static constexpr int DefaultRequestDeadlineMs = 120000;
    static constexpr int DefaultDownloadDeadlineMs = 3600000;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    int setHost(const QString& hostName, quint16 port = 80);
    // Port 0 means the mode's usual port: 80 for http, 443 for https.
    int setHost(const QString& hostName, ConnectionMode mode, quint16 port = 0);
    int setProxy(const QString& host, int port, const QString& user = QString(),
                 const QString& password = QString());
    // QNetworkProxy::NoProxy sends the following requests directly.
    int setProxy(const QNetworkProxy& proxy);

    int get(const QString& path, QIODevice* to = nullptr);
    // The header's path goes out as given (already percent-encoded), and so do its values,
    // "Host" included. Without a device the body is kept here for readAll().
    int request(const HttpRequestHeader& header, const QByteArray& data = QByteArray(),
                QIODevice* to = nullptr);
    // A request (without body) whose deadline is the download deadline.
    int download(const HttpRequestHeader& header, QIODevice* to);

    // The operation in progress, or 0 between operations.
    int currentId() const;
    QIODevice* currentDestinationDevice() const;
    HttpRequestHeader currentRequest() const;
    bool hasPendingRequests() const { return !queue.isEmpty(); }

    // The response of the most recent request; invalid if that request got no answer.
    HttpResponseHeader lastResponse() const { return response; }

    // The body of a request queued without a device.
    qint64 bytesAvailable() const { return body.size(); }
    QByteArray readAll();

    // The outcome of the most recent request.
    Error error() const { return lastError; }
    QString errorString() const { return lastErrorString; }

    void setTransferTimeout(int milliseconds) { transferTimeoutMs = milliseconds; }
    int transferTimeout() const { return transferTimeoutMs; }
    // For requests that start from now on; 0 means no deadline.
    void setDeadlines(int requestMilliseconds, int downloadMilliseconds);
    int requestDeadline() const { return requestDeadlineMs; }
    int downloadDeadline() const { return downloadDeadlineMs; }

public slots:
    // Ends the operation in progress and every queued one, each with an error, then done(true).
    void abort();

signals:
    void requestStarted(int id);
    void requestFinished(int id, bool error);
    void done(bool error);
    void responseHeaderReceived(const HttpResponseHeader& response);
    void readyRead(const HttpResponseHeader& response);
    void dataReadProgress(int done, int total);

private:
    struct Operation {
        enum class Kind { SetHost, SetProxy, Request };
        Kind kind = Kind::Request;
        int id = 0;
        QString host;
        quint16 port = 0;
        ConnectionMode mode = ConnectionModeHttp;
        QNetworkProxy proxy;
        HttpRequestHeader header;
        QByteArray data;
        QPointer<QIODevice> to;
        bool hasDevice = false;
        bool isDownload = false;
        bool finishing = false;
    };

    int enqueue(Operation operation);
    void scheduleNext();
    void startNext();
    void send(const Operation& operation);
    QUrl requestUrl(const QString& path) const;
    void onMetaDataChanged();
    void onReadyRead();
    void onReplyFinished();
    void onDeadline();
    void fail(Error error, const QString& text);
    // Emits requestFinished for the current operation and forgets it.
    bool finishCurrent(bool failed);
    void afterOperation();

    QNetworkAccessManager* manager = nullptr;
    QList<Operation> queue;
    std::optional<Operation> current;
    QPointer<QNetworkReply> reply;
    QTimer* deadline = nullptr;
    bool startPosted = false;
    bool abortingReply = false;
    bool deadlinePassed = false;
    bool writeFailed = false;
    bool headerAnnounced = false;
    bool batchFailed = false;
    int lastId = 0;
    int transferTimeoutMs = DefaultTransferTimeoutMs;
    int requestDeadlineMs = DefaultRequestDeadlineMs;
    int downloadDeadlineMs = DefaultDownloadDeadlineMs;

    QString hostName;
    quint16 hostPort = 80;
    ConnectionMode hostMode = ConnectionModeHttp;

    HttpResponseHeader response;
    QByteArray body;
    Error lastError = NoError;
    QString lastErrorString;
};
