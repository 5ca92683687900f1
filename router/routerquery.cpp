/*
 * Builds the two FormQuery submissions the console expects. routerSubmission sends the router
 * form's single fields in a fixed key order, then each table's rows through addRows.
 * wifiSubmission sends the Wi-Fi fields. Booleans go out as 1 or 0 through flag.
 */
#include "routerquery.h"

#include "rowfields.h"

namespace {

int flag(bool on) {
    return on ? 1 : 0;
}

// Each valid row of `rows` as `keys` + its number, field by field.
void addRows(FormQuery& query, int kind, const QList<QStringList>& rows, const QStringList& keys) {
    // The suffix counts only the rows that are kept. For three rows where the second is invalid,
    // the first goes out with suffix 0 and the third with suffix 1, so the console sees no gap.
    int number = 0;
    for (const QStringList& row : rows) {
        if (!rowfields::isValidRow(kind, row))
            continue;
        for (int field = 0; field < keys.size(); ++field)
            query.add(keys.at(field) + QString::number(number), row.value(field));
        ++number;
    }
}

} // namespace

FormQuery routerSubmission(const RouterSettings& s) {
    FormQuery query(QStringLiteral("admin/obxcfg/obxcfg.pl?tpl=router&action=update&Envoyer"));
    query.add(QStringLiteral("router_active"), flag(s.routerActive))
        .add(QStringLiteral("lan_pfx"), s.lanPrefix)
        .add(QStringLiteral("lan_pfx_copy"), s.lanPrefix)
        .add(QStringLiteral("lan_ip"), s.lanIp)
        .add(QStringLiteral("dhcp_active"), flag(s.dhcpActive))
        .add(QStringLiteral("dhcp_start"), s.dhcpStart)
        .add(QStringLiteral("dhcp_end"), s.dhcpEnd)
        .add(QStringLiteral("dmz_host"), s.dmzHost)
        .add(QStringLiteral("orvaneplayer"), s.playerHost)
        .add(QStringLiteral("answer_ping"), flag(s.answerPing))
        .add(QStringLiteral("proxy_wol"), flag(s.proxyWol));
    addRows(query, PortTable, s.ports,
            {QStringLiteral("redir_port_"), QStringLiteral("redir_proto_"),
             QStringLiteral("redir_dest_"), QStringLiteral("redir_dest_port_")});
    addRows(query, RangeTable, s.ranges,
            {QStringLiteral("mredir_port_"), QStringLiteral("mredir_dest_port_"),
             QStringLiteral("mredir_proto_"), QStringLiteral("mredir_dest_")});
    addRows(query, LeaseTable, s.leases,
            {QStringLiteral("lease_ip_"), QStringLiteral("lease_mac_")});
    return query;
}

FormQuery wifiSubmission(const WifiSettings& s) {
    FormQuery query(QStringLiteral("admin/obxcfg/obxcfg.pl?tpl=wifi&action=update&Envoyer"));
    // wifi_key_type goes out as the enum's underlying integer. readWifiPage reads that same field
    // back through wifiKeyTypeFromCode.
    query.add(QStringLiteral("wifi_active"), flag(s.active))
        .add(QStringLiteral("wifi_channel"), s.channel.value_or(1))
        .add(QStringLiteral("wifi_ssid"), s.ssid)
        .add(QStringLiteral("wifi_key_type"), int(s.keyType))
        .add(QStringLiteral("wifi_key"), s.key)
        .add(QStringLiteral("wifi_channel_auto"), flag(s.channelAuto))
        .add(QStringLiteral("wifi_ssid_hide"), flag(s.hidden));
    return query;
}
