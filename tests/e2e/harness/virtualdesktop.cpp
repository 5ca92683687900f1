/*
 * Brings up an X display for tests in three stages: Xvfb, then openbox, then trayer. Each runs as
 * a child process and is waited for by polling until XWindows sees it. start stops at the first
 * stage that fails. The destructor tears the stages down in reverse, closing the XWindows
 * connection before the server goes.
 */
#include "virtualdesktop.h"

#include "xwindows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace e2e {

std::unique_ptr<QProcess> startHelper(const QString& program, const QStringList& arguments,
                                      bool readOutput) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // A helper left behind by a crashed test would hold its display or its port.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Their chatter is of no use, and an unread pipe could block them.
    process->setStandardErrorFile(QProcess::nullDevice());
    // Only Xvfb's output is read, since it carries the display number; every other helper writes
    // to the null device.
    if (!readOutput)
        process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    // A failed start gives null, which each start method treats as failure.
    if (!process->waitForStarted(10000)) {
        qWarning("Cannot start %s: %s", qPrintable(program), qPrintable(process->errorString()));
        return nullptr;
    }
    return process;
}

// Sends SIGTERM first and SIGKILL after 5 seconds. Resetting the pointer deletes the QProcess
// either way.
void stopHelper(std::unique_ptr<QProcess>& process) {
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

// Polls every 20 ms on the calling thread without running the event loop, so the condition must
// not depend on Qt events. It returns true as soon as the condition holds, or false once more than
// timeoutMs have passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

VirtualDesktop::VirtualDesktop() = default;

VirtualDesktop::~VirtualDesktop() {
    // Tray and window manager need the display, so they stop first, and the XWindows connection
    // closes before Xvfb ends.
    stopTray();
    stopHelper(windowManager);
    XWindows::close();
    stopHelper(server);
}

bool VirtualDesktop::start() {
    return startServer() && startWindowManager() && startTray();
}

// The server picks a free display number and writes it on its standard output.
bool VirtualDesktop::startServer() {
    // -displayfd 1 makes Xvfb pick a free display number and write it to its standard output,
    // which is why this helper's output is read.
    server =
        startHelper(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1024x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                    true);
    if (!server)
        return false;
    QByteArray number;
    const bool told = waitUntil(
        [this, &number] {
            // Each poll waits up to 50 ms for output, and the loop ends once a full line arrives
            // or Xvfb has exited.
            server->waitForReadyRead(50);
            number += server->readAll();
            return number.contains('\n') || server->state() == QProcess::NotRunning;
        },
        20000);
    if (!told || !number.contains('\n')) {
        qWarning("Xvfb did not start: %s", number.constData());
        return false;
    }
    // "99\n" gives ":99". DISPLAY is set so that helpers started afterwards inherit the same
    // display.
    displayName = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", displayName.toLatin1());
    if (!XWindows::open(displayName)) {
        qWarning("Cannot open the display %s", qPrintable(displayName));
        return false;
    }
    return true;
}

bool VirtualDesktop::startWindowManager() {
    windowManager = startHelper(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // openbox counts as ready only once XWindows reports a running window manager on the display.
    if (!windowManager || !waitUntil([] { return XWindows::windowManagerRunning(); }, 20000)) {
        qWarning("openbox did not start");
        return false;
    }
    return true;
}

bool VirtualDesktop::startTray() {
    // A tray that is already running is kept, so startTray can be called again after stopTray.
    if (hasTray())
        return true;
    tray = startHelper(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"),
                        QStringLiteral("request"), QStringLiteral("--height"),
                        QString::number(trayHeight), QStringLiteral("--SetDockType"),
                        QStringLiteral("true"), QStringLiteral("--expand"), QStringLiteral("false"),
                        QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!tray || !waitUntil([] { return XWindows::trayHostRunning(); }, 20000)) {
        qWarning("trayer did not start");
        return false;
    }
    return true;
}

void VirtualDesktop::stopTray() {
    stopHelper(tray);
    // Waits until the tray host has left the display, so that a later start or check does not see
    // the old one.
    waitUntil([] { return !XWindows::trayHostRunning(); }, 10000);
}

bool VirtualDesktop::hasTray() const {
    return tray && tray->state() == QProcess::Running && XWindows::trayHostRunning();
}

QImage VirtualDesktop::screenshot() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs the whole screen; with no primary screen the result is a null image.
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

} // namespace e2e
