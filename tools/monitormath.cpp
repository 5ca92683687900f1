/*
 * Turns two readings of per-interface byte counters into the monitor's numbers and texts.
 * trafficBetween matches interfaces by name and sums counterGrowth for each one. tickRate and
 * averageRate turn a byte count and an elapsed time into the displayed unit. formatRate,
 * formatByteCount and gaugeWidth turn those values into label texts and gauge widths. All are pure
 * functions that share no state.
 */
#include "monitormath.h"

#include <QHash>

#include <cmath>

namespace {

constexpr quint64 k32BitSpan = quint64(1) << 32;

} // namespace

quint64 counterGrowth(quint64 previous, quint64 current) {
    if (current >= previous)
        return current - previous;
    // Older drivers keep 32-bit counters: a wrap is a counter from the top of the 32-bit range
    // back to the bottom, and it grew by less than half the range in one interval. Any other
    // fall is a reset.
    if (previous < k32BitSpan) {
        // Example: previous 2^32 − 296 and current 100 give 396, counted as a wrap. Previous 100
        // and current 50 give 2^32 − 50, which is more than half the range, so it counts as a
        // reset and adds 0. A previous value at or above 2^32 cannot be a 32-bit counter, so it
        // adds 0.
        const quint64 wrapped = k32BitSpan - previous + current;
        if (wrapped < k32BitSpan / 2)
            return wrapped;
    }
    return 0;
}

TrafficDelta trafficBetween(const QList<platform::InterfaceCounters>& previous,
                            const QList<platform::InterfaceCounters>& current) {
    QHash<QString, const platform::InterfaceCounters*> before;
    // The pointers stay valid for the whole call because `previous` is not changed. A name listed
    // twice keeps only its last entry.
    for (const platform::InterfaceCounters& counters : previous)
        before.insert(counters.name, &counters);
    TrafficDelta delta;
    for (const platform::InterfaceCounters& now : current) {
        if (platform::isLoopbackInterface(now.name))
            continue;
        const platform::InterfaceCounters* then = before.value(now.name);
        if (!then)
            continue;
        delta.received += counterGrowth(then->received, now.received);
        delta.sent += counterGrowth(then->sent, now.sent);
    }
    return delta;
}

float tickRate(quint64 bytes, qint64 elapsedMs) {
    // Example: 101000 bytes give 100 at 950 ms or at 1100 ms, since both are within 100 ms of the
    // interval, and 50 at 2000 ms.
    const float perTick = float(double(bytes) / 1010.0);
    if (elapsedMs <= 0)
        return 0;
    if (std::llabs(elapsedMs - kSampleIntervalMs) <= kSampleIntervalMs / 10)
        return perTick;
    return float(double(perTick) * double(kSampleIntervalMs) / double(elapsedMs));
}

float averageRate(quint64 bytes, qint64 elapsedMs) {
    if (elapsedMs <= 0)
        return 0;
    return float(double(bytes) / 1010.0 * double(kSampleIntervalMs) / double(elapsedMs));
}

QString formatRate(float rate) {
    if (rate > 1023)
        return QStringLiteral("%1 Mo/s").arg(double(rate) / 1024, 0, 'f', 2);
    return QStringLiteral("%1 Ko/s").arg(double(rate), 0, 'f', 2);
}

QString formatByteCount(quint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 o").arg(bytes);
    const char* units[] = {"Ko", "Mo", "Go", "To"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Stops at To, so 2^50 bytes show as "1024.00 To".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[unit]));
}

int gaugeWidth(float rate, float peak, int fullWidth) {
    // The negated test also sends a NaN peak to 0. Example: rate 50 and peak 100 over 143 give
    // 71.5, truncated to 71. A rate above the peak is held to the full width.
    if (!(peak > 0))
        return 0;
    const double width = double(rate) / double(peak) * fullWidth;
    return int(qBound(0.0, std::trunc(width), double(fullWidth)));
}
