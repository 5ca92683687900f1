#include "recordingprocess.h"

#include "detachedprocess.h"
#include "mediaplayer.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

RecordingProcess::RecordingProcess(const QString& program, const QString& address,
                                   const QString& file, QObject* parent)
    : QObject(parent)
    , program(program)
    , address(address)
    , outputFile(file)
    , escalation(new QTimer(this)) {
    escalation->setSingleShot(true);
    connect(escalation, &QTimer::timeout, this, &RecordingProcess::escalate);
    // The player logs at every glitch of the stream: its standard error is read as it comes (a
    // pipe nobody reads would stall it), and only its beginning is kept, for a failure.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    connect(&process, &QProcess::readyReadStandardError, this, &RecordingProcess::readErrors);
    connect(&process, &QProcess::finished, this, &RecordingProcess::finish);
    // Queued: a start the system refuses is reported after start() has returned.
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failedToStart = true;
        QMetaObject::invokeMethod(this, &RecordingProcess::finish, Qt::QueuedConnection);
    });
}

RecordingProcess::~RecordingProcess() {
    if (process.state() == QProcess::NotRunning)
        return;
    // Leaving the program while recording: the file so far is kept.
    process.disconnect(this);
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

void RecordingProcess::start() {
    controlPort = freeLoopbackPort();
    process.start(program, mediaplayer::scheduledRecordArguments(address, outputFile, controlPort));
}

void RecordingProcess::stop() {
    if (stopping || process.state() == QProcess::NotRunning)
        return;
    stopping = true;
    sendQuit();
    escalation->start(graceMs);
}

void RecordingProcess::sendQuit() {
    if (controlPort == 0)
        return;
    control = new QTcpSocket(this);
    connect(control, &QTcpSocket::connected, control, [socket = control.data()] {
        socket->write("\nquit\n");
        socket->disconnectFromHost();
    });
    connect(control, &QTcpSocket::disconnected, control, &QObject::deleteLater);
    connect(control, &QTcpSocket::errorOccurred, control, [this, socket = control.data()] {
        socket->deleteLater();
        // A player still starting up does not listen yet: ask again while the grace lasts.
        if (socket->error() == QAbstractSocket::ConnectionRefusedError && !terminated &&
            process.state() != QProcess::NotRunning)
            QTimer::singleShot(200, this, [this] {
                if (!terminated && process.state() != QProcess::NotRunning)
                    sendQuit();
            });
    });
    control->connectToHost(QStringLiteral("127.0.0.1"), controlPort);
}

void RecordingProcess::escalate() {
    if (process.state() == QProcess::NotRunning)
        return;
    if (!terminated) {
        qWarning("Recorder: the player on port %u did not quit, terminating it", controlPort);
        terminated = true;
        process.terminate();
        escalation->start(graceMs);
        return;
    }
    qWarning("Recorder: the player on port %u did not terminate, killing it", controlPort);
    process.kill();
}

void RecordingProcess::finish() {
    if (endedOnce)
        return;
    endedOnce = true;
    escalation->stop();
    readErrors();
    // Nothing is sent to a port whose player has gone: another program may have it by now.
    if (control)
        control->abort();
    emit ended(holdsRecording(outputFile));
}

void RecordingProcess::readErrors() {
    DetachedProcess::keepHead(errorHead, process.readAllStandardError());
}

QString RecordingProcess::complaint() const {
    return DetachedProcess::firstLine(errorHead);
}

bool RecordingProcess::holdsRecording(const QString& file) {
    QFile recording(file);
    if (!recording.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    return recording.getChar(&first) && static_cast<unsigned char>(first) == 0x47;
}

quint16 RecordingProcess::freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
