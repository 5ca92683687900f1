/*
 * Builds the simulated console's router and Wi-Fi pages from the kept Forms state. routerPage and
 * wifiPage each place a heading, an optional result block and a form inside the shared page
 * skeleton, then encode everything as Latin-1 bytes. Each form is assembled from small field
 * builders, and every stored value passes through htmlEscaped. The pages are rebuilt from the
 * state on every call, so a form shows whatever the state holds when the request is answered.
 */
#include "routerforms.h"

// The forms keep the console's markup: one <form> per page, inputs with quoted attributes (some
// closed with "/>", some not), a protocol <select> per redirection, the blank "_new" fields for
// a new entry, and the outcome of a submission in a "obxcfgwww_result" block.

namespace sim::router {

namespace {

// QString::toLatin1 turns characters beyond Latin-1 into '?', so text that may hold such
// characters must first go through htmlEscaped, which replaces them with numeric references.
QByteArray latin1(const QString& text) {
    return text.toLatin1();
}

} // namespace

// Scans one UTF-16 unit at a time. The four markup characters become named entities, units above
// 0xff become decimal references, and every other unit is copied. For example, "Paul & Marie"
// gives "Paul &amp; Marie", and "€" (U+20AC) gives "&#8364;". Apostrophes are left as they are.
QString htmlEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            if (c.unicode() > 0xff)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

namespace {

// Writes the self-closed form with checked="checked". The value is always "1", which is the only
// value the submission reader's flag test accepts as set.
QString checkbox(const char* name, bool checked) {
    return QStringLiteral("<input type=\"checkbox\" name=\"%1\" value=\"1\"%2 />")
        .arg(QLatin1String(name), checked ? QStringLiteral(" checked=\"checked\"") : QString());
}

// Unlike checkbox, this input is not self-closed, which keeps the mix of closings the console
// sends.
QString textInput(const QString& name, const QString& value, int size) {
    return QStringLiteral("<input type=\"text\" name=\"%1\" value=\"%2\" size=\"%3\">")
        .arg(name, htmlEscaped(value), QString::number(size));
}

// Value 1 is labelled udp and value 2 tcp. An option is selected only when markSelected holds and
// protocol equals its value as text. So "2" selects tcp, while an empty or unknown protocol, or a
// false markSelected, leaves no option selected.
QString protocolSelect(const QString& name, const QString& protocol, bool markSelected) {
    QString select = QStringLiteral("<select name=\"%1\">").arg(name);
    const char* labels[] = {"udp", "tcp"};
    for (int value = 1; value <= 2; ++value) {
        const bool selected = markSelected && protocol == QString::number(value);
        select +=
            QStringLiteral("<option value=\"%1\"%2>%3</option>")
                .arg(QString::number(value), selected ? QStringLiteral(" selected") : QString(),
                     QLatin1String(labels[value - 1]));
    }
    return select + QStringLiteral("</select>");
}

// An empty outcome yields no block at all, so a plain visit shows only the form. The html is
// inserted unescaped, so callers must already have escaped any submitted value inside it.
QString resultBlock(const QString& html) {
    if (html.isEmpty())
        return {};
    return QStringLiteral("<div id=\"obxcfgwww_result\">\n<p>%1</p>\n</div>\n").arg(html);
}

QByteArray page(const QString& title, const QString& content) {
    return latin1(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                       "<html><head>\n<meta http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=iso-8859-1\">\n<title>") +
        title +
        QStringLiteral("</title></head>\n<body>\n<div id=\"content\" "
                       "class=\"obxcfg\">\n") +
        content + QStringLiteral("\n</div>\n</body></html>\n"));
}

QString routerForm(const Forms& forms) {
    const RouterState& r = forms.router;
    QString form = QStringLiteral(
        "<form method=\"get\" action=\"obxcfg.pl\">\n"
        "<input type=\"hidden\" name=\"tpl\" value=\"router\" />\n"
        "<input type=\"hidden\" name=\"action\" value=\"update\" />\n<table class=\"obx\">\n");
    auto row = [&form](const QString& label, const QString& field) {
        form += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(label, field);
    };
    row(QStringLiteral("Routeur activé"), checkbox("router_active", r.routerActive));
    row(QStringLiteral("Adresse"), QStringLiteral("192.168.") +
                                       textInput("lan_pfx", r.lanPrefix, 3) + QStringLiteral(".") +
                                       textInput("lan_ip", r.lanIp, 3));
    row(QStringLiteral("DHCP"), checkbox("dhcp_active", r.dhcpActive));
    row(QStringLiteral("Début"), textInput("dhcp_start", r.dhcpStart, 3));
    row(QStringLiteral("Fin"), textInput("dhcp_end", r.dhcpEnd, 3));
    row(QStringLiteral("DMZ"), textInput("dmz_host", r.dmzHost, 3));
    row(QStringLiteral("Ridevozarada"), textInput("ridevozarada", r.player, 3));
    // Written by hand with an uppercase CHECKED and no closing slash, unlike the other checkboxes.
    // A client reading this page must therefore accept both spellings of a checked box.
    row(QStringLiteral("Ping"),
        QStringLiteral("<input type=\"checkbox\" name=\"answer_ping\" value=\"1\"%1>")
            .arg(r.answerPing ? QStringLiteral(" CHECKED") : QString()));
    row(QStringLiteral("WOL"), checkbox("proxy_wol", r.proxyWol));
    form += QStringLiteral("</table>\n<h3>Redirections de ports</h3>\n<table class=\"redir\">\n");
    // Runs one step past the last kept row. That extra step (n == size) writes the blank row,
    // whose field names end in "new" and whose values are empty. With the two default ports, the
    // suffixes are 0, 1 and new.
    for (int n = 0; n <= r.ports.size(); ++n) {
        const bool blank = n == r.ports.size();
        const QString suffix = blank ? QStringLiteral("new") : QString::number(n);
        const PortRow p = blank ? PortRow{} : r.ports.at(n);
        // Only under UnselectedProtocol, and only for row 0, is the list written with no option
        // selected. The blank row has an empty protocol, so it shows no selection either way.
        const bool marked = !(forms.variant == Variant::UnselectedProtocol && n == 0);
        form += QStringLiteral("<tr><td>") + textInput("redir_port_" + suffix, p.port, 5) +
                QStringLiteral("</td><td>") +
                protocolSelect("redir_proto_" + suffix, p.protocol, marked) +
                QStringLiteral("</td><td>") + textInput("redir_dest_" + suffix, p.destination, 3) +
                QStringLiteral("</td><td>") +
                textInput("redir_dest_port_" + suffix, p.destinationPort, 5) +
                QStringLiteral("</td></tr>\n");
    }
    form += QStringLiteral("</table>\n<h3>Plages de ports</h3>\n<table class=\"redir\">\n");
    for (int n = 0; n <= r.ranges.size(); ++n) {
        const bool blank = n == r.ranges.size();
        const QString suffix = blank ? QStringLiteral("new") : QString::number(n);
        const RangeRow m = blank ? RangeRow{} : r.ranges.at(n);
        // The range's first and last ports share one cell, ahead of the protocol and the
        // destination.
        form += QStringLiteral("<tr><td>") + textInput("mredir_port_" + suffix, m.first, 5) +
                textInput("mredir_dest_port_" + suffix, m.last, 5) + QStringLiteral("</td><td>") +
                protocolSelect("mredir_proto_" + suffix, m.protocol, true) +
                QStringLiteral("</td><td>") + textInput("mredir_dest_" + suffix, m.destination, 3) +
                QStringLiteral("</td></tr>\n");
    }
    form += QStringLiteral("</table>\n<h3>Baux permanents</h3>\n<table class=\"baux\">\n");
    for (int n = 0; n <= r.leases.size(); ++n) {
        const bool blank = n == r.leases.size();
        const QString suffix = blank ? QStringLiteral("new") : QString::number(n);
        const LeaseRow l = blank ? LeaseRow{} : r.leases.at(n);
        form += QStringLiteral("<tr><td>") + textInput("lease_ip_" + suffix, l.ip, 3) +
                QStringLiteral("</td><td>") + textInput("lease_mac_" + suffix, l.mac, 17) +
                QStringLiteral("</td></tr>\n");
    }
    return form + QStringLiteral("</table>\n<input type=\"submit\" name=\"Envoyer\" "
                                 "value=\"Envoyer\" />\n</form>");
}

QString wifiForm(const WifiState& w) {
    QString form = QStringLiteral(
        "<form method=\"get\" action=\"obxcfg.pl\">\n"
        "<input type=\"hidden\" name=\"tpl\" value=\"wifi\" />\n<table class=\"obx\">\n");
    form += QStringLiteral("<tr><td>WiFi</td><td>") + checkbox("wifi_active", w.active) +
            QStringLiteral("</td></tr>\n<tr><td>Nom</td><td>") +
            textInput(QStringLiteral("wifi_ssid"), w.ssid, 32) +
            QStringLiteral("</td></tr>\n<tr><td>Canal</td><td><select name=\"wifi_channel\">\n");
    // Channels run from 1 to 13, and only the one equal to the stored channel is selected. A
    // stored value outside that range leaves no option selected.
    for (int channel = 1; channel <= 13; ++channel) {
        form += QStringLiteral("<option value=\"%1\"%2>%1</option>\n")
                    .arg(QString::number(channel),
                         channel == w.channel ? QStringLiteral(" selected") : QString());
    }
    form += QStringLiteral("</select> ") + checkbox("wifi_channel_auto", w.channelAuto) +
            QStringLiteral("</td></tr>\n<tr><td>Masqué</td><td>") +
            checkbox("wifi_ssid_hide", w.hidden) +
            QStringLiteral("</td></tr>\n<tr><td>Clef</td><td>");
    const char* types[] = {"WEP", "WPA (TKIP + AES)", "WPA (TKIP)", "WPA (AES/CCMP)"};
    // Codes 1 to 4 index types[code - 1], so the default keyType 4 checks the last radio.
    for (int code = 1; code <= 4; ++code) {
        form += QStringLiteral("<input type=\"radio\" name=\"wifi_key_type\" value=\"%1\"%2> %3\n")
                    .arg(QString::number(code),
                         code == w.keyType ? QStringLiteral(" checked") : QString(),
                         QLatin1String(types[code - 1]));
    }
    // The key goes through htmlEscaped, so the default key's <, & and " arrive as entities. Its
    // leading and trailing spaces are kept inside the value attribute.
    return form + textInput(QStringLiteral("wifi_key"), w.key, 64) +
           QStringLiteral("</td></tr>\n</table>\n<input type=\"submit\" name=\"Envoyer\" "
                          "value=\"Envoyer\">\n</form>");
}

} // namespace

// The result, when there is one, sits between the heading and the form.
QByteArray routerPage(const Forms& forms, const QString& result) {
    return page(QStringLiteral("Orvane - Configuration de votre Orvabox"),
                QStringLiteral("<h2>Configuration du routeur</h2>\n") + resultBlock(result) +
                    routerForm(forms));
}

QByteArray wifiPage(const Forms& forms, const QString& result) {
    return page(QStringLiteral("Orvane - Configuration WiFi de votre Orvabox"),
                QStringLiteral("<h2>Configuration WiFi</h2>\n") + resultBlock(result) +
                    wifiForm(forms.wifi));
}

} // namespace sim::router
