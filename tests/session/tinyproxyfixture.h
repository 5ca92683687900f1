#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real tinyproxy on a free loopback port, configured in a private folder, running in the
// foreground for the lifetime of the object.
class TinyProxyFixture {
public:
    TinyProxyFixture() = default;
    ~TinyProxyFixture();
    TinyProxyFixture(const TinyProxyFixture&) = delete;
    TinyProxyFixture& operator=(const TinyProxyFixture&) = delete;

    // The executable, or an empty string when tinyproxy is not installed.
    static QString executable();

    // With a user name, the proxy demands these Basic credentials (407 otherwise).
    bool start(const QString& user = QString(), const QString& password = QString());
    quint16 port() const { return listenPort; }
    QString errorString() const { return why; }
    // What tinyproxy logged so far (one line per request it was asked to forward).
    QString log() const;

private:
    bool startOnce(quint16 port, const QString& user, const QString& password);

    QTemporaryDir dir;
    QProcess process;
    quint16 listenPort = 0;
    QString why;
};
