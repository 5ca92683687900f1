#include "routerpage.h"

#include "formreader.h"
#include "htmlhelpers.h"
#include "pagetext.h"

#include <QMap>

#include <algorithm>

namespace {

// The number that ends `name` after `prefix`, or -1 ("redir_dest_port_3" is not a
// "redir_dest_" field: "port_3" is no number; "redir_port_new" is no row).
int rowNumber(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix))
        return -1;
    const QStringView rest = QStringView(name).mid(prefix.size());
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return -1;
    bool isNumber = false;
    const int number = rest.toInt(&isNumber);
    return isNumber ? number : -1;
}

// The rows of one table: each field prefix gives one column; a row is every number that any of
// the table's fields carries, in increasing order; a field the page lacks reads as empty.
QList<QStringList> tableRows(const ConsoleForm& form, const QStringList& prefixes) {
    QMap<int, QStringList> rows;
    auto cell = [&](int number, int column) -> QString& {
        QStringList& row = rows[number];
        while (row.size() < prefixes.size())
            row.append(QString());
        return row[column];
    };
    for (const FormInput& input : form.inputs) {
        for (int column = 0; column < prefixes.size(); ++column) {
            const int number = rowNumber(input.name, prefixes.at(column));
            if (number >= 0)
                cell(number, column) = input.value;
        }
    }
    for (const FormSelect& select : form.selects) {
        for (int column = 0; column < prefixes.size(); ++column) {
            const int number = rowNumber(select.name, prefixes.at(column));
            if (number < 0)
                continue;
            // A list with no option selected leaves its own row without a value.
            cell(number, column) =
                select.selected >= 0 ? select.options.at(select.selected).value : QString();
        }
    }
    return rows.values();
}

bool isChecked(const ConsoleForm& form, const char* name) {
    const FormInput* input = form.input(QLatin1String(name));
    return input && input->checked;
}

QString valueOf(const ConsoleForm& form, const char* name) {
    const FormInput* input = form.input(QLatin1String(name));
    return input ? input->value : QString();
}

bool holds(const ConsoleForm& form, const char* name) {
    return form.input(QLatin1String(name)) != nullptr;
}

// The page's first form as the console wrote it. Unlike the usual cut, white space is not
// simplified: a network name or key with two blanks in a row must come back as it is.
ConsoleForm readForm(const QByteArray& bytes) {
    const QString page = decodePage(bytes);
    const qsizetype start = page.indexOf(QLatin1String("<form"));
    if (start < 0)
        return {};
    const QLatin1String close("</form>");
    const qsizetype end = page.indexOf(close, start);
    ConsoleForm form = readFormFields(page.mid(start, end < 0 ? -1 : end + close.size() - start),
                                      routerFormSyntax());
    form.found = true;
    return form;
}

} // namespace

std::optional<RouterSettings> readRouterPage(const QByteArray& page) {
    const ConsoleForm form = readForm(page);
    if (!form.found || !holds(form, "lan_ip"))
        return std::nullopt;
    RouterSettings settings;
    settings.routerActive = isChecked(form, "router_active");
    settings.lanPrefix = valueOf(form, "lan_pfx");
    settings.lanIp = valueOf(form, "lan_ip");
    settings.dhcpActive = isChecked(form, "dhcp_active");
    settings.dhcpStart = valueOf(form, "dhcp_start");
    settings.dhcpEnd = valueOf(form, "dhcp_end");
    settings.dmzHost = valueOf(form, "dmz_host");
    settings.playerHost = valueOf(form, "ridevozarada");
    settings.answerPing = isChecked(form, "answer_ping");
    settings.proxyWol = isChecked(form, "proxy_wol");
    settings.ports =
        tableRows(form, {QStringLiteral("redir_port_"), QStringLiteral("redir_proto_"),
                         QStringLiteral("redir_dest_"), QStringLiteral("redir_dest_port_")});
    settings.ranges =
        tableRows(form, {QStringLiteral("mredir_port_"), QStringLiteral("mredir_dest_port_"),
                         QStringLiteral("mredir_proto_"), QStringLiteral("mredir_dest_")});
    settings.leases = tableRows(form, {QStringLiteral("lease_ip_"), QStringLiteral("lease_mac_")});
    return settings;
}

std::optional<WifiSettings> readWifiPage(const QByteArray& page) {
    const ConsoleForm form = readForm(page);
    if (!form.found || !holds(form, "wifi_ssid"))
        return std::nullopt;
    WifiSettings settings;
    settings.active = isChecked(form, "wifi_active");
    settings.ssid = valueOf(form, "wifi_ssid");
    settings.channelAuto = isChecked(form, "wifi_channel_auto");
    settings.hidden = isChecked(form, "wifi_ssid_hide");
    settings.key = valueOf(form, "wifi_key");
    for (const FormInput& input : form.inputs) {
        // Only a checked button of a known type changes the protection.
        if (input.name == QLatin1String("wifi_key_type") && input.checked) {
            const WifiKeyType type = wifiKeyTypeFromCode(input.value.toInt());
            if (type != WifiKeyType::None)
                settings.keyType = type;
        }
    }
    if (const FormSelect* channels = form.select(QStringLiteral("wifi_channel"));
        channels && channels->selected >= 0) {
        bool isNumber = false;
        const int channel = channels->options.at(channels->selected).value.toInt(&isNumber);
        if (isNumber && channel >= 1 && channel <= 13)
            settings.channel = channel;
    }
    return settings;
}

SubmissionAnswer readSubmissionAnswer(const QByteArray& reply) {
    if (reply.isEmpty() || reply.contains(kSubmissionAccepted))
        return {true, {}};
    const QString page = QString::fromLatin1(reply);
    const qsizetype marker = page.indexOf(QLatin1String("obxcfgwww_result"));
    const qsizetype open = marker < 0 ? -1 : page.indexOf(QLatin1String("<p>"), marker);
    const qsizetype close = open < 0 ? -1 : page.indexOf(QLatin1String("</p>"), open + 3);
    if (close < 0)
        return {false, {}};
    const QString fragment = page.mid(open + 3, close - open - 3);
    return {false, htmlToPlainText(fragment).simplified()};
}
