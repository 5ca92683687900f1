#pragma once

// Orvane's palette, the one typeface, and the small drawing gestures every painter shares
// (gloss, inset shadow, text as outlines) so that all pictures speak the same language.

#include "picture.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork::brand {

inline const QColor deep{0x0b, 0x4f, 0x6c};
inline const QColor deeper{0x07, 0x37, 0x4c};
inline const QColor night{0x05, 0x2a, 0x3a};
inline const QColor teal{0x17, 0x8e, 0xa8};
inline const QColor tealLight{0x3f, 0xbc, 0xcf};
inline const QColor accent{0xf2, 0x8c, 0x28};
inline const QColor accentLight{0xff, 0xb0, 0x5c};
inline const QColor accentDark{0xc8, 0x66, 0x0c};
inline const QColor alert{0xd2, 0x4a, 0x2c};
inline const QColor alertDark{0x9c, 0x2c, 0x16};
inline const QColor muted{0x7d, 0x90, 0x99};
inline const QColor mutedDark{0x52, 0x64, 0x6c};
inline const QColor paper{0xf5, 0xfa, 0xfb};
inline const QColor paperShade{0xe2, 0xef, 0xf3};
inline const QColor paperEdge{0x9c, 0xc6, 0xd2};
inline const QColor ink{0x0b, 0x3a, 0x4f};

QColor withAlpha(QColor colour, int alpha);

// The light and dark end of a tone's gradient.
struct Shades {
    QColor light;
    QColor dark;
};
Shades shades(Tone tone);

// Loads DejaVu Sans from its files, so no font configuration of the machine decides the look.
// Returns false (with a warning) when the files are missing.
bool loadFonts();
QFont font(qreal pixelSize, bool bold);
// The largest size not above `pixelSize` at which `text` fits in `width`.
QFont fitted(const QString& text, qreal pixelSize, bool bold, qreal width);
qreal textWidth(const QString& text, const QFont& font);

// Text as outlines: same pixels on every run, no hinting or glyph cache involved.
// `box` receives the text with `align` (horizontal and vertical flags).
QPainterPath textPath(const QString& text, const QFont& font, const QRectF& box,
                      Qt::Alignment align);
void drawText(QPainter& p, const QString& text, const QFont& font, const QRectF& box,
              Qt::Alignment align, const QColor& colour, int shadowAlpha = 0);

QPainterPath rounded(const QRectF& rect, qreal radius);
QLinearGradient vertical(const QRectF& rect, const QColor& top, const QColor& bottom);

// Top-half shine of a raised surface, clipped to `shape`.
void gloss(QPainter& p, const QPainterPath& shape, int strength);
// Darkened top edge of a pressed-in surface, clipped to `shape`.
void insetShadow(QPainter& p, const QPainterPath& shape, qreal depth, int strength);

// A transparent ARGB image and a painter with antialiasing ready on it.
QImage canvas(const QSize& size);
void prepare(QPainter& p);

} // namespace artwork::brand
