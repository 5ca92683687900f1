#include "uirate.h"

#include "ui_uirate.h"

#include "clock.h"
#include "httpclient.h"
#include "settings.h"
#include "socketqueue.h"

#include <QApplication>
#include <QHostInfo>
#include <QTcpSocket>

namespace {

// Enough for any URL: a longer reply is not an upload target (and is not kept in memory).
constexpr qint64 kMaxLookupReply = 64 * 1024;
// The upload is handed to the socket in pieces, so that Qt's own buffer stays small.
constexpr qint64 kUploadChunk = 256 * 1024;
constexpr int kBarIntervalMs = 10;

// A buffer that refuses to grow past a limit: the transfer then fails instead of filling memory.
class BoundedBuffer : public QBuffer {
public:
    BoundedBuffer(qint64 limit, QObject* parent)
        : QBuffer(parent)
        , limit(limit) {}

protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (pos() + length > limit)
            return -1;
        return QBuffer::writeData(data, length);
    }

private:
    qint64 limit;
};

QString pathOn(const QUrl& base, const char* relative) {
    const QString path =
        base.resolved(QUrl(QString::fromLatin1(relative))).path(QUrl::FullyEncoded);
    return path.isEmpty() ? QStringLiteral("/") + QLatin1String(relative) : path;
}

} // namespace

QPointer<UIRate> UIRate::shared;

UIRate::UIRate(QWidget* parent, Clock* clock)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIRate>())
    , clock(clock ? clock : Clock::system())
    , serverBase(readSetting(Setting::SpeedTestServer).toString())
    , client(new HttpClient(this)) {
    ui->setupUi(this);
    fixMacWidgets();
    ui->kvProgressBar->hide();
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
    connect(ui->kvRate, qOverload<>(&kvLabel::clicked), this, &UIRate::getServer);
    connect(client, &HttpClient::requestStarted, this, &UIRate::onRequestStarted);
    connect(client, &HttpClient::requestFinished, this, &UIRate::onRequestFinished);
    connect(
        client, &HttpClient::responseHeaderReceived, this,
        [this](const HttpResponseHeader& response) { onResponseHeader(response.statusCode()); });
    connect(client, &HttpClient::dataReadProgress, this, &UIRate::updateProgressBar);
    barTimer.setInterval(kBarIntervalMs);
    connect(&barTimer, &QTimer::timeout, this, &UIRate::timeout);
}

// Closing the window in the middle of a test ends the test: nothing is left running or waiting
// on a window that is gone, and the cursor comes back.
UIRate::~UIRate() {
    client->disconnect(this);
    stopTest();
    restoreCursor();
}

UIRate* UIRate::instance(QWidget* parent) {
    if (!shared)
        shared = new UIRate(parent);
    return shared;
}

void UIRate::setServer(const QUrl& base) {
    serverBase = base;
}

QJsonObject UIRate::resultView() const {
    return {{QStringLiteral("lResult"), ui->lResult->text()},
            {QStringLiteral("lComment"), ui->lComment->text()},
            {QStringLiteral("download"),
             QJsonObject{{QStringLiteral("bytes"), bytesRead}, {QStringLiteral("ms"), downloadMs}}},
            {QStringLiteral("upload"), QJsonObject{{QStringLiteral("bytes"), bytesAcknowledged},
                                                   {QStringLiteral("ms"), uploadMs}}}};
}

// Ends whatever runs. Timers, lookups and replies of the test that ends are ignored from now
// on: their test number is no longer the current one, and their request ids are forgotten.
void UIRate::stopTest() {
    ++testSerial;
    barTimer.stop();
    serverRequestId = -1;
    downloadRequestId = -1;
    probeIds.clear();
    client->abort();
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    delete lookupBuffer;
    currentPhase = 0;
}

void UIRate::restoreCursor() {
    if (cursorOverridden)
        QApplication::restoreOverrideCursor();
    cursorOverridden = false;
}

// Runs `action` after `ms` if this test is still in `inPhase` then.
void UIRate::afterDelay(qint64 ms, int inPhase, std::function<void()> action) {
    const quint64 test = testSerial;
    clock->singleShot(ms, this, [this, test, inPhase, action = std::move(action)] {
        if (isCurrent(test) && currentPhase == inPhase)
            action();
    });
}

// From the event loop, not inside the signal being handled, if this test is still in
// `inPhase` then.
void UIRate::soon(int inPhase, std::function<void()> action) {
    const quint64 test = testSerial;
    QMetaObject::invokeMethod(
        this,
        [this, test, inPhase, action = std::move(action)] {
            if (isCurrent(test) && currentPhase == inPhase)
                action();
        },
        Qt::QueuedConnection);
}

void UIRate::getServer() {
    stopTest();
    resetMeasures();
    currentPhase = 1;
    ui->kvRate->setEnabled(false);
    setBarWidth(0);
    ui->kvProgressBar->show();
    if (!cursorOverridden)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorOverridden = true;

    const bool https = serverBase.scheme() == QLatin1String("https");
    client->setHost(serverBase.host(),
                    https ? HttpClient::ConnectionModeHttps : HttpClient::ConnectionModeHttp,
                    quint16(serverBase.port(https ? 443 : 80)));
    lookupBuffer = new BoundedBuffer(kMaxLookupReply, this);
    lookupBuffer->open(QIODevice::WriteOnly);
    serverRequestId = client->get(pathOn(serverBase, "up.php"), lookupBuffer);
    // Round trips of small requests on the connection the download then uses.
    for (int i = 0; i < kLatencyProbes; ++i)
        probeIds << client->get(pathOn(serverBase, "up.php"));
    // A server that never answers must not hold the test (and the wait cursor) for ever.
    afterDelay(limits.lookupMs, 1, [this] { client->abort(); });

    // The server's own addresses decide which upload targets are acceptable.
    const QHostAddress literal(serverBase.host());
    if (!literal.isNull()) {
        serverAddresses = {literal};
        return;
    }
    const quint64 test = testSerial;
    QHostInfo::lookupHost(serverBase.host(), this, [this, test](const QHostInfo& info) {
        if (isCurrent(test))
            serverAddresses = info.addresses();
    });
}

void UIRate::resetMeasures() {
    uploadUrl.clear();
    serverAddresses.clear();
    probeTimes.clear();
    probeStarted.clear();
    uploadFailed = downloadFailed = downloadRejected = uploadConnected = false;
    bytesRead = bytesSent = bytesAcknowledged = uploadOffset = 0;
    downloadMs = uploadMs = 0;
    downloadRate = uploadRate = 0;
    // The previous test's bytes go: the upload sends this test's download, not both.
    downloadBuffer.close();
    downloadBuffer.setData(QByteArray());
}

void UIRate::onRequestStarted(int id) {
    if (probeIds.contains(id))
        probeStarted.insert(id, clock->elapsedMs());
}

void UIRate::onRequestFinished(int id, bool error) {
    if (id <= 0)
        return;
    if (id == serverRequestId) {
        printServer(id, error);
    } else if (id == downloadRequestId) {
        printResultGet(error);
    } else if (probeIds.contains(id)) {
        const int status = client->lastResponse().statusCode();
        if (!error && status >= 200 && status < 300 && probeStarted.contains(id))
            probeTimes << clock->elapsedMs() - probeStarted.value(id);
        if (id == probeIds.last()) {
            probeIds.clear();
            soon(1, [this] { getData(); });
        }
    }
}

void UIRate::printServer(int id, bool error) {
    if (id != serverRequestId)
        return;
    serverRequestId = -1;
    const int status = client->lastResponse().statusCode();
    const QByteArray reply = lookupBuffer ? lookupBuffer->data() : QByteArray();
    if (lookupBuffer)
        lookupBuffer->deleteLater();
    if (error || status < 200 || status > 299) {
        qWarning("Speed test: the server's upload target could not be read (status %d)", status);
        uploadFailed = true;
        return;
    }
    if (const std::optional<QUrl> target = parseUploadTarget(reply)) {
        uploadUrl = *target;
    } else {
        qWarning("Speed test: the server named no usable upload target");
        uploadFailed = true;
    }
}

void UIRate::getData() {
    currentPhase = 2;
    bytesRead = 0;
    downloadRejected = false;
    downloadBuffer.setData(QByteArray());
    downloadBuffer.open(QIODevice::WriteOnly);
    HttpRequestHeader header(QStringLiteral("GET"), pathOn(serverBase, "32m.rnd"));
    // Counted bytes are bytes on the line: no compression.
    header.setValue(QStringLiteral("Accept-Encoding"), QStringLiteral("identity"));
    downloadRequestId = client->request(header, QByteArray(), &downloadBuffer);
    afterDelay(limits.downloadMs, 2, [this] { client->abort(); });
    downloadStartMs = clock->elapsedMs();
    barTimer.start();
}

// An error page is not a download: the transfer ends at once and counts nothing.
void UIRate::onResponseHeader(int status) {
    if (currentPhase != 2 || client->currentId() != downloadRequestId)
        return;
    if (status >= 200 && status < 300)
        return;
    qWarning("Speed test: the download was answered with status %d", status);
    downloadRejected = true;
    soon(2, [this] { client->abort(); });
}

void UIRate::updateProgressBar(int done, int) {
    if (currentPhase == 2 && client->currentId() == downloadRequestId)
        bytesRead = done;
}

// The abort after the download span is the normal end: the error flag says nothing.
void UIRate::printResultGet(bool) {
    downloadRequestId = -1;
    downloadMs = clock->elapsedMs() - downloadStartMs;
    downloadBuffer.close();
    if (downloadRejected)
        downloadBuffer.setData(QByteArray());
    bytesRead = downloadBuffer.size();
    downloadFailed = bytesRead == 0;
    downloadRate = bytesPerMs(bytesRead, downloadMs);
    sendData();
}

void UIRate::sendData() {
    currentPhase = 3;
    uploadStartMs = clock->elapsedMs();
    bytesSent = bytesAcknowledged = uploadOffset = 0;
    if (downloadFailed) // nothing to send back
        uploadFailed = true;
    if (uploadFailed || !uploadUrl.isValid()) {
        uploadFailed = true;
        finishUpload();
        return;
    }
    afterDelay(limits.uploadMs, 3, [this] { abortSend(); });
    afterDelay(limits.connectMs, 3, [this] { onUploadConnectTimeout(); });
    const QHostAddress literal(uploadUrl.host());
    if (!literal.isNull()) {
        connectUpload({literal});
        return;
    }
    const quint64 test = testSerial;
    QHostInfo::lookupHost(uploadUrl.host(), this, [this, test](const QHostInfo& info) {
        if (isCurrent(test) && currentPhase == 3)
            connectUpload(info.addresses());
    });
}

void UIRate::connectUpload(const QList<QHostAddress>& addresses) {
    const auto allowed =
        std::find_if(addresses.cbegin(), addresses.cend(), [this](const QHostAddress& a) {
            return uploadAddressAllowed(a, serverAddresses);
        });
    if (allowed == addresses.cend()) {
        qWarning("Speed test: upload target %s refused (not reachable, or on the local network "
                 "while the speed-test server is not)",
                 qPrintable(uploadUrl.host()));
        uploadFailed = true;
        finishUpload();
        return;
    }
    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, &UIRate::onUploadConnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &UIRate::bytesWritten);
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { soon(3, [this] { finishUpload(); }); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (!uploadConnected) {
            qWarning("Speed test: upload connection failed (%d)", int(error));
            uploadFailed = true;
        }
        soon(3, [this] { finishUpload(); });
    });
    socket->connectToHost(*allowed, quint16(uploadUrl.port()));
}

void UIRate::onUploadConnected() {
    uploadConnected = true;
    feedUpload();
}

void UIRate::onUploadConnectTimeout() {
    if (uploadConnected)
        return;
    qWarning("Speed test: the upload target did not answer in time");
    uploadFailed = true;
    finishUpload();
}

void UIRate::feedUpload() {
    const QByteArray& data = downloadBuffer.buffer();
    while (socket && uploadOffset < data.size() && socket->bytesToWrite() < kUploadChunk) {
        const qint64 piece = qMin<qint64>(kUploadChunk, data.size() - uploadOffset);
        const qint64 written = socket->write(data.constData() + uploadOffset, piece);
        if (written <= 0)
            break;
        uploadOffset += written;
    }
}

void UIRate::bytesWritten(qint64 count) {
    bytesSent += count;
    feedUpload();
    checkUploadComplete();
}

// The kernel takes up to megabytes before the peer has them: only what the peer acknowledged
// has been uploaded.
void UIRate::measureAcknowledged() {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 waiting = platform::unacknowledgedBytes(socket->socketDescriptor()).value_or(0);
    bytesAcknowledged = qMax(bytesAcknowledged, bytesSent - waiting);
}

// Everything sent and acknowledged before the span is over: the clock stops at the last byte.
void UIRate::checkUploadComplete() {
    if (currentPhase != 3 || !socket)
        return;
    measureAcknowledged();
    const qint64 total = downloadBuffer.size();
    if (uploadOffset < total || socket->bytesToWrite() > 0 || bytesAcknowledged < total)
        return;
    uploadMs = clock->elapsedMs() - uploadStartMs;
    finishUpload(true);
}

void UIRate::abortSend() {
    measureAcknowledged();
    uploadMs = clock->elapsedMs() - uploadStartMs;
    finishUpload();
}

// A finished upload is closed politely (the server has every byte); any other end is cut.
void UIRate::finishUpload(bool complete) {
    if (currentPhase != 3)
        return;
    if (uploadMs == 0)
        uploadMs = clock->elapsedMs() - uploadStartMs;
    if (socket) {
        measureAcknowledged();
        socket->disconnect(this);
        if (complete)
            socket->disconnectFromHost();
        else
            socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    printResultSend();
}

void UIRate::printResultSend() {
    barTimer.stop();
    setBarWidth(kSpeedBarWidth);
    if (!uploadFailed && bytesAcknowledged == 0) // nothing reached the server
        uploadFailed = true;
    uploadRate = bytesPerMs(bytesAcknowledged, uploadMs);
    SpeedTestOutcome outcome;
    outcome.downloadFailed = downloadFailed;
    outcome.uploadFailed = uploadFailed;
    outcome.downloadRate = downloadRate;
    outcome.uploadRate = uploadRate;
    outcome.latencyMs = medianMs(probeTimes);
    ui->lResult->setText(speedTestResultText(outcome));
    if (!downloadFailed)
        ui->lComment->setText(rateVerdict(downloadRate));
    downloadBuffer.setData(QByteArray()); // 32 MB are not kept by an idle window
    ui->kvRate->setEnabled(true);
    restoreCursor();
    currentPhase = 0;
    emit testFinished();
}

void UIRate::timeout() {
    const qint64 now = clock->elapsedMs();
    setBarWidth(speedBarWidth(currentPhase, now - downloadStartMs, now - uploadStartMs, limits));
    if (currentPhase == 3)
        checkUploadComplete();
}

void UIRate::setBarWidth(int width) {
    ui->kvProgressBar->resize(width, ui->kvProgressBar->height());
}
