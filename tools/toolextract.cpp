/*
 * Builds the tools' extract kinds. Each kind pairs a name and a help text with a function that
 * turns a saved file's bytes into a JSON view. netdev parses the file into interface counters and
 * shows them with the monitor's totals. The bulletin kinds give the HTML a pane of the network
 * window would receive, keyed by that pane's name.
 */
#include "toolextract.h"

#include "bulletin.h"

#include <QJsonArray>

namespace {

ExtractKind fileKind(const char* name, const char* help,
                     std::function<QJsonObject(const QByteArray&)> view) {
    ExtractKind kind;
    kind.name = QString::fromLatin1(name);
    kind.help = QString::fromUtf8(help);
    kind.viewOfFile = std::move(view);
    return kind;
}

ExtractKind bulletinKind(const char* name, const char* help, const char* pane) {
    // Every pane name passed in is a string literal, so the captured pointer stays valid after the
    // call.
    return fileKind(name, help, [pane](const QByteArray& bytes) {
        return bulletinView(QString::fromLatin1(pane), bytes);
    });
}

} // namespace

QJsonObject netDevView(const QList<platform::InterfaceCounters>& interfaces) {
    QJsonArray list;
    quint64 received = 0;
    quint64 sent = 0;
    for (const platform::InterfaceCounters& counters : interfaces) {
        list.append(QJsonObject{{QStringLiteral("name"), counters.name},
                                {QStringLiteral("rx"), qint64(counters.received)},
                                {QStringLiteral("tx"), qint64(counters.sent)}});
        // Every interface is listed, loopback included; only the totals leave loopback out. The
        // counters are written as qint64, the integer type a JSON value takes.
        if (platform::isLoopbackInterface(counters.name))
            continue;
        received += counters.received;
        sent += counters.sent;
    }
    return {{QStringLiteral("interfaces"), list},
            {QStringLiteral("rxTotal"), qint64(received)},
            {QStringLiteral("txTotal"), qint64(sent)}};
}

QJsonObject bulletinView(const QString& pane, const QByteArray& bulletin) {
    return {{pane, bulletinHtml(bulletin)}};
}

ExtractKinds toolExtractKinds() {
    return {
        fileKind("netdev", "compteurs des interfaces réseau (/proc/net/dev)",
                 [](const QByteArray& text) { return netDevView(platform::parseNetDev(text)); }),
        bulletinKind("netstate", "état du réseau (icoreseauorvane/etatre.txt)", "tbNetwork"),
        bulletinKind("netnews", "nouveautés Orvane (icoreseauorvane/nouvorvane.txt)", "tbOrvane"),
        bulletinKind("boxnews", "mises à jour Orvabox (icoreseauorvane/majobx.txt)", "tbOrvabox"),
    };
}
