#include "pagecharset.h"

#include <QStringDecoder>

#include <optional>

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr qsizetype kMetaScanLength = 1024;

std::optional<QStringConverter::Encoding> markedEncoding(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Mark))
        return QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

bool isCharsetCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

// The charset of the first <meta> tag that names one.
QByteArray metaCharset(const QByteArray& head) {
    const QByteArray lower = head.toLower();
    for (qsizetype at = lower.indexOf("<meta"); at >= 0; at = lower.indexOf("<meta", at + 5)) {
        const qsizetype end = lower.indexOf('>', at);
        const QByteArray charset =
            declaredCharset(QByteArrayView(lower).sliced(at, (end < 0 ? lower.size() : end) - at));
        if (!charset.isEmpty())
            return charset;
    }
    return QByteArray();
}

// A decoder for a charset a page or its reply names; invalid for one it does not know. The
// system's own encoding is nobody's charset on the network; ASCII is read as the Latin-1 it
// is part of, so a stray accent stays a letter.
QStringDecoder decoderFor(const QByteArray& charset) {
    if (charset.isEmpty() || charset == "locale" || charset == "system")
        return QStringDecoder();
    if (charset == "us-ascii" || charset == "ascii")
        return QStringDecoder(QStringConverter::Latin1);
    return QStringDecoder(charset.constData());
}

// What a <meta> tag names: bytes that can be read as ASCII to find the tag are in no UTF-16 or
// UTF-32 form, and browsers read such a page as UTF-8.
QStringDecoder pageDecoder(const QByteArray& charset) {
    if (charset.startsWith("utf-16") || charset.startsWith("utf-32"))
        return QStringDecoder(QStringConverter::Utf8);
    return decoderFor(charset);
}

} // namespace

QByteArray declaredCharset(QByteArrayView text) {
    const QByteArray lower = text.toByteArray().toLower();
    const qsizetype found = lower.indexOf("charset");
    if (found < 0)
        return QByteArray();
    qsizetype at = found + 7;
    const auto skip = [&](QByteArrayView characters) {
        while (at < lower.size() && characters.contains(lower.at(at)))
            ++at;
    };
    skip(" \t");
    if (at >= lower.size() || lower.at(at) != '=')
        return QByteArray();
    ++at;
    skip(" \t\"'");
    const qsizetype start = at;
    while (at < lower.size() && isCharsetCharacter(lower.at(at)))
        ++at;
    return lower.mid(start, at - start);
}

namespace {

// The decoder the page's own bytes ask for, a byte-order mark aside: its <meta> tag's, or
// Latin-1.
QStringDecoder ownDecoder(const QByteArray& bytes) {
    QStringDecoder declared = pageDecoder(metaCharset(bytes.left(kMetaScanLength)));
    return declared.isValid() ? std::move(declared) : QStringDecoder(QStringConverter::Latin1);
}

} // namespace

QString decodeDeclaredPage(const QByteArray& bytes) {
    if (const std::optional<QStringConverter::Encoding> marked = markedEncoding(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder(bytes);
    }
    QStringDecoder decoder = ownDecoder(bytes);
    return decoder(bytes);
}

QByteArray withReplyCharset(const QByteArray& body, const QString& contentType) {
    if (markedEncoding(body))
        return body;
    QStringDecoder declared = decoderFor(declaredCharset(contentType.toLatin1()));
    // A reply that agrees with the page (the console's Latin-1 said twice) leaves it as it is.
    if (!declared.isValid() || qstrcmp(declared.name(), ownDecoder(body).name()) == 0)
        return body;
    const QString text = declared(body);
    return kUtf8Mark + text.toUtf8();
}
