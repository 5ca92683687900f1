/*
 * Answers questions about the X server's windows through one Xlib connection held in a file-wide
 * pointer, which open() sets and close() clears. Most other calls assume open() has succeeded.
 * Property is a scoped holder that frees what the server returned. longs() and bytes() turn it
 * into lists of 32-bit items or byte strings. children() and visit() walk window trees with
 * XQueryTree, and the tray queries use them to search inside window manager frames. Calls that
 * read state the server may not have processed yet begin with XSync.
 */
#include "xwindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace e2e {

namespace {

// Shared by every function here; null until open() succeeds and again after close().
Display* display = nullptr;

// open() installs this as the Xlib error handler, so a request on a window that has vanished is
// dropped instead of ending the test program through Xlib's default handler.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go while we look at them
}

// With only_if_exists False, the atom is created on the server if it does not exist yet.
Atom atom(const char* name) {
    return XInternAtom(display, name, False);
}

// One property of a window as the server holds it; no data when absent or of another type.
class Property {
public:
    // Reads from offset 0 without deleting the property. The length is in 32-bit units, so at most
    // 4096 longs or 16384 bytes are fetched, and `remaining` is not looked at.
    Property(WindowId window, const char* name, Atom type) {
        Atom actualType = 0;
        unsigned long remaining = 0;
        if (XGetWindowProperty(display, window, atom(name), 0, 4096, False, type, &actualType,
                               &format, &count, &remaining, &data) != Success)
            data = nullptr;
    }
    // Xlib allocated the buffer; it is released with XFree, and only when the read produced one.
    ~Property() {
        if (data)
            XFree(data);
    }
    // Deleted so that two copies never free the same buffer.
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // Items of `bits` bits (32-bit items come as longs).
    bool holds(int bits) const { return data && format == bits; }
    // Number of items as the server counts them, not bytes.
    unsigned long count = 0;
    unsigned char* data = nullptr;

private:
    // The item size in bits reported by the server; stays 0 when the read failed.
    int format = 0;
};

// A property of 32-bit items (windows, atoms, cardinals); empty when absent.
QList<unsigned long> longs(WindowId window, const char* name, Atom type) {
    const Property property(window, name, type);
    if (!property.holds(32))
        return {};
    // With format 32, Xlib hands items as C longs, so on a 64-bit build each takes 8 bytes;
    // reading them as unsigned long keeps the right stride.
    const auto* items = reinterpret_cast<const unsigned long*>(property.data);
    return QList<unsigned long>(items, items + property.count);
}

QByteArray bytes(WindowId window, const char* name, Atom type) {
    const Property property(window, name, type);
    if (!property.holds(8))
        return {};
    // For format 8 the item count is the byte count; the bytes are copied as they are, with no
    // terminator assumed.
    return QByteArray(reinterpret_cast<const char*>(property.data), qsizetype(property.count));
}

QString windowClass(WindowId window) {
    // On failure nothing was allocated, so the early return needs no XFree. On success both
    // strings belong to Xlib and are freed after res_class is copied.
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    const QString result = QString::fromLatin1(hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

QList<WindowId> children(WindowId window) {
    QList<WindowId> result;
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    // The list is copied so the Xlib buffer can be freed at once; a failed query yields an empty
    // list.
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            result.append(list[i]);
    }
    if (list)
        XFree(list);
    return result;
}

std::optional<WindowId> parentOf(WindowId window) {
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    // Only the parent is wanted; the child list XQueryTree allocates is freed unused.
    if (!XQueryTree(display, window, &root, &parent, &list, &count))
        return std::nullopt;
    if (list)
        XFree(list);
    return parent;
}

// Depth first, parent before its children. Each level asks the server again, so windows created or
// destroyed during the walk may be missed.
void visit(WindowId window, const std::function<void(WindowId)>& each) {
    each(window);
    for (WindowId child : children(window))
        visit(child, each);
}

WindowId rootWindow() {
    return DefaultRootWindow(display);
}

} // namespace

bool XWindows::open(const QString& name) {
    display = XOpenDisplay(name.toLatin1().constData());
    // The handler is installed only once a connection exists.
    if (display)
        XSetErrorHandler(ignoreErrors);
    return display != nullptr;
}

void XWindows::close() {
    if (display)
        XCloseDisplay(display);
    display = nullptr;
}

bool XWindows::windowManagerRunning() {
    if (!display)
        return false;
    // The window manager sets this property on the root to announce itself. An empty list means
    // none has started, or it has not set the property yet.
    return !longs(rootWindow(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).isEmpty();
}

int XWindows::desktopCount() {
    // XSync waits only for the server to process what this connection sent, not for the window
    // manager, so a requested count may not show yet.
    XSync(display, False);
    const QList<unsigned long> count = longs(rootWindow(), "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL);
    // 0 when the property is missing.
    return count.isEmpty() ? 0 : int(count.first());
}

void XWindows::requestDesktopCount(int count) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = rootWindow();
    event.xclient.message_type = atom("_NET_NUMBER_OF_DESKTOPS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = count;
    // The window manager selects substructure redirect on the root, so this ClientMessage reaches
    // it. XFlush sends it without waiting for any reply.
    XSendEvent(display, rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
}

bool XWindows::trayHostRunning() {
    if (!display)
        return false;
    XSync(display, False);
    // The tray host for screen 0 owns this selection; None means no host owns it.
    return XGetSelectionOwner(display, atom("_NET_SYSTEM_TRAY_S0")) != None;
}

QList<WindowId> XWindows::stacking() {
    XSync(display, False);
    return longs(rootWindow(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

QList<WindowId> XWindows::shownWindows(const QString& wanted) {
    QList<WindowId> result;
    for (WindowId window : managedWindows(wanted)) {
        if (isViewable(window))
            result.append(window);
    }
    return result;
}

QList<WindowId> XWindows::managedWindows(const QString& wanted) {
    QList<WindowId> result;
    for (WindowId window : stacking()) {
        // An exact match: a title with anything added, such as "Mail 2" for "Mail", is not picked.
        if (title(window) == wanted)
            result.append(window);
    }
    return result;
}

QString XWindows::title(WindowId window) {
    // The UTF-8 title is preferred; an empty or missing one falls back to WM_NAME read as Latin-1.
    const QByteArray name = bytes(window, "_NET_WM_NAME", atom("UTF8_STRING"));
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    return QString::fromLatin1(bytes(window, "WM_NAME", XA_STRING));
}

QRect XWindows::geometry(WindowId window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // The origin translated to root coordinates takes in any frame the window manager reparented
    // the window into, while the size excludes frame and border.
    XTranslateCoordinates(display, window, rootWindow(), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

bool XWindows::isViewable(WindowId window) {
    XWindowAttributes attributes{};
    // IsViewable needs the window and all its ancestors mapped. An unmapped window or a failed
    // query gives false.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool XWindows::isMinimised(WindowId window) {
    // The window manager sets the ICCCM state as the first item. A window without WM_STATE counts
    // as not minimised.
    const QList<unsigned long> state = longs(window, "WM_STATE", atom("WM_STATE"));
    return !state.isEmpty() && state.first() == IconicState;
}

std::optional<WindowId> XWindows::transientFor(WindowId window) {
    Window parent = 0;
    if (XGetTransientForHint(display, window, &parent) && parent != None)
        return parent;
    return std::nullopt;
}

std::optional<WindowId> XWindows::activeWindow() {
    const QList<unsigned long> active = longs(rootWindow(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // None in the property means no window is active.
    if (active.isEmpty() || active.first() == None)
        return std::nullopt;
    return active.first();
}

QPoint XWindows::pointer() {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    // Only the root coordinates are kept; the window-relative position and button state are
    // discarded.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY,
                  &buttons);
    return QPoint(x, y);
}

QList<WindowId> XWindows::trayIcons(const QString& iconClass) {
    QList<WindowId> icons;
    XSync(display, False);
    for (WindowId top : children(rootWindow())) {
        // The tray's panel is reparented into the window manager's frame: look inside frames.
        visit(top, [&icons, &iconClass](WindowId window) {
            // Searches each top-level subtree for trayer panels, then everything under each panel
            // for viewable windows of the icon class.
            if (windowClass(window) != QLatin1String("trayer"))
                return;
            visit(window, [&icons, &iconClass](WindowId inside) {
                // Nested trayer-class windows can lead to the same icon twice, and contains()
                // keeps it once.
                if (windowClass(inside) == iconClass && isViewable(inside) &&
                    !icons.contains(inside))
                    icons.append(inside);
            });
        });
    }
    return icons;
}

QRect XWindows::traySlot(WindowId icon) {
    const std::optional<WindowId> slot = parentOf(icon);
    // An XEmbed icon is reparented into a slot of the tray host, so the slot's rect is the icon's
    // place. The rect is empty when the parent query fails.
    return slot ? geometry(*slot) : QRect();
}

QList<WindowId> XWindows::popups(const QString& popupClass) {
    QList<WindowId> result;
    XSync(display, False);
    // Only direct children of the root are examined, because override-redirect windows are not
    // reparented by the window manager. XQueryTree lists children bottom of the stack first.
    for (WindowId window : children(rootWindow())) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && windowClass(window) == popupClass)
            result.append(window);
    }
    return result;
}

} // namespace e2e
