#pragma once

#include <QByteArray>
#include <QString>

// Text steps shared by the console pages: decoding and cutting a page between its markers.

// The page as the console sends it: Latin-1, up to the first zero byte.
QString decodePage(const QByteArray& bytes);

// The subscriber block of the account pages and the block that ends every content block.
inline const QString kAccountContentMarker =
    QStringLiteral("<div  id=\"content\" class=\"abonnement\">");
inline const QString kClearerMarker = QStringLiteral("<div class=\"clearer\">");

// The content block: from the first `startMarker` to the first `endMarker` after it, trimmed. A
// missing marker leaves that side uncut.
QString cutContent(const QString& page, const QString& startMarker = kAccountContentMarker,
                   const QString& endMarker = kClearerMarker);

// Text after the first occurrence of `marker`, or the whole text when it does not occur.
QString textAfter(const QString& text, const QString& marker);
// Text before the first occurrence of `marker`, or the whole text when it does not occur.
QString textBefore(const QString& text, const QString& marker);
