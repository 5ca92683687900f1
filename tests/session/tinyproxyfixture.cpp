/*
 * Runs a real tinyproxy process as a loopback test proxy. start() writes a configuration into a
 * private temporary folder and launches tinyproxy on it, retrying on fresh ports. It reports
 * success only once the port accepts a TCP connection, and errorString() keeps the reason of the
 * last failure. The destructor stops the process, and log() reads the log file named in the
 * configuration.
 */
#include "tinyproxyfixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

quint16 freeLoopbackPort() {
    QTcpServer probe;
    // The probe closes when it goes out of scope, freeing the port for tinyproxy. The function
    // returns 0 when no bind is possible.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

TinyProxyFixture::~TinyProxyFixture() {
    if (process.state() == QProcess::NotRunning)
        return;
    // Terminate first, and kill only if the process has not exited within 3 s.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QString TinyProxyFixture::executable() {
    const QStringList extra{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                            QStringLiteral("/usr/local/bin")};
    // The PATH search comes first; the listed folders are tried only when it finds nothing.
    QString found = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), extra)
                           : found;
}

bool TinyProxyFixture::start(const QString& user, const QString& password) {
    if (!dir.isValid()) {
        why = QStringLiteral("no temporary folder");
        return false;
    }
    // The free port may be taken between the probe and tinyproxy's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each failed attempt overwrites why, so only the last reason is kept.
        if (startOnce(freeLoopbackPort(), user, password))
            return true;
    }
    return false;
}

bool TinyProxyFixture::startOnce(quint16 port, const QString& user, const QString& password) {
    const QString exe = executable();
    if (exe.isEmpty()) {
        why = QStringLiteral("tinyproxy is not installed");
        return false;
    }
    QByteArray config = "Port " + QByteArray::number(port) +
                        "\n"
                        "Listen 127.0.0.1\n"
                        "Allow 127.0.0.1\n"
                        "Timeout 30\n"
                        "MaxClients 20\n"
                        "LogLevel Info\n"
                        "ViaProxyName \"kivano-test-proxy\"\n"
                        "LogFile \"" +
                        QFile::encodeName(dir.filePath(QStringLiteral("tinyproxy.log"))) + "\"\n";
    // BasicAuth is written only for a non-empty user; the password may be empty.
    if (!user.isEmpty())
        config += "BasicAuth " + user.toUtf8() + ' ' + password.toUtf8() + '\n';
    QFile file(dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config) < 0) {
        why = QStringLiteral("cannot write the configuration: ") + file.errorString();
        return false;
    }
    file.close();

    // Merged channels let readAll() below return tinyproxy's error output together with its
    // standard output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -d keeps tinyproxy in the foreground, so this QProcess owns it and can stop it.
    process.start(exe, {QStringLiteral("-d"), QStringLiteral("-c"), file.fileName()});
    if (!process.waitForStarted(5000)) {
        why = QStringLiteral("tinyproxy did not start: ") + process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(5000);
    // Polls for up to 5 s: each try waits at most 200 ms, followed by a 20 ms pause. The loop ends
    // early if tinyproxy exits.
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200)) {
            listenPort = port;
            return true;
        }
        QThread::msleep(20);
    }
    why =
        QStringLiteral("tinyproxy is not listening: ") + QString::fromLocal8Bit(process.readAll());
    // Killing the process leaves the same QProcess free for the next attempt in start().
    process.kill();
    process.waitForFinished(3000);
    return false;
}

QString TinyProxyFixture::log() const {
    QFile file(dir.filePath(QStringLiteral("tinyproxy.log")));
    // Empty until tinyproxy has written its log file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
