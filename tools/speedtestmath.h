#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The speed test's arithmetic and texts, apart from the window so they can be checked alone.

// How long each step of a test may take. The defaults are the test users know: 12 s of
// download and at most 8 s of upload (the bar's 20 s); tests shorten them.
struct SpeedTestDurations {
    qint64 downloadMs = 12000;
    qint64 uploadMs = 8000;
    qint64 lookupMs = 10000; // the server's reply naming the upload target, and the latency
    qint64 connectMs = 5000; // the upload connection
};

inline constexpr int kSpeedBarWidth = 336;
inline constexpr int kLatencyProbes = 5;

// Bytes per millisecond, the integer quotient; 0 without elapsed time.
float bytesPerMs(qint64 bytes, qint64 elapsedMs);

// Width of the progress bar: the share of the whole test elapsed, rounded (halves away from
// zero). Phase 2 is the download, phase 3 the upload (which starts after the whole download
// span); any other phase gives 0. With the default durations this is seconds × 336 / 20.
int speedBarWidth(int phase, qint64 downloadElapsedMs, qint64 uploadElapsedMs,
                  const SpeedTestDurations& durations = {});

// The Orvane offer a download rate (bytes per millisecond) compares with.
QString rateVerdict(float bytesPerMs);

struct SpeedTestOutcome {
    bool downloadFailed = false;
    bool uploadFailed = false;
    float downloadRate = 0; // bytes per millisecond
    float uploadRate = 0;
    std::optional<qint64> latencyMs;
};

// The result line: both rates (or their errors), then the latency when it was measured.
QString speedTestResultText(const SpeedTestOutcome& outcome);

// The median of the measured round trips; nothing when none was measured.
std::optional<qint64> medianMs(QList<qint64> samples);

// The upload target named by the server's reply: the text up to the first zero byte, read as
// 8-bit text, blanks and line ends around it dropped. It must be an http URL with a host and
// an explicit port from 1 to 65535; anything else is refused (nothing).
std::optional<QUrl> parseUploadTarget(const QByteArray& reply);

// Where an address leads. Loopback, private and link-local addresses are the user's own
// machine and network; the rest cannot be a speed-test peer at all.
enum class AddressScope { Public, Loopback, Private, LinkLocal, Unusable };
AddressScope addressScope(const QHostAddress& address);

// An upload target on the user's own machine or network is accepted only when the speed-test
// server is there too (in the same scope): else a server's reply could turn the upload into
// 32 MB thrown at any service of that network.
bool uploadAddressAllowed(const QHostAddress& target, const QList<QHostAddress>& serverAddresses);
