/*
 * Turns the parsed router and Wi-Fi settings into the JSON view that `--extract` prints, keyed by
 * the window's widget names. routerExtractKinds pairs each page reader (readRouterPage,
 * readWifiPage) with its view builder. A page without the form becomes default settings, with
 * every page flag false. Each table passes through tableRowsShown, which normalizes every row with
 * rowfields::rowAsShown and pads the table to the fresh row count.
 */
#include "routerviews.h"

#include "routerpage.h"
#include "rowfields.h"

#include <QJsonArray>

namespace {

// The same count as the fresh rows UIRooterWidget::setKind builds, so the extracted tables match
// what the window shows.
constexpr int kFreshRows = 10;

QJsonArray rowsArray(const QList<QStringList>& rows) {
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    return array;
}

// The four octets of an address: 192.168, the box's third octet (which every address follows),
// then its own.
void addAddress(QJsonObject& view, const QString& base, const QString& third,
                const QString& fourth) {
    view.insert(base + QLatin1Char('1'), QStringLiteral("192"));
    view.insert(base + QLatin1Char('2'), QStringLiteral("168"));
    view.insert(base + QLatin1Char('3'), third);
    view.insert(base + QLatin1Char('4'), fourth);
}

} // namespace

// The list never shrinks. Twelve loaded rows all appear; three loaded rows are followed by seven
// empty ones from rowfields::emptyRow.
QList<QStringList> tableRowsShown(int kind, const QList<QStringList>& rows) {
    QList<QStringList> shown;
    for (const QStringList& row : rows)
        shown.append(rowfields::rowAsShown(kind, row));
    while (shown.size() < kFreshRows)
        shown.append(rowfields::emptyRow(kind));
    return shown;
}

QStringList channelEntries() {
    QStringList entries;
    for (int channel = 1; channel <= 13; ++channel)
        entries.append(QStringLiteral("Canal %1").arg(channel));
    return entries;
}

QJsonObject routerView(const std::optional<RouterSettings>& read) {
    // Without a form, the toggles are false, the texts are empty and each table holds ten empty
    // rows. The page flags below stay false.
    const RouterSettings s = read.value_or(RouterSettings{});
    QJsonObject view{
        {QStringLiteral("cbActivation"), s.routerActive},
        {QStringLiteral("cbDHCPActivation"), s.dhcpActive},
        {QStringLiteral("cbReponsePing"), s.answerPing},
        {QStringLiteral("cbWOL"), s.proxyWol},
        {QStringLiteral("rwPorts"), rowsArray(tableRowsShown(PortTable, s.ports))},
        {QStringLiteral("rwPlages"), rowsArray(tableRowsShown(RangeTable, s.ranges))},
        {QStringLiteral("rwDHCP"), rowsArray(tableRowsShown(LeaseTable, s.leases))},
    };
    // Every address shares lanPrefix as its third octet. An empty last octet still yields all four
    // keys, with "192" and "168" filled in.
    addAddress(view, QStringLiteral("leIpOrvabox"), s.lanPrefix, s.lanIp);
    addAddress(view, QStringLiteral("leDebutDHCP"), s.lanPrefix, s.dhcpStart);
    addAddress(view, QStringLiteral("leFinDHCP"), s.lanPrefix, s.dhcpEnd);
    addAddress(view, QStringLiteral("leIpDmz"), s.lanPrefix, s.dmzHost);
    addAddress(view, QStringLiteral("leIpRidevozarada"), s.lanPrefix, s.playerHost);
    for (const char* page : {"pConfigRooter", "pPortsRedirect", "pPortsPlage", "pBaudsDHCP"})
        view.insert(QLatin1String(page), read.has_value());
    return view;
}

QJsonObject wifiView(const std::optional<WifiSettings>& read) {
    const WifiSettings s = read.value_or(WifiSettings{});
    QJsonArray entries;
    const QStringList texts = channelEntries();
    // Entry i pairs its text with channel i + 1: index 0 holds ["Canal 1", 1]. Channel 6 is
    // therefore selected as current 5.
    for (int i = 0; i < texts.size(); ++i)
        entries.append(QJsonArray{texts.at(i), i + 1});
    // A page without a channel the list knows leaves the list where it was: its first entry.
    const int current = s.channel ? *s.channel - 1 : 0;
    // The texts are cut to the line edits' maximum lengths, as the widgets would hold them. A key
    // type of None leaves all four radio buttons false.
    QJsonObject view{
        {QStringLiteral("cbActivationService"), s.active},
        {QStringLiteral("leNomReseau"), s.ssid.left(kNetworkNameLength)},
        {QStringLiteral("cbCanal"),
         QJsonObject{{QStringLiteral("entries"), entries}, {QStringLiteral("current"), current}}},
        {QStringLiteral("cbAutomaticCanal"), s.channelAuto},
        {QStringLiteral("cbHiddenNetwork"), s.hidden},
        {QStringLiteral("rbWep"), s.keyType == WifiKeyType::Wep},
        {QStringLiteral("rbWpaTkip"), s.keyType == WifiKeyType::WpaTkip},
        {QStringLiteral("rbWpaAesCcmp"), s.keyType == WifiKeyType::WpaAesCcmp},
        {QStringLiteral("rbWpaTkipAes"), s.keyType == WifiKeyType::WpaTkipAes},
        {QStringLiteral("leClef"), s.key.left(kKeyLength)},
    };
    for (const char* page : {"pConfigWifi", "pWifiSecurity"})
        view.insert(QLatin1String(page), read.has_value());
    return view;
}

// Each kind gives the name used after --extract, a French description, the reading mode and the
// function from page bytes to view. The trailing {} leaves the last member at its default.
ExtractKinds routerExtractKinds() {
    return {
        {QStringLiteral("router"),
         QStringLiteral("formulaire du routeur (admin/obxcfg/obxcfg.pl?&tpl=router)"),
         ExtractKind::Reads::File,
         [](const QByteArray& page) { return routerView(readRouterPage(page)); },
         {}},
        {QStringLiteral("wifi"),
         QStringLiteral("formulaire WiFi (admin/obxcfg/obxcfg.pl?&tpl=wifi)"),
         ExtractKind::Reads::File,
         [](const QByteArray& page) { return wifiView(readWifiPage(page)); },
         {}},
    };
}
