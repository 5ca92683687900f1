#pragma once

#include "kvdialog.h"
#include "speedtestmath.h"

#include <QBuffer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class Clock;
class HttpClient;
class QTcpSocket;

namespace Ui {
class UIRate;
}

// The speed test: downloads from the maker's speed-test server for 12 seconds, sends the
// downloaded bytes back for at most 8 seconds to the upload target that server names, then
// shows both rates, the latency and the Orvane offer the download rate compares with.
class UIRate : public kvDialog {
    Q_OBJECT
public:
    // Without a clock the process's real clock is used.
    explicit UIRate(QWidget* parent = nullptr, Clock* clock = nullptr);
    ~UIRate() override;

    static UIRate* instance(QWidget* parent);

    // The speed-test server (its "up.php" and "32m.rnd"); by default Servers/SpeedTestServer.
    void setServer(const QUrl& base);
    QUrl server() const { return serverBase; }
    void setDurations(const SpeedTestDurations& durations) { limits = durations; }

    // 0 idle, 1 server lookup, 2 download, 3 upload.
    int phase() const { return currentPhase; }

    // What the last test measured: the result texts, and the bytes and milliseconds of each
    // phase (the bytes the server acknowledged for the upload).
    QJsonObject resultView() const;

signals:
    // The results are shown.
    void testFinished();

public slots:
    void printServer(int id, bool error);
    void printResultGet(bool error);
    void printResultSend();
    void getServer();
    void getData();
    void sendData();
    void updateProgressBar(int done, int total);
    void bytesWritten(qint64 count);
    void timeout();
    void abortSend();

private:
    void stopTest();
    void restoreCursor();
    void onRequestStarted(int id);
    void onRequestFinished(int id, bool error);
    void onResponseHeader(int status);
    void resetMeasures();
    bool isCurrent(quint64 test) const { return test == testSerial; }
    void afterDelay(qint64 ms, int inPhase, std::function<void()> action);
    void soon(int inPhase, std::function<void()> action);

    void connectUpload(const QList<QHostAddress>& addresses);
    void onUploadConnected();
    void feedUpload();
    void measureAcknowledged();
    void checkUploadComplete();
    void onUploadConnectTimeout();
    void finishUpload(bool complete = false);
    void setBarWidth(int width);

    std::unique_ptr<Ui::UIRate> ui;
    Clock* clock;
    SpeedTestDurations limits;
    QUrl serverBase;

    QUrl uploadUrl;
    HttpClient* client = nullptr;
    int serverRequestId = -1;
    int downloadRequestId = -1;
    QPointer<QBuffer> lookupBuffer;
    QHash<int, qint64> probeStarted;
    QList<int> probeIds;
    QList<qint64> probeTimes;
    QList<QHostAddress> serverAddresses;
    QBuffer downloadBuffer;
    QTimer barTimer;
    qint64 downloadStartMs = 0;
    qint64 downloadMs = 0;
    qint64 uploadStartMs = 0;
    qint64 uploadMs = 0;
    bool downloadFailed = false;
    bool downloadRejected = false;
    bool uploadFailed = false;
    bool uploadConnected = false;
    qint64 bytesRead = 0;
    qint64 bytesSent = 0; // handed to the kernel
    qint64 bytesAcknowledged = 0;
    qint64 uploadOffset = 0;
    float downloadRate = 0;
    float uploadRate = 0;
    QPointer<QTcpSocket> socket;
    int currentPhase = 0;
    quint64 testSerial = 0;
    bool cursorOverridden = false;

    static QPointer<UIRate> shared;
};
