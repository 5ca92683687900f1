/*
 * Builds the address a console form submits to. The program's fixed path is appended as its UTF-8
 * bytes, and each added field is percent-encoded once and joined after it in the order added.
 */
#include "formquery.h"

FormQuery::FormQuery(const QString& path)
    : path(path) {}

FormQuery& FormQuery::add(const QString& key, const QString& value) {
    fields.append({key, value});
    return *this;
}

FormQuery& FormQuery::add(const QString& key, int number) {
    return add(key, QString::number(number));
}

QByteArray FormQuery::encodeValue(const QString& value) {
    return QUrl::toPercentEncoding(value, ":@");
}

QByteArray FormQuery::encodedQuery() const {
    QByteArray query;
    for (const auto& [key, value] : fields) {
        if (!query.isEmpty())
            query += '&';
        query += encodeValue(key) + '=' + encodeValue(value);
    }
    return query;
}

QByteArray FormQuery::encodedPathAndQuery() const {
    QByteArray encoded = path.toUtf8();
    const QByteArray query = encodedQuery();
    if (query.isEmpty())
        return encoded;
    // With no "?" yet, the fields open the query; after a fixed head such as "a.pl?x=1" they are
    // joined with "&", giving "a.pl?x=1&k=v".
    if (!encoded.contains('?'))
        encoded += '?';
    else if (!encoded.endsWith('?') && !encoded.endsWith('&'))
        encoded += '&';
    return encoded + query;
}

QUrl FormQuery::url(const QString& base) const {
    return QUrl::fromEncoded(QUrl(base).toEncoded() + encodedPathAndQuery(), QUrl::StrictMode);
}
