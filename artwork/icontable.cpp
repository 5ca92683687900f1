// The application icon as the desktop's icon theme wants it: the tray icon's design at every
// size a launcher, a task bar or a menu may ask for. Written outside the resource tree, under
// icons/hicolor/, from where the package installs it.

#include "picture.h"

namespace artwork {

const QList<Picture>& applicationIconTable() {
    static const QList<Picture> table = [] {
        QList<Picture> rows;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            rows += {.path = QStringLiteral("icons/hicolor/%1x%1/apps/kivano.png").arg(size),
                     .look = Look::TrayIcon,
                     .size = {size, size}};
        return rows;
    }();
    return table;
}

} // namespace artwork
