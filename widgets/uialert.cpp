#include "uialert.h"

#include "kvlabel.h"
#include "ui_uialert.h"

#include <QApplication>

UIAlert::UIAlert(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIAlert>()) {
    ui->setupUi(this);
    connect(ui->kvOK, qOverload<>(&kvLabel::clicked), this, &QDialog::accept);
    fixMacWidgets();
}

UIAlert::~UIAlert() = default;

// The alert belongs to its parent, or to the window the user is working in: it is transient for
// that window, so window managers keep it above it. The alert of a modal window is modal for it
// too, since some window managers raise a modal window above every window it does not own
// directly, its own alerts included.
UIAlert* UIAlert::alert(QWidget* parent, const QString& text) {
    return open(parent, text, Qt::AutoText);
}

UIAlert* UIAlert::alertPlainText(QWidget* parent, const QString& text) {
    return open(parent, text, Qt::PlainText);
}

UIAlert* UIAlert::open(QWidget* parent, const QString& text, Qt::TextFormat format) {
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    auto* window = new UIAlert(owner);
    if (owner && owner->window()->isModal())
        window->setWindowModality(Qt::WindowModal);
    window->ui->lMessage->setTextFormat(format);
    window->ui->lMessage->setText(text);
    window->show();
    return window;
}

// Windows often close right after reporting a failure, and an earlier alert may be dismissed
// before a later one it owns: the message stays until the user has read it.
void UIAlert::handOver(kvDialog* leaving) {
    // A parent that is being destroyed itself is past its kvDialog part by now and takes nothing.
    auto* heir = qobject_cast<kvDialog*>(leaving->parentWidget());
    if (!heir)
        return;
    const QList<UIAlert*> alerts = leaving->findChildren<UIAlert*>(Qt::FindDirectChildrenOnly);
    for (UIAlert* alert : alerts) {
        const bool shown = alert->isVisible();
        alert->setParent(heir->window(), alert->windowFlags());
        if (shown)
            alert->show();
    }
}
