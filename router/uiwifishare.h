#pragma once

#include "kvdialog.h"

#include <QString>

class QWidget;

// Shares the Wi-Fi: the network's QR code, large enough for a telephone to read from the
// screen, and the network's name. One window per request, closed by its button.
class UIWifiShare : public kvDialog {
    Q_OBJECT
public:
    UIWifiShare(QWidget* parent, const QString& networkName, const QString& networkString);

    // Opens a new one; returns it.
    static UIWifiShare* showNetwork(QWidget* parent, const QString& networkName,
                                    const QString& networkString);

    QString networkString() const { return shared; }

private:
    QString shared;
};
