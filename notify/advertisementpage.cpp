#include "advertisementpage.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// Calls visit(start, end) for each "<img" … ">" tag; end is one past the ">".
template <typename Visit> void forEachImageTag(const QString& html, Visit visit) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(QLatin1String("<img"), from, Qt::CaseInsensitive);
        if (start < 0)
            return;
        const qsizetype close = html.indexOf(QLatin1Char('>'), start);
        if (close < 0)
            return;
        visit(start, close + 1);
        from = close + 1;
    }
}

bool isBlank(QChar c) {
    return c.isSpace();
}

} // namespace

TagAttribute srcAttribute(QStringView tag) {
    // Attribute names start after blanks; values may be quoted either way or bare.
    qsizetype i = 4; // past "<img"
    while (i < tag.size()) {
        while (i < tag.size() && (isBlank(tag[i]) || tag[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < tag.size() && !isBlank(tag[i]) && tag[i] != u'=' && tag[i] != u'>')
            ++i;
        const QStringView name = tag.sliced(nameStart, i - nameStart);
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != u'=') {
            if (i < tag.size() && tag[i] == u'>')
                break;
            continue;
        }
        ++i;
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        qsizetype valueStart = i;
        qsizetype valueEnd = i;
        if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
            const QChar quote = tag[i];
            valueStart = i + 1;
            valueEnd = tag.indexOf(quote, valueStart);
            if (valueEnd < 0)
                valueEnd = tag.size() - 1;
            i = valueEnd + 1;
        } else {
            while (valueEnd < tag.size() && !isBlank(tag[valueEnd]) && tag[valueEnd] != u'>')
                ++valueEnd;
            i = valueEnd;
        }
        if (name.compare(QLatin1String("src"), Qt::CaseInsensitive) == 0)
            return {tag.sliced(valueStart, valueEnd - valueStart).trimmed().toString(), valueStart,
                    valueEnd - valueStart};
    }
    return {};
}

AdvertisementPage readAdvertisementPage(const QByteArray& bytes) {
    AdvertisementPage page;
    const qsizetype zero = bytes.indexOf('\0');
    page.html = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    forEachImageTag(page.html, [&page](qsizetype start, qsizetype end) {
        const QStringView tag = QStringView(page.html).sliced(start, end - start);
        page.imageTags.append(tag.toString().simplified());
        const QString src = srcAttribute(tag).value;
        if (!src.isEmpty() && !page.pictures.contains(src) &&
            page.pictures.size() < kMaxAdvertisementPictures)
            page.pictures.append(src);
    });
    return page;
}

QJsonObject advertisementView(const AdvertisementPage& page) {
    return {{QStringLiteral("imageTags"), QJsonArray::fromStringList(page.imageTags)},
            {QStringLiteral("pictures"), QJsonArray::fromStringList(page.pictures)}};
}

QString withLocalPictures(const QString& html, const QHash<QString, QString>& files) {
    QString result;
    result.reserve(html.size());
    qsizetype copied = 0;
    forEachImageTag(html, [&](qsizetype start, qsizetype end) {
        const TagAttribute src = srcAttribute(QStringView(html).sliced(start, end - start));
        const auto file = files.constFind(src.value);
        if (src.position < 0 || file == files.constEnd())
            return;
        result += QStringView(html).sliced(copied, start + src.position - copied);
        result += QUrl::fromLocalFile(*file).toString(QUrl::FullyEncoded).toHtmlEscaped();
        copied = start + src.position + src.length;
    });
    result += QStringView(html).sliced(copied);
    return result;
}

QString pictureSuffix(const QString& src) {
    static const QStringList types = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("bmp"),  QStringLiteral("webp")};
    const QString path = QUrl(src, QUrl::TolerantMode).path();
    const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const qsizetype known = types.indexOf(suffix);
    return known < 0 ? QStringLiteral("img") : types.at(known);
}
