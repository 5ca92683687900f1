#include "pagetext.h"

#include "htmlhelpers.h"
#include "htmltag.h"
#include "pagecharset.h"

namespace {

// While a fragment goes through the text document, the start of its link number n stands as
// the private-use character kLinkStart + n and its end as kLinkEnd; the page's own characters
// of that range are dropped first (one spelt with an entity only moves a link's bounds within
// the page's own text).
constexpr char16_t kLinkEnd = 0xE0FF;
constexpr char16_t kLinkStart = 0xE100;
constexpr qsizetype kMostLinks = 0x800;

bool isLinkMark(QChar c) {
    return c.unicode() >= kLinkEnd && c.unicode() < kLinkStart + kMostLinks;
}

// The fragment with its links' tags replaced by marks; their addresses in order.
QString markLinks(const QString& fragment, QStringList& targets) {
    QString source = fragment;
    source.removeIf(isLinkMark);
    QString marked;
    qsizetype copied = 0;
    for (qsizetype at = findTag(source, u"a", 0); at >= 0 && targets.size() < kMostLinks;
         at = findTag(source, u"a", copied)) {
        const HtmlTag link = readHtmlTag(source, at);
        const qsizetype end = findTag(source, u"/a", link.end);
        if (end < 0)
            break;
        marked += QStringView(source).mid(copied, at - copied);
        marked += QChar(char16_t(kLinkStart + targets.size()));
        marked += QStringView(source).mid(link.end, end - link.end);
        marked += QChar(kLinkEnd);
        targets.append(link.attributes.value(QStringLiteral("href")));
        copied = readHtmlTag(source, end).end;
    }
    marked += QStringView(source).mid(copied);
    return marked;
}

} // namespace

QString decodePage(const QByteArray& bytes) {
    QString text = decodeDeclaredPage(bytes);
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

QString linkedText(const QString& fragment) {
    QStringList targets;
    const QString text = htmlToPlainText(markLinks(fragment, targets));
    QString rich;
    bool inLink = false;
    for (const QChar c : text) {
        if (isLinkMark(c)) {
            if (inLink)
                rich += QLatin1String("</a>");
            inLink = c.unicode() != kLinkEnd;
            if (inLink) {
                rich += QLatin1String("<a href=\"");
                rich += targets.value(c.unicode() - kLinkStart).toHtmlEscaped();
                rich += QLatin1String("\">");
            }
        } else if (c == u'\n') {
            rich += QLatin1String("<br>");
        } else if (c != QChar::ObjectReplacementCharacter) { // a picture's place
            rich += QString(c).toHtmlEscaped();
        }
    }
    if (inLink)
        rich += QLatin1String("</a>");
    return rich;
}

QString textAfter(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

QString textBefore(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

QString cutContent(const QString& page, const QString& startMarker, const QString& endMarker) {
    const qsizetype start = page.indexOf(startMarker);
    const QString fromContent = start < 0 ? page : page.mid(start);
    return textBefore(fromContent, endMarker).trimmed();
}
