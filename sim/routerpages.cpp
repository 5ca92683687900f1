/*
 * Answers every request to the form path from one Forms state that the registered handler keeps
 * alive. answer() picks the page from tpl. On action=update it reads the query into a copy of the
 * router or Wi-Fi settings through readRouter or readWifi. Each returns an empty string when all
 * checks pass, or else the first problem found, and the copy is stored only in the first case. A
 * refused submission shows "Erreur : " plus the problem above the unchanged form; a kept one shows
 * successText().
 */
#include "routerpages.h"

#include "consolesimulator.h"
#include "routerforms.h"
#include "simpages.h"
#include "simrequest.h"

#include <QString>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>

namespace sim::router {

namespace {

using Query = QHash<QByteArray, QByteArray>;

// Query values are decoded as UTF-8, and a missing name gives an empty string.
QString text(const Query& query, const char* name) {
    return QString::fromUtf8(query.value(name));
}

// Only the exact value "1" counts as set. An absent field, which is what an unchecked box sends,
// reads as false.
bool flag(const Query& query, const char* name) {
    return query.value(name) == "1";
}

// Empty or non-numeric text fails toInt and gives nullopt, as does any number outside [low, high].
// Callers test whether the optional holds a value, not the value itself, so an accepted 0 still
// counts as valid.
std::optional<int> number(const QString& value, int low, int high) {
    bool isNumber = false;
    const int n = value.toInt(&isNumber);
    if (!isNumber || n < low || n > high)
        return std::nullopt;
    return n;
}

// The row numbers of the fields called `prefix` + number, in increasing order.
QList<int> rowNumbers(const Query& query, const QByteArray& prefix) {
    QList<int> numbers;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        bool isNumber = false;
        // The suffix must parse as a non-negative integer, so the blank row's "new" fields are
        // left out. For example, redir_port_0, redir_port_1 and redir_port_new yield [0, 1].
        const int n = it.key().mid(prefix.size()).toInt(&isNumber);
        if (isNumber && n >= 0)
            numbers.append(n);
    }
    // QHash iterates in no fixed order, so sorting is what returns the rows in their submitted
    // numbering.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString rowText(const Query& query, const char* prefix, int n) {
    return QString::fromUtf8(query.value(QByteArray(prefix) + QByteArray::number(n)));
}

QString octetProblem(const QString& value) {
    if (number(value, 0, 255))
        return {};
    // The value is escaped here because resultBlock inserts the message as HTML.
    return QStringLiteral("La valeur « %1 » n'est pas un octet valide (de 0 à 255).")
        .arg(htmlEscaped(value));
}

QString portProblem(const QString& value) {
    if (number(value, 1, 65535))
        return {};
    return QStringLiteral("Le port <b>%1</b> n'est pas un port valide (de 1 à 65535).")
        .arg(htmlEscaped(value));
}

QString protocolProblem(const QString& value, int row) {
    if (number(value, 1, 2))
        return {};
    // The row number shown is one-based, so row 0 is reported as n°1.
    return QStringLiteral("Protocole inconnu pour la redirection n°%1.").arg(row + 1);
}

bool isMac(const QString& value) {
    // Requires six hex pairs separated by colons, in either case; dashes or a missing pair fail.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return mac.match(value).hasMatch();
}

// The new router settings, or the console's explanation of why they are refused.
QString readRouter(const Query& query, RouterState& r) {
    // Fields are written into r before any check, so r may be partly changed when a problem is
    // returned. answer discards that copy on refusal.
    r.routerActive = flag(query, "router_active");
    r.lanPrefix = text(query, "lan_pfx");
    r.lanIp = text(query, "lan_ip");
    r.dhcpActive = flag(query, "dhcp_active");
    r.dhcpStart = text(query, "dhcp_start");
    r.dhcpEnd = text(query, "dhcp_end");
    r.dmzHost = text(query, "dmz_host");
    r.player = text(query, "orvaneplayer");
    r.answerPing = flag(query, "answer_ping");
    r.proxyWol = flag(query, "proxy_wol");
    // These four octets are required, so an empty one is refused. The DMZ host and the player
    // field below may be left empty.
    for (const QString& octet : {r.lanPrefix, r.lanIp, r.dhcpStart, r.dhcpEnd}) {
        if (const QString problem = octetProblem(octet); !problem.isEmpty())
            return problem;
    }
    for (const QString& octet : {r.dmzHost, r.player}) {
        if (!octet.isEmpty())
            if (const QString problem = octetProblem(octet); !problem.isEmpty())
                return problem;
    }
    const int start = r.dhcpStart.toInt();
    const int end = r.dhcpEnd.toInt();
    // The range is checked only while DHCP is on. With start "50" and end "10", the message names
    // 50 and then 10.
    if (r.dhcpActive && start > end)
        return QStringLiteral("La plage DHCP est invalide : le début (<b>%1</b>) est après la "
                              "fin (<b>%2</b>).")
            .arg(start)
            .arg(end);

    // Each list is rebuilt from the submitted rows alone, in increasing row number. Rows missing
    // from the query disappear and gaps close up: rows 0 and 3 become entries 0 and 1. The first
    // bad row returns at once.
    r.ports.clear();
    for (int n : rowNumbers(query, "redir_port_")) {
        const PortRow row{rowText(query, "redir_port_", n), rowText(query, "redir_proto_", n),
                          rowText(query, "redir_dest_", n), rowText(query, "redir_dest_port_", n)};
        for (const QString& problem :
             {portProblem(row.port), protocolProblem(row.protocol, n),
              octetProblem(row.destination), portProblem(row.destinationPort)}) {
            if (!problem.isEmpty())
                return problem;
        }
        r.ports.append(row);
    }
    r.ranges.clear();
    for (int n : rowNumbers(query, "mredir_port_")) {
        const RangeRow row{rowText(query, "mredir_port_", n),
                           rowText(query, "mredir_dest_port_", n),
                           rowText(query, "mredir_proto_", n), rowText(query, "mredir_dest_", n)};
        for (const QString& problem :
             {portProblem(row.first), portProblem(row.last), protocolProblem(row.protocol, n),
              octetProblem(row.destination)}) {
            if (!problem.isEmpty())
                return problem;
        }
        // Compared numerically only after both ports pass portProblem. So 6889 to 6881 is refused,
        // while two equal ports form a one-port range.
        if (row.first.toInt() > row.last.toInt())
            return QStringLiteral("La plage de ports %1 à %2 est inversée.")
                .arg(htmlEscaped(row.first), htmlEscaped(row.last));
        r.ranges.append(row);
    }
    r.leases.clear();
    for (int n : rowNumbers(query, "lease_ip_")) {
        const LeaseRow row{rowText(query, "lease_ip_", n), rowText(query, "lease_mac_", n)};
        if (const QString problem = octetProblem(row.ip); !problem.isEmpty())
            return problem;
        if (!isMac(row.mac))
            return QStringLiteral("L'adresse MAC « %1 » est mal formée.").arg(htmlEscaped(row.mac));
        const int ip = row.ip.toInt();
        // Uses the start and end read above. With DHCP from 10 to 50, a lease on 20 is refused and
        // 100 is kept; with DHCP off, any valid octet is accepted.
        if (r.dhcpActive && ip >= start && ip <= end)
            return QStringLiteral(
                       "Le bail permanent 192.168.%1.%2 est dans la plage DHCP (192.168.%1.%3 à "
                       "192.168.%1.%4) : choisissez une adresse en dehors de la plage.")
                .arg(htmlEscaped(r.lanPrefix), htmlEscaped(row.ip), htmlEscaped(r.dhcpStart),
                     htmlEscaped(r.dhcpEnd));
        r.leases.append(row);
    }
    return {};
}

QString readWifi(const Query& query, WifiState& w) {
    w.active = flag(query, "wifi_active");
    w.ssid = text(query, "wifi_ssid");
    w.channelAuto = flag(query, "wifi_channel_auto");
    w.hidden = flag(query, "wifi_ssid_hide");
    w.key = text(query, "wifi_key");
    // Length is counted in UTF-16 units and checked before channel and key type, so a bad name
    // hides any later problems.
    if (w.ssid.isEmpty() || w.ssid.size() > 32)
        return QStringLiteral("Le nom du réseau doit compter de 1 à 32 caractères.");
    const std::optional<int> channel = number(text(query, "wifi_channel"), 1, 13);
    if (!channel)
        return QStringLiteral("Le canal choisi n'existe pas.");
    w.channel = *channel;
    const std::optional<int> type = number(text(query, "wifi_key_type"), 1, 4);
    if (!type)
        return QStringLiteral("Type de protection inconnu.");
    w.keyType = *type;
    // WEP (type 1) needs exactly 10 or 26 hex digits. The other types need 8 to 63 characters
    // between space and tilde, so the default key, with its spaces and symbols, passes.
    static const QRegularExpression wep(QStringLiteral("^([0-9A-Fa-f]{10}|[0-9A-Fa-f]{26})$"));
    if (w.keyType == 1 && !wep.match(w.key).hasMatch())
        return QStringLiteral("La clef WEP doit compter 10 ou 26 caractères hexadécimaux.");
    const bool printable = std::all_of(w.key.cbegin(), w.key.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7e;
    });
    if (w.keyType != 1 && (w.key.size() < 8 || w.key.size() > 63 || !printable))
        return QStringLiteral("La clef WPA doit compter de 8 à 63 caractères ASCII imprimables.");
    return {};
}

QByteArray answer(Forms& forms, const ConsoleSimulator::Received& request) {
    // The expired variant answers before tpl is read, so submissions too get that page and change
    // nothing.
    if (forms.variant == Variant::SessionExpired)
        return sim::pages::sessionExpired();
    const QByteArray tpl = request.query.value("tpl");
    const bool update = request.query.value("action") == "update";
    if (tpl == "router") {
        if (!update)
            return routerPage(forms, {});
        // Working on a copy leaves forms untouched when readRouter refuses, whatever fields it had
        // already overwritten.
        RouterState changed = forms.router;
        const QString problem = readRouter(request.query, changed);
        if (!problem.isEmpty())
            return routerPage(forms, QStringLiteral("Erreur : ") + problem);
        forms.router = changed;
        return routerPage(forms, QString::fromLatin1(successText()));
    }
    if (tpl == "wifi") {
        if (!update)
            return wifiPage(forms, {});
        WifiState changed = forms.wifi;
        const QString problem = readWifi(request.query, changed);
        if (!problem.isEmpty())
            return wifiPage(forms, QStringLiteral("Erreur : ") + problem);
        forms.wifi = changed;
        return wifiPage(forms, QString::fromLatin1(successText()));
    }
    // Any other tpl, including none at all, gets the not-found page.
    return sim::pages::notFound();
}

} // namespace

void registerPages(ConsoleSimulator& simulator, Variant variant) {
    // Shared so that every copy of the handler reaches the same Forms. Each registerPages call
    // starts again from default settings.
    auto forms = std::make_shared<Forms>();
    forms->variant = variant;
    // Set before the handler exists, so the very first Wi-Fi page already shows channel 11.
    if (variant == Variant::Channel11)
        forms->wifi.channel = 11;
    ConsoleSimulator* owner = &simulator;
    simulator.setConsoleHandler(kFormPath,
                                [forms, owner](const ConsoleSimulator::Received& request) {
                                    // The announcement runs before answer, whether the submission
                                    // is valid or refused and even when the session is expired.
                                    // Plain visits are not announced.
                                    if (request.query.value("action") == "update")
                                        owner->announceFormSubmission(request);
                                    return answer(*forms, request);
                                });
}

QByteArray successText() {
    // Plain ASCII with HTML entities. answer turns it into a QString, and page() writes it back
    // unchanged, so these exact bytes appear in every successful answer.
    return "Valeurs mises &agrave; jour avec succ&egrave;s";
}

} // namespace sim::router
