#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace e2e {

using WindowId = unsigned long;

// What the X server and the window manager know of the program's windows, read through a
// connection of our own (Xlib): titles in UTF-8, geometry on the screen, the window manager's
// stacking order, the tray host and the icons docked in it, and the program's pop-up menus.
class XWindows {
public:
    static bool open(const QString& display);
    static void close();

    static bool windowManagerRunning();
    // The number of desktops, and a request to the window manager to change it: the change is
    // seen once the window manager has handled everything sent to it before.
    static int desktopCount();
    static void requestDesktopCount(int count);
    static bool trayHostRunning();

    // Windows the window manager manages, bottom of the stack first.
    static QList<WindowId> stacking();
    // Managed windows whose title is exactly `title` and that are on screen, bottom first.
    static QList<WindowId> shownWindows(const QString& title);
    // Managed windows with that title, minimised or not.
    static QList<WindowId> managedWindows(const QString& title);

    static QString title(WindowId window);
    static QRect geometry(WindowId window); // in screen coordinates, without any frame
    static bool isViewable(WindowId window);
    static bool isMinimised(WindowId window);
    static std::optional<WindowId> transientFor(WindowId window);
    static std::optional<WindowId> activeWindow();

    // Where the pointer is on the screen.
    static QPoint pointer();

    // The icons docked in the tray host (windows of class `windowClass` inside it).
    static QList<WindowId> trayIcons(const QString& windowClass);
    // The slot the tray host gives an icon (the icon's parent inside the tray).
    static QRect traySlot(WindowId icon);
    // Pop-up menus of a program (override-redirect windows of its class), bottom first.
    static QList<WindowId> popups(const QString& windowClass);

private:
    XWindows() = delete;
};

} // namespace e2e
