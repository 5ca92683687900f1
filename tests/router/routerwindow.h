#pragma once

#include <QJsonObject>

class QWidget;

// What the router window shows for the keys of `like` (a view of the router or Wi-Fi page):
// toggles and radio buttons true/false, line edits their text, combo boxes their entries and
// current one, pages whether they are enabled, tables every row's fields.
QJsonObject shownRouterView(QWidget* window, const QJsonObject& like);
