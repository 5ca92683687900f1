#pragma once

#include <QString>
#include <QStringView>

// Character references decoded as a browser decodes them in an attribute value: "&amp;" -> "&",
// "&eacute;" -> "é", "&#233;" and "&#xE9;" -> "é". Named references are those of HTML 4
// (Latin-1, the markup characters, the common typographic ones); a name the table does not
// know, or one written without its ";" and followed by a letter, a digit or "=" (as in a link
// "?a=1&copy=2"), stays as written. Numeric references outside Unicode, to a surrogate or to
// zero become U+FFFD; 128 to 159 are read as Windows-1252, as browsers do. Linear in the text.
QString decodeHtmlEntities(QStringView text);
