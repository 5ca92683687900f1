/*
 * Turns a Picture into an image by picking the painter that matches its look. Each Look case hands
 * the same Picture to its own paint function and returns that image as it is. render adds no
 * drawing of its own.
 */
#include "painters.h"

namespace artwork {

QImage render(const Picture& picture) {
    switch (picture.look) {
    case Look::Window:
        return paintWindow(picture);
    case Look::FeatureButton:
        return paintFeatureButton(picture);
    case Look::SquareButton:
        return paintSquareButton(picture);
    case Look::TitleButton:
        return paintTitleButton(picture);
    case Look::PillButton:
        return paintPillButton(picture);
    case Look::Toggle:
        return paintToggle(picture);
    case Look::Caption:
        return paintCaption(picture);
    case Look::Separator:
        return paintSeparator(picture);
    case Look::Wordmark:
        return paintWordmark(picture);
    case Look::TrayIcon:
        return paintTrayIcon(picture);
    case Look::MenuIcon:
        return paintMenuIcon(picture);
    case Look::StepBadge:
        return paintStepBadge(picture);
    case Look::Bar:
        return paintBar(picture);
    case Look::ChannelLogo:
        return paintChannelLogo(picture);
    }
    // Reached only when look holds a value outside the listed cases; the default-constructed
    // QImage is null.
    return {};
}

} // namespace artwork
