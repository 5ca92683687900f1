#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;
class QWidget;

// Downloads the program the notice file announces and puts it in place of the running one,
// keeping a dated backup; the user is told the outcome and restarts when they wish. Nothing is
// replaced unless the download carries a valid signature and, run with --version, answers
// "Kivano V" for the announced version V, newer than ours. One update at a time.
class ProgramUpdater : public QObject {
    Q_OBJECT
public:
    explicit ProgramUpdater(QObject* parent = nullptr);
    ~ProgramUpdater() override;

    // The executable to replace, as found at start-up: $APPIMAGE when set, else this program.
    static QString runningExecutable();
    void setExecutablePath(const QString& path) { executable = path; }
    QString executablePath() const { return executable; }

    // Alerts belong to this window, and downloads go through its session.
    void setWindow(QWidget* window);
    void setVersionCheckTimeoutMs(int ms) { versionTimeoutMs = ms; }

    bool isBusy() const { return busy; }

    // Starts the update from `address` (its %1 becomes the platform suffix). `version` is the
    // version announced for it; empty when unknown (then any newer version is accepted).
    void start(const QString& address, const QString& version);

signals:
    // The outcome, once told to the user.
    void finished(bool installed, const QString& message);
    // The executable's folder is not ours to write: the package manager updates Kivano.
    void packageManaged(const QString& version);

public slots:
    void readProgram(const QString& fileName, bool error);
    void readSignature(const QByteArray& signature, bool error);

private:
    void runVersionCheck();
    void versionChecked(const QByteArray& output, bool ran);
    void finish(bool installed, const QString& message);

    QString executable;
    QPointer<QWidget> window;
    int versionTimeoutMs = 10000;
    bool busy = false;
    QString address;
    QString expectedVersion;
    QString staged;
    QString foundVersion;
    QPointer<QProcess> process;
};
