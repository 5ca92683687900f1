// Loaded into the program under test by the end-to-end harness (QT_QPA_GENERIC_PLUGINS), never
// by the program itself: it lets the cases read what the windows show. It listens on a local
// socket named after the process in the folder given by KIVANO_E2E_PROBE; each line received
// ("windows") is answered with one line of JSON.

#include "widgetreport.h"

#include <QCoreApplication>
#include <QGenericPlugin>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace {

class ProbeServer : public QObject {
public:
    explicit ProbeServer(const QString& folder) {
        server.setSocketOptions(QLocalServer::UserAccessOption);
        const QString name =
            folder + QStringLiteral("/probe-%1").arg(QCoreApplication::applicationPid());
        if (!server.listen(name))
            qWarning("kivanoprobe: cannot listen on %s", qPrintable(name));
        connect(&server, &QLocalServer::newConnection, this, &ProbeServer::accept);
    }

private:
    void accept() {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    }

    void answer(QLocalSocket* socket) {
        while (socket->canReadLine()) {
            const QByteArray request = socket->readLine().trimmed();
            QByteArray reply = "{}";
            if (request == "windows")
                reply = QJsonDocument(probe::reportWindows()).toJson(QJsonDocument::Compact);
            socket->write(reply + '\n');
        }
    }

    QLocalServer server;
};

class KivanoProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kivanoprobe.json")
public:
    QObject* create(const QString& key, const QString& parameters) override {
        Q_UNUSED(parameters);
        const QString folder = qEnvironmentVariable("KIVANO_E2E_PROBE");
        if (key != QLatin1String("kivanoprobe") || folder.isEmpty())
            return nullptr;
        return new ProbeServer(folder);
    }
};

} // namespace

#include "kivanoprobe.moc"
