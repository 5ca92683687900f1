#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The header block of an HTTP message: ordered (name, value) pairs, looked up without regard
// to the letter case of the name, as HTTP requires.
class HttpHeader {
public:
    using Field = QPair<QString, QString>;

    bool hasKey(const QString& key) const;
    // The first value stored under `key`, or an empty string.
    QString value(const QString& key) const;
    // Replaces every value stored under `key` by one.
    void setValue(const QString& key, const QString& value);
    void addValue(const QString& key, const QString& value);
    void removeValue(const QString& key);
    QList<Field> values() const { return fields; }

    bool hasContentLength() const { return hasKey(QStringLiteral("content-length")); }
    qint64 contentLength() const;
    void setContentLength(qint64 length);
    QString contentType() const { return value(QStringLiteral("content-type")); }
    void setContentType(const QString& type);

    int majorVersion() const { return major; }
    int minorVersion() const { return minor; }

protected:
    HttpHeader() = default;
    void setVersion(int majorVersion, int minorVersion);

private:
    QList<Field> fields;
    int major = 1;
    int minor = 1;
};

// What the program asks for: method, path with its query (already percent-encoded), version.
class HttpRequestHeader : public HttpHeader {
public:
    HttpRequestHeader() = default;
    HttpRequestHeader(const QString& method, const QString& path, int majorVersion = 1,
                      int minorVersion = 1);

    void setRequest(const QString& method, const QString& path, int majorVersion = 1,
                    int minorVersion = 1);
    QString method() const { return requestMethod; }
    QString path() const { return requestPath; }
    bool isValid() const { return !requestMethod.isEmpty(); }

private:
    QString requestMethod;
    QString requestPath;
};

// What the server answered. Invalid (status 0) until a status line has been received.
class HttpResponseHeader : public HttpHeader {
public:
    HttpResponseHeader() = default;
    HttpResponseHeader(int statusCode, const QString& reasonPhrase, int majorVersion = 1,
                       int minorVersion = 1);

    void setStatusLine(int statusCode, const QString& reasonPhrase, int majorVersion = 1,
                       int minorVersion = 1);
    int statusCode() const { return status; }
    QString reasonPhrase() const { return reason; }
    bool isValid() const { return status > 0; }

private:
    int status = 0;
    QString reason;
};
