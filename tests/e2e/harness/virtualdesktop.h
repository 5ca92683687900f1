#pragma once

#include <QImage>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

namespace e2e {

// A desktop of its own for one test program: a virtual X server (Xvfb), a window manager
// (openbox) and a tray host speaking XEmbed (trayer) along the top edge. Everything it starts
// ends with it, and with the test program if that dies.
class VirtualDesktop {
public:
    VirtualDesktop();
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // Starts the three and points DISPLAY at the server; false (with a message) on failure.
    // Runs before the test program's QApplication exists: no event loop is needed.
    bool start();

    QString display() const { return displayName; }
    static constexpr int trayHeight = 24;

    // The tray host comes and goes for the cases that need a desktop without one.
    bool startTray();
    void stopTray();
    bool hasTray() const;

    // The whole screen, through the test program's own connection to the server.
    QImage screenshot() const;

private:
    bool startServer();
    bool startWindowManager();

    QString displayName;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> windowManager;
    std::unique_ptr<QProcess> tray;
};

// A helper program started so that it never outlives the test program.
// With `readOutput`, its standard output is kept for reading; everything else it prints is lost.
std::unique_ptr<QProcess> startHelper(const QString& program, const QStringList& arguments,
                                      bool readOutput = false);
void stopHelper(std::unique_ptr<QProcess>& process);

// Waits for `condition` without an event loop (before the application exists).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace e2e
