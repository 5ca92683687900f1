/*
 * Builds a frameless dialog over a background picture: the network's QR code, a caption naming the
 * network, and a close button that accepts the dialog. The QR picture is drawn at the largest
 * whole module size that fits the 320-pixel square. When the string is too long to encode, a
 * notice replaces the picture.
 */
#include "uiwifishare.h"

#include "kvlabel.h"
#include "wifiqr.h"

#include <QLabel>
#include <QPixmap>

namespace {

const QString kFolder = QStringLiteral(":/rooterwifi/Pictures/rooterwifi/");
constexpr int kCodeSide = 320;

} // namespace

UIWifiShare::UIWifiShare(QWidget* parent, const QString& networkName, const QString& networkString)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , shared(networkString) {
    setObjectName(QStringLiteral("UIWifiShare"));
    setWindowTitle(QStringLiteral("Partager le WiFi"));
    setBackgroundPixmap(picture(kFolder + QStringLiteral("partage.png")));

    auto* code = new QLabel(this);
    code->setObjectName(QStringLiteral("lQrCode"));
    code->setGeometry(20, 58, kCodeSide, kCodeSide);
    code->setAlignment(Qt::AlignCenter);
    // As many pixels per module as fit: a sharp code reads best from a screen.
    const QImage probe = qrCodeImage(networkString, 1);
    // A null probe means the text does not fit in any QR code.
    if (probe.isNull()) {
        code->setWordWrap(true);
        code->setText(
            QStringLiteral("Le nom du réseau et la clef sont trop longs pour un QR code."));
    } else {
        // probe.width() is the code's side at one pixel per module. For example, a 41-pixel probe
        // gives 320 / 41 = 7 pixels per module, a 287-pixel picture centred in the label.
        code->setPixmap(
            QPixmap::fromImage(qrCodeImage(networkString, qMax(1, kCodeSide / probe.width()))));
    }

    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("lNetwork"));
    // Plain text, so a network name containing markup is shown as typed.
    caption->setTextFormat(Qt::PlainText);
    caption->setGeometry(10, 390, 340, 18);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: white;"));
    caption->setText(QStringLiteral("Scannez ce code pour rejoindre « %1 »").arg(networkName));

    auto* close = new kvLabel(this);
    close->setObjectName(QStringLiteral("kvClose"));
    close->setButtonNormalPixmap(picture(kFolder + QStringLiteral("btn-fermer01.png")));
    close->setButtonPushedPixmap(picture(kFolder + QStringLiteral("btn-fermer02.png")));
    close->setCursor(Qt::PointingHandCursor);
    close->move(130, 410);
    connect(close, qOverload<>(&kvLabel::clicked), this, &QDialog::accept);
}

UIWifiShare* UIWifiShare::showNetwork(QWidget* parent, const QString& networkName,
                                      const QString& networkString) {
    // Each call creates a separate window with the given parent.
    auto* window = new UIWifiShare(parent, networkName, networkString);
    window->show();
    return window;
}
