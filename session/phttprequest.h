#pragma once

#include "httpclient.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>

// The form in which a reply reaches its receiver's slot; the values are those callers have
// always used.
enum class ReplyKind {
    Settings = 0, // member(QSettings*, bool error): the body read as an INI document
    FileName = 1, // member(QString, bool error): the name of the file holding the body
    Bytes = 2,    // member(QByteArray, bool error): the body
};

// Where the reply of one request goes once it is complete.
struct PendingRequest {
    QPointer<QObject> receiver;
    QByteArray member; // slot name without signature; null when nobody wants the reply
    QUrl url;          // as sent, tokens included
    QPointer<QTemporaryFile> device;
    ReplyKind replyKind = ReplyKind::Settings;
};

// The program's one client of the subscriber console and the maker's servers: logs in with the
// current identity, keeps the console's two session tokens and adds them to every later console
// request (never to another host), buffers each reply in a temporary file and hands it to the
// slot that asked for it.
class pHttpRequest : public HttpClient {
    Q_OBJECT
public:
    static pHttpRequest* instance(QObject* parent);

    // Queues one request; its reply reaches `member` of `receiver` as `replyKind` says.
    // Receiver and member may be null: the reply is then dropped after customRequestFinished.
    // A receiver without a slot of that name taking the kind's arguments is refused here, with
    // a debug line naming the slot: nothing is sent and the result is -1.
    int request(QObject* receiver, const char* member, const QUrl& url, const QString& method,
                ReplyKind replyKind);

    // Whether a reply of `kind` can be handed to `member` of `receiver` (always, when either is
    // null: such a reply is dropped).
    static bool canDeliver(const QObject* receiver, const char* member, ReplyKind kind);

    // The console's tokens as the latest login left them.
    QString tokenId() const { return sessionId; }
    QString tokenIdt() const { return sessionIdt; }

public slots:
    // The reply arrives as member(QSettings*, bool error). Without both a login and a password,
    // the current identity's are used.
    void login(QObject* receiver, const char* member, QString userName, QString password);
    void login(QObject* receiver, const char* member, QString userName);
    void login(QObject* receiver, const char* member);

signals:
    // Once per request of ours, before its delivery; `device` holds the body, at its start.
    void customRequestFinished(int id, bool error, QIODevice* device);

private slots:
    void requestFinished(int id, bool error);

private:
    explicit pHttpRequest(QObject* parent);

    bool isLoginUrl(const QUrl& url) const;
    bool takesSessionTokens(const QUrl& url) const;
    // Same scheme, host and port, and a path within the base's folder.
    static bool isUnder(const QUrl& url, const QUrl& base);
    QUrl withSessionTokens(const QUrl& url) const;
    bool readLoginReply(const HttpResponseHeader& response, const QUrl& url, bool error);
    void deliver(const PendingRequest& entry, bool error);

    QHash<int, PendingRequest> pending;
    QSet<int> loginIds; // login requests not yet answered: each reply is read on its own

public:
    QString consoleBase;
    QString makerBase;

private:
    QString sessionId;
    QString sessionIdt;
};
