/*
 * Turns the text of a network counter file into one entry per interface. parseNetDev splits the
 * text into lines and keeps each line that parseLine can read. ProcNetDevSource opens its path,
 * reads at most MaxFileSize bytes and hands them to parseNetDev. A failed open or read gives
 * nothing, while a readable file with no counter lines gives an empty list.
 */
#include "netcounters.h"

#include <QFile>

namespace platform {

namespace {

// A counter line holds 16 numbers: 8 for reception (bytes first) and 8 for sending.
constexpr int kReceivedBytesField = 0;
constexpr int kSentBytesField = 8;
// A line needs at least nine numbers, so that the sent-bytes field exists; a line with only eight
// numbers is dropped.
constexpr int kLeastFields = kSentBytesField + 1;

std::optional<InterfaceCounters> parseLine(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    // Drops lines with no colon, such as the headings, and lines whose colon comes first and would
    // leave no name.
    if (colon <= 0)
        return std::nullopt;
    const QByteArray name = line.first(colon).trimmed().toByteArray();
    if (name.isEmpty())
        return std::nullopt;
    // simplified() trims and collapses runs of spaces, so splitting on one space yields only the
    // numbers, even when a long name touches the first one.
    const QList<QByteArray> fields = line.sliced(colon + 1).toByteArray().simplified().split(' ');
    if (fields.size() < kLeastFields)
        return std::nullopt;
    bool receivedOk = false;
    bool sentOk = false;
    InterfaceCounters counters;
    counters.name = QString::fromUtf8(name);
    counters.received = fields.at(kReceivedBytesField).toULongLong(&receivedOk);
    counters.sent = fields.at(kSentBytesField).toULongLong(&sentOk);
    if (!receivedOk || !sentOk)
        return std::nullopt;
    return counters;
}

} // namespace

QList<InterfaceCounters> parseNetDev(const QByteArray& text) {
    QList<InterfaceCounters> interfaces;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        if (const std::optional<InterfaceCounters> counters = parseLine(line))
            interfaces.append(*counters);
    }
    return interfaces;
}

ProcNetDevSource::ProcNetDevSource(const QString& path)
    : path(path) {}

std::optional<QList<InterfaceCounters>> ProcNetDevSource::read() {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A /proc file reports no size: read up to the limit.
    const QByteArray text = file.read(MaxFileSize);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseNetDev(text);
}

} // namespace platform
