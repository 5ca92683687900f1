/*
 * Pure functions behind the speed test window: rates in bytes per millisecond, the progress bar's
 * width for the current phase, the verdict and result texts, and the median latency. They also
 * check the upload target the server names. parseUploadTarget reads the server's reply into a URL.
 * addressScope and uploadAddressAllowed then decide whether a resolved address of that URL may
 * receive the upload, given the speed-test server's own addresses. Nothing here keeps state
 * between calls.
 */
#include "speedtestmath.h"

#include <algorithm>
#include <cmath>

float bytesPerMs(qint64 bytes, qint64 elapsedMs) {
    if (elapsedMs <= 0 || bytes <= 0)
        return 0;
    // The quotient is taken in integers before the conversion, so 1000 bytes over 300 ms give 3,
    // not 3.33.
    return float(bytes / elapsedMs);
}

int speedBarWidth(int phase, qint64 downloadElapsedMs, qint64 uploadElapsedMs,
                  const SpeedTestDurations& durations) {
    double elapsed = 0;
    if (phase == 2)
        elapsed = double(downloadElapsedMs);
    else if (phase == 3)
        elapsed = double(uploadElapsedMs + durations.downloadMs);
    else
        return 0;
    const double whole = double(durations.downloadMs + durations.uploadMs);
    // A test with no span at all counts as a finished bar instead of dividing by zero.
    if (whole <= 0)
        return kSpeedBarWidth;
    // Example with the defaults: 4000 ms into the upload counts as 16000 of 20000 ms, and 16000 ×
    // 336 / 20000 = 268.8, rounded to 269. The clamp holds an overrun span to 336.
    const long width = std::lround(elapsed * kSpeedBarWidth / whole);
    return int(std::clamp<long>(width, 0, kSpeedBarWidth));
}

QString rateVerdict(float r) {
    struct Bound {
        float below;
        const char* verdict;
    };
    static const Bound bounds[] = {
        {10, "Débit comparable à l'offre Orvane 56 k."},
        {16, "Débit comparable à une offre  128 k."},
        {70, "Débit comparable à l'offre Orvane ADSL 512."},
        {130, "Débit comparable à l'offre Orvane ADSL 1024."},
        {260, "Débit comparable à l'offre Orvane ADSL 2 Mbits."},
        {580, "Débit comparable à l'offre Orvane ADSL dégroupé ou IP/MAX"},
        {980, "Débit exceptionnel comparable à une offre de 10 Mbits"},
        {18000, "Débit exceptionnel correspondant à l'offre ADSL2+."},
    };
    // The bounds rise, so the first one above the rate picks the text. Example: 100 bytes per
    // millisecond falls under 130. From 18000 on, the text after the loop applies.
    for (const Bound& bound : bounds) {
        if (r < bound.below)
            return QString::fromUtf8(bound.verdict);
    }
    return QStringLiteral("Débit correspondant à l'offre FTTH de Orvane");
}

QString speedTestResultText(const SpeedTestOutcome& outcome) {
    // Bytes per millisecond times 8 gives kilobits per second, truncated. Example: 125.7 gives
    // 1005 Kbits/s and 125 Ko/s.
    const auto kbits = [](float rate) {
        return QString::number(qint64(rate * 8));
    };
    const auto kbytes = [](float rate) {
        return QString::number(qint64(rate));
    };
    QString text;
    if (!outcome.downloadFailed)
        text = QStringLiteral("Test descendant : %1 Kbits/s, soit %2 Ko/s.")
                   .arg(kbits(outcome.downloadRate), kbytes(outcome.downloadRate));
    else
        text = QStringLiteral("\nErreur lors du test de téléchargement");
    if (!outcome.uploadFailed)
        text += QStringLiteral("\nTest remontant : %1 Kbits/s, soit %2 Ko/s.")
                    .arg(kbits(outcome.uploadRate), kbytes(outcome.uploadRate));
    else
        text += QStringLiteral("\nErreur lors du test remontant");
    if (outcome.latencyMs)
        text += QStringLiteral("\nLatence : %1 ms").arg(*outcome.latencyMs);
    return text;
}

// The list is taken by value, so sorting it leaves the caller's list alone. With an even count the
// two middle values are averaged in integers: 10, 20, 31, 40 give 25.
std::optional<qint64> medianMs(QList<qint64> samples) {
    if (samples.isEmpty())
        return std::nullopt;
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    if (samples.size() % 2 == 1)
        return samples.at(middle);
    return (samples.at(middle - 1) + samples.at(middle)) / 2;
}

std::optional<QUrl> parseUploadTarget(const QByteArray& reply) {
    const qsizetype zero = reply.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? reply : reply.left(zero)).trimmed();
    if (text.isEmpty() || text.size() > 2048)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return std::nullopt;
    // port() is −1 when the URL names no port, so a URL without an explicit port is refused here.
    const int port = url.port();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return url;
}

AddressScope addressScope(const QHostAddress& given) {
    bool isV4 = false;
    const quint32 v4 = given.toIPv4Address(&isV4); // also reads IPv4 mapped into IPv6
    const QHostAddress address = isV4 ? QHostAddress(v4) : given;
    if (address.isNull() || address.isMulticast() || address.isBroadcast() ||
        address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return AddressScope::Unusable;
    if (address.isLoopback())
        return AddressScope::Loopback;
    if (address.isLinkLocal())
        return AddressScope::LinkLocal;
    if (address.isUniqueLocalUnicast() || address.isSiteLocal())
        return AddressScope::Private;
    if (isV4) {
        const quint32 firstOctet = v4 >> 24;
        if (firstOctet == 0)
            return AddressScope::Unusable;
        if (firstOctet == 10 || (v4 & 0xFFF00000u) == 0xAC100000u ||
            (v4 & 0xFFFF0000u) == 0xC0A80000u)
            return AddressScope::Private;
    }
    return AddressScope::Public;
}

bool uploadAddressAllowed(const QHostAddress& target, const QList<QHostAddress>& serverAddresses) {
    const AddressScope scope = addressScope(target);
    if (scope == AddressScope::Public)
        return true;
    if (scope == AddressScope::Unusable)
        return false;
    // With no known server address, any non-public target is refused. A loopback target passes
    // only if some server address is loopback too.
    return std::any_of(
        serverAddresses.cbegin(), serverAddresses.cend(),
        [scope](const QHostAddress& server) { return addressScope(server) == scope; });
}
