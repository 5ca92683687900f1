/*
 * Reads and queries the window descriptions the in-program probe sends. ProgramView::read connects
 * to the probe's local socket, sends a single "windows" request and splits the one-line JSON array
 * reply into WindowView objects, each wrapping one window's JSON object. WindowView answers
 * lookups by widget name or action text with linear scans, returning empty strings, empty lists,
 * null rectangles or nullopt when a key or widget is missing, so callers test for empty results.
 * Rectangles arrive as four-number arrays.
 */
#include "programview.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QTest>
#include <algorithm>

namespace e2e {

namespace {

QRect rectOf(const QJsonValue& value) {
    const QJsonArray rect = value.toArray();
    // Anything other than an array of exactly four numbers gives a null QRect; [10,20,30,40] gives
    // x 10, y 20, width 30, height 40.
    if (rect.size() != 4)
        return QRect();
    return QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
}

} // namespace

QString WindowView::title() const {
    return json[QLatin1String("title")].toString();
}

QString WindowView::className() const {
    return json[QLatin1String("class")].toString();
}

QString WindowView::toolTip() const {
    return json[QLatin1String("toolTip")].toString();
}

bool WindowView::isActive() const {
    return json[QLatin1String("active")].toBool();
}

QRect WindowView::rect() const {
    return rectOf(json[QLatin1String("rect")]);
}

std::optional<QJsonObject> WindowView::widget(const QString& name) const {
    // The first widget with the name wins when names repeat.
    for (const QJsonValue& widget : json[QLatin1String("widgets")].toArray()) {
        if (widget[QLatin1String("name")].toString() == name)
            return widget.toObject();
    }
    return std::nullopt;
}

bool WindowView::hasWidget(const QString& name) const {
    return widget(name).has_value();
}

QString WindowView::text(const QString& name) const {
    const std::optional<QJsonObject> found = widget(name);
    return found ? (*found)[QLatin1String("text")].toString() : QString();
}

QStringList WindowView::rows(const QString& name) const {
    QStringList all;
    if (const std::optional<QJsonObject> found = widget(name)) {
        for (const QJsonValue& row : (*found)[QLatin1String("rows")].toArray())
            all.append(row.toString());
    }
    return all;
}

QString WindowView::page(const QString& stack) const {
    // The page entry of the named stack widget; empty if the widget or entry is missing.
    const std::optional<QJsonObject> found = widget(stack);
    return found ? (*found)[QLatin1String("page")].toString() : QString();
}

QRect WindowView::rect(const QString& name) const {
    const std::optional<QJsonObject> found = widget(name);
    return found ? rectOf((*found)[QLatin1String("rect")]) : QRect();
}

QRect WindowView::anchor(const QString& name, const QString& href) const {
    if (const std::optional<QJsonObject> found = widget(name)) {
        // Only an exact href match counts; a missing widget or anchor gives a null rectangle,
        // which clickIn refuses.
        for (const QJsonValue& anchor : (*found)[QLatin1String("anchors")].toArray()) {
            if (anchor[QLatin1String("href")].toString() == href)
                return rectOf(anchor[QLatin1String("rect")]);
        }
    }
    return QRect();
}

QStringList WindowView::visibleTexts() const {
    QStringList texts;
    for (const QJsonValue& widget : json[QLatin1String("widgets")].toArray()) {
        // Hidden widgets are skipped; empty texts are left out, but every row is kept, empty ones
        // included.
        if (!widget[QLatin1String("visible")].toBool())
            continue;
        if (const QString text = widget[QLatin1String("text")].toString(); !text.isEmpty())
            texts.append(text);
        for (const QJsonValue& row : widget[QLatin1String("rows")].toArray())
            texts.append(row.toString());
    }
    return texts;
}

bool WindowView::shows(const QString& text) const {
    const QStringList texts = visibleTexts();
    // A substring match: shows("5 new") holds for a widget showing "You have 5 new messages".
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&text](const QString& shown) { return shown.contains(text); });
}

QStringList WindowView::entries() const {
    QStringList texts;
    for (const QJsonValue& action : json[QLatin1String("actions")].toArray())
        texts.append(action[QLatin1String("text")].toString());
    return texts;
}

QRect WindowView::entry(const QString& text) const {
    for (const QJsonValue& action : json[QLatin1String("actions")].toArray()) {
        // Actions match only on their exact text.
        if (action[QLatin1String("text")].toString() == text)
            return rectOf(action[QLatin1String("rect")]);
    }
    return QRect();
}

ProgramView ProgramView::read(const QString& socketName, int milliseconds) {
    ProgramView view;
    QLocalSocket socket;
    socket.connectToServer(socketName);
    // The test program's own events go on meanwhile: the simulator answers from there.
    if (!QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; },
                         milliseconds))
        return view;
    socket.write("windows\n");
    if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, milliseconds))
        return view;
    // Only the first line is read; a reply that is not a JSON array yields no windows.
    for (const QJsonValue& window : QJsonDocument::fromJson(socket.readLine()).array())
        view.windows.append(WindowView(window.toObject()));
    return view;
}

QStringList ProgramView::titles() const {
    QStringList all;
    for (const WindowView& window : windows)
        all.append(window.title());
    return all;
}

std::optional<WindowView> ProgramView::window(const QString& title, const QString& showing) const {
    for (const WindowView& window : windows) {
        // With showing, a window with the right title that does not show that text is passed over
        // for a later one.
        if (window.title() == title && (showing.isEmpty() || window.shows(showing)))
            return window;
    }
    return std::nullopt;
}

std::optional<WindowView> ProgramView::windowOfClass(const QString& className) const {
    for (const WindowView& window : windows) {
        // The first window of that class is returned, even if several share it.
        if (window.className() == className)
            return window;
    }
    return std::nullopt;
}

} // namespace e2e
