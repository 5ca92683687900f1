/*
 * Gives the themed program icon, falling back to the built-in tray picture.
 */
#include "applicationicon.h"

QIcon applicationIcon() {
    return QIcon::fromTheme(QStringLiteral("kivano"),
                            QIcon(QStringLiteral(":/systray/Pictures/systray/icon.png")));
}
