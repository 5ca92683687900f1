#pragma once

#include <QString>

class QLabel;

// Text from a page, a server or a file, shown as it reads: never taken for markup, which could
// change its look or make the widget load the files it names.

// `label` showing `text` as plain text.
void showPlainText(QLabel* label, const QString& text);

// A tooltip that shows `text` as it is. Tooltips that look like markup are shown as rich
// text, so such a text comes back escaped; any other comes back unchanged.
QString plainToolTip(const QString& text);
