/*
 * Reads single HTML tags and finds them by name. readHtmlTag walks from "<" through the name and
 * the attributes to the first ">" outside quotes, decoding values with decodeHtmlEntities. findTag
 * finds the next "<name" that ends at a tag boundary. The form reader uses findTag to find where a
 * tag starts and readHtmlTag to learn what it holds and where to resume.
 */
#include "htmltag.h"

#include "htmlentities.h"

namespace {

bool isTagSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

qsizetype skipSpaces(QStringView text, qsizetype at) {
    while (at < text.size() && isTagSpace(text[at]))
        ++at;
    return at;
}

// A name runs to white space, "/", ">" or "=" (a leading "=" belongs to the name).
qsizetype nameEnd(QStringView text, qsizetype at, bool attribute) {
    const qsizetype start = at;
    while (at < text.size()) {
        const QChar c = text[at];
        // A "/" after the first character ends a name, so "<br/>" gives "br".
        if (isTagSpace(c) || c == u'>' || (c == u'/' && at > start) ||
            (attribute && c == u'=' && at > start))
            break;
        ++at;
    }
    return at;
}

// The value after "=": quoted or not. Returns its raw text and moves `at` past it.
QStringView readValue(QStringView text, qsizetype& at) {
    if (at < text.size() && (text[at] == u'"' || text[at] == u'\'')) {
        const QChar quote = text[at];
        // An unclosed quote takes the rest of the text as the value.
        const qsizetype close = text.indexOf(quote, at + 1);
        const qsizetype end = close < 0 ? text.size() : close;
        const QStringView value = text.sliced(at + 1, end - at - 1);
        at = close < 0 ? end : close + 1;
        return value;
    }
    const qsizetype start = at;
    // An unquoted value keeps a "/": "value=x/>" gives "x/".
    while (at < text.size() && !isTagSpace(text[at]) && text[at] != u'>')
        ++at;
    return text.sliced(start, at - start);
}

} // namespace

HtmlTag readHtmlTag(QStringView text, qsizetype start) {
    HtmlTag tag;
    qsizetype at = start + 1;
    if (at < text.size() && text[at] == u'/') {
        tag.closing = true;
        ++at;
    }
    const qsizetype nameStop = nameEnd(text, at, false);
    tag.name = text.sliced(at, nameStop - at).toString().toLower();
    at = nameStop;
    while (true) {
        at = skipSpaces(text, at);
        if (at >= text.size())
            break;
        if (text[at] == u'>') {
            ++at;
            break;
        }
        // A stray "/", such as the one in "/>", is skipped.
        if (text[at] == u'/') {
            ++at;
            continue;
        }
        // Here `at` is never at a space, ">" or "/", so the name takes at least one character and
        // the loop always moves forward.
        const qsizetype attributeEnd = nameEnd(text, at, true);
        const QString name = text.sliced(at, attributeEnd - at).toString().toLower();
        at = skipSpaces(text, attributeEnd);
        QString value;
        if (at < text.size() && text[at] == u'=') {
            at = skipSpaces(text, at + 1);
            value = decodeHtmlEntities(readValue(text, at));
        }
        // The first value written wins; later duplicates are ignored.
        if (!tag.attributes.contains(name))
            tag.attributes.insert(name, value);
    }
    tag.end = at;
    return tag;
}

qsizetype findTag(QStringView text, QStringView name, qsizetype from) {
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const qsizetype nameStart = at + 1;
        // If the name cannot fit after this "<", it cannot fit after any later one either, so the
        // search stops.
        if (nameStart + name.size() > text.size())
            return -1;
        if (text.sliced(nameStart, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype after = nameStart + name.size();
        // The name must end the tag name, so "<option" does not match "<optionx"; the end of the
        // text also counts as a boundary.
        if (after == text.size() || isTagSpace(text[after]) || text[after] == u'>' ||
            text[after] == u'/')
            return at;
    }
    return -1;
}
