#pragma once

#include "routerpages.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the simulated Orvabox keeps of its router and Wi-Fi settings, and the console's pages
// that show it.
namespace sim::router {

struct PortRow {
    QString port, protocol, destination, destinationPort;
};
struct RangeRow {
    QString first, last, protocol, destination;
};
struct LeaseRow {
    QString ip, mac;
};

struct RouterState {
    bool routerActive = true;
    QString lanPrefix = QStringLiteral("1");
    QString lanIp = QStringLiteral("254");
    bool dhcpActive = true;
    QString dhcpStart = QStringLiteral("10");
    QString dhcpEnd = QStringLiteral("50");
    QString dmzHost;
    QString player = QStringLiteral("60");
    bool answerPing = true;
    bool proxyWol = false;
    QList<PortRow> ports = {{"80", "2", "20", "8080"}, {"5060", "1", "21", "5060"}};
    QList<RangeRow> ranges = {{"6881", "6889", "2", "20"}};
    QList<LeaseRow> leases = {{"100", "00:1A:2B:3C:4D:5E"}, {"101", "a4:b1:c2:d3:e4:f5"}};
};

struct WifiState {
    bool active = true;
    QString ssid = QStringLiteral("Chez Paul & Marie");
    int channel = 6;
    bool channelAuto = false;
    bool hidden = false;
    int keyType = 4;
    QString key = QStringLiteral("  deux blancs | <signes> & \"guillemets\" 100% ");
};

struct Forms {
    Variant variant = Variant::Normal;
    RouterState router;
    WifiState wifi;
};

// Text as the console writes it into an attribute or an element: markup characters as
// entities, characters beyond Latin-1 as numeric references.
QString htmlEscaped(const QString& text);

// The form pages; `resultHtml` is the outcome of a submission, shown above the form.
QByteArray routerPage(const Forms& forms, const QString& resultHtml);
QByteArray wifiPage(const Forms& forms, const QString& resultHtml);

} // namespace sim::router
