#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

// A real Dovecot IMAP server for one test, in a temporary folder, on a free loopback port. It
// runs as a normal user: the test's own, or "nobody" when the test runs as root. Its users log in
// with a password from a passwd file; their INBOX (a Maildir) holds the unseen and seen messages
// asked for. With TLS it has a throw-away certificate for its address and takes STARTTLS; from
// another loopback address it then advertises LOGINDISABLED until the connection is encrypted.
class DovecotServer {
public:
    explicit DovecotServer(const QString& address = QStringLiteral("127.0.0.1"), bool tls = false);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Whether Dovecot is installed here.
    static bool installed();

    // Before start(): a user and the messages of its INBOX.
    void addUser(const QString& login, const QString& password, int unseen, int seen = 1);

    // Starts the server and waits until it accepts connections; false with errorString() else.
    bool start();
    void stop();

    QString address() const { return host; }
    quint16 port() const { return listenPort; }
    QString errorString() const { return error; }
    // The server's certificate (TLS only), to be trusted by a client.
    QSslCertificate certificate() const;
    // What the server logged so far.
    QByteArray log() const;
    // The file names of a user's INBOX (new/ and cur/), to see that a check changed nothing.
    QStringList mailFiles(const QString& login) const;

private:
    struct User {
        QString login;
        QString password;
        int unseen = 0;
        int seen = 0;
    };

    bool writeUsers();
    bool writeCertificate();
    bool writeConfiguration();
    bool handOverFolder();
    bool waitUntilListening();
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QString host;
    bool tls = false;
    quint16 listenPort = 0;
    QString runUser;
    uint runUid = 0;
    uint runGid = 0;
    QString runGroup;
    QList<User> users;
    qint64 masterPid = 0;
    QString error;
};
