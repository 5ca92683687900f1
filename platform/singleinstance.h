#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// One running copy per profile. The first copy holds a lock file and listens on a local socket;
// a later copy finds the lock taken, asks the first one to show itself, and ends. A lock file
// (not shared memory) so that a crashed copy leaves nothing stale behind.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the profile; two copies with the same key are the same program.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the first: it then serves raise requests. False when another copy
    // runs; that copy has been asked to raise itself (when it answers).
    bool acquire();

    QString lockFilePath() const { return lockPath; }
    QString serverName() const { return name; }

signals:
    void raiseRequested();

private:
    void serveConnection();
    bool askRunningCopyToRaise();

    QString name;
    QString lockPath;
    std::unique_ptr<QLockFile> lock;
    QLocalServer server;
};
