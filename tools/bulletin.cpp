/*
 * Turns raw bulletin bytes into displayable text and HTML. Decoding stops at the first NUL byte
 * and tries strict UTF-8, falling back to Latin-1. Text with more tags than the whole-document
 * limit is reduced to escaped plain text. isBrowserLink accepts only valid http or https addresses
 * that have a host.
 */
#include "bulletin.h"

#include "htmlhelpers.h"

#include <QStringDecoder>

QString bulletinText(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return QString::fromLatin1(text);
    return decoded;
}

QString bulletinHtml(const QByteArray& bytes) {
    QString text = bulletinText(bytes);
    if (htmlHasMoreTagsThan(text, kWholeDocumentTagLimit)) {
        // Newlines become <BR> before stripping, so that line breaks survive as line breaks in the
        // plain text.
        text.replace(QLatin1Char('\n'), QLatin1String("<BR>"));
        text = htmlToPlainText(text).toHtmlEscaped();
    }
    return text.replace(QLatin1Char('\n'), QLatin1String("<BR>"));
}

bool isBrowserLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
