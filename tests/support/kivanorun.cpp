/*
 * Runs the program as a child process with the display variables removed and HOME replaced, waits
 * up to a minute, and returns its exit code with both outputs.
 */
#include "kivanorun.h"

#include <QProcess>
#include <QProcessEnvironment>

KivanoRun runKivano(const QString& executable, const QStringList& arguments, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    if (!process.waitForFinished(60000))
        process.kill();
    // A killed or crashed process reports -1 rather than its exit code.
    return KivanoRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                     process.readAllStandardOutput(), process.readAllStandardError()};
}
