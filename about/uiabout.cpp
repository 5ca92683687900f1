/*
 * Builds the frameless credits dialog: the close label rejects it, and every other kvLabel among
 * its children opens the URL held in its own tooltip when clicked.
 */
#include "uiabout.h"

#include "kvlabel.h"
#include "plaintext.h"
#include "settings.h"
#include "ui_uiabout.h"

#include <QDesktopServices>
#include <QUrl>

UIAbout::UIAbout(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIAbout>()) {
    ui->setupUi(this);
    fixMacWidgets();
    // The maker label's tooltip is set from the MakerBase setting, so clicking it opens that
    // address.
    ui->kvKivano->setToolTip(plainToolTip(readSetting(Setting::MakerBase).toString()));
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
    const QList<kvLabel*> buttons = findChildren<kvLabel*>();
    for (kvLabel* button : buttons) {
        if (button != ui->kvClose)
            connect(button, qOverload<>(&kvLabel::clicked), this, &UIAbout::kvLabel_clicked);
    }
}

UIAbout::~UIAbout() = default;

void UIAbout::kvLabel_clicked() {
    const auto* widget = qobject_cast<QWidget*>(sender());
    if (!widget)
        return;
    QDesktopServices::openUrl(QUrl(widget->toolTip()));
}
