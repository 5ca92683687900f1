#include "uiabout.h"

#include "kvlabel.h"
#include "settings.h"

#include <QDesktopServices>
#include <QUrl>

UIAbout::UIAbout(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setupUi(this);
    fixMacWidgets();
    kvKivano->setToolTip(readSetting(Setting::MakerBase).toString());
    connect(kvClose, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (button != kvClose)
            connect(button, qOverload<>(&kvLabel::clicked), this, &UIAbout::kvLabel_clicked);
    }
}

void UIAbout::kvLabel_clicked() {
    const auto* widget = qobject_cast<QWidget*>(sender());
    if (!widget)
        return;
    QDesktopServices::openUrl(QUrl(widget->toolTip()));
}
