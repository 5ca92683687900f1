// A separate process for the password tests: what the settings file holds must be read back
// by a new process, not from the cache of the process that wrote it.
//   kivano_password_probe write HEX...   stores each password (UTF-16 code units, hex) as a
//                                         mailbox, and the first one as the proxy password
//   kivano_password_probe read            prints the mailboxes' passwords, then the proxy's,
//                                         one a line, in the same hex form

#include "accounts.h"
#include "options.h"
#include "settings.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QString fromHex(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

QString toHex(const QString& text) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2).toHex());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QStringLiteral("write")) {
        for (qsizetype i = 1; i < arguments.size(); ++i)
            saveMailAccount(QStringLiteral("m%1").arg(i), fromHex(arguments.at(i)),
                            QStringLiteral("imap"));
        writeSetting(Setting::ProxyPassword, storedPassword(fromHex(arguments.value(1))));
        Options::instance()->sync();
        return Options::instance()->status() == QSettings::NoError ? 0 : 1;
    }
    if (arguments.value(0) == QStringLiteral("read")) {
        QTextStream out(stdout);
        for (const MailAccount& account : mailAccounts())
            out << toHex(account.password) << '\n';
        out << toHex(proxySettings().password) << '\n';
        return 0;
    }
    return 2;
}
