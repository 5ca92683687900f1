// A stand-in for the media player in the recorder's tests. It appends its arguments as one JSON
// line to $FAKE_PLAYER_LOG, writes MPEG-TS-looking bytes into the file of its "--sout" chain,
// and ends on "quit" over its "--rc-host" port. FAKE_PLAYER_MODE changes its behaviour:
//   stubborn  ignores "quit" and SIGTERM (only a kill ends it)
//   spew      writes 1 MB to standard error first (an unread pipe would stall it)
//   empty     writes nothing into the file
//   refuse    says why on standard error and ends at once with exit code 1

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// The file named by dst="…" in a stream-output chain, backslash escapes undone.
QString destination(const QString& chain) {
    const qsizetype start = chain.indexOf(QLatin1String("dst=\""));
    if (start < 0)
        return {};
    QString file;
    for (qsizetype i = start + 5; i < chain.size(); ++i) {
        const QChar c = chain.at(i);
        if (c == u'\\' && i + 1 < chain.size()) {
            file += chain.at(++i);
        } else if (c == u'"') {
            break;
        } else {
            file += c;
        }
    }
    return file;
}

QString valueAfter(const QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QByteArray mode = qgetenv("FAKE_PLAYER_MODE");

    QFile log(QString::fromLocal8Bit(qgetenv("FAKE_PLAYER_LOG")));
    if (log.open(QIODevice::Append))
        log.write(
            QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) +
            '\n');
    log.close();

    if (mode == "refuse") {
        std::fputs("\nVLC refuses <this> & that.\nSecond line.\n", stderr);
        return 1;
    }
    if (mode == "stubborn")
        std::signal(SIGTERM, SIG_IGN);
    if (mode == "spew") {
        const QByteArray noise(1024 * 1024, 'x');
        std::fwrite(noise.constData(), 1, size_t(noise.size()), stderr);
        std::fflush(stderr);
    }

    QFile output(destination(valueAfter(arguments, QStringLiteral("--sout"))));
    QTimer writer;
    if (mode != "empty" && !output.fileName().isEmpty() && output.open(QIODevice::WriteOnly)) {
        QObject::connect(&writer, &QTimer::timeout, &output, [&output] {
            output.write(QByteArray(188, '\0').replace(0, 1, "\x47"));
            output.flush();
        });
        writer.start(50);
    }

    QTcpServer control;
    const QString host = valueAfter(arguments, QStringLiteral("--rc-host"));
    if (!host.isEmpty()) {
        control.listen(QHostAddress::LocalHost, quint16(host.section(u':', -1).toUInt()));
        QObject::connect(&control, &QTcpServer::newConnection, &app, [&] {
            QTcpSocket* socket = control.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, mode] {
                if (socket->readAll().contains("quit\n") && mode != "stubborn")
                    QCoreApplication::quit();
            });
        });
    }
    return app.exec();
}
