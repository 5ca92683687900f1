#pragma once

// The pictograms of the program, drawn on a 24 × 24 grid and scaled into any box, in one
// colour, so a glyph looks the same on a 16-pixel menu icon and on a 40-pixel button.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace artwork {

bool hasPictogram(const QString& name);
// Draws the glyph `name` into `box`; `weight` is the stroke width in grid units.
void drawPictogram(QPainter& p, const QString& name, const QRectF& box, const QColor& colour,
                   qreal weight = 2.0);

} // namespace artwork
