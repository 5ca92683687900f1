#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace e2e {

// One window as the probe reported it: its widgets by object name and what each shows.
class WindowView {
public:
    explicit WindowView(QJsonObject window)
        : json(std::move(window)) {}

    QString title() const;
    QString className() const;
    QString toolTip() const;
    bool isActive() const;
    QRect rect() const; // on the screen
    bool hasWidget(const QString& name) const;

    // Readings of one widget; empty when there is no such widget.
    QString text(const QString& name) const;
    QStringList rows(const QString& name) const; // list, table and tree rows, combo box items
    QString page(const QString& stack) const;    // the current page's object name
    QRect rect(const QString& name) const;       // on the screen
    // The on-screen rectangle of the link `href` in a text view, if shown.
    QRect anchor(const QString& name, const QString& href) const;
    // Every text the window's visible widgets show, rows included.
    QStringList visibleTexts() const;
    bool shows(const QString& text) const; // one of those texts contains `text`

    // A pop-up menu's entries as they read ("&&" for a shown "&"), and where one lies on the
    // screen (null if there is no such entry).
    QStringList entries() const;
    QRect entry(const QString& text) const;

private:
    std::optional<QJsonObject> widget(const QString& name) const;

    QJsonObject json;
};

// What the program's windows show, read from inside the program by the probe the harness loads
// into it (tests/e2e/probe): its visible windows, each with its widgets. A snapshot: read it
// again to see later changes.
class ProgramView {
public:
    // Asks the program listening at `socket`; an empty view when it does not answer in time.
    static ProgramView read(const QString& socket, int milliseconds);

    bool isEmpty() const { return windows.isEmpty(); }
    QStringList titles() const;
    // The visible window with that title and, if `showing` is given, one of whose widgets shows
    // that text (the first such window).
    std::optional<WindowView> window(const QString& title, const QString& showing = {}) const;
    // The first visible window of that class ("QSystemTrayIconSys" for the tray icon).
    std::optional<WindowView> windowOfClass(const QString& className) const;

private:
    QList<WindowView> windows;
};

} // namespace e2e
