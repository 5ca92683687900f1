#pragma once

#include <QJsonArray>
#include <QJsonObject>

class QWidget;

// What the program's windows show, as a user reads them: every visible top-level window with
// its title and, for each of its widgets, its object name, class, place on the screen and what
// it displays (texts, list rows, current page, links).
namespace probe {

QJsonArray reportWindows();
QJsonObject reportWindow(QWidget* window);

} // namespace probe
