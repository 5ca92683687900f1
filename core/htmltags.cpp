/*
 * Reads and rewrites the tags of an HTML fragment in one pass, without an HTML parser. forEachTag
 * finds each tag start with startsTag and skips past it with tagEnd. rewriteTags copies the text
 * between tags through appendDocumentText and hands each tag to appendTag, which writes it again
 * with an ASCII name and only the kept attributes. documentSafeHtml keeps spans and style,
 * displaySafeHtml every plainly named attribute; in both, spans are clamped by plainSpan.
 */
#include "htmltags.h"

namespace {

// TextShaping keeps only colspan, rowspan and style; All also keeps any attribute with a plain
// name.
enum class KeptAttributes { TextShaping, All };

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// One attribute as written in a tag: name, and value without its quotes.
struct Attribute {
    QStringView name;
    QStringView value;
};

// Reads the attribute starting at `at` in the inside of a tag (after its name); moves `at`
// past it. An empty name when nothing is left.
Attribute readAttribute(QStringView tag, qsizetype& at) {
    // White space and '/' both separate attributes here, so the '/' of a self-closing tag, or a
    // stray one, is never read as a name.
    const auto skipSpace = [&] {
        while (at < tag.size() && (tag.at(at).isSpace() || tag.at(at) == u'/'))
            ++at;
    };
    skipSpace();
    const qsizetype nameStart = at;
    while (at < tag.size() && !tag.at(at).isSpace() && tag.at(at) != u'=' && tag.at(at) != u'/')
        ++at;
    Attribute attribute{tag.mid(nameStart, at - nameStart), {}};
    while (at < tag.size() && tag.at(at).isSpace())
        ++at;
    // An attribute without '=' keeps an empty value, which appendQuoted writes as name="" while
    // plainSpan drops it.
    if (at >= tag.size() || tag.at(at) != u'=')
        return attribute;
    ++at;
    while (at < tag.size() && tag.at(at).isSpace())
        ++at;
    // A quoted value runs to the matching quote, so it may hold spaces and the other kind of
    // quote; an unclosed quote takes the rest of the tag. An unquoted value ends at white space.
    if (at < tag.size() && (tag.at(at) == u'"' || tag.at(at) == u'\'')) {
        const QChar quote = tag.at(at++);
        const qsizetype valueStart = at;
        while (at < tag.size() && tag.at(at) != quote)
            ++at;
        attribute.value = tag.mid(valueStart, at - valueStart);
        ++at;
    } else {
        const qsizetype valueStart = at;
        while (at < tag.size() && !tag.at(at).isSpace())
            ++at;
        attribute.value = tag.mid(valueStart, at - valueStart);
    }
    return attribute;
}

// A span written as plain digits, clamped to MaxSpan; 0 when it is anything else (the
// attribute is then left out).
int plainSpan(QStringView value) {
    value = value.trimmed();
    if (value.isEmpty())
        return 0;
    int number = 0;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return 0;
        // Clamping at each digit keeps a long run of digits from overflowing: "12" gives 1, then
        // min(12, 5) = 5, and the result min(5, 4) = 4; "0" gives 0 and is left out.
        number = qMin(number * 10 + (c.unicode() - u'0'), MaxSpan + 1);
    }
    return qMin(number, MaxSpan);
}

// An attribute name the text document reads as it is written: it decodes entities in names
// too, so "col&#115;pan" would be a span.
bool isPlainAttributeName(QStringView name) {
    for (const QChar c : name) {
        if (!isAsciiLetterOrDigit(c) && c != u'-' && c != u'_')
            return false;
    }
    return !name.isEmpty();
}

void appendQuoted(QString& out, QStringView name, QStringView value) {
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    // Quotes in the value become &quot; so it cannot close the double quotes it is written in.
    out += value.toString().replace(u'"', QStringLiteral("&quot;"));
    out += u'"';
}

void appendAttributes(QString& out, QStringView inside, KeptAttributes kept) {
    qsizetype at = 0;
    while (at < inside.size()) {
        const Attribute attribute = readAttribute(inside, at);
        // readAttribute has moved past whatever it read (an empty name comes only at the end or
        // before an '=' it consumes), so skipping cannot stall the loop.
        if (attribute.name.isEmpty())
            continue;
        if (attribute.name.compare(u"colspan", Qt::CaseInsensitive) == 0 ||
            attribute.name.compare(u"rowspan", Qt::CaseInsensitive) == 0) {
            if (const int span = plainSpan(attribute.value); span > 0) {
                out += QLatin1Char(' ');
                // The span is written lower case and as the clamped number, so no entity or odd
                // spelling of it reaches the document.
                out += attribute.name.toString().toLower();
                out += QStringLiteral("=\"%1\"").arg(span);
            }
        } else if (attribute.name.compare(u"style", Qt::CaseInsensitive) == 0) {
            appendQuoted(out, u"style", attribute.value);
        } else if (kept == KeptAttributes::All && isPlainAttributeName(attribute.name)) {
            appendQuoted(out, attribute.name, attribute.value);
        }
    }
}

// The tag written again from what was read of it, or nothing.
void appendTag(QString& out, QStringView tag, KeptAttributes kept) {
    if (tag.startsWith(u"<!"))
        return; // comment or declaration: no text in it
    const bool closing = tag.startsWith(u"</");
    // The name must be ASCII letters and digits followed by white space, '>' or '/'; anything
    // else, such as "<td&x>", drops the whole tag while the text around it stays.
    qsizetype at = closing ? 2 : 1;
    const qsizetype nameStart = at;
    while (at < tag.size() && isAsciiLetterOrDigit(tag.at(at)))
        ++at;
    const QStringView name = tag.mid(nameStart, at - nameStart);
    const bool nameEnds =
        at >= tag.size() || tag.at(at).isSpace() || tag.at(at) == u'>' || tag.at(at) == u'/';
    if (name.isEmpty() || !nameEnds)
        return;
    // A closing tag is written as its bare name; anything else it held is dropped.
    if (closing) {
        out += QLatin1String("</");
        out += name;
        out += QLatin1Char('>');
        return;
    }
    const bool selfClosing = tag.endsWith(u"/>");
    // The inside handed to appendAttributes leaves out the final '>', and a '/' before it is
    // skipped as a separator.
    qsizetype insideEnd = tag.size();
    if (tag.endsWith(u'>'))
        --insideEnd;
    out += QLatin1Char('<');
    out += name;
    appendAttributes(out, tag.mid(at, insideEnd - at), kept);
    out += selfClosing ? QStringLiteral("/>") : QStringLiteral(">");
}

} // namespace

QString elementName(QStringView text) {
    // For a closing tag the second character is '/', so the name is empty.
    qsizetype end = 1;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c.isSpace() || c == u'>' || c == u'/')
            break;
        ++end;
    }
    return text.mid(1, end - 1).toString();
}

qsizetype tagEnd(const QString& html, qsizetype start) {
    // A comment ends at the first "-->" found after "<!--", so "<!-->" is not closed by its own
    // '>'; an unclosed comment takes the rest of html.
    if (QStringView(html).mid(start).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), start + 4);
        return close < 0 ? html.size() : close + 3;
    }
    QChar quote;
    QChar previous;
    for (qsizetype at = start + 1; at < html.size(); ++at) {
        const QChar c = html.at(at);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if ((c == u'"' || c == u'\'') && previous == u'=') {
            quote = c;
        } else if (c == u'>') {
            return at + 1;
        }
        if (!c.isSpace())
            previous = c;
    }
    return html.size();
}

bool startsTag(const QString& html, qsizetype at) {
    if (at + 1 >= html.size())
        return false;
    const QChar next = html.at(at + 1);
    // "a < b" or "<3" stays text: the '<' is followed by neither a letter, '/' nor '!'.
    return next.isLetter() || next == u'/' || next == u'!';
}

void appendDocumentText(QString& out, QStringView text) {
    // Only '<' is escaped: '&' stays, so the document still decodes the entities in the text.
    for (const QChar c : text) {
        if (c == u'<')
            out += QLatin1String("&lt;");
        else
            out += c;
    }
}

QString documentSafeHtml(const QString& html) {
    // The lambdas only choose which attributes appendTag keeps; the walk over the tags and the
    // escaping of the text between them are rewriteTags'.
    return rewriteTags(html, [](QString& out, QStringView tag) {
        appendTag(out, tag, KeptAttributes::TextShaping);
    });
}

QString displaySafeHtml(const QString& html) {
    return rewriteTags(
        html, [](QString& out, QStringView tag) { appendTag(out, tag, KeptAttributes::All); });
}
