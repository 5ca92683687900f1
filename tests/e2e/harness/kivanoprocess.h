#pragma once

#include "programview.h"

#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

namespace e2e {

// True when the cases run the program under valgrind's memcheck (KIVANO_E2E_VALGRIND=1).
bool underValgrind();
// A wait stretched to what the program needs under valgrind, which runs it many times slower.
int patience(int milliseconds);

// The program as a user starts it, on a desktop of its own: its own home folder (for a prepared
// profile), temporary folder and runtime folder, so that what it leaves behind can be looked at.
// Under valgrind, memory errors make it exit with a status of its own (99).
class KivanoProcess {
public:
    KivanoProcess();
    ~KivanoProcess();
    // Another launch of the program on the same home, temporary and runtime folders.
    std::unique_ptr<KivanoProcess> sameProfile() const;
    KivanoProcess(const KivanoProcess&) = delete;
    KivanoProcess& operator=(const KivanoProcess&) = delete;

    static constexpr int memoryErrorStatus = 99;

    // A prepared profile: settings written to ~/.Kivano/Kivano.ini before the start.
    void setSetting(const QString& key, const QVariant& value);
    void editSettings(const std::function<void(QSettings&)>& edit);
    QString homePath() const;
    QString temporaryPath() const;
    // A variable of the program's environment, set (or replaced) for its next start.
    void setEnvironment(const QString& name, const QString& value);

    bool start(const QStringList& arguments = {});
    bool isRunning() const;
    qint64 pid() const;      // kept once the program has ended
    void signal(int number); // SIGTERM, SIGSTOP, SIGCONT...

    // Waits (serving the test program's own events meanwhile) for the program to end; the time
    // is stretched under valgrind.
    bool waitForExit(int milliseconds);
    bool exitedNormally() const; // ended by itself, not by a crash or a signal
    int exitCode() const;

    // What the program printed, and under valgrind the memcheck report.
    QString output() const;
    QString report() const;
    // What the program's windows show now (read from inside it); empty if it does not answer.
    ProgramView view() const;

    // The throw-away profile a demo run announced, if any.
    QString demoProfile() const;
    // Files and folders left in the temporary folder.
    QStringList leftovers() const;

private:
    explicit KivanoProcess(std::shared_ptr<QTemporaryDir> folders);
    QString rootPath() const { return root->path(); }
    QString probeSocket() const;

    std::shared_ptr<QTemporaryDir> root;
    std::unique_ptr<QProcess> process;
    QProcessEnvironment extraEnvironment;
    QByteArray printed;
    qint64 startedPid = 0;
};

} // namespace e2e
