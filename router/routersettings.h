#pragma once

#include "wifikey.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The Orvabox's settings as the console's two forms hold them, as plain values.

// The router form. Addresses are their last octet (the box's own third octet is `lanPrefix`);
// table rows are lists of fields in the order the window's tables use:
//   ports  — port, protocol (1 udp, 2 tcp), destination octet 4, destination port;
//   ranges — first port, last port, protocol, destination octet 4;
//   leases — IP octet 4, MAC address.
struct RouterSettings {
    bool routerActive = false;
    QString lanPrefix;
    QString lanIp;
    bool dhcpActive = false;
    QString dhcpStart;
    QString dhcpEnd;
    QString dmzHost;
    QString playerHost; // read as "ridevozarada", written back as "orvaneplayer"
    bool answerPing = false;
    bool proxyWol = false;
    QList<QStringList> ports;
    QList<QStringList> ranges;
    QList<QStringList> leases;

    bool operator==(const RouterSettings&) const = default;
};

// The Wi-Fi form.
struct WifiSettings {
    bool active = false;
    QString ssid;
    std::optional<int> channel; // 1 to 13; none when the page marks none the window knows
    bool channelAuto = false;
    bool hidden = false;
    WifiKeyType keyType = WifiKeyType::None;
    QString key;

    bool operator==(const WifiSettings&) const = default;
};

// Table kinds, as the window's tables number them.
enum RouterTable { PortTable = 0, RangeTable = 1, LeaseTable = 2 };
