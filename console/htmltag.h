#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// One HTML tag read the way a browser reads it: attribute names in lower case, values quoted
// with " or ', or unquoted, their character references decoded; an attribute written twice
// keeps its first value; a ">" inside a quoted value does not end the tag.
struct HtmlTag {
    QString name; // lower case, without "/" for a closing tag
    bool closing = false;
    QHash<QString, QString> attributes; // an attribute without value maps to ""
    qsizetype end = 0;                  // position just after the tag (or the end of the text)
};

// The tag whose "<" is at `start` in `text`. Linear in the length of the tag.
HtmlTag readHtmlTag(QStringView text, qsizetype start);

// Where the next tag named `name` (ignoring letter case; "/name" for a closing tag) starts at or
// after `from`, or -1. "<option" does not match "<optionx".
qsizetype findTag(QStringView text, QStringView name, qsizetype from);
