#pragma once

#include <QString>
#include <QStringView>

// Reading the tags of an HTML fragment by hand, in linear time, for the helpers that make
// plain text of console pages. A tag starts at '<' followed by a letter, '/' or '!'.

// The element name of a tag text: from its second character up to the first white space,
// '>' or '/'.
QString elementName(QStringView text);

// The end of the tag or comment starting at `start`: a '>' inside a quoted attribute value
// or inside a comment does not end it. The end of html when nothing does.
qsizetype tagEnd(const QString& html, qsizetype start);
bool startsTag(const QString& html, qsizetype at);

// Calls visit with the start of every tag (and comment) in html, in order, while it returns
// true.
template <typename Visitor> void forEachTag(const QString& html, Visitor&& visit) {
    qsizetype at = 0;
    while ((at = html.indexOf(u'<', at)) >= 0) {
        if (!startsTag(html, at)) {
            ++at;
            continue;
        }
        if (!visit(at))
            return;
        at = tagEnd(html, at);
    }
}

// Text between tags, ready for a text document: a '<' that starts no tag here must not start
// one there (the document reads "<&#116;d>" as a table cell).
void appendDocumentText(QString& out, QStringView text);

// html for a text document, with each tag replaced by what writeTag(out, tagText) appends and
// the text between tags escaped by appendDocumentText.
template <typename TagWriter> QString rewriteTags(const QString& html, TagWriter&& writeTag) {
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    forEachTag(html, [&](qsizetype start) {
        appendDocumentText(out, QStringView(html).mid(copied, start - copied));
        const qsizetype end = tagEnd(html, start);
        writeTag(out, QStringView(html).mid(start, end - start));
        copied = end;
        return true;
    });
    appendDocumentText(out, QStringView(html).mid(copied));
    return out;
}

// The fragment rebuilt from its tags as read here, for a text document that only gives its
// plain text back. Each tag is written again with a plain name and the attributes that shape
// the text (colspan and rowspan, clamped to MaxSpan; style); a tag whose name is not plain
// letters and digits, comments and declarations are left out. Whatever entities or odd
// spellings a page holds, the document then meets no table grid wider or taller than the
// tags themselves allow.
QString documentSafeHtml(const QString& html);
inline constexpr int MaxSpan = 4;

// The same for rich text shown as such (notices, bulletins): every attribute with a plain name
// is kept (links, pictures, colours), spans clamped as above. What the text names is still
// the showing document's to refuse (see SafeTextDocument).
QString displaySafeHtml(const QString& html);
