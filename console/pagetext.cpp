#include "pagetext.h"

QString decodePage(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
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
