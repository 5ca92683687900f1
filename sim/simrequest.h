#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <optional>

// Reading a request's first line and query the way the console's CGI scripts do: bytes in,
// bytes out, only %XX decoded ('+' is a plus sign, not a space).
namespace sim {

struct RequestTarget {
    QByteArray method;
    QByteArray path;     // as sent, without the leading '/' and without the query
    QByteArray rawQuery; // as sent, still percent-encoded, without the '?'
};

// Reads "METHOD target HTTP/x.y" from the start of a request head; the absolute form
// "http://host:port/path" is reduced to its path. Nothing if the line is not a request line.
std::optional<RequestTarget> parseRequestLine(QByteArrayView head);

// Decodes %XX sequences; a '%' not followed by two hex digits is kept as it is.
QByteArray percentDecode(QByteArrayView encoded);

// Items separated by '&', name and value split at the first '='; empty items are skipped and
// the first occurrence of a name wins.
QHash<QByteArray, QByteArray> decodeQuery(QByteArrayView rawQuery);

} // namespace sim
