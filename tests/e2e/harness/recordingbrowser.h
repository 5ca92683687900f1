#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

class QTcpSocket;

namespace e2e {

class KivanoProcess;

// The web browser of the desktop the program runs on. The program finds the desktop's URL
// opener, "xdg-open", first on its PATH: this one logs each address it is handed and opens it
// in a headless Chromium of its own. Every request of those browsers goes through a proxy held by
// the test program, which records it with its answer and forwards it only to this machine's
// loopback addresses (anything else is refused, so no browser reaches beyond the machine).
class RecordingBrowser : public QObject {
    Q_OBJECT
public:
    // An address the opener was handed, with the time it was (milliseconds since the epoch).
    struct Opened {
        qint64 atMs = 0;
        QString address;
    };
    // One request of a browser and the answer it got, in the order the requests came.
    struct Exchange {
        QByteArray method;
        QUrl url;
        QByteArray body;   // as posted
        int status = 0;    // 0 while unanswered
        QByteArray answer; // the answer's body, as sent
    };

    RecordingBrowser();
    ~RecordingBrowser() override; // ends the browsers it opened

    // Chromium is on this machine (scripts/setup installs it).
    static bool available();
    bool isReady() const;
    // Makes this the browser of `program`'s next start.
    void installFor(KivanoProcess& program) const;

    QList<Opened> opened() const;
    const QList<Exchange>& exchanges() const { return recorded; }
    // Ends every browser opened so far (each by its process group).
    void closeAll();

private:
    struct Connection;

    void accept();
    void readRequest(Connection* connection);
    void forward(Connection* connection);
    void finish(Connection* connection);

    QTemporaryDir folder;
    QTcpServer proxy;
    QList<Exchange> recorded;
};

} // namespace e2e
