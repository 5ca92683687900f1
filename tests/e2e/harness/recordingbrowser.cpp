/*
 * Writes its own xdg-open script into a temporary folder and runs a local HTTP proxy that every
 * browser the script starts must use. The constructor fills the script's placeholders with the
 * folder, the path of chromium and the proxy's port, and installFor puts the script's folder first
 * on the program's PATH. Each browser connection goes through accept, then readRequest until head
 * and body are whole, then forward, which records an Exchange and relays the request to a loopback
 * server, then finish, which fills in status and body and relays the answer. opened and closeAll
 * read the log and pid files that the script appends to.
 */
#include "recordingbrowser.h"

#include "kivanoprocess.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

namespace e2e {

namespace {

// Both names are appended to the temporary folder's path, and the opener script writes to these
// same two names, so they must stay in step with it.
const QString kOpenedLog = QStringLiteral("/opened.log");
const QString kBrowserPids = QStringLiteral("/browsers.pid");

// The opener: one line per address ("<ms> <address>"), then a browser in a session of its own
// (its process group id is its pid), ended by `timeout` should the test program die first.
// Chromium's background services are off; its profile, caches and temporary files stay in a
// folder of its own inside the test's.
const char kOpener[] = R"sh(#!/bin/sh
root='@ROOT@'
echo "$(date +%s%3N) $1" >> "$root/opened.log"
profile=$(mktemp -d "$root/browser.XXXXXX")
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox   # Chromium refuses its sandbox to root
HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_CACHE_HOME="$profile/cache" \
TMPDIR="$profile" setsid timeout -k 5 300 '@CHROMIUM@' --headless $sandbox --disable-gpu \
    --no-first-run --no-default-browser-check --disable-dev-shm-usage \
    --disable-background-networking --disable-component-update --disable-sync \
    --disable-default-apps --disable-extensions --no-pings --metrics-recording-only \
    --proxy-server=http://127.0.0.1:@PORT@ --proxy-bypass-list='<-loopback>' \
    --user-data-dir="$profile" "$1" > "$profile/output.log" 2>&1 < /dev/null &
echo $! >> "$root/browsers.pid"
)sh";

// Only a host spelled localhost or a literal loopback address passes. Any other name is refused,
// because QHostAddress does not resolve names: a host it cannot parse gives a null address, which
// is not loopback.
bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// A head's lines without the hop-by-hop headers, which the proxy sets itself.
QList<QByteArray> endToEndLines(const QByteArray& head) {
    // Lines are split on \n and trimmed, which also strips each trailing \r. A line is dropped
    // only when it is empty or when the lowered text before its first colon is one of the three
    // hop-by-hop names. The request or status line never matches, so it stays first.
    QList<QByteArray> kept;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const QByteArray name = trimmed.left(trimmed.indexOf(':')).toLower();
        if (trimmed.isEmpty() || name == "connection" || name == "proxy-connection" ||
            name == "keep-alive")
            continue;
        kept.append(trimmed);
    }
    return kept;
}

// Only the first Content-Length line counts. With none, the result is 0, and toLongLong also gives
// 0 for an unreadable value, so such a message is taken as bodiless. For example, "Content-Length:
// 12" yields 12.
qsizetype contentLength(const QList<QByteArray>& headLines) {
    for (const QByteArray& line : headLines) {
        if (line.toLower().startsWith("content-length:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return 0;
}

// An answer whose body is all there by its length or its last chunk.
bool isWholeAnswer(const QByteArray& answer) {
    // With no blank line ending the head, nothing can be judged yet.
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = endToEndLines(answer.left(headEnd));
    const QByteArray body = answer.mid(headEnd + 4);
    // The first framing header found decides. A chunked answer is whole once its body ends with
    // the zero-size last chunk, and a sized one once the body holds at least that many bytes:
    // Content-Length: 5 with 5 body bytes is whole. With neither header this returns false, and
    // the answer is finished only when the server closes or fails.
    for (const QByteArray& line : lines) {
        const QByteArray lower = line.toLower();
        if (lower.startsWith("transfer-encoding:") && lower.contains("chunked"))
            return body.endsWith("0\r\n\r\n");
        if (lower.startsWith("content-length:"))
            return body.size() >= contentLength(lines);
    }
    return false;
}

} // namespace

// State for one browser connection. It is created in accept and deleted when the client
// disconnects, while forward sets the upstream socket and the index into recorded.
struct RecordingBrowser::Connection {
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    QByteArray request;
    QByteArray answer;
    qsizetype index = -1; // in `recorded`
    // Set once anything has been written back to the client (a refusal, a 502 or the relayed
    // answer), so later reads and a second finish are ignored.
    bool finished = false;
};

RecordingBrowser::RecordingBrowser() {
    connect(&proxy, &QTcpServer::newConnection, this, &RecordingBrowser::accept);
    // If the folder or the listen fails, the script is never written, and isReady reports false.
    if (!folder.isValid() || !proxy.listen(QHostAddress::LocalHost))
        return;
    QDir(folder.path()).mkpath(QStringLiteral("bin"));
    QFile opener(folder.path() + QStringLiteral("/bin/xdg-open"));
    if (!opener.open(QIODevice::WriteOnly))
        return;
    // Calling listen with no port lets the system choose a free one, so the port written into the
    // script is read back from the server.
    QByteArray script(kOpener);
    script.replace("@ROOT@", QFile::encodeName(folder.path()))
        .replace("@CHROMIUM@",
                 QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("chromium"))))
        .replace("@PORT@", QByteArray::number(proxy.serverPort()));
    opener.write(script);
    opener.close();
    // Without the execute bit the program could not run the script as xdg-open from its PATH.
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

RecordingBrowser::~RecordingBrowser() {
    // This runs before the members are destroyed, so the pid file can still be read from the
    // temporary folder.
    closeAll();
}

bool RecordingBrowser::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty();
}

bool RecordingBrowser::isReady() const {
    return proxy.isListening() && QFile::exists(folder.path() + QStringLiteral("/bin/xdg-open"));
}

// This only sets an environment variable of the process object, so it takes effect when the
// program is next started.
void RecordingBrowser::installFor(KivanoProcess& program) const {
    program.setEnvironment(QStringLiteral("PATH"),
                           folder.path() + QStringLiteral("/bin:") + qEnvironmentVariable("PATH"));
}

QList<RecordingBrowser::Opened> RecordingBrowser::opened() const {
    QList<Opened> all;
    QFile log(folder.path() + kOpenedLog);
    if (!log.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            all.append({line.left(space).toLongLong(), QString::fromUtf8(line.mid(space + 1))});
    }
    return all;
}

void RecordingBrowser::closeAll() {
    QFile pids(folder.path() + kBrowserPids);
    if (!pids.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> groups = pids.readAll().split('\n');
    pids.close();
    // The file is removed before any signal is sent, so a later call only ends browsers opened
    // after this one.
    pids.remove();
    for (const QByteArray& group : groups) {
        // Each pid was started through setsid and leads its own group, so -leader signals the
        // whole group. A blank line gives 0 and is skipped, as is a group the kill cannot reach.
        const pid_t leader = pid_t(group.trimmed().toInt());
        if (leader <= 0 || ::kill(-leader, SIGTERM) != 0)
            continue;
        // A group whose processes have all gone (or wait to be reaped) is done.
        const auto gone = [leader] {
            // A missing stat file means the leader has been reaped. "Z" right after the closing
            // parenthesis of its name means it is a zombie.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(leader));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        };
        // qWaitFor keeps processing events while it polls, so the proxy can still serve a browser
        // that is shutting down. After 5 seconds the group gets SIGKILL.
        if (!QTest::qWaitFor(gone, 5000))
            ::kill(-leader, SIGKILL);
    }
}

void RecordingBrowser::accept() {
    // Drains every pending connection in one call. The disconnected handler owns the cleanup of
    // the sockets and of the Connection.
    while (QTcpSocket* client = proxy.nextPendingConnection()) {
        auto* connection = new Connection;
        connection->client = client;
        connect(client, &QTcpSocket::readyRead, this,
                [this, connection] { readRequest(connection); });
        connect(client, &QTcpSocket::disconnected, this, [connection] {
            // Dropping all of the socket's signal connections first means no lambda holding this
            // Connection can fire after the delete below.
            connection->client->disconnect();
            connection->client->deleteLater();
            if (connection->upstream) {
                connection->upstream->disconnect();
                connection->upstream->abort();
                connection->upstream->deleteLater();
            }
            delete connection;
        });
    }
}

void RecordingBrowser::readRequest(Connection* connection) {
    if (connection->index >= 0 || connection->finished)
        return; // one request per connection: the proxy closes it after the answer
    // Data accumulates until the blank line after the head and the announced body have both
    // arrived. A POST with Content-Length: 10 waits until at least 10 bytes follow the \r\n\r\n.
    connection->request += connection->client->readAll();
    const qsizetype headEnd = connection->request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray head = connection->request.left(headEnd);
    const qsizetype bodyLength = contentLength(endToEndLines(head));
    if (connection->request.size() - headEnd - 4 < bodyLength)
        return;
    forward(connection);
}

void RecordingBrowser::forward(Connection* connection) {
    const qsizetype headEnd = connection->request.indexOf("\r\n\r\n");
    QList<QByteArray> lines = endToEndLines(connection->request.left(headEnd));
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    Exchange exchange;
    exchange.method = requestLine.value(0);
    exchange.url = QUrl::fromEncoded(requestLine.value(1));
    exchange.body = connection->request.mid(headEnd + 4);
    // CONNECT tunnels and non-loopback hosts get a 403 here and are never recorded. Setting
    // finished makes readRequest ignore whatever else the client sends.
    if (exchange.method == "CONNECT" || !isLoopback(exchange.url)) {
        connection->finished = true;
        connection->client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
        connection->client->disconnectFromHost();
        return;
    }
    // The index is taken before the append, so it points at this exchange, whose status stays 0
    // until finish.
    connection->index = recorded.size();
    recorded.append(exchange);

    QByteArray target = exchange.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    if (target.isEmpty())
        target = "/";
    QByteArray outgoing = exchange.method + ' ' + target + ' ' + requestLine.value(2) + "\r\n";
    for (const QByteArray& line : std::as_const(lines))
        outgoing += line + "\r\n";
    // The client's hop-by-hop lines were left out above, and this asks the server to close after
    // its one answer.
    outgoing += "Connection: close\r\n\r\n" + exchange.body;

    connection->upstream = new QTcpSocket;
    QTcpSocket* upstream = connection->upstream;
    // The request is captured by value and written only once the socket has connected.
    connect(upstream, &QTcpSocket::connected, this,
            [upstream, outgoing] { upstream->write(outgoing); });
    // Servers may keep the connection open after a whole answer, whatever the request asked.
    connect(upstream, &QTcpSocket::readyRead, this, [this, upstream, connection] {
        connection->answer += upstream->readAll();
        if (isWholeAnswer(connection->answer))
            finish(connection);
    });
    // A close or an error also ends the exchange. When a whole answer has already called finish,
    // the finished flag turns these later calls into no-ops.
    connect(upstream, &QTcpSocket::disconnected, this, [this, connection] { finish(connection); });
    connect(upstream, &QTcpSocket::errorOccurred, this, [this, connection] { finish(connection); });
    // When the URL names no port, port(80) gives 80.
    upstream->connectToHost(exchange.url.host(), quint16(exchange.url.port(80)));
}

void RecordingBrowser::finish(Connection* connection) {
    if (connection->finished)
        return;
    connection->finished = true;
    // Picks up any bytes still buffered. If no complete head has arrived (for example, the server
    // refused the connection or closed without answering), the exchange is marked 502 and the
    // client gets a bare 502.
    connection->answer += connection->upstream->readAll();
    Exchange& exchange = recorded[connection->index];
    const qsizetype headEnd = connection->answer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        exchange.status = 502;
        connection->client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
        connection->client->disconnectFromHost();
        return;
    }
    const QList<QByteArray> lines = endToEndLines(connection->answer.left(headEnd));
    // The status is the second word of the status line, so "HTTP/1.1 200 OK" gives 200 and an
    // unreadable line gives 0.
    exchange.status = lines.value(0).split(' ').value(1).toInt();
    // The body is kept exactly as sent, so a chunked answer keeps its chunk framing. Its
    // Transfer-Encoding line is relayed along with it.
    exchange.answer = connection->answer.mid(headEnd + 4);
    QByteArray relayed;
    for (const QByteArray& line : lines)
        relayed += line + "\r\n";
    relayed += "Connection: close\r\n\r\n" + exchange.answer;
    connection->client->write(relayed);
    connection->client->disconnectFromHost();
}

} // namespace e2e
