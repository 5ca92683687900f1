#pragma once

#include <QString>
#include <QStringList>

// The fields of one row of the router tables as the row widgets hold them. A row is shown from
// these lists and gives them back unchanged, so `kivano --extract` can say what a row shows
// without building a widget.

namespace rowfields {

// Ports run from 0 to 65535; anything else a spin box would clamp.
inline constexpr int kMaxPort = 65535;
// The MAC address field's input mask: six hexadecimal pairs, blanks shown as spaces.
inline const QString kMacInputMask = QStringLiteral("HH:HH:HH:HH:HH:HH; ");
// What the MAC field gives back when nothing was typed.
inline const QString kEmptyMac = QStringLiteral(":::::");

// A decimal number as a spin box of 0 to 65535 shows it: a non-number is 0, out of range is
// clamped.
int portValue(const QString& text);
// A protocol number as a list of "udp" (1) and "tcp" (2) keeps it: anything else is none (0).
int protocolValue(const QString& text);
// The text a line edit holding the MAC input mask gives back after `text` is set into it.
QString macAsShown(const QString& text);

// Each takes the parts of a row text (missing parts read as empty) and returns what the row
// then shows, field by field, in the order of its `datas()`.
// Port redirection: port, protocol, destination octet 4, destination port.
QStringList portRow(const QStringList& parts);
// Port-range redirection: first port, last port, protocol, destination octet 4.
QStringList rangeRow(const QStringList& parts);
// Permanent lease: IP octet 4, MAC address.
QStringList leaseRow(const QStringList& parts);

// The fields of a row of table kind 0, 1 or 2 (port, range, lease) with nothing in it.
QStringList emptyRow(int kind);
// The row as shown for table kind `kind`.
QStringList rowAsShown(int kind, const QStringList& parts);

// A row worth sending: a protocol and a destination (ports and ranges), an address and a MAC
// with at least one digit (leases).
bool isValidRow(int kind, const QStringList& fields);
// A row with nothing entered in it.
bool isBlankRow(int kind, const QStringList& fields);

} // namespace rowfields
