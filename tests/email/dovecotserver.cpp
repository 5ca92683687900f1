/*
 * Builds and runs a real Dovecot IMAP server for one test inside a temporary folder. The
 * constructor picks the unprivileged account to run as, and addUser() only queues accounts.
 * start() then creates the passwd file with the Maildirs, an optional certificate and the
 * configuration, hands the tree to that account and launches the master. Every step shares the
 * folder, address, port and account fields, so addUser() must come before start(). The master pid
 * that waitUntilListening() reads is what stop() and the destructor later signal.
 */
#include "dovecotserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Upper bound in milliseconds for each helper process in run(), and also for the whole wait in
// waitUntilListening().
constexpr int kStartMs = 15000;

// Succeeds only when the file opened and every byte was written; an existing file is truncated
// first.
bool writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A port nobody listens on at this moment.
quint16 freePort(const QString& address) {
    // Binding to port 0 lets the system pick an unused port; the probe closes on return, leaving
    // the number for Dovecot to bind.
    QTcpServer probe;
    // Zero means the address could not be bound, which start() reports as an error.
    if (!probe.listen(QHostAddress(address), 0))
        return 0;
    return probe.serverPort();
}

// Runs a program to its end, waiting at most kStartMs; a timeout, a crash or a nonzero exit all
// count as failure and put stderr into error when asked. Stdout is copied only on success.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
         QString* error = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kStartMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed: ") +
                     QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// A minimal message with CRLF line ends and a blank line before the body; only the subject changes
// between messages.
QByteArray message(const QByteArray& subject) {
    return "From: test@orvane.example\r\nTo: boite@orvane.example\r\nSubject: " + subject +
           "\r\nDate: Mon, 7 Dec 2026 10:00:00 +0100\r\n\r\nBonjour.\r\n";
}

} // namespace

// QTemporaryDir replaces the XXXXXX with a unique name and removes the folder when the object is
// destroyed.
DovecotServer::DovecotServer(const QString& address, bool tls)
    : folder(QDir::tempPath() + QStringLiteral("/kivano-dovecot-XXXXXX"))
    , host(address)
    , tls(tls) {
    // Dovecot's login process refuses to run as root.
    const passwd* user = geteuid() == 0 ? getpwnam("nobody") : getpwuid(geteuid());
    // Without an account the run fields stay empty and start() fails before writing anything.
    if (user) {
        runUser = QString::fromLocal8Bit(user->pw_name);
        runUid = user->pw_uid;
        runGid = user->pw_gid;
        // The group name is needed for default_internal_group in the configuration.
        if (const group* primary = getgrgid(user->pw_gid))
            runGroup = QString::fromLocal8Bit(primary->gr_name);
    }
}

// stop() returns at once when no pid was read, so destroying a server that never started is fine.
DovecotServer::~DovecotServer() {
    stop();
}

// dovecot is searched for only in the two sbin folders, doveadm anywhere on PATH; writeUsers()
// needs doveadm to hash passwords.
bool DovecotServer::installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("dovecot"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("doveadm")).isEmpty();
}

void DovecotServer::addUser(const QString& login, const QString& password, int unseen, int seen) {
    // Only stored; start() writes the passwd line and the messages, so users added after start()
    // never reach the server.
    users.append({login, password, unseen, seen});
}

bool DovecotServer::start() {
    // isValid() is false when the temporary folder could not be created; an empty runUser or
    // runGroup means the constructor found no account.
    if (!folder.isValid() || runUser.isEmpty() || runGroup.isEmpty()) {
        error = QStringLiteral("no folder or no user to run Dovecot as");
        return false;
    }
    listenPort = freePort(host);
    if (listenPort == 0) {
        error = QStringLiteral("no free port on ") + host;
        return false;
    }
    // base receives the master's pid file, state its state files, mail the users' homes.
    for (const char* sub : {"base", "state", "mail"})
        QDir(folder.path()).mkpath(QLatin1String(sub));
    // The order matters: the configuration names files the earlier steps made, and
    // handOverFolder() must run last so its chown also covers them. Evaluation stops at the first
    // failure, whose step has already set error.
    if (!writeUsers() || (tls && !writeCertificate()) || !writeConfiguration() || !handOverFolder())
        return false;
    QStringList command{QStringLiteral("/usr/sbin/dovecot"), QStringLiteral("-c"),
                        path(QStringLiteral("dovecot.conf"))};
    // As root, runuser -u account -- starts the master as that account. Otherwise the first word
    // is taken off and run directly: /usr/sbin/dovecot with -c <folder>/dovecot.conf.
    if (geteuid() == 0)
        command = QStringList{QStringLiteral("-u"), runUser, QStringLiteral("--")} + command;
    // run() waits for this command to exit, so readiness is checked separately afterwards.
    if (!run(geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command, nullptr,
             &error))
        return false;
    return waitUntilListening();
}

bool DovecotServer::writeUsers() {
    QByteArray passwd;
    for (const User& user : std::as_const(users)) {
        QByteArray hash;
        // doveadm pw prints the hash with its scheme prefix and a newline, which trimmed() removes
        // below.
        if (!run(QStringLiteral("doveadm"),
                 {QStringLiteral("pw"), QStringLiteral("-s"), QStringLiteral("SHA512-CRYPT"),
                  QStringLiteral("-p"), user.password},
                 &hash, &error))
            return false;
        const QString home = path(QStringLiteral("mail/") + user.login);
        // Each line is login:hash:uid:gid::home, and every user gets the run account's uid and
        // gid, so the mail files belong to the account Dovecot runs as.
        passwd += user.login.toUtf8() + ':' + hash.trimmed() + ':' + QByteArray::number(runUid) +
                  ':' + QByteArray::number(runGid) + "::" + home.toUtf8() + '\n';
        QDir maildir(home + QStringLiteral("/Maildir"));
        for (const char* sub : {"new", "cur", "tmp"})
            maildir.mkpath(QLatin1String(sub));
        for (int i = 1; i <= user.unseen; ++i) {
            // Files in new/ carry no flags and count as unseen. Numbering from 1001 keeps the
            // names apart from the seen ones; i = 1 gives new/1001.M1001P1.kivano.
            if (!writeFile(maildir.filePath(QStringLiteral("new/%1.M%1P1.kivano").arg(1000 + i)),
                           message("Non lu " + QByteArray::number(i))))
                return false;
        }
        for (int i = 1; i <= user.seen; ++i) {
            // The :2,S suffix marks the message Seen. Both %1 take the same number, so i = 2 gives
            // cur/5002.M5002P2.kivano:2,S.
            if (!writeFile(
                    maildir.filePath(QStringLiteral("cur/%1.M%1P2.kivano:2,S").arg(5000 + i)),
                    message("Lu " + QByteArray::number(i))))
                return false;
        }
    }
    // The passwd file is written only once every user has succeeded.
    if (!writeFile(path(QStringLiteral("passwd")), passwd)) {
        error = QStringLiteral("cannot write the passwd file");
        return false;
    }
    return true;
}

bool DovecotServer::writeCertificate() {
    // Self-signed, unencrypted key, valid two days. The host is both the common name and an IP
    // subject alternative name, so it must be a literal IP address, and a client that trusts the
    // certificate accepts it for that address.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + host,
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:") + host,
                QStringLiteral("-keyout"), path(QStringLiteral("key.pem")), QStringLiteral("-out"),
                path(QStringLiteral("cert.pem"))},
               nullptr, &error);
}

bool DovecotServer::writeConfiguration() {
    const QString user = runUser;
    QString conf;
    conf += QStringLiteral("protocols = imap\nlisten = ") + host + u'\n';
    conf += QStringLiteral("base_dir = ") + path(QStringLiteral("base")) + u'\n';
    conf += QStringLiteral("state_dir = ") + path(QStringLiteral("state")) + u'\n';
    conf += QStringLiteral("log_path = ") + path(QStringLiteral("dovecot.log")) + u'\n';
    if (tls) {
        // The leading < makes Dovecot read the file's contents rather than take the path as the
        // value.
        conf += QStringLiteral("ssl = yes\nssl_cert = <") + path(QStringLiteral("cert.pem")) +
                QStringLiteral("\nssl_key = <") + path(QStringLiteral("key.pem")) + u'\n';
    } else {
        conf += QStringLiteral("ssl = no\n");
    }
    // first_valid_uid = 1 lets an ordinary account, such as the test's own, own mail.
    conf += QStringLiteral("auth_mechanisms = plain\nmail_location = maildir:~/Maildir\n"
                           "first_valid_uid = 1\n");
    // Internal and login processes all use the one run account, so no other system users are
    // needed.
    conf += QStringLiteral("default_internal_user = %1\ndefault_login_user = %1\n"
                           "default_internal_group = %2\n")
                .arg(user, runGroup);
    const QString passwd = path(QStringLiteral("passwd"));
    // The same file both checks passwords and gives each user's uid, gid and home.
    conf += QStringLiteral("passdb {\n  driver = passwd-file\n  args = %1\n}\n"
                           "userdb {\n  driver = passwd-file\n  args = %1\n}\n")
                .arg(passwd);
    // Plain imap listens on the chosen port, and imaps gets port 0. An empty chroot lets the login
    // process run without root.
    conf += QStringLiteral("service imap-login {\n  inet_listener imap {\n    address = %1\n"
                           "    port = %2\n  }\n  inet_listener imaps {\n    port = 0\n  }\n"
                           "  chroot =\n  user = %3\n}\n")
                .arg(host, QString::number(listenPort), user);
    conf += QStringLiteral("service anvil {\n  chroot =\n  user = %1\n}\n").arg(user);
    // Each remaining service runs as the same account.
    for (const char* service : {"auth", "auth-worker", "stats", "dict", "dict-async", "imap"})
        conf += QStringLiteral("service %1 {\n  user = %2\n}\n").arg(QLatin1String(service), user);
    if (!writeFile(path(QStringLiteral("dovecot.conf")), conf.toUtf8())) {
        error = QStringLiteral("cannot write dovecot.conf");
        return false;
    }
    return true;
}

// The folder belongs to the user Dovecot runs as.
bool DovecotServer::handOverFolder() {
    // Without root, the run account is the current user, who already owns the folder.
    if (geteuid() != 0)
        return true;
    // Mode 755 on the top folder lets other accounts pass through it.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther);
    // Gives every file made so far, passwd and key included, to the run account by numeric
    // uid:gid.
    return run(
        QStringLiteral("chown"),
        {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(runUid).arg(runGid), folder.path()},
        nullptr, &error);
}

bool DovecotServer::waitUntilListening() {
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
        QFile pidFile(path(QStringLiteral("base/master.pid")));
        // base/master.pid appears once the master runs. It is read only once and kept for stop().
        if (masterPid == 0 && pidFile.open(QIODevice::ReadOnly))
            masterPid = pidFile.readAll().trimmed().toLongLong();
        QTcpSocket probe;
        probe.connectToHost(host, listenPort);
        // A connection alone is not enough: the server must greet with * OK. The probe then logs
        // out so that no session stays open.
        if (probe.waitForConnected(500) && probe.waitForReadyRead(2000) &&
            probe.readLine().startsWith("* OK")) {
            probe.write("x LOGOUT\r\n");
            probe.waitForBytesWritten(500);
            // Readiness needs both the greeting and a known pid, since stop() has nothing to
            // signal without the pid.
            if (masterPid != 0)
                return true;
        }
        QThread::msleep(100);
    }
    // On timeout the log so far explains the failure.
    error = QStringLiteral("Dovecot did not start: ") + QString::fromUtf8(log());
    return false;
}

void DovecotServer::stop() {
    // Zero means never started or already stopped, so a second call returns at once.
    if (masterPid <= 0)
        return;
    const pid_t pid = pid_t(masterPid);
    // Cleared before signalling, so even a failed kill leaves the object stopped.
    masterPid = 0;
    if (::kill(pid, SIGTERM) != 0)
        return;
    const QDeadlineTimer deadline(10000);
    // Signal 0 only tests that the pid still exists. Polling waits up to 10 s for the master to
    // exit before the folder is removed.
    while (::kill(pid, 0) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
}

QSslCertificate DovecotServer::certificate() const {
    QFile file(path(QStringLiteral("cert.pem")));
    // Without TLS cert.pem was never written, and a null certificate comes back.
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    return QSslCertificate(file.readAll(), QSsl::Pem);
}

QByteArray DovecotServer::log() const {
    QFile file(path(QStringLiteral("dovecot.log")));
    // Empty while no log has been written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists new/ then cur/, each sorted by name, as sub/name. Maildir flags live in cur/ file names,
// so two calls compare equal only if no message was added, moved or reflagged.
QStringList DovecotServer::mailFiles(const QString& login) const {
    QStringList files;
    for (const char* sub : {"new", "cur"}) {
        const QDir dir(path(QStringLiteral("mail/%1/Maildir/%2").arg(login, QLatin1String(sub))));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files.append(QLatin1String(sub) + u'/' + name);
    }
    return files;
}
