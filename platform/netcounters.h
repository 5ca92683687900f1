#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The byte counters of one network interface, as the kernel keeps them (64-bit).
struct InterfaceCounters {
    QString name;
    quint64 received = 0;
    quint64 sent = 0;

    bool operator==(const InterfaceCounters&) const = default;
};

// The interfaces of the text of /proc/net/dev, in its order. Each line is split at its first
// colon (a long name touches the first number); a line without a colon (the two headings) or
// with fewer numbers than a counter line has is left out.
QList<InterfaceCounters> parseNetDev(const QByteArray& text);

// Where the bandwidth monitor reads the counters of every interface.
class NetCounterSource {
public:
    virtual ~NetCounterSource() = default;
    // The counters now, or nothing when they cannot be read.
    virtual std::optional<QList<InterfaceCounters>> read() = 0;
};

// Linux: /proc/net/dev (another path for tests).
class ProcNetDevSource : public NetCounterSource {
public:
    explicit ProcNetDevSource(const QString& path = QStringLiteral("/proc/net/dev"));
    std::optional<QList<InterfaceCounters>> read() override;

    // A counter file is a few kilobytes even with thousands of interfaces.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

private:
    QString path;
};

// Local traffic (such as a loopback speed test) is not line traffic.
inline bool isLoopbackInterface(const QString& name) {
    return name == QLatin1String("lo");
}

} // namespace platform
