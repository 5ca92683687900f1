#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class ConsoleSimulator;

// `kivano --demo`: the embedded simulator, a throw-away profile pre-filled with a demo console
// account and two demo mailboxes, and every server address pointed at the simulator for this
// run only. The user's real profile is never touched.
class DemoEnvironment : public QObject {
    Q_OBJECT
public:
    explicit DemoEnvironment(QObject* parent = nullptr);
    ~DemoEnvironment() override;

    // Must run before anything reads the settings. False (with a message on stderr) on failure.
    bool start();

    QString profilePath() const { return profile.path(); }
    ConsoleSimulator* simulator() const { return sim.get(); }

    // The copy of this program that the demo's update replaces (never the real one).
    QString programCopyPath() const;

private:
    void fillProfile();
    void serveNotices();
    bool serveSignedUpdate();
    void fillTelevision();

    QTemporaryDir profile;
    std::unique_ptr<ConsoleSimulator> sim;
};
