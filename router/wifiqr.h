#pragma once

#include "wifikey.h"

#include <QImage>
#include <QString>

// Sharing the Wi-Fi by QR code: the network string that telephones read to join a network,
// and its picture.

// "WIFI:T:WPA;S:<name>;P:<key>;H:true;;" — T:WEP for WEP, T:nopass without a key when no
// protection is chosen; `\ ; , : "` in the name and key are escaped with a backslash; H only for
// a hidden network.
QString wifiNetworkString(const QString& name, const QString& key, WifiKeyType type, bool hidden);

// The QR code of `text` (UTF-8, error correction M) as a black-on-white picture with a quiet
// zone of four modules, each module `moduleSize` pixels wide; a null picture when the text does
// not fit in a QR code.
QImage qrCodeImage(const QString& text, int moduleSize);
