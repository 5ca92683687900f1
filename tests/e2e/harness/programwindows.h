#pragma once

#include "xwindows.h"

#include <QPoint>
#include <QString>

// The program's windows as a user finds them: their titles and where their buttons are (centre
// of each button, in the window's own coordinates). Later windows add theirs here.
namespace e2e::windows {

constexpr QPoint centre(int x, int y, int width, int height) {
    return QPoint(x + width / 2, y + height / 2);
}

inline const QString kMain = QStringLiteral("Kivano 4");
inline const QString kConfigure = QStringLiteral("Configuration de Kivano");
inline const QString kAlert = QStringLiteral("Alerte");
inline const QString kInvoices = QStringLiteral("Vos factures");
inline const QString kLineFeatures = QStringLiteral("Caractéristiques de votre ligne");
inline const QString kSubscribe = QStringLiteral("Suivi d'activation de votre ligne");
inline const QString kAdvertisement = QStringLiteral("Promova!");
inline const QString kPopup = QStringLiteral("Notification");
inline const QString kPhone = QStringLiteral("Téléphonie");
inline const QString kRouter = QStringLiteral("Routeur - WiFi");
inline const QString kTelevision = QStringLiteral("Télévision");
inline const QString kRate = QStringLiteral("Test de débit");
inline const QString kNetwork = QStringLiteral("Informations Réseaux Orvane");
inline const QString kMonitor = QStringLiteral("Moniteur de débit");
inline const QString kRecentNotices = QStringLiteral("Notifications récentes");
inline const QString kEmail = QStringLiteral("Gestion de vos e-mails");
inline const QString kEmailMenu = QStringLiteral("E-mails"); // the tray menu's submenu

namespace mainWindow {
constexpr QPoint kBackground(200, 20); // nothing there takes the mouse
constexpr QPoint kSmall = centre(291, 6, 16, 16);
constexpr QPoint kMinimize = centre(329, 6, 16, 16);
constexpr QPoint kClose = centre(348, 6, 16, 16);
constexpr QPoint kConfigure = centre(326, 43, 30, 28);
// Feature buttons in the normal layout.
constexpr QPoint kInvoice = centre(26, 88, 159, 37);
constexpr QPoint kSubscribe = centre(188, 88, 159, 37);
constexpr QPoint kPhone = centre(26, 127, 159, 37);
constexpr QPoint kRate = centre(188, 127, 159, 37);
constexpr QPoint kRooterWifi = centre(188, 166, 159, 37);
constexpr QPoint kTV = centre(26, 205, 159, 37);
constexpr QPoint kNetwork = centre(188, 205, 159, 37);
constexpr QPoint kMonitor = centre(291, 43, 30, 28);
constexpr QPoint kEmail = centre(26, 166, 159, 37);
constexpr QPoint kGoEmail = centre(243, 36, 29, 12); // beside the e-mail selector
} // namespace mainWindow

namespace configureDialog {
constexpr QPoint kSave = centre(262, 332, 100, 28);
constexpr QPoint kMenuOptions = centre(15, 96, 118, 30);
} // namespace configureDialog

// Skinned windows keep their close button in their top right corner.
inline QPoint closeButtonOf(WindowId window) {
    return QPoint(XWindows::geometry(window).width() - 13, 12);
}

} // namespace e2e::windows
