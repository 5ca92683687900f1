/*
 * Builds the three picture buttons of a voicemail row's action cell and lines them up from the
 * left with no gaps; callers reach them through the accessors to connect them.
 */
#include "paction.h"

#include "kvdialog.h"
#include "kvlabel.h"

#include <QHBoxLayout>

namespace {

kvLabel* actionButton(QWidget* parent, const char* normal, const char* pushed = nullptr) {
    auto* button = new kvLabel(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setButtonNormalPixmap(kvDialog::picture(normal));
    // The delete button is built with a normal picture only.
    if (pushed)
        button->setButtonPushedPixmap(kvDialog::picture(pushed));
    return button;
}

} // namespace

pAction::pAction(QWidget* parent)
    : QWidget(parent)
    , play(actionButton(this, ":/principale/Pictures/principale/btn-fleche01.png",
                        ":/principale/Pictures/principale/btn-fleche02.png"))
    , remove(actionButton(this, ":/telephonie/Pictures/telephonie/off.png"))
    , keep(actionButton(this, ":/telephonie/Pictures/telephonie/btn-conserver01.png",
                        ":/telephonie/Pictures/telephonie/btn-conserver02.png")) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(play);
    layout->addWidget(remove);
    layout->addWidget(keep);
    // The stretch keeps the buttons packed at the left when the cell is wider than they are.
    layout->addStretch();
    keep->setToolTip(QStringLiteral("Conserver ce message dans un fichier"));
}
