#pragma once

#include "netcounters.h"

#include <QList>
#include <QString>

// The bandwidth monitor's arithmetic and texts, apart from the window.

inline constexpr int kGaugeWidth = 143;
inline constexpr qint64 kSampleIntervalMs = 1000;

// Bytes received and sent between two readings of the counters.
struct TrafficDelta {
    quint64 received = 0;
    quint64 sent = 0;
};

// What one counter grew by. A counter that went back (an interface reset) adds 0, except a
// 32-bit counter that wrapped past 2^32, whose growth is counted across the wrap.
quint64 counterGrowth(quint64 previous, quint64 current);

// The traffic between two readings, interface by interface (matched by name), loopback left
// out: an interface that appeared since the previous reading, or vanished, adds nothing, so a
// VPN going down or a container stopping is no spike.
TrafficDelta trafficBetween(const QList<platform::InterfaceCounters>& previous,
                            const QList<platform::InterfaceCounters>& current);

// The displayed rate for `bytes` over `elapsedMs`: bytes / 1010 for a tick on time (within a
// tenth of the interval), scaled by the time really elapsed otherwise, so a stalled loop or a
// resume from suspend is no spike.
float tickRate(quint64 bytes, qint64 elapsedMs);

// The rate, in the same unit, of `bytes` spread over `elapsedMs` (0 without elapsed time).
float averageRate(quint64 bytes, qint64 elapsedMs);

// "12.50 Ko/s", or "1.01 Mo/s" above 1023.
QString formatRate(float rate);

// "512 o", "12.50 Ko", "3.20 Mo", "1.05 Go".
QString formatByteCount(quint64 bytes);

// Width of a gauge: rate / peak of the full width, truncated; 0 without a peak.
int gaugeWidth(float rate, float peak, int fullWidth = kGaugeWidth);
