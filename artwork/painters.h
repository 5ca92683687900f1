/*
 * Every painter takes one table row and returns a newly drawn image, which main checks against the
 * row's size before writing it.
 */
#pragma once

// One painter per look of the picture table; `render` picks it.

#include "picture.h"

#include <QImage>

namespace artwork {

// main calls this for each row of the picture table and of the application icon table.
QImage render(const Picture& picture);

QImage paintWindow(const Picture& window);

QImage paintFeatureButton(const Picture& button);
QImage paintSquareButton(const Picture& button);
QImage paintTitleButton(const Picture& button);
QImage paintPillButton(const Picture& button);
QImage paintToggle(const Picture& toggle);

QImage paintCaption(const Picture& caption);
QImage paintSeparator(const Picture& separator);
QImage paintWordmark(const Picture& logo);
QImage paintTrayIcon(const Picture& icon);
QImage paintMenuIcon(const Picture& icon);
QImage paintStepBadge(const Picture& badge);
QImage paintBar(const Picture& bar);
QImage paintChannelLogo(const Picture& logo);

} // namespace artwork
