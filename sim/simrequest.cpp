/*
 * Splits a raw request head into method, path and query, and decodes query items, on bytes
 * throughout so nothing is normalised or converted to text. parseRequestLine fills
 * RequestTarget::rawQuery, which callers pass to decodeQuery; decodeQuery runs each name and value
 * through percentDecode, which relies on hexValue.
 */
#include "simrequest.h"

namespace sim {

namespace {

// Returns -1 for a character that is not a hex digit; percentDecode then keeps the '%' as it is.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArrayView stripAuthority(QByteArrayView target) {
    const qsizetype schemeEnd = target.indexOf("://");
    if (schemeEnd <= 0 || target.first(schemeEnd).contains('/'))
        return target;
    const qsizetype pathStart = target.indexOf('/', schemeEnd + 3);
    return pathStart < 0 ? QByteArrayView("/") : target.sliced(pathStart);
}

} // namespace

std::optional<RequestTarget> parseRequestLine(QByteArrayView head) {
    qsizetype lineEnd = head.indexOf('\n');
    if (lineEnd < 0)
        lineEnd = head.size();
    QByteArrayView line = head.first(lineEnd);
    if (line.endsWith('\r'))
        line.chop(1);
    // Taking the first and the last space lets the target itself contain spaces; the target must
    // not be empty and the last word must start with "HTTP/".
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1 ||
        !line.sliced(lastSpace + 1).startsWith("HTTP/"))
        return std::nullopt;

    // For "GET /a/b?x=1 HTTP/1.1" the result is method "GET", path "a/b", rawQuery "x=1".
    RequestTarget target;
    target.method = line.first(firstSpace).toByteArray();
    QByteArrayView uri = stripAuthority(line.sliced(firstSpace + 1, lastSpace - firstSpace - 1));
    const qsizetype queryStart = uri.indexOf('?');
    QByteArrayView path = queryStart < 0 ? uri : uri.first(queryStart);
    if (path.startsWith('/'))
        path = path.sliced(1);
    target.path = path.toByteArray();
    if (queryStart >= 0)
        target.rawQuery = uri.sliced(queryStart + 1).toByteArray();
    return target;
}

QByteArray percentDecode(QByteArrayView encoded) {
    QByteArray decoded;
    decoded.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // i + 2 < size requires both hex digits to exist, so a '%' in the last two bytes is copied
        // as it is.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.append(encoded[i]);
    }
    return decoded;
}

QHash<QByteArray, QByteArray> decodeQuery(QByteArrayView rawQuery) {
    QHash<QByteArray, QByteArray> items;
    qsizetype start = 0;
    // The <= reads a final item after the last '&': "a=1&&b" gives a→"1" and b→empty, and the
    // empty middle item is skipped.
    while (start <= rawQuery.size()) {
        qsizetype end = rawQuery.indexOf('&', start);
        if (end < 0)
            end = rawQuery.size();
        const QByteArrayView item = rawQuery.sliced(start, end - start);
        if (!item.isEmpty()) {
            const qsizetype equals = item.indexOf('=');
            const QByteArray name = percentDecode(equals < 0 ? item : item.first(equals));
            if (!items.contains(name))
                items.insert(name,
                             equals < 0 ? QByteArray() : percentDecode(item.sliced(equals + 1)));
        }
        start = end + 1;
    }
    return items;
}

} // namespace sim
