/*
 * Sends the program's requests through the HttpClient queue and routes each reply back by its id.
 * request() checks that the receiver has a fitting slot, queues proxy and host operations ahead of
 * the request, adds the console's session tokens where they belong, and records a temporary file
 * for the body in the pending table. When the client reports that request finished,
 * requestFinished turns a login reply into fresh tokens, counts a 404 as failure, emits
 * customRequestFinished and then hands the body to the slot in the form its reply kind names.
 */
#include "phttprequest.h"

#include "accounts.h"
#include "settings.h"

#include <QDir>
#include <QMetaObject>
#include <QSettings>
#include <QUrlQuery>

#include <memory>

namespace {

QString withTrailingSlash(QString base) {
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// The form in which the login URL is recognised: no query, fragment or trailing "/", any case.
QString comparableUrl(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash)
        .toUpper();
}

// Path and query as they go on the request line; the query stays as it was encoded.
QString requestTarget(const QUrl& url) {
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority |
                                      QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    if (!target.startsWith('/'))
        target.prepend('/');
    return QString::fromLatin1(target);
}

QString hostHeader(const QUrl& url) {
    // An IPv6 literal contains colons and must be bracketed: "::1" becomes "[::1]".
    const QString host = url.host(QUrl::FullyEncoded);
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

} // namespace

pHttpRequest* pHttpRequest::instance(QObject* parent) {
    // Recreated if the shared client has been destroyed; the parent is used only when one is
    // created.
    static QPointer<pHttpRequest> shared;
    if (!shared)
        shared = new pHttpRequest(parent);
    return shared;
}

pHttpRequest::pHttpRequest(QObject* parent)
    : HttpClient(parent)
    , consoleBase(withTrailingSlash(readSetting(Setting::ConsoleBase).toString()))
    , makerBase(withTrailingSlash(readSetting(Setting::MakerBase).toString())) {
    // Every finished operation, including the host and proxy steps, reaches the slot; the lookup
    // in pending skips the ones that are not requests of ours.
    connect(this, &HttpClient::requestFinished, this, &pHttpRequest::requestFinished);
    // The settings are in seconds; 0 stays 0, meaning no deadline.
    setDeadlines(readSetting(Setting::RequestDeadline).toInt() * 1000,
                 readSetting(Setting::DownloadDeadline).toInt() * 1000);
}

namespace {

// The arguments a slot takes for each reply kind, as the meta-object system writes them.
const char* replyArguments(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Settings:
        return "(QSettings*,bool)";
    case ReplyKind::FileName:
        return "(QString,bool)";
    case ReplyKind::Bytes:
        return "(QByteArray,bool)";
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

} // namespace

bool pHttpRequest::canDeliver(const QObject* receiver, const char* member, ReplyKind kind) {
    // Without a receiver or member the reply is dropped, so there is nothing to check.
    if (!receiver || !member || !*member)
        return true;
    const char* arguments = replyArguments(kind);
    if (!arguments)
        return false;
    // For member "onReply" and Bytes this looks up "onReply(QByteArray,bool)"; indexOfMethod needs
    // the normalized form.
    const QByteArray wanted = QByteArray(member) + arguments;
    const QByteArray signature = QMetaObject::normalizedSignature(wanted.constData());
    return receiver->metaObject()->indexOfMethod(signature.constData()) >= 0;
}

int pHttpRequest::request(QObject* receiver, const char* member, const QUrl& url,
                          const QString& method, ReplyKind replyKind) {
    if (!canDeliver(receiver, member, replyKind)) {
        const char* arguments = replyArguments(replyKind);
        qWarning("Request for %s refused: %s has no slot %s%s", qPrintable(url.toDisplayString()),
                 receiver->metaObject()->className(), member,
                 arguments ? arguments : " (unknown reply kind)");
        return -1;
    }
    // Queued before every request, so each one follows the proxy settings as they are when it is
    // asked for.
    const ProxySettings proxy = proxySettings();
    if (proxy.enabled)
        setProxy(proxy.host, proxy.port, proxy.login, proxy.password);
    else // a proxy switched off in the settings must not go on being used
        setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    setHost(url.host(), https ? ConnectionModeHttps : ConnectionModeHttp,
            quint16(url.port(https ? 443 : 80)));

    // The URL is stored in pending as sent, tokens included.
    const QUrl target = takesSessionTokens(url) ? withSessionTokens(url) : url;
    HttpRequestHeader header(method, requestTarget(target));
    // HttpClient sends header values as given, so Host is set here from the URL.
    header.setValue(QStringLiteral("Host"), hostHeader(url));
    // No request made here carries a body.
    header.setContentLength(0);

    // Parented to this client, so a file whose reply is never delivered goes with the client.
    auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/Kivano"), this);
    if (!file->open())
        qWarning("Cannot create a temporary file for a reply: %s", qPrintable(file->errorString()));

    // A reply read as a file may be a large one (the program's update).
    const int id = replyKind == ReplyKind::FileName ? download(header, file)
                                                    : HttpClient::request(header, {}, file);
    // HttpClient ids are always above zero, so this key cannot collide with the refusal value -1.
    pending.insert(id, PendingRequest{receiver, QByteArray(member), target, file, replyKind});
    return id;
}

void pHttpRequest::login(QObject* receiver, const char* member, QString userName,
                         QString password) {
    // If either is missing both come from the identity, so a user name given without a password is
    // replaced too.
    if (userName.isEmpty() || password.isEmpty()) {
        const OrvaneAccount identity = currentIdentity();
        userName = identity.userName;
        password = identity.password;
    }
    // Each value is percent-encoded on its own so that "+", "&", "=", "%", "#" or a space in a
    // password reach the console as typed.
    const QUrl base(readSetting(Setting::ConsoleLoginUrl).toString());
    QByteArray encoded = base.toEncoded(QUrl::RemoveFragment);
    encoded += base.hasQuery() ? "&login=" : "?login=";
    encoded += QUrl::toPercentEncoding(userName) + "&pass=" + QUrl::toPercentEncoding(password);
    const int id = request(receiver, member, QUrl::fromEncoded(encoded), QStringLiteral("GET"),
                           ReplyKind::Settings);
    // A refused request (-1) is not recorded as a login.
    if (id > 0)
        loginIds.insert(id);
}

void pHttpRequest::login(QObject* receiver, const char* member, QString userName) {
    login(receiver, member, userName, QString());
}

void pHttpRequest::login(QObject* receiver, const char* member) {
    login(receiver, member, QString(), QString());
}

bool pHttpRequest::isLoginUrl(const QUrl& url) const {
    // Read on each call, so a changed setting takes effect at once.
    const QUrl loginUrl(readSetting(Setting::ConsoleLoginUrl).toString());
    return comparableUrl(url) == comparableUrl(loginUrl);
}

// The console's tokens are the subscriber's session: they go to the console's pages and its
// mailbox creation page, never to the login page itself nor to any other host.
bool pHttpRequest::takesSessionTokens(const QUrl& url) const {
    // Checked first, so the login page never gets tokens even if it lies under the console base.
    if (isLoginUrl(url))
        return false;
    const QUrl mailboxCreation(readSetting(Setting::MailboxCreationUrl).toString());
    if (comparableUrl(url) == comparableUrl(mailboxCreation))
        return true;
    return isUnder(url, QUrl(consoleBase));
}

bool pHttpRequest::isUnder(const QUrl& url, const QUrl& base) {
    const auto port = [](const QUrl& address) {
        const bool https =
            address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        return address.port(https ? 443 : 80);
    };
    if (!url.isValid() || !base.isValid() || url.host().isEmpty() ||
        url.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0 ||
        url.host().compare(base.host(), Qt::CaseInsensitive) != 0 || port(url) != port(base))
        return false;
    // Resolving "." and ".." first keeps "/console/../admin" from passing as under "/console/".
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    QString folder = base.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // "/consoleX" does not start with "/console/"; the second test admits the folder itself
    // written without its slash, "/console".
    return path.startsWith(folder) || path + u'/' == folder;
}

QUrl pHttpRequest::withSessionTokens(const QUrl& url) const {
    // Tokens already in the URL are kept, not duplicated or overwritten.
    const QUrlQuery present(url);
    // The query is extended in encoded form so its existing escapes stay as they were: "a=1" with
    // id "x y" becomes "a=1&id=x%20y".
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    const auto add = [&query](const char* key, const QString& value) {
        if (!query.isEmpty() && !query.endsWith('&'))
            query += '&';
        query += key + ('=' + QUrl::toPercentEncoding(value));
    };
    if (!present.hasQueryItem(QStringLiteral("id")) && !sessionId.isEmpty())
        add("id", sessionId);
    if (!present.hasQueryItem(QStringLiteral("idt")) && !sessionIdt.isEmpty())
        add("idt", sessionIdt);
    // No query at all means no tokens to add and none present, so the URL is returned unchanged.
    if (query.isEmpty())
        return url;
    QUrl result = url;
    result.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return result;
}

// Every login reply sets the tokens and is judged on its own: it fails unless it is a 302 carrying
// both. Windows that logged in while another login was in flight each get their own outcome, and
// the pages each one asks for next carry the tokens its own login brought.
bool pHttpRequest::readLoginReply(const HttpResponseHeader& response, const QUrl& url, bool error) {
    // Cleared first, so a failed login leaves no tokens and later console requests go without
    // them.
    sessionId.clear();
    sessionIdt.clear();
    if (!error && response.statusCode() == 302) {
        // Location may be relative; it is resolved against the login URL before its query is read.
        const QUrl location =
            url.resolved(QUrl(response.value(QStringLiteral("location")), QUrl::TolerantMode));
        const QUrlQuery query(location);
        sessionId = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        sessionIdt = query.queryItemValue(QStringLiteral("idt"), QUrl::FullyDecoded);
    }
    return error || sessionId.isEmpty() || sessionIdt.isEmpty();
}

void pHttpRequest::requestFinished(int id, bool error) {
    // Ids of host and proxy operations, and of requests not made through this class, are not in
    // pending.
    const auto found = pending.constFind(id);
    if (found == pending.constEnd())
        return;
    // Copied because slots run below may queue new requests and change the hash.
    const PendingRequest entry = *found;
    const HttpResponseHeader response = lastResponse();
    // remove() returns true only for a login id, and then the login's own verdict replaces the
    // error flag.
    if (loginIds.remove(id))
        error = readLoginReply(response, entry.url, error);
    // HttpClient treats statuses as replies, so a 404 is turned into a failure here.
    if (response.statusCode() == 404)
        error = true;

    if (entry.device) {
        entry.device->flush();
        entry.device->seek(0);
    }
    // A slot connected to customRequestFinished, or the delivered slot, may destroy this client;
    // after that no member may be touched.
    QPointer<pHttpRequest> self(this);
    emit customRequestFinished(id, error, entry.device);
    if (!self)
        return;
    // Rewound again because listeners of customRequestFinished may have read the body.
    if (entry.device)
        entry.device->seek(0);
    deliver(entry, error);
    if (!self)
        return;
    // The temporary file is removed once delivery returns.
    delete entry.device;
    pending.remove(id);
}

void pHttpRequest::deliver(const PendingRequest& entry, bool error) {
    QObject* receiver = entry.receiver;
    // A vanished receiver or an empty member means nobody wants the reply.
    if (!receiver || entry.member.isEmpty())
        return;
    const char* member = entry.member.constData();
    const QString fileName = entry.device ? entry.device->fileName() : QString();
    bool invoked = false;
    switch (entry.replyKind) {
    case ReplyKind::Settings: {
        // The QSettings object lives only for the duration of this call.
        const auto settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
        invoked = QMetaObject::invokeMethod(receiver, member, Qt::AutoConnection,
                                            Q_ARG(QSettings*, settings.get()), Q_ARG(bool, error));
        break;
    }
    case ReplyKind::FileName:
        invoked = QMetaObject::invokeMethod(receiver, member, Qt::AutoConnection,
                                            Q_ARG(QString, fileName), Q_ARG(bool, error));
        break;
    case ReplyKind::Bytes: {
        // Reads from the start, where requestFinished left the device.
        const QByteArray bytes = entry.device ? entry.device->readAll() : QByteArray();
        invoked = QMetaObject::invokeMethod(receiver, member, Qt::AutoConnection,
                                            Q_ARG(QByteArray, bytes), Q_ARG(bool, error));
        break;
    }
    }
    // invokeMethod fails if the receiver no longer has a matching slot or the arguments cannot be
    // passed.
    if (!invoked)
        qWarning("Cannot deliver a reply to %s::%s", receiver->metaObject()->className(), member);
}
