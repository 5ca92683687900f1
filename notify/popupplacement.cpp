#include "popupplacement.h"

QPoint placePopup(const QRect& available, const QSize& size,
                  std::optional<PreviousPopup> previous) {
    const int areaWidth = available.width();
    const int areaHeight = available.height();
    const int width = size.width();
    const int height = size.height();
    int x = 0;
    int y = 0;
    if (previous) {
        // In the area's own coordinates.
        x = previous->position.x() - available.x();
        y = previous->position.y() - available.y();
        // A stack growing upwards keeps growing upwards past the middle instead of turning
        // back onto its own pop-ups.
        const bool below = previous->dragged && y < areaHeight / 2;
        y = below ? y + height : y - height;
    } else {
        x = areaWidth - width;
        y = areaHeight - height - 34;
    }
    if (y + height > areaHeight)
        y = 0;
    if (y < height)
        y = areaHeight - height;
    // A pop-up dragged partly off the area brings the next one back onto it.
    x = qMax(0, qMin(x, areaWidth - width));
    y = qMax(0, y);
    return available.topLeft() + QPoint(x, y);
}
