#pragma once

#include "xwindows.h"

#include <QPoint>
#include <QString>

namespace e2e {

// What a user does with the mouse and the keyboard, through xdotool: events reach the program
// from the X server as real input, through the window manager.
namespace user {

enum Button { Left = 1, Middle = 2, Right = 3 };

void moveTo(QPoint position);
void click(QPoint position, Button button = Left);
// `position` in the window's own coordinates.
void click(WindowId window, QPoint position, Button button = Left);
void doubleClick(QPoint position);
// Presses at `from`, moves in steps to `to`, releases there.
void drag(QPoint from, QPoint to);
// A key or a combination in xdotool's names ("Escape", "alt+F4"), sent to the focused window.
void key(const QString& keys);
// Types `text` (ASCII) into the focused widget, key after key.
void type(const QString& text);

// The program's tray icon (of window class `windowClass`) clicked with `button`.
bool clickTrayIcon(const QString& windowClass, Button button = Left);

} // namespace user

} // namespace e2e
