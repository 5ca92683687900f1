#include "rowfields.h"

#include <QChar>

#include <algorithm>

namespace rowfields {
namespace {

QString part(const QStringList& parts, int index) {
    return parts.value(index);
}

// "HH:HH:HH:HH:HH:HH": true where the mask holds a separator.
bool isMacSeparator(int position) {
    return position % 3 == 2;
}

constexpr int kMacLength = 17;
constexpr QChar kMacSeparator = QLatin1Char(':');
constexpr QChar kMacBlank = QLatin1Char(' ');

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The next mask position at or after `from` that is the separator `c`, or -1.
int nextSeparator(int from, QChar c) {
    if (c != kMacSeparator)
        return -1;
    for (int i = from; i < kMacLength; ++i) {
        if (isMacSeparator(i))
            return i;
    }
    return -1;
}

// The next mask position at or after `from` that takes `c`, or -1.
int nextDigitSlot(int from, QChar c) {
    if (!isHexDigit(c))
        return -1;
    for (int i = from; i < kMacLength; ++i) {
        if (!isMacSeparator(i))
            return i;
    }
    return -1;
}

QString clearedMac(int from, int count) {
    QString cleared;
    for (int i = from; i < from + count && i < kMacLength; ++i)
        cleared += isMacSeparator(i) ? kMacSeparator : kMacBlank;
    return cleared;
}

} // namespace

int portValue(const QString& text) {
    bool isNumber = false;
    const qlonglong value = text.toLongLong(&isNumber);
    if (!isNumber)
        return 0;
    return int(std::clamp<qlonglong>(value, 0, kMaxPort));
}

int protocolValue(const QString& text) {
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    return isNumber && (value == 1 || value == 2) ? value : 0;
}

// What a line edit does with a text set under an input mask: characters are laid over the mask
// from its start; a separator in the text jumps to the next separator of the mask, a character
// the next slot cannot take goes to the next slot that can, anything else is dropped.
QString macAsShown(const QString& text) {
    const QString fill = clearedMac(0, kMacLength);
    QString shown;
    int i = 0;
    for (int index = 0; index < text.size() && i < kMacLength;) {
        const QChar c = text.at(index);
        if (isMacSeparator(i)) {
            shown += kMacSeparator;
            if (c == kMacSeparator)
                ++index;
            ++i;
            continue;
        }
        if (isHexDigit(c)) {
            shown += c;
            ++i;
        } else if (const int separator = nextSeparator(i, c); separator != -1) {
            const bool repeatsSeparator = text.size() == 1 && i > 0 && isMacSeparator(i - 1);
            if (!repeatsSeparator) {
                shown += fill.mid(i, separator - i + 1);
                i = separator + 1;
            }
        } else if (const int slot = nextDigitSlot(i, c); slot != -1) {
            shown += fill.mid(i, slot - i) + c;
            i = slot + 1;
        }
        ++index;
    }
    shown += clearedMac(shown.size(), kMacLength - shown.size());
    // The line edit gives its text back without the blanks.
    QString stripped;
    for (int position = 0; position < shown.size(); ++position) {
        if (isMacSeparator(position))
            stripped += kMacSeparator;
        else if (shown.at(position) != kMacBlank)
            stripped += shown.at(position);
    }
    return stripped;
}

QStringList portRow(const QStringList& parts) {
    return {QString::number(portValue(part(parts, 0))),
            QString::number(protocolValue(part(parts, 1))), part(parts, 2),
            QString::number(portValue(part(parts, 3)))};
}

QStringList rangeRow(const QStringList& parts) {
    return {QString::number(portValue(part(parts, 0))), QString::number(portValue(part(parts, 1))),
            QString::number(protocolValue(part(parts, 2))), part(parts, 3)};
}

QStringList leaseRow(const QStringList& parts) {
    return {part(parts, 0), macAsShown(part(parts, 1))};
}

QStringList emptyRow(int kind) {
    return rowAsShown(kind, {});
}

QStringList rowAsShown(int kind, const QStringList& parts) {
    switch (kind) {
    case 0:
        return portRow(parts);
    case 1:
        return rangeRow(parts);
    case 2:
        return leaseRow(parts);
    default:
        return {};
    }
}

bool isValidRow(int kind, const QStringList& fields) {
    switch (kind) {
    case 0:
        return part(fields, 1) != QLatin1String("0") && !part(fields, 2).trimmed().isEmpty();
    case 1:
        return part(fields, 2) != QLatin1String("0") && !part(fields, 3).trimmed().isEmpty();
    case 2: {
        QString mac = part(fields, 1);
        mac.remove(QLatin1Char(':'));
        return !part(fields, 0).trimmed().isEmpty() && !mac.trimmed().isEmpty();
    }
    default:
        return false;
    }
}

bool isBlankRow(int kind, const QStringList& fields) {
    const QStringList blank = emptyRow(kind);
    if (fields.size() != blank.size())
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).trimmed() != blank.at(i))
            return false;
    }
    return true;
}

} // namespace rowfields
