/*
 * Checks router and Wi-Fi settings and reports the first problem found as a FormProblem. The
 * FormProblem names the widget to point at, the row and field when the problem lies in a table
 * (else -1 for both), and a French message. checkRouterSettings runs its checks in a fixed order:
 * the single address fields, then the DHCP range, then for the tables incomplete rows, destination
 * octets, range order, ports redirected twice, and last the leases. The later table checks look
 * only at rows that rowfields accepts as valid.
 */
#include "routerchecks.h"

#include "rowfields.h"

#include <QRegularExpression>

#include <functional>

namespace {

using Check = std::optional<FormProblem>;

// Allows one to three digits with a value of at most 255, so "07" reads as 7, while "256", "-1",
// "1.5" and " 8" are refused.
std::optional<int> octetValue(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

Check fieldProblem(const char* widget, const QString& message) {
    return FormProblem{QLatin1String(widget), -1, -1, message};
}

Check octetProblem(const char* widget, const char* label, const QString& text, bool required) {
    // An optional field left empty passes; a required field that is empty fails the number check
    // below.
    if (text.isEmpty() && !required)
        return std::nullopt;
    if (octetValue(text))
        return std::nullopt;
    return fieldProblem(
        widget,
        QStringLiteral("« %1 » : indiquez un nombre de 0 à 255.").arg(QString::fromUtf8(label)));
}

struct Table {
    RouterTable kind;
    const char* widget;
    const char* title;
    // Refers to the caller's rows, so a Table must not outlive the settings it was built from.
    const QList<QStringList>& rows;
};

// row is 0-based here but shown 1-based; for example, row 0 of the range table reads "Plages de
// ports, ligne 1 : …".
Check rowProblem(const Table& table, int row, int field, const QString& text) {
    return FormProblem{QLatin1String(table.widget), row, field,
                       QStringLiteral("%1, ligne %2 : %3")
                           .arg(QString::fromUtf8(table.title), QString::number(row + 1), text)};
}

QString protocolName(const QString& number) {
    // Any number other than "1" is named tcp.
    return number == QLatin1String("1") ? QStringLiteral("udp") : QStringLiteral("tcp");
}

// Rows partly filled, and the first field they lack.
Check incompleteRows(const Table& table) {
    for (int i = 0; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows.at(i);
        // Blank rows and valid rows both pass this check; only partly filled rows go on.
        if (rowfields::isBlankRow(table.kind, row) || rowfields::isValidRow(table.kind, row))
            continue;
        switch (table.kind) {
        case PortTable:
        case RangeTable: {
            // Port rows hold the protocol at field 1 and the destination at field 2; range rows
            // hold them at 2 and 3, after their two ports.
            const int protocol = table.kind == PortTable ? 1 : 2;
            const int destination = table.kind == PortTable ? 2 : 3;
            // A missing protocol reads "0" (see protocolField in the rows) and is reported before
            // a missing destination.
            const bool noProtocol = row.value(protocol) == QLatin1String("0");
            return rowProblem(table, i, noProtocol ? protocol : destination,
                              noProtocol ? QStringLiteral("choisissez un protocole, ou videz la "
                                                          "ligne.")
                                         : QStringLiteral("indiquez l'adresse de destination, ou "
                                                          "videz la ligne."));
        }
        case LeaseTable: {
            // A lease row holds the address at field 0 and the MAC at field 1; a missing address
            // is reported first.
            const bool noAddress = row.value(0).trimmed().isEmpty();
            return rowProblem(table, i, noAddress ? 0 : 1,
                              noAddress ? QStringLiteral("indiquez l'adresse IP, ou videz la "
                                                         "ligne.")
                                        : QStringLiteral("indiquez l'adresse MAC, ou videz la "
                                                         "ligne."));
        }
        }
    }
    return std::nullopt;
}

Check destinationOctets(const Table& table, int field) {
    for (int i = 0; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows.at(i);
        // Only valid rows are checked, with the octet trimmed of spaces first.
        if (rowfields::isValidRow(table.kind, row) && !octetValue(row.value(field).trimmed()))
            return rowProblem(table, i, field,
                              QStringLiteral("l'adresse doit finir par un nombre de 0 à 255."));
    }
    return std::nullopt;
}

Check rangeOrder(const Table& table) {
    for (int i = 0; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows.at(i);
        // Equal first and last ports pass; only a first port above the last is refused, for
        // example 8000 to 7999.
        if (rowfields::isValidRow(table.kind, row) && row.value(0).toInt() > row.value(1).toInt())
            return rowProblem(table, i, 0, QStringLiteral("le premier port est après le dernier."));
    }
    return std::nullopt;
}

// The same port and protocol may go to one place only: single ports against each other and
// against the ranges, ranges against each other.
Check portsRedirectedTwice(const Table& ports, const Table& ranges) {
    struct Span {
        int first, last;
        QString protocol;
        const Table* table;
        int row;
    };
    QList<Span> spans;
    for (int i = 0; i < ports.rows.size(); ++i) {
        const QStringList& row = ports.rows.at(i);
        if (rowfields::isValidRow(PortTable, row))
            spans.append({row.value(0).toInt(), row.value(0).toInt(), row.value(1), &ports, i});
    }
    for (int i = 0; i < ranges.rows.size(); ++i) {
        const QStringList& row = ranges.rows.at(i);
        if (rowfields::isValidRow(RangeTable, row))
            spans.append({row.value(0).toInt(), row.value(1).toInt(), row.value(2), &ranges, i});
    }
    // Compares each span with every earlier one, port rows before range rows, and reports the
    // later of the two at its first field.
    for (int later = 0; later < spans.size(); ++later) {
        for (int earlier = 0; earlier < later; ++earlier) {
            const Span& a = spans.at(earlier);
            const Span& b = spans.at(later);
            // Two spans clash when their protocols match and neither ends before the other begins;
            // for example, 80–90 and 85–100 share ports 85 to 90.
            if (a.protocol != b.protocol || b.first > a.last || a.first > b.last)
                continue;
            // The first shared port is the larger start: for 80–90 against 85–100 that is 85.
            const int port = std::max(a.first, b.first);
            // Names the earlier row by its line alone when both rows are in one table, and
            // otherwise adds its table's title in lower case.
            const QString where = a.table == b.table
                                      ? QStringLiteral("ligne %1").arg(a.row + 1)
                                      : QStringLiteral("%1, ligne %2")
                                            .arg(QString::fromUtf8(a.table->title).toLower(),
                                                 QString::number(a.row + 1));
            return rowProblem(*b.table, b.row, 0,
                              QStringLiteral("le port %1 (%2) est déjà redirigé (%3).")
                                  .arg(QString::number(port), protocolName(b.protocol), where));
        }
    }
    return std::nullopt;
}

Check leaseProblems(const Table& leases, const QString& boxAddress) {
    static const QRegularExpression completeMac(
        QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    QList<int> taken;
    for (int i = 0; i < leases.rows.size(); ++i) {
        const QStringList& row = leases.rows.at(i);
        if (!rowfields::isValidRow(LeaseTable, row))
            continue;
        const std::optional<int> address = octetValue(row.value(0).trimmed());
        if (!address)
            return rowProblem(leases, i, 0,
                              QStringLiteral("l'adresse doit finir par un nombre de 0 à 255."));
        // Needs six colon-separated hex pairs, so a MAC typed only partway into the mask fails
        // here.
        if (!completeMac.match(row.value(1)).hasMatch())
            return rowProblem(leases, i, 1,
                              QStringLiteral("l'adresse MAC doit compter six paires de "
                                             "chiffres hexadécimaux."));
        // lanIp has already passed its own required check by now, so this compares the box's real
        // last octet with the lease's octet.
        if (octetValue(boxAddress) == address)
            return rowProblem(leases, i, 0,
                              QStringLiteral("cette adresse est celle de la Orvabox."));
        // taken holds the octet of each earlier valid lease in turn; a repeated octet is reported
        // on the later row.
        if (const qsizetype first = taken.indexOf(*address); first >= 0)
            return rowProblem(
                leases, i, 0,
                QStringLiteral("cette adresse est déjà donnée à la ligne %1.").arg(first + 1));
        taken.append(*address);
    }
    return std::nullopt;
}

} // namespace

std::optional<FormProblem> checkRouterSettings(const RouterSettings& s) {
    const Table ports{PortTable, "rwPorts", "Redirections de ports", s.ports};
    const Table ranges{RangeTable, "rwPlages", "Plages de ports", s.ranges};
    const Table leases{LeaseTable, "rwDHCP", "Baux DHCP permanents", s.leases};
    // The lambdas capture the settings and tables by reference and run only inside this function;
    // their order decides which problem is reported when there are several.
    const QList<std::function<Check()>> checks = {
        [&] { return octetProblem("leIpOrvabox3", "IP de la Orvabox", s.lanPrefix, true); },
        [&] { return octetProblem("leIpOrvabox4", "IP de la Orvabox", s.lanIp, true); },
        [&] { return octetProblem("leDebutDHCP4", "Début du DHCP", s.dhcpStart, s.dhcpActive); },
        [&] { return octetProblem("leFinDHCP4", "Fin du DHCP", s.dhcpEnd, s.dhcpActive); },
        [&] { return octetProblem("leIpDmz4", "IP DMZ", s.dmzHost, false); },
        [&] {
            return octetProblem("leIpRidevozarada4", "IP du Ridevozarada", s.playerHost, false);
        },
        [&]() -> Check {
            // Applies only while DHCP is on; for example, start 200 and end 100 is refused, while
            // equal values pass.
            if (s.dhcpActive && s.dhcpStart.toInt() > s.dhcpEnd.toInt())
                return fieldProblem("leDebutDHCP4",
                                    QStringLiteral("« Début du DHCP » : le début de la plage "
                                                   "DHCP doit précéder sa fin."));
            return std::nullopt;
        },
        [&] { return incompleteRows(ports); },
        [&] { return incompleteRows(ranges); },
        [&] { return incompleteRows(leases); },
        [&] { return destinationOctets(ports, 2); },
        [&] { return destinationOctets(ranges, 3); },
        [&] { return rangeOrder(ranges); },
        [&] { return portsRedirectedTwice(ports, ranges); },
        [&] { return leaseProblems(leases, s.lanIp); },
    };
    for (const auto& check : checks) {
        if (Check problem = check())
            return problem;
    }
    return std::nullopt;
}

std::optional<FormProblem> checkWifiSettings(const WifiSettings& s) {
    // A name made only of spaces counts as empty.
    if (s.ssid.trimmed().isEmpty())
        return fieldProblem("leNomReseau",
                            QStringLiteral("« Nom du réseau » : indiquez le nom de votre réseau."));
    if (const std::optional<QString> problem = wifiKeyProblem(s.keyType, s.key)) {
        // The key-type widget gets the problem when it is the no-type message; any other key
        // problem goes to the key field.
        const bool noType = *problem == kNoKeyTypeMessage;
        return fieldProblem(noType ? "fKeyType" : "leClef", *problem);
    }
    return std::nullopt;
}
