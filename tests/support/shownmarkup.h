#pragma once

#include <QList>
#include <QSize>
#include <QString>

class QTextDocument;

// What text from the network looks like once shown, as a user would see it.

// Markup a hostile page may hold: a picture naming a device that never ends, and a font size.
inline const QString kHostileMarkup =
    QStringLiteral("<img src=\"/dev/zero\"><font size=7>gros</font>");
// The same spelt with entities: the page means it as text, and as text it must stay.
inline const QString kHostileEntities =
    QStringLiteral("&lt;img src=&quot;/dev/zero&quot;&gt;&lt;font size=7&gt;");
inline const QString kHostileEntitiesText = QStringLiteral("<img src=\"/dev/zero\"><font size=7>");

// The plain text a label or tooltip shows for `text` set in `format` (auto: rich when Qt takes
// it for rich text, as tooltips do).
QString shownText(const QString& text, int format);

// How many pictures and font size changes `html` would show as rich text, or a document shows.
int markupEffects(const QString& html);
int markupEffects(const QTextDocument* document);

// Every picture `document` holds, with the size it was given (lay the document out first).
QList<QSize> pictureSizes(QTextDocument* document);
