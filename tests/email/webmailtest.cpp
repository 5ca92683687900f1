/*
 * Helpers that talk to this process's local servers and open addresses in place of a user's
 * browser. exchange sends one raw request over TCP and keeps reading until the server closes the
 * connection or an error occurs, then splits the answer into head and body. getRequest builds the
 * request a browser would send, and hiddenValue reads a field from a log-in page. While a
 * ChromiumOpener exists it is the http URL handler, and it starts a separate headless Chromium for
 * each address it is given.
 */
#include "webmailtest.h"

#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

// The request is written only once the socket connects. A refused connection ends through
// errorOccurred with connected still false. A server that never closes makes this return an empty
// RawAnswer after 10 s. The status is the second space-separated field, so "HTTP/1.1 404 Not
// Found" gives 404. An answer with no blank line after its head keeps only connected.
RawAnswer exchange(quint16 port, const QByteArray& request) {
    RawAnswer answer;
    QTcpSocket socket;
    QByteArray received;
    bool ended = false;
    QObject::connect(&socket, &QAbstractSocket::connected, &socket, [&] {
        answer.connected = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QIODevice::readyRead, &socket,
                     [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, [&] { ended = true; });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [&] { ended = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return ended; }, 10000))
        return {};
    // Picks up bytes that arrived together with the disconnect and were not yet read in readyRead.
    received += socket.readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    answer.head = received.left(end);
    answer.body = received.mid(end + 4);
    answer.status = answer.head.split(' ').value(1).toInt();
    return answer;
}

// Only the fully encoded path is sent, so any query or fragment of url is dropped. Host is written
// as host:port exactly as the address gives them.
QByteArray getRequest(const QUrl& url) {
    return "GET " + url.path(QUrl::FullyEncoded).toLatin1() +
           " HTTP/1.1\r\nHost: " + url.host().toLatin1() + ':' + QByteArray::number(url.port()) +
           "\r\nUser-Agent: test\r\nAccept: */*\r\n\r\n";
}

// Matches only the exact attribute order the page writes (type, name, value) and takes the first
// match. It returns the text still escaped, up to the next double quote, or "(absent)" when no
// such field exists.
QByteArray hiddenValue(const QByteArray& page, const QByteArray& name) {
    const QByteArray start = "<input type=\"hidden\" name=\"" + name + "\" value=\"";
    const qsizetype at = page.indexOf(start);
    if (at < 0)
        return "(absent)";
    const qsizetype from = at + start.size();
    return page.mid(from, page.indexOf('"', from) - from);
}

// From here on, every http address opened through QDesktopServices goes to open() instead of the
// desktop's browser.
ChromiumOpener::ChromiumOpener() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

// The handler is removed first so no further browser starts. Each process then gets up to 10 s to
// end after being killed.
ChromiumOpener::~ChromiumOpener() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    for (QProcess* browser : std::as_const(browsers)) {
        browser->kill();
        browser->waitForFinished(10000);
    }
}

QString ChromiumOpener::program() {
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// Each call records url and starts a new process. Its profile folder is named after the number of
// browsers started so far: "0", "1" and so on.
void ChromiumOpener::open(const QUrl& url) {
    urls.append(url);
    // Two instances sharing a profile would hand the address to each other.
    const QString profile = profiles.filePath(QString::number(browsers.size()));
    QDir().mkpath(profile);
    QStringList arguments{
        QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
        QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-dev-shm-usage"),
        // Only the pages of the test: no update, sync or other service calls.
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-default-apps"), QStringLiteral("--no-pings"),
        QStringLiteral("--user-data-dir=") + profile};
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox"); // Chromium refuses its sandbox to root
    arguments << url.toString(QUrl::FullyEncoded);
    auto* browser = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG folders point into the profile, so the browser's own files stay out of the
    // test's home.
    environment.insert(QStringLiteral("HOME"), profile);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
    browser->setProcessEnvironment(environment);
    browser->setStandardOutputFile(QProcess::nullDevice());
    browser->setStandardErrorFile(profile + QStringLiteral("/stderr.log"));
    // The start is asynchronous, and a failure to start is not checked here.
    browser->start(program(), arguments);
    browsers.append(browser);
}
