/*
 * Holds the text steps the page parsers share: bytes are decoded as Latin-1 up to the first zero
 * byte and cut to the subscriber block between two fixed markers, and amounts are cleaned of
 * currency words or rewritten with a comma. A marker that is not found leaves that side of the
 * text uncut rather than empty.
 */
#include "pagetext.h"

namespace {

// Two spaces after "div", matched exactly as written; indexOf finds only this spelling.
const QString kContentMarker = QStringLiteral("<div  id=\"content\" class=\"abonnement\">");
const QString kClearerMarker = QStringLiteral("<div class=\"clearer\">");

// Optional sign, digits, at most one point, at least one digit; surrounding white space allowed.
bool isPointDecimal(const QString& text) {
    const QString number = text.trimmed();
    qsizetype at = 0;
    // One leading sign is skipped; a sign alone, like an empty text, then fails for lack of a
    // digit.
    if (at < number.size() && (number.at(at) == u'+' || number.at(at) == u'-'))
        ++at;
    bool digit = false;
    bool point = false;
    for (; at < number.size(); ++at) {
        const QChar c = number.at(at);
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

} // namespace

QString decodePage(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    // Bytes after the first zero are dropped; each remaining byte becomes one character.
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

QString cutContent(const QString& page) {
    const qsizetype start = page.indexOf(kContentMarker);
    // The start marker itself stays in the result; only the clearer marker and what follows it are
    // cut.
    const QString fromContent = start < 0 ? page : page.mid(start);
    return textBefore(fromContent, kClearerMarker).trimmed();
}

QString stripCurrency(QString text) {
    text.remove(QStringLiteral("&euro;"));
    // "Euros" goes before "Euro", otherwise "Euros" would leave a stray "s".
    text.remove(QStringLiteral("Euros"));
    text.remove(QStringLiteral("Euro"));
    return text;
}

QString formatAmount(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("0,000");
    // e.g. "12.50" gives "12,50 €", while "12,50" is not a point decimal and comes back unchanged.
    if (!isPointDecimal(text))
        return text;
    QString amount = text + QStringLiteral(" €");
    amount.replace(u'.', u',');
    return amount;
}
