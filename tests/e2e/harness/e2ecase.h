#pragma once

#include "kivanoprocess.h"
#include "referencemenu.h"
#include "user.h"
#include "virtualdesktop.h"
#include "xwindows.h"

#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace e2e {

// The window class of every window of the program, its tray icon and menus included.
inline const QString kKivanoClass = QStringLiteral("Kivano");

// Base of the end-to-end test classes. Each case prepares its program with `program()` and
// starts it with `launch`; when a case fails, a screenshot of the whole screen and the program's
// output (and memcheck report) are kept in the build folder. The program ends with the case.
class Case : public QObject {
    Q_OBJECT
public:
    static VirtualDesktop& desktop();

protected:
    // The case's program, with a fresh profile of its own; not started until `launch`.
    KivanoProcess& program();
    // Starts the case's program with `arguments` and waits until its main window or, with
    // `trayOnly`, its tray icon is there.
    bool launch(const QStringList& arguments = {}, bool trayOnly = false);

    // The demo as a user meets it: started, its advertisement shown once its page is there,
    // then closed with its close button. Returns the main window.
    std::optional<WindowId> launchDemo();

    // These waits stretch their time under valgrind by themselves; QTRY_* waits in the cases
    // take `patience(ms)` as their timeout.

    // The program's window `title` as the program shows it, once `ready` holds for it (and, with
    // `showing`, once one of its widgets shows that text).
    std::optional<WindowView> waitForView(const QString& title,
                                          const std::function<bool(const WindowView&)>& ready = {},
                                          int milliseconds = 10000, const QString& showing = {});
    // Clicks the middle of the widget `name` of a window the program showed, or of an area of
    // it (given in the program's screen coordinates, such as a link's).
    static bool clickWidget(const WindowView& window, const QString& name);
    static bool clickIn(const WindowView& window, const QRect& area);
    // Where a window the program showed lies on the screen, as the window manager placed it:
    // the program's own idea may lag behind the window manager's last move.
    static std::optional<QRect> placeOnScreen(const WindowView& window);

    // The one window with this title on screen, once it is there.
    std::optional<WindowId> waitForWindow(const QString& title, int milliseconds = 10000);
    bool waitForNoWindow(const QString& title, int milliseconds = 10000);
    std::optional<WindowId> waitForTrayIcon(int milliseconds = 10000);
    // The program's pop-up menu once it is on screen (after a right click on the tray icon).
    std::optional<WindowId> waitForPopup(int milliseconds = 5000);

    // Right-clicks the tray icon and waits for the menu; checks that it has the program's size.
    std::optional<WindowId> openTrayMenu();
    // Opens the tray menu and clicks its entry `text`.
    bool chooseFromTrayMenu(const QString& text);
    // The program's tray menu, rebuilt here.
    static const ReferenceMenu& trayMenu();

    // Drags `covering` by its top edge until it no longer hides the top of `covered` (a window's
    // own windows stay above it and open over it).
    bool uncover(WindowId covering, WindowId covered);

    // Returns once the window manager has handled what it was sent so far (clicks included).
    static bool settle();

    // Keeps a picture of the screen under `name` in the folder of failures; returns its path.
    static QString keepScreenshot(const QString& name);

private slots:
    void cleanup();

private:
    static std::optional<WindowId> waitForFirst(const std::function<QList<WindowId>()>& windows,
                                                int milliseconds);

    std::unique_ptr<KivanoProcess> current;
};

// Starts the test desktop before the application (whose connection goes to it), then runs the
// cases of `TestClass`.
template <class TestClass> int runCases(int argc, char* argv[]) {
    const QTemporaryDir home; // the test program's own caches never reach the real home
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (!Case::desktop().start())
        return 1;
    QApplication app(argc, argv);
    TestClass cases;
    return QTest::qExec(&cases, argc, argv);
}

} // namespace e2e

#define KIVANO_E2E_MAIN(TestClass)                                                                 \
    int main(int argc, char* argv[]) {                                                             \
        return e2e::runCases<TestClass>(argc, argv);                                               \
    }
