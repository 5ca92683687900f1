/*
 * Builds the Wi-Fi network string that phones read to join a network, and draws any text as a QR
 * code with libqrencode. The string escapes the network's name and key. The picture is painted
 * module by module onto a white square with a quiet zone around it.
 */
#include "wifiqr.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kQuietZone = 4;

// Each reserved character gets a backslash before it; for example, a;b becomes a\;b.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',') ||
            c == QLatin1Char(':') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Lets unique_ptr release the encoded code with QRcode_free.
struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QString wifiNetworkString(const QString& name, const QString& key, WifiKeyType type, bool hidden) {
    QString text = QStringLiteral("WIFI:");
    if (type == WifiKeyType::None)
        text += QStringLiteral("T:nopass;S:") + escaped(name) + QLatin1Char(';');
    else
        text +=
            (type == WifiKeyType::Wep ? QStringLiteral("T:WEP;S:") : QStringLiteral("T:WPA;S:")) +
            escaped(name) + QStringLiteral(";P:") + escaped(key) + QLatin1Char(';');
    if (hidden)
        text += QStringLiteral("H:true;");
    // The closing ';' follows the last field's own ';'. For example, WPA, Home and secret12 give
    // WIFI:T:WPA;S:Home;P:secret12;;.
    return text + QLatin1Char(';');
}

QImage qrCodeImage(const QString& text, int moduleSize) {
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that holds the bytes; it returns null
    // when none does.
    std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
        QR_ECLEVEL_M));
    if (!code || moduleSize < 1)
        return {};
    const int modules = code->width;
    // For example, a 25-module code at 4 pixels per module gives (25 + 8) * 4 = 132 pixels.
    const int side = (modules + 2 * kQuietZone) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The low bit of each byte is the module: 1 dark, 0 light.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + kQuietZone) * moduleSize, (y + kQuietZone) * moduleSize,
                                 moduleSize, moduleSize, Qt::black);
        }
    }
    return image;
}
