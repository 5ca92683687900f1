#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class ChannelServer;
class ImapResponder;

// A stand-in for the provider's subscriber console and the maker's servers, listening on
// 127.0.0.1 with ephemeral ports. Tests drive it in-process; `kivano --demo` embeds it.
// Pages are served as Latin-1, like the real console.
class SpeedTestServer;

class ConsoleSimulator : public QObject {
    Q_OBJECT
public:
    // What a path answers instead of its normal page.
    enum class Fault {
        None,
        NotFound,    // 404 with a small HTML body
        Slow,        // the normal answer, after slowDelayMs()
        DropMidBody, // headers announce the full length, half the body, then the socket closes
        Stall,       // the request is read and never answered
    };
    Q_ENUM(Fault)

    // One request as the simulator received it, for tests to inspect.
    struct Received {
        QByteArray method;
        QByteArray path;     // path without query nor leading '/', as sent: "login/login.pl"
        QByteArray rawQuery; // query exactly as sent, still percent-encoded
        QHash<QByteArray, QByteArray> query;   // decoded query items (bytes as decoded)
        QHash<QByteArray, QByteArray> headers; // header names lower-cased
        QByteArray body;                       // as sent (a posted form)
    };

    explicit ConsoleSimulator(QObject* parent = nullptr);
    ~ConsoleSimulator() override;

    // Binds the listeners; false if that fails.
    bool start();

    // Base addresses, each ending in "/" except the login URL. The console pages, the login
    // host and the maker's site listen on distinct ports, as distinct hosts would.
    QUrl consoleBase() const;     // e.g. http://127.0.0.1:PORT/
    QUrl consoleLoginUrl() const; // http://127.0.0.1:PORT2/login/login.pl
    QUrl makerBase() const;       // http://127.0.0.1:PORT3/
    // The maker's speed-test server, a host of its own with its upload sink.
    SpeedTestServer* speedTest() const;
    QUrl speedTestBase() const;
    // The provider's IMAP server (mailboxes of the unread-mail counter), on 127.0.0.1.
    ImapResponder* imapResponder() const;
    // The maker's channel server (channel list and streams), a host of its own.
    ChannelServer* channelServer() const;
    QUrl channelServerBase() const;

    // Accounts accepted by the login page; a demo account exists from the start.
    void addAccount(const QByteArray& login, const QByteArray& password);
    static QByteArray demoLogin();
    static QByteArray demoPassword();

    // Tokens of the most recent successful login.
    QByteArray currentId() const;
    QByteArray currentIdt() const;
    // Login answers carry `location` without idt (a broken console), for tests.
    void setLoginOmitsIdt(bool omit);

    // Pages: path relative to the base it belongs to, e.g. "suivi/suivi.pl" on the console.
    // Bodies are given as Latin-1 bytes. Later features register their pages here.
    void setConsolePage(const QByteArray& path, const QByteArray& latin1Body);
    void setMakerPage(const QByteArray& path, const QByteArray& body,
                      const QByteArray& contentType = "text/plain; charset=iso-8859-1");
    // A console page whose Latin-1 body depends on the request (forms submitted by GET, pages
    // chosen by a query item); asked only once the session tokens are valid. Replaces a page
    // set for the same path with setConsolePage, and the other way round.
    using PageHandler = std::function<QByteArray(const Received& request)>;
    void setConsoleHandler(const QByteArray& path, PageHandler handler);

    // An answer that is not a plain HTML page: a file, an error status.
    struct Reply {
        int status = 200;
        QByteArray contentType = "text/html; charset=iso-8859-1";
        QByteArray body;
    };
    using ReplyHandler = std::function<Reply(const Received& request)>;
    // Like setConsoleHandler (asked only with valid tokens), with the whole answer chosen.
    void setConsoleReplyHandler(const QByteArray& path, ReplyHandler handler);
    // A page of the maker's site that depends on the request (a search); replaces setMakerPage.
    void setMakerHandler(const QByteArray& path, ReplyHandler handler);

    // Fault switch per path (any of the three hosts); Fault::None restores the normal answer.
    void setFault(const QByteArray& path, Fault fault);
    void setSlowDelayMs(int ms);
    int slowDelayMs() const;

    QList<Received> received() const;
    void clearReceived();
    int count(const QByteArray& path) const; // requests received for a path ("/" optional)

    // Page handlers call this for a request that submits a form, so that the demo can show what
    // was sent.
    void announceFormSubmission(const Received& request);

signals:
    void requestReceived(const QByteArray& path);
    // A form submission as a page handler received it.
    void formSubmitted(const ConsoleSimulator::Received& request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
