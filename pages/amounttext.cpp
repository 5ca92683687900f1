#include "amounttext.h"

namespace {

// Optional sign, digits, at most one point, at least one digit; surrounding white space allowed.
bool isPointDecimal(const QString& text) {
    const QString number = text.trimmed();
    qsizetype at = 0;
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

QString stripCurrency(QString text) {
    text.remove(QStringLiteral("&euro;"));
    text.remove(u'€'); // a page in UTF-8 writes the sign itself
    text.remove(QStringLiteral("Euros"));
    text.remove(QStringLiteral("Euro"));
    return text;
}

QString formatAmount(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("0,000");
    if (!isPointDecimal(text))
        return text;
    QString amount = text + QStringLiteral(" €");
    amount.replace(u'.', u',');
    return amount;
}
