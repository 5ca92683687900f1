#include "uialert.h"

#include "kvlabel.h"
#include "ui_uialert.h"

#include <QApplication>

namespace {

// The window that owns an alert given no parent. Owners delete their children, and windows
// often close themselves right after reporting a failure, or an earlier alert is closed first:
// hanging the alert on the outermost window of the active one keeps the message alive until the
// user has read it.
QWidget* alertOwner() {
    QWidget* owner = QApplication::activeWindow();
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    return owner;
}

} // namespace

UIAlert::UIAlert(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIAlert>()) {
    ui->setupUi(this);
    connect(ui->kvOK, qOverload<>(&kvLabel::clicked), this, &QDialog::accept);
    fixMacWidgets();
}

UIAlert::~UIAlert() = default;

UIAlert* UIAlert::alert(QWidget* parent, const QString& text) {
    auto* window = new UIAlert(parent ? parent : alertOwner());
    window->ui->lMessage->setText(text);
    window->show();
    return window;
}
