#include "htmlhelpers.h"

#include "htmltags.h"
#include "patternscan.h"

#include <QTextDocument>
#include <QVariant>

namespace {

// A text document that never fetches what a fragment names (pictures, style sheets): only the
// text is wanted, and a page must not make us read local files.
class TextOnlyDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Fragments up to this many tags go to one text document, rebuilt by documentSafeHtml (every
// fragment the pages give in practice).
constexpr int wholeDocumentTagLimit = kWholeDocumentTagLimit;

// Stands for a block boundary while tags are read by hand; a private-use character, which the
// text document keeps as it is.
constexpr QChar kBlockMark(0xE000);

bool isBlockElement(const QString& name) {
    static const QStringList blocks = {
        QStringLiteral("br"),  QStringLiteral("p"),         QStringLiteral("div"),
        QStringLiteral("tr"),  QStringLiteral("li"),        QStringLiteral("ul"),
        QStringLiteral("ol"),  QStringLiteral("table"),     QStringLiteral("h1"),
        QStringLiteral("h2"),  QStringLiteral("h3"),        QStringLiteral("h4"),
        QStringLiteral("h5"),  QStringLiteral("h6"),        QStringLiteral("hr"),
        QStringLiteral("pre"), QStringLiteral("blockquote")};
    return blocks.contains(name);
}

// `html` must come from documentSafeHtml or be text escaped by appendDocumentText.
QString documentText(const QString& html) {
    TextOnlyDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

int countTags(const QString& html, int limit) {
    int count = 0;
    forEachTag(html, [&count, limit](qsizetype) { return ++count < limit; });
    return count;
}

} // namespace

QHash<QString, QString> parseTag(const QString& text) {
    QHash<QString, QString> tag;

    PatternScanner attributes(QStringLiteral(R"re(((\w+)=(?:\"|')(([^"|']+))(?:\"|'))+)re"), false);
    int offset = 0;
    for (int at; (at = attributes.indexIn(text, offset)) != -1;) {
        // The name runs up to the "=" and quote before the value, and the value up to the
        // closing quote that ends the match: read from positions, which spares the engine
        // building every capture's text for each attribute.
        const int valueStart = attributes.pos(3);
        const int nameStart = attributes.pos(2);
        const int end = at + attributes.matchedLength() - 1;
        tag.insert(
            QStringView(text).mid(nameStart, valueStart - 2 - nameStart).trimmed().toString(),
            QStringView(text).mid(valueStart, end - valueStart).trimmed().toString());
        offset = at + attributes.matchedLength() + 1;
    }

    if (PatternScanner(QStringLiteral("\\bselected\\b"), false).containedIn(text))
        tag.insert(QStringLiteral("#Selected"), QStringLiteral("1"));

    // The name is escaped so that a crafted tag cannot turn into a pattern of its own.
    const QString name = QRegExp::escape(elementName(text));
    PatternScanner content(QStringLiteral("(<%1.*>(.*)</%1>)").arg(name), false);
    if (content.indexIn(text) != -1)
        tag.insert(QStringLiteral("#Content"), content.cap(2).trimmed());
    return tag;
}

QList<QHash<QString, QString>> parseOptions(const QString& html) {
    QList<QHash<QString, QString>> options;
    PatternScanner option(QStringLiteral("<option.+</option>"), true);
    option.forEachMatch(html, [&options](const PatternScanner& match) {
        options.append(parseTag(match.cap(0).simplified()));
    });
    return options;
}

QList<QStringList> parseTable(const QString& html, bool plain) {
    QList<QStringList> table;
    PatternScanner rows(QStringLiteral("<tr.*>(.*)</tr>"), true);
    PatternScanner cells(QStringLiteral("<td.*>((.*))</td>"), true);
    rows.forEachMatch(html, [&](const PatternScanner& row) {
        QStringList rowCells;
        cells.forEachMatch(row.cap(0).simplified(), [&](const PatternScanner& cell) {
            const QString text = cell.cap(1).simplified();
            rowCells.append(plain ? htmlToPlainText(text) : text);
        });
        if (!rowCells.isEmpty())
            table.append(rowCells);
    });
    return table;
}

bool htmlHasMoreTagsThan(const QString& html, int limit) {
    return countTags(html, limit + 1) > limit;
}

QString htmlToPlainText(const QString& html) {
    if (countTags(html, wholeDocumentTagLimit + 1) <= wholeDocumentTagLimit)
        return documentText(documentSafeHtml(html));
    // Only a broken or hostile page gives a fragment with this many tags, and the text
    // document's import grows faster than the tags (nesting, pictures, line breaks). The tags
    // are read here instead, in linear time, and only the text and its entities go through the
    // document: a picture stands as the document's object mark, a block boundary as a line end.
    const QString text = rewriteTags(html, [](QString& out, QStringView tag) {
        const QString name = elementName(tag.left(16)).remove(u'/').toLower();
        if (name == u"img")
            out += QChar::ObjectReplacementCharacter;
        else if (isBlockElement(name))
            out += kBlockMark;
    });
    QString plain = documentText(text);
    plain.replace(u' ' + QString(kBlockMark), QString(kBlockMark));
    plain.replace(QString(kBlockMark) + u' ', QString(kBlockMark));
    plain.replace(kBlockMark, u'\n');
    return plain;
}

QByteArray colorLinks(const QByteArray& html, const QString& color) {
    const qsizetype zero = html.indexOf('\0');
    // Latin-1 both ways keeps every byte as it was, whatever the message's own encoding.
    const QString text = QString::fromLatin1(zero < 0 ? html : html.left(zero));

    QString colored;
    colored.reserve(text.size());
    int copied = 0;
    PatternScanner linkTag(QStringLiteral("(<a [^>]+>)"), false);
    linkTag.forEachMatch(text, [&](const PatternScanner& link) {
        colored += QStringView(text).mid(copied, link.pos() - copied);
        colored += link.cap(1) + QLatin1String("<font color=\"") + color + QLatin1String("\">");
        copied = link.pos() + link.matchedLength();
    });
    colored += QStringView(text).mid(copied);

    colored.replace(QLatin1String("</a>"), QLatin1String("</font></a>"));
    return colored.toLatin1();
}
