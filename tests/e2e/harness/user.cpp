/*
 * Drives the X pointer and keyboard by running xdotool. Each process runs to completion before the
 * call returns, so actions reach the server in call order. Positions are screen coordinates,
 * except in the window overload of click, which adds the window's top-left corner from XWindows.
 */
#include "user.h"

#include <QProcess>
#include <QThread>

namespace e2e::user {

namespace {

// Waits up to 10 seconds. A timeout or a non-zero exit only logs the arguments and xdotool's error
// output, and the caller carries on.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qWarning("xdotool %s failed: %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
}

QStringList position(QPoint at) {
    return {QString::number(at.x()), QString::number(at.y())};
}

} // namespace

void moveTo(QPoint at) {
    // Synchronous moves wait for the pointer to move: one that is already there would wait.
    if (XWindows::pointer() == at)
        return;
    xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync")} + position(at));
}

void click(QPoint at, Button button) {
    moveTo(at);
    // A short rest on the spot, as a hand would: the program sees the pointer enter first.
    QThread::msleep(50);
    xdotool({QStringLiteral("click"), QString::number(button)});
}

void click(WindowId window, QPoint at, Button button) {
    // A point (10,20) in a window whose top-left is at (100,50) clicks the screen at (110,70).
    click(XWindows::geometry(window).topLeft() + at, button);
}

void doubleClick(QPoint at) {
    moveTo(at);
    // Two left clicks, 80 ms apart.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void drag(QPoint from, QPoint to) {
    moveTo(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        QThread::msleep(30);
        // Eight moves, each 30 ms apart, while the button is held. From (0,0) to (80,40), step 1
        // lands at (10,5) and step 8 at (80,40).
        moveTo(from + (to - from) * step / steps);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void key(const QString& keys) {
    xdotool({QStringLiteral("key"), keys});
}

void type(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool clickTrayIcon(const QString& windowClass, Button button) {
    const QList<WindowId> icons = XWindows::trayIcons(windowClass);
    if (icons.isEmpty())
        return false;
    // Clicks the centre of the first icon found; with no icon, it returns false and clicks
    // nothing.
    click(XWindows::geometry(icons.first()).center(), button);
    return true;
}

} // namespace e2e::user
