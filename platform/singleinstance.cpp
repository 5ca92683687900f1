/*
 * Keeps one running copy per key. The constructor derives a socket name from the user and a hash
 * of the key, and a lock-file path in the runtime folder. acquire() either takes the lock and
 * listens on the socket, or connects to the copy holding the lock and writes a raise line. The
 * listening copy emits raiseRequested for incoming data that contains the word, and nothing
 * listens until acquire() has taken the lock.
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray kRaise = "raise\n";

QString runtimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temporary folder when the platform reports no runtime folder.
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent) {
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The user name keeps different users' copies apart; only the first 16 hex digits of the key's
    // SHA-1 go into the name.
    name = QStringLiteral("kivano-%1-%2")
               .arg(QString::fromLatin1(qgetenv("USER")), QString::fromLatin1(digest.left(16)));
    lockPath = runtimeFolder() + u'/' + name + QStringLiteral(".lock");
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    lock = std::make_unique<QLockFile>(lockPath);
    // A lock whose owner died is detected as stale and taken over.
    if (lock->tryLock(200)) {
        QLocalServer::removeServer(name); // a socket left by a crashed copy
        // Limits the socket to the same user.
        server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server.listen(name))
            qWarning("Single instance: cannot listen on %s: %s", qPrintable(name),
                     qPrintable(server.errorString()));
        return true;
    }
    // The lock that was not obtained is dropped, so that lock only ever holds a lock this copy
    // owns.
    lock.reset();
    if (!askRunningCopyToRaise())
        qWarning("Another Kivano is running but did not answer");
    return false;
}

bool SingleInstance::askRunningCopyToRaise() {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(kRaise);
    // Success means the raise line was written within two seconds; no reply is awaited.
    const bool written = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::serveConnection() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Each readyRead looks only at the bytes read in that call and compares them without
            // the line break, so any chunk containing "raise" emits the signal.
            if (socket->readAll().contains(kRaise.trimmed()))
                emit raiseRequested();
        });
    }
}
