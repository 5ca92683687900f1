/*
 * Stores header fields as an ordered list of name/value pairs and matches names through one
 * case-insensitive helper, so lookup, replacement and removal all agree on which fields share a
 * name. Request and response headers add only their first line (method and path, or status and
 * reason) and a version that defaults to 1.1.
 */
#include "httpheaders.h"

#include <algorithm>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool HttpHeader::hasKey(const QString& key) const {
    for (const Field& field : fields) {
        if (sameName(field.first, key))
            return true;
    }
    return false;
}

// With duplicates the earliest field wins; a missing key gives a null QString.
QString HttpHeader::value(const QString& key) const {
    for (const Field& field : fields) {
        if (sameName(field.first, key))
            return field.second;
    }
    return QString();
}

// The first matching field keeps its place and its spelling: from (Accept,a),(X,1),(accept,b),
// setValue("ACCEPT","c") leaves (Accept,c),(X,1).
void HttpHeader::setValue(const QString& key, const QString& value) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (sameName(it->first, key)) {
            it->second = value;
            // Later duplicates would contradict the value just set.
            fields.erase(std::remove_if(it + 1, fields.end(),
                                        [&key](const Field& f) { return sameName(f.first, key); }),
                         fields.end());
            return;
        }
    }
    fields.append({key, value});
}

// Appends even when the name exists; value() then still returns the earlier field.
void HttpHeader::addValue(const QString& key, const QString& value) {
    fields.append({key, value});
}

void HttpHeader::removeValue(const QString& key) {
    fields.removeIf([&key](const Field& f) { return sameName(f.first, key); });
}

// A missing or non-numeric value gives 0, because toLongLong returns 0 when parsing fails;
// surrounding spaces are trimmed first.
qint64 HttpHeader::contentLength() const {
    return value(QStringLiteral("content-length")).trimmed().toLongLong();
}

void HttpHeader::setContentLength(qint64 length) {
    setValue(QStringLiteral("Content-Length"), QString::number(length));
}

void HttpHeader::setContentType(const QString& type) {
    setValue(QStringLiteral("Content-Type"), type);
}

void HttpHeader::setVersion(int majorVersion, int minorVersion) {
    major = majorVersion;
    minor = minorVersion;
}

HttpRequestHeader::HttpRequestHeader(const QString& method, const QString& path, int majorVersion,
                                     int minorVersion) {
    setRequest(method, path, majorVersion, minorVersion);
}

void HttpRequestHeader::setRequest(const QString& method, const QString& path, int majorVersion,
                                   int minorVersion) {
    requestMethod = method;
    requestPath = path;
    setVersion(majorVersion, minorVersion);
}

HttpResponseHeader::HttpResponseHeader(int statusCode, const QString& reasonPhrase,
                                       int majorVersion, int minorVersion) {
    setStatusLine(statusCode, reasonPhrase, majorVersion, minorVersion);
}

void HttpResponseHeader::setStatusLine(int statusCode, const QString& reasonPhrase,
                                       int majorVersion, int minorVersion) {
    status = statusCode;
    reason = reasonPhrase;
    setVersion(majorVersion, minorVersion);
}
