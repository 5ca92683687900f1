#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// One raw HTTP exchange with a server of this process: the request bytes as given (so a test
// chooses its Host header), the answer read until the server closes the connection.
struct RawAnswer {
    bool connected = false;
    int status = 0;
    QByteArray head; // status line and headers
    QByteArray body;
};
RawAnswer exchange(quint16 port, const QByteArray& request);
// A browser's GET of `url`, Host header included.
QByteArray getRequest(const QUrl& url);

// The value of the hidden field `name` of a log-in page, as the page writes it.
QByteArray hiddenValue(const QByteArray& page, const QByteArray& name);

// Opens every http address the program hands to the desktop in a headless Chromium of its
// own (its profile and HOME in a folder of its own), as a user's browser would; ends them all
// by their process ids when it goes.
class ChromiumOpener : public QObject {
    Q_OBJECT
public:
    ChromiumOpener();
    ~ChromiumOpener() override;

    // The Chromium of this machine, or "" when there is none.
    static QString program();

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);

private:
    QTemporaryDir profiles;
    QList<QProcess*> browsers;
};
