/*
 * Runs HTTP operations one at a time over a QNetworkAccessManager. Setting the host, setting the
 * proxy and sending a request are all queued as operations with increasing ids. startNext takes
 * them from the event loop, announces each with requestStarted and ends each with requestFinished.
 * done follows when the queue runs dry and says whether any operation failed since the last done.
 * A reply body is either collected for readAll or written to the caller's device, and its header
 * is announced once. An optional deadline timer aborts requests that take too long, and errors are
 * kept in lastError and lastErrorString.
 */
#include "httpclient.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <utility>

namespace {

// QNetworkAccessManager turns some HTTP statuses into errors; for us they are ordinary replies
// whose status the caller judges. 401 and 407 stay errors: credentials were refused. The same
// codes also stand for a body that could not be decoded (a 200 whose compressed body is broken
// ends with UnknownContentError, should a caller ask for compression), so only a 4xx or 5xx
// status makes them a mere status.
bool isStatusOnly(QNetworkReply::NetworkError error, int status) {
    if (status < 400 || status > 599)
        return false;
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// Network errors without a matching client error become UnknownError; every kind of proxy failure
// becomes ProxyError.
HttpClient::Error clientError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return HttpClient::NoError;
    case QNetworkReply::HostNotFoundError:
        return HttpClient::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return HttpClient::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return HttpClient::UnexpectedClose;
    case QNetworkReply::TimeoutError:
        return HttpClient::Timeout;
    case QNetworkReply::OperationCanceledError:
        return HttpClient::Aborted;
    case QNetworkReply::AuthenticationRequiredError:
        return HttpClient::AuthenticationRequiredError;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return HttpClient::ProxyAuthenticationRequiredError;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return HttpClient::ProxyError;
    default:
        return HttpClient::UnknownError;
    }
}

// Progress counts can be -1 for an unknown total, or exceed an int: -1 becomes 0, and larger
// values stop at the int maximum.
int clampToInt(qint64 value) {
    return value < 0 ? 0 : int(qMin<qint64>(value, std::numeric_limits<int>::max()));
}

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
    , deadline(new QTimer(this)) {
    // Like the client this replaces: direct unless told otherwise, whatever the environment says.
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Fires once per request: send starts it, and onReplyFinished and abort stop it.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, &HttpClient::onDeadline);
}

HttpClient::~HttpClient() {
    // Disconnected before aborting, since aborting finishes the reply and onReplyFinished must not
    // run on an object being destroyed.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

int HttpClient::setHost(const QString& hostName, quint16 port) {
    return setHost(hostName, ConnectionModeHttp, port);
}

int HttpClient::setHost(const QString& hostName, ConnectionMode mode, quint16 port) {
    Operation operation;
    operation.kind = Operation::Kind::SetHost;
    operation.host = hostName;
    operation.mode = mode;
    // Port 0 means the scheme's default: 443 for HTTPS, 80 otherwise.
    operation.port = port != 0 ? port : (mode == ConnectionModeHttps ? 443 : 80);
    return enqueue(std::move(operation));
}

int HttpClient::setProxy(const QString& host, int port, const QString& user,
                         const QString& password) {
    return setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), user, password));
}

int HttpClient::setProxy(const QNetworkProxy& proxy) {
    Operation operation;
    operation.kind = Operation::Kind::SetProxy;
    operation.proxy = proxy;
    return enqueue(std::move(operation));
}

int HttpClient::get(const QString& path, QIODevice* to) {
    return request(HttpRequestHeader(QStringLiteral("GET"), path), QByteArray(), to);
}

int HttpClient::request(const HttpRequestHeader& header, const QByteArray& data, QIODevice* to) {
    Operation operation;
    operation.kind = Operation::Kind::Request;
    operation.header = header;
    operation.data = data;
    operation.to = to;
    // Kept apart from to, which is a guarded pointer. If the device is destroyed, the body is
    // still not collected for readAll.
    operation.hasDevice = to != nullptr;
    return enqueue(std::move(operation));
}

int HttpClient::download(const HttpRequestHeader& header, QIODevice* to) {
    Operation operation;
    operation.kind = Operation::Kind::Request;
    operation.header = header;
    operation.to = to;
    operation.hasDevice = to != nullptr;
    operation.isDownload = true;
    return enqueue(std::move(operation));
}

void HttpClient::setDeadlines(int requestMilliseconds, int downloadMilliseconds) {
    // Negative values become 0, meaning no deadline. send reads these values, so they apply only
    // to requests started afterwards.
    requestDeadlineMs = qMax(0, requestMilliseconds);
    downloadDeadlineMs = qMax(0, downloadMilliseconds);
}

int HttpClient::currentId() const {
    return current ? current->id : 0;
}

QIODevice* HttpClient::currentDestinationDevice() const {
    return current ? current->to.data() : nullptr;
}

HttpRequestHeader HttpClient::currentRequest() const {
    return current ? current->header : HttpRequestHeader();
}

QByteArray HttpClient::readAll() {
    // Hands over the body collected so far and empties it, so two calls never return the same
    // bytes.
    return std::exchange(body, QByteArray());
}

void HttpClient::abort() {
    // With nothing running or queued there is nothing to report, and no done is emitted.
    if (!current && queue.isEmpty())
        return;
    QPointer<HttpClient> self(this);
    // The queue is taken first so that operations queued by slots during the signals below are
    // kept.
    const QList<Operation> dropped = std::exchange(queue, {});
    batchFailed = true;
    // A request already inside its own requestFinished is left to end normally.
    if (current && !current->finishing) {
        deadline->stop();
        if (reply) {
            QNetworkReply* aborted = reply;
            reply = nullptr;
            // Disconnected first so that onReplyFinished does not finish the request a second
            // time.
            aborted->disconnect(this);
            aborted->abort();
            aborted->deleteLater();
        }
        fail(Aborted, tr("Request aborted"));
        if (!finishCurrent(true))
            return;
    }
    // Each dropped operation is reported as failed, in queue order. A slot may delete this client,
    // which ends the loop.
    for (const Operation& operation : dropped) {
        emit requestFinished(operation.id, true);
        if (!self)
            return;
    }
    // When abort ran inside a requestFinished, current is still set and the code that emitted that
    // signal carries on. Otherwise afterOperation starts anything the slots queued, or emits
    // done(true).
    if (!current)
        afterOperation();
}

int HttpClient::enqueue(Operation operation) {
    // Ids start at 1; 0 is what currentId returns when nothing runs.
    operation.id = ++lastId;
    const int id = operation.id;
    queue.append(std::move(operation));
    scheduleNext();
    return id;
}

// Operations start from the event loop, never inside the caller's call or a signal of ours, so
// a slot that queues or aborts while it is being told of a result finds a consistent state.
void HttpClient::scheduleNext() {
    // Only one start is pending at a time, however many operations are queued at once.
    if (startPosted)
        return;
    startPosted = true;
    QMetaObject::invokeMethod(this, &HttpClient::startNext, Qt::QueuedConnection);
}

void HttpClient::startNext() {
    startPosted = false;
    if (current || queue.isEmpty())
        return;
    current = queue.takeFirst();
    QPointer<HttpClient> self(this);
    emit requestStarted(current->id);
    // A slot of requestStarted may have deleted the client or aborted this operation.
    if (!self || !current)
        return;
    switch (current->kind) {
    // Host and proxy changes take effect at their place in the queue and finish at once, without a
    // network call.
    case Operation::Kind::SetHost:
        hostName = current->host;
        hostPort = current->port;
        hostMode = current->mode;
        if (finishCurrent(false))
            afterOperation();
        break;
    case Operation::Kind::SetProxy:
        manager->setProxy(current->proxy);
        if (finishCurrent(false))
            afterOperation();
        break;
    case Operation::Kind::Request:
        send(*current);
        break;
    }
}

QUrl HttpClient::requestUrl(const QString& path) const {
    QUrl origin;
    origin.setScheme(hostMode == ConnectionModeHttps ? QStringLiteral("https")
                                                     : QStringLiteral("http"));
    origin.setHost(hostName);
    origin.setPort(hostPort);
    QByteArray target = path.toUtf8();
    if (!target.startsWith('/'))
        target.prepend('/');
    // Parsed from its encoded form so that the query travels as the caller encoded it.
    return QUrl::fromEncoded(origin.toEncoded() + target, QUrl::TolerantMode);
}

void HttpClient::send(const Operation& operation) {
    // Every per-request field is reset so that nothing of the previous reply carries over into
    // this one.
    lastError = NoError;
    lastErrorString.clear();
    response = HttpResponseHeader();
    body.clear();
    abortingReply = false;
    deadlinePassed = false;
    writeFailed = false;
    headerAnnounced = false;

    const QUrl url = requestUrl(operation.header.path());
    // With no host or an unusable path the request fails at once, still reported through
    // requestFinished.
    if (hostName.isEmpty() || !url.isValid()) {
        fail(UnknownError, hostName.isEmpty() ? tr("No host set") : tr("Invalid request path"));
        if (finishCurrent(true))
            afterOperation();
        return;
    }

    QNetworkRequest request(url);
    // Redirects and cookies are left to the caller: a 3xx reply arrives as it is, and no cookie
    // jar adds or keeps cookies.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(transferTimeoutMs);
    // Header names and values are sent as Latin-1.
    for (const HttpHeader::Field& field : operation.header.values())
        request.setRawHeader(field.first.toLatin1(), field.second.toLatin1());
    // Like the client this replaces, no compression is asked for: the body is the server's
    // bytes, counted against its Content-Length, and a cut one is an error. (The network
    // layer delivers a cut compressed body as an empty success.)
    if (!operation.header.hasKey(QStringLiteral("Accept-Encoding")))
        request.setRawHeader("Accept-Encoding", "identity");

    const QByteArray method = operation.header.method().toLatin1();
    // GET and HEAD without a body use their own calls. Any other method, or one with a body, goes
    // as a custom request carrying data.
    if (method == "GET" && operation.data.isEmpty())
        reply = manager->get(request);
    else if (method == "HEAD" && operation.data.isEmpty())
        reply = manager->head(request);
    else
        reply = manager->sendCustomRequest(request, method, operation.data);

    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpClient::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpClient::onReplyFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        emit dataReadProgress(clampToInt(received), clampToInt(total));
    });
    // Downloads use their own deadline; 0 means none.
    const int deadlineMs = operation.isDownload ? downloadDeadlineMs : requestDeadlineMs;
    if (deadlineMs > 0)
        deadline->start(deadlineMs);
}

void HttpClient::onDeadline() {
    if (!reply)
        return;
    // Marks the abort as the deadline's, so onReplyFinished reports a passed deadline rather than
    // a transfer timeout.
    deadlinePassed = true;
    reply->abort(); // finishes the reply, through onReplyFinished
}

void HttpClient::onMetaDataChanged() {
    // The header is announced at most once per request, and only once a status code has arrived.
    if (!reply || headerAnnounced)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    HttpResponseHeader header(
        status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs())
        header.addValue(QString::fromLatin1(pair.first), QString::fromLatin1(pair.second));
    response = header;
    headerAnnounced = true;
    emit responseHeaderReceived(response);
}

void HttpClient::onReadyRead() {
    if (!reply || !current)
        return;
    // Makes sure responseHeaderReceived comes before the first body data.
    onMetaDataChanged();
    // An aborted or timed-out reply is closed and has nothing more to give.
    const QByteArray chunk = reply->isOpen() ? reply->readAll() : QByteArray();
    if (chunk.isEmpty() || writeFailed)
        return;
    // Without a device, the chunk goes to the body for readAll and readyRead tells the caller.
    if (!current->hasDevice) {
        body += chunk;
        emit readyRead(response);
        return;
    }
    QIODevice* device = current->to;
    if (!device) // the caller dropped its device: nobody wants the body any more
        return;
    // A short write ends the request: the error is recorded, and abortingReply tells
    // onReplyFinished that the cancel was ours.
    if (device->write(chunk) != chunk.size()) {
        writeFailed = true;
        fail(DestinationWriteError,
             tr("Cannot store the reply body: %1").arg(device->errorString()));
        abortingReply = true;
        reply->abort();
    }
}

void HttpClient::onReplyFinished() {
    QNetworkReply* finished = reply;
    if (!finished || !current)
        return;
    // Drains what the reply still holds before it is released.
    onReadyRead();
    if (!reply) // the destination device failed and the reply was let go meanwhile
        return;
    reply = nullptr;
    deadline->stop();
    finished->disconnect(this);
    finished->deleteLater();

    const QNetworkReply::NetworkError code = finished->error();
    // A failed write has already recorded its error, which is kept.
    bool failed = writeFailed;
    // A 4xx or 5xx reply whose header was seen counts as a success; the caller reads its status
    // from the header.
    if (!failed && code != QNetworkReply::NoError &&
        !(headerAnnounced && isStatusOnly(code, response.statusCode()))) {
        failed = true;
        // A transfer timeout, a passed deadline and an abort end the same way in the network
        // layer.
        if (code == QNetworkReply::OperationCanceledError && deadlinePassed)
            fail(Timeout, tr("The request took longer than its deadline"));
        else if (code == QNetworkReply::OperationCanceledError && !abortingReply)
            fail(Timeout, tr("The server did not answer in time"));
        else
            fail(clientError(code), finished->errorString());
    }
    if (finishCurrent(failed))
        afterOperation();
}

void HttpClient::fail(Error error, const QString& text) {
    lastError = error;
    lastErrorString = text;
}

bool HttpClient::finishCurrent(bool failed) {
    QPointer<HttpClient> self(this);
    batchFailed = batchFailed || failed;
    // Marks the operation as ending, so abort() called from a slot of requestFinished does not end
    // it again.
    current->finishing = true;
    emit requestFinished(current->id, failed);
    // False tells the caller that the client was deleted and its members must not be touched.
    if (!self)
        return false;
    current.reset();
    return true;
}

void HttpClient::afterOperation() {
    if (current)
        return;
    if (!queue.isEmpty()) {
        scheduleNext();
        return;
    }
    // The failure flag is read and reset together, so each batch reports only its own failures.
    emit done(std::exchange(batchFailed, false));
}
