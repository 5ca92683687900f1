#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Extraction helpers for console pages. The pages are not parsed as HTML: each helper finds
// what it needs with fixed QRegExp patterns, scanned through PatternScanner. All are pure;
// those that make plain text need a GUI application object (QGuiApplication, offscreen will
// do): under a bare QCoreApplication the text document crashes on some tags, such as <tt>.

// A tag description of text, which starts with an opening tag: its attributes (name -> value,
// both trimmed; only quoted, non-empty values free of quotes and '|' are seen), "#Selected" =
// "1" when the word "selected" occurs anywhere in text, and "#Content" = the element's text
// when its closing tag is there. The element name runs from the second character to the first
// white space, '>' or '/'.
QHash<QString, QString> parseTag(const QString& text);

// The <option> elements of html (normally the inside of a <select>), in order, each described
// by parseTag.
QList<QHash<QString, QString>> parseOptions(const QString& html);

// The rows of the tables in html that have at least one <td> cell, each a list of its cells
// (white space simplified; converted to plain text when plain is true).
QList<QStringList> parseTable(const QString& html, bool plain);

// The text of an HTML fragment (through QTextDocument): entities decoded, tags dropped. Never
// loads the pictures, style sheets or other files the fragment names, and costs about what its
// length does: table spans are clamped (a covered cell adds an empty line), tags are read by
// the program. A fragment of more than 512 tags has its tags read by the program alone, and
// its line breaks may differ.
QString htmlToPlainText(const QString& html);

// Fragments up to this many tags go to one text document as they are; more is a broken or
// hostile page, which a text document would take far too long to import.
inline constexpr int kWholeDocumentTagLimit = 512;
// True when html holds more than `limit` tags (counting stops there, so this is quick).
bool htmlHasMoreTagsThan(const QString& html, int limit);

// html (byte text up to its first zero byte) with every link's text wrapped in a <font> of the
// given colour, so links take that colour instead of the default link colour.
QByteArray colorLinks(const QByteArray& html, const QString& color);
