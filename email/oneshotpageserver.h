#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

class Clock;
class QTcpServer;
class QTcpSocket;

// Serves one page, once, to the browser of this machine, and nothing else: it listens on
// 127.0.0.1 at a port the system chooses, under a random 128-bit path, answers only a GET of
// that path whose Host header names that address, and never lets the page be stored
// ("Cache-Control: no-store"). Every other request gets 404. Once the page has gone out, or
// its lifetime has passed, the page is spent: every request gets 404 for a few seconds (a
// browser's second request, its favicon), then the listener closes, the last connections go,
// and finished() tells the owner it may delete the server.
class OneShotPageServer : public QObject {
    Q_OBJECT
public:
    // How long a spent page's listener still answers 404 before it closes.
    static constexpr qint64 kLingerMs = 5000;

    OneShotPageServer(QByteArray page, Clock* clock, qint64 lifetimeMs, QObject* parent = nullptr);
    ~OneShotPageServer() override;

    // False when no port could be had.
    bool listen();
    QUrl address() const;
    bool isListening() const;
    bool pageServed() const { return served; }
    bool pageSpent() const { return state != State::Offering; }

    // Nobody will fetch the page (the browser could not be started): spent at once.
    void withdraw();

signals:
    void finished();

private:
    enum class State { Offering, Spent, Closed };

    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, bool withPage);
    void spend();
    void close();

    QByteArray page;
    QByteArray path;
    Clock* clock;
    qint64 lifetimeMs;
    QTcpServer* server;
    State state = State::Offering;
    bool served = false;
};
