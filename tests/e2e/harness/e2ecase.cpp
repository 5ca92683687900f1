/*
 * Shared base for end-to-end cases. It owns one program process per case, created on first use by
 * program() and dropped in cleanup(). Waits poll either the program's own account of its windows,
 * read through view(), or the window manager's list of shown windows, until a condition holds.
 * Polling goes through QTest::qWaitFor so the test's event loop keeps turning, and most timeouts
 * pass through patience(). Clicks move widget rectangles from the program's coordinates to where
 * the window manager placed the window. When a case fails, cleanup() keeps a screenshot and the
 * program's report before ending the program.
 */
#include "e2ecase.h"

#include "programwindows.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace e2e {

namespace {

QString failuresFolder() {
    // The folder comes from KIVANO_E2E_FAILURES, else the current working folder, and is created
    // on each call so the first failure can write into it.
    const QString folder = qEnvironmentVariable("KIVANO_E2E_FAILURES", QDir::currentPath());
    QDir().mkpath(folder);
    return folder;
}

// "tst_e2e_tray-quitFromTrayMenu-demo": the program, the case and its row.
QString caseName() {
    QString name = QCoreApplication::applicationName() + u'-' +
                   QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        name += u'-' + QString::fromUtf8(tag);
    // Each run of characters other than letters, digits, underscore, dot and hyphen becomes one
    // underscore: a data tag "two words" ends the name as "two_words".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    return name.replace(unsafe, QStringLiteral("_"));
}

} // namespace

VirtualDesktop& Case::desktop() {
    // One desktop for the whole test program, created on first use; runCases starts it before the
    // QApplication exists.
    static VirtualDesktop shared;
    return shared;
}

KivanoProcess& Case::program() {
    // Created lazily so a case can prepare settings and environment before launch; cleanup resets
    // it, so the next case gets a new process with fresh folders.
    if (!current)
        current = std::make_unique<KivanoProcess>();
    return *current;
}

bool Case::launch(const QStringList& arguments, bool trayOnly) {
    if (!program().start(arguments))
        return false;
    if (trayOnly)
        return waitForTrayIcon(15000).has_value();
    // Without trayOnly, the launch counts only once exactly one window with this title is shown,
    // within 15 s stretched by patience.
    return waitForWindow(QStringLiteral("Kivano 4"), 15000).has_value();
}

std::optional<WindowId> Case::launchDemo() {
    if (!launch({QStringLiteral("--demo")}))
        return std::nullopt;
    // The advertisement counts as ready only once its tbSource widget has text, so the close click
    // cannot come before its page is there.
    const std::optional<WindowView> advertisement = waitForView(
        windows::kAdvertisement,
        [](const WindowView& window) { return !window.text(QStringLiteral("tbSource")).isEmpty(); },
        15000);
    if (!advertisement) {
        qWarning("The advertisement did not show its page");
        return std::nullopt;
    }
    if (!clickWidget(*advertisement, QStringLiteral("kvClose")) ||
        !waitForNoWindow(windows::kAdvertisement, 5000)) {
        qWarning("The advertisement did not close");
        return std::nullopt;
    }
    // Waits with the default 10 s for the main window after the advertisement is gone.
    return waitForWindow(windows::kMain);
}

std::optional<WindowView> Case::waitForView(const QString& title,
                                            const std::function<bool(const WindowView&)>& ready,
                                            int milliseconds, const QString& showing) {
    std::optional<WindowView> found;
    [[maybe_unused]] const bool seen = QTest::qWaitFor(
        [&] {
            found = program().view().window(title, showing);
            // A window that is there but fails ready counts as not found, so polling goes on; on
            // timeout the result is nullopt.
            if (found && ready && !ready(*found))
                found.reset();
            return found.has_value();
        },
        patience(milliseconds));
    return found;
}

std::optional<QRect> Case::placeOnScreen(const WindowView& window) {
    const QRect reported = window.rect();
    std::optional<QRect> best;
    // Several shown windows may share the title. Only those of the size the program reports
    // qualify, and the nearest by Manhattan distance of top-left corners wins: reported at
    // (100,100), a window at (105,98) scores 7 and beats one at (400,100) scoring 300.
    for (const WindowId id : XWindows::shownWindows(window.title())) {
        const QRect placed = XWindows::geometry(id);
        if (placed.size() != reported.size())
            continue;
        const auto distance = [&reported](const QRect& rect) {
            return (rect.topLeft() - reported.topLeft()).manhattanLength();
        };
        if (!best || distance(placed) < distance(*best))
            best = placed;
    }
    return best;
}

bool Case::clickIn(const WindowView& window, const QRect& area) {
    // The program may show a window before the window manager has placed it.
    std::optional<QRect> placed;
    [[maybe_unused]] const bool seen = QTest::qWaitFor(
        [&] { return (placed = placeOnScreen(window)).has_value(); }, patience(5000));
    // A null area (a widget name not found) or a window never placed gives false with no click.
    if (!placed || area.isNull())
        return false;
    // Keeps the area's offset inside the window: placed at (210,120), reported at (200,100), area
    // centre (250,150) gives a click at (260,170).
    user::click(placed->topLeft() + area.center() - window.rect().topLeft());
    return true;
}

bool Case::clickWidget(const WindowView& window, const QString& name) {
    return clickIn(window, window.rect(name));
}

std::optional<WindowId> Case::waitForWindow(const QString& title, int milliseconds) {
    milliseconds = patience(milliseconds);
    std::optional<WindowId> found;
    [[maybe_unused]] const bool seen = QTest::qWaitFor(
        [&] {
            const QList<WindowId> windows = XWindows::shownWindows(title);
            // Two windows with the same title count as none, so the wait goes on until exactly one
            // is shown.
            if (windows.size() == 1)
                found = windows.first();
            return found.has_value();
        },
        milliseconds);
    return found;
}

bool Case::waitForNoWindow(const QString& title, int milliseconds) {
    milliseconds = patience(milliseconds);
    return QTest::qWaitFor([&] { return XWindows::shownWindows(title).isEmpty(); }, milliseconds);
}

std::optional<WindowId> Case::waitForTrayIcon(int milliseconds) {
    return waitForFirst([] { return XWindows::trayIcons(kKivanoClass); }, milliseconds);
}

std::optional<WindowId> Case::waitForPopup(int milliseconds) {
    // The latest, topmost menu: a submenu opens above its menu.
    return waitForFirst(
        [] {
            QList<WindowId> popups = XWindows::popups(kKivanoClass);
            // Reversed so the last listed popup, the topmost one, comes first for waitForFirst.
            std::reverse(popups.begin(), popups.end());
            return popups;
        },
        milliseconds);
}

std::optional<WindowId> Case::waitForFirst(const std::function<QList<WindowId>()>& windows,
                                           int milliseconds) {
    milliseconds = patience(milliseconds);
    std::optional<WindowId> found;
    [[maybe_unused]] const bool seen = QTest::qWaitFor(
        [&] {
            const QList<WindowId> now = windows();
            // The first window of the first non-empty list is kept; an empty list means keep
            // polling.
            if (!now.isEmpty())
                found = now.first();
            return found.has_value();
        },
        milliseconds);
    return found;
}

const ReferenceMenu& Case::trayMenu() {
    const auto icon = [](const char* name) -> QString {
        return QStringLiteral(":/systray/Pictures/systray/") + QLatin1String(name);
    };
    // Built once. Entry order and the empty entry must match the program's menu, since
    // openTrayMenu compares the popup's size with this reference and chooseFromTrayMenu clicks at
    // rectangles taken from it.
    static const ReferenceMenu menu({
        {QStringLiteral("Factures"), icon("invoices.png")},
        {QStringLiteral("E-mails"), icon("mailbox.png"), true},
        {QStringLiteral("Débit"), icon("rate.png")},
        {QStringLiteral("Moniteur"), icon("monitor.png")},
        {QStringLiteral("Caractéristiques"), icon("subscribe.png")},
        {QStringLiteral("Routeur / Wifi"), icon("rooter.png")},
        {QStringLiteral("Téléphonie"), icon("telephony.png")},
        {QStringLiteral("Infos réseau"), icon("networkinformations.png")},
        {QStringLiteral("Télévision"), icon("parental.png")},
        {QStringLiteral("Notifications récentes"), icon("notifications.png")},
        {QStringLiteral("Vérifier maintenant"), icon("checknow.png")},
        {},
        {QStringLiteral("Quitter"), icon("exit.png")},
    });
    return menu;
}

std::optional<WindowId> Case::openTrayMenu() {
    if (!waitForTrayIcon(10000) || !user::clickTrayIcon(kKivanoClass, user::Right))
        return std::nullopt;
    const std::optional<WindowId> popup = waitForPopup(5000);
    // With a size other than the reference's, the entry rectangles from the reference would miss,
    // so the popup is refused.
    if (popup && XWindows::geometry(*popup).size() != trayMenu().size()) {
        qWarning("The tray menu is %dx%d, the reference %dx%d", XWindows::geometry(*popup).width(),
                 XWindows::geometry(*popup).height(), trayMenu().size().width(),
                 trayMenu().size().height());
        return std::nullopt;
    }
    return popup;
}

bool Case::chooseFromTrayMenu(const QString& text) {
    const std::optional<WindowId> popup = openTrayMenu();
    // The entry's rectangle comes from the reference, not the program; an unknown text gives a
    // null rectangle and no click.
    const QRect entry = trayMenu().entryRect(text);
    if (!popup || entry.isNull())
        return false;
    user::click(*popup, entry.center());
    return true;
}

bool Case::uncover(WindowId covering, WindowId covered) {
    const QRect from = XWindows::geometry(covering);
    // Example: covered ends at y 400 and covering starts at y 300, so down is 110. The window is
    // gripped 12 px below its top at the middle of its width and dragged 110 px, and the wait
    // lasts until its top is at 410. A covering window already starting 10 px or more below that
    // bottom is left alone.
    const int down = XWindows::geometry(covered).bottom() + 10 - from.top();
    if (down <= 0)
        return true;
    const QPoint grip = from.topLeft() + QPoint(from.width() / 2, 12);
    user::drag(grip, grip + QPoint(0, down));
    return QTest::qWaitFor([&] { return XWindows::geometry(covering).top() == from.top() + down; },
                           patience(5000));
}

bool Case::settle() {
    // Flips between one and two desktops on each call; the case waits until the window manager
    // reports the new count, a wait not stretched by patience.
    const int wanted = XWindows::desktopCount() == 1 ? 2 : 1;
    XWindows::requestDesktopCount(wanted);
    return QTest::qWaitFor([wanted] { return XWindows::desktopCount() == wanted; }, 10000);
}

QString Case::keepScreenshot(const QString& name) {
    const QString path = failuresFolder() + u'/' + name + QStringLiteral(".png");
    // A failed save gives an empty path, which cleanup prints as is.
    if (!desktop().screenshot().save(path))
        return QString();
    return path;
}

void Case::cleanup() {
    if (QTest::currentTestFailed()) {
        const QString name = caseName();
        const QString picture = keepScreenshot(name);
        QString log;
        // The log is written only when this case created a program; otherwise the warning shows an
        // empty log path.
        if (current) {
            log = failuresFolder() + u'/' + name + QStringLiteral(".log");
            QFile file(log);
            if (file.open(QIODevice::WriteOnly))
                file.write(current->report().toUtf8());
        }
        qWarning("Failed case kept: screenshot %s, program output %s", qPrintable(picture),
                 qPrintable(log));
    }
    // Runs after every case, failed or not.
    current.reset(); // ends the program if it still runs
}

} // namespace e2e
