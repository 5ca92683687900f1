#pragma once

#include <QByteArray>
#include <QString>

// Text steps shared by the console pages: decoding and cutting a page between its markers.

// The page's text up to its first zero character, in the character set it declares (see
// pagecharset.h): Latin-1, the console's own, unless it says otherwise.
QString decodePage(const QByteArray& bytes);

// The subscriber block of the account pages and the block that ends every content block.
inline const QString kAccountContentMarker =
    QStringLiteral("<div  id=\"content\" class=\"abonnement\">");
inline const QString kClearerMarker = QStringLiteral("<div class=\"clearer\">");

// The content block: from the first `startMarker` to the first `endMarker` after it, trimmed. A
// missing marker leaves that side uncut.
QString cutContent(const QString& page, const QString& startMarker = kAccountContentMarker,
                   const QString& endMarker = kClearerMarker);

// A page fragment as rich text built by the program, for a label that must keep the page's
// links: the fragment's plain text (entities decoded, tags dropped), escaped, with line breaks,
// and each <a href> of it as a link to that address around its own plain text. Nothing else of
// the page's markup gets through: no pictures (not even their place), fonts, styles or files
// to load.
QString linkedText(const QString& fragment);

// Text after the first occurrence of `marker`, or the whole text when it does not occur.
QString textAfter(const QString& text, const QString& marker);
// Text before the first occurrence of `marker`, or the whole text when it does not occur.
QString textBefore(const QString& text, const QString& marker);
