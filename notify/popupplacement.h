#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The most recent pop-up still open: where it is, and whether the user moved it there.
struct PreviousPopup {
    QPoint position;
    bool dragged = false;
};

// Where a new pop-up of `size` goes on the screen area `available` (the primary screen less its
// panels). Without a previous pop-up: the bottom-right corner, 34 pixels up. Otherwise in the
// previous one's column: above it while pop-ups stack up from the corner; next to one the user
// dragged, below it when it sits in the upper half, above it when in the lower half. Past the
// bottom it goes to the top, and too near the top it wraps to the bottom edge. The result lies
// on the area as far as the pop-up fits in it.
QPoint placePopup(const QRect& available, const QSize& size, std::optional<PreviousPopup> previous);
