#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class QTcpSocket;
class QTimer;

// One player recording one stream into one file, from start to a stop that stops it: "quit" on
// its remote control, and if it is still there after a grace period, terminate, then kill.
// ended() comes once the process has ended, with whether the file holds a recording.
class RecordingProcess : public QObject {
    Q_OBJECT
public:
    RecordingProcess(const QString& program, const QString& address, const QString& file,
                     QObject* parent = nullptr);
    ~RecordingProcess() override;

    // Starts the player on a free local control port. A start the system refuses ends later
    // with ended(false).
    void start();
    // Idempotent; nothing blocks.
    void stop();

    QString file() const { return outputFile; }
    quint16 port() const { return controlPort; }
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    // The system could not start the player at all.
    bool startFailed() const { return failedToStart; }
    // The first line the player wrote on its standard error; empty when none.
    QString complaint() const;
    void setGraceMs(int ms) { graceMs = ms; }

    // A recording file exists, is not empty and starts with the MPEG-TS sync byte 0x47.
    static bool holdsRecording(const QString& file);
    // A loopback TCP port nobody listens on at the time of asking.
    static quint16 freeLoopbackPort();

signals:
    void ended(bool recorded);

private:
    void sendQuit();
    void escalate();
    void finish();
    void readErrors();

    QProcess process;
    QString program;
    QString address;
    QString outputFile;
    quint16 controlPort = 0;
    QPointer<QTcpSocket> control;
    QTimer* escalation = nullptr;
    int graceMs = 5000;
    bool stopping = false;
    bool terminated = false;
    bool endedOnce = false;
    bool failedToStart = false;
    QByteArray errorHead;
};
