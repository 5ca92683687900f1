#pragma once

#include <QJsonObject>
#include <QString>

class QWidget;
class pHttpRequest;

// What the account windows share: the console session, failure messages, labels from a view.

inline const QString kLoginFailedMessage =
    QStringLiteral("Impossible de vous identifiez sur orvane, annulation");

// The program's one console session (created with `window`'s parent when none exists yet).
pHttpRequest* consoleSession(const QWidget* window);

// Shows `text` in an alert window of its own.
void alertUser(const QString& text);
// The same for a window that is closing: an alert that would belong to it (it is the active
// window) is given to its parent instead, so the message does not vanish with the window.
void alertUserAndClose(QWidget* window, const QString& text);

// Sets the text of every label child of `window` named by a string value of `view`, as plain
// text: what a page says is never read as markup (which could make the label load files).
void applyLabelTexts(QWidget* window, const QJsonObject& view);
