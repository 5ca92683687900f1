#pragma once

#include "consolesimulator.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Form submissions as the simulator received them, for people to read.
namespace sim {

// The items of a query, decoded, in the order they were sent; an item without "=" has an empty
// value.
QList<QPair<QByteArray, QByteArray>> orderedQuery(const QByteArray& rawQuery);

// One line: the path, then every item but the session's tokens (id, idt) as name=value (UTF-8, line
// breaks and tabs written as \n, \r and \t so the line stays one line).
QString describeFormSubmission(const ConsoleSimulator::Received& request);

} // namespace sim
