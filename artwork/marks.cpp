// The brand mark and the small non-button pictures: captions, separator, logos, tray and
// menu icons, step numbers.

#include "brand.h"
#include "painters.h"
#include "pictograms.h"

namespace artwork {
namespace {

using namespace brand;

// The mark: a teal tile carrying a white K, with the orange signal dot at its corner.
// Lit, the tile turns orange (the pushed logo).
void drawMark(QPainter& p, const QRectF& box, bool lit, qreal outline) {
    // The corner radius is 24% of the width, so the tile keeps its proportions at every size.
    const QPainterPath tile = rounded(box, box.width() * 0.24);
    if (lit)
        p.fillPath(tile, vertical(box, accentLight, accentDark));
    else
        p.fillPath(tile, vertical(box, tealLight, QColor(0x0c, 0x66, 0x85)));
    gloss(p, tile, 70);
    p.setPen(QPen(night, outline));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);

    const QFont letter = font(box.height() * 0.78, true);
    // Moving the left edge out by 4% of the width and the top down by 4% of the height shifts the
    // centred letter 2% left and 2% down.
    const QRectF letterBox = box.adjusted(-box.width() * 0.04, box.height() * 0.04, 0, 0);
    drawText(p, QStringLiteral("K"), letter, letterBox, Qt::AlignCenter, Qt::white, lit ? 90 : 130);

    // The dot's radius is 15% of the width and its centre sits 0.9 radii in from the right and
    // top, so it overhangs the tile: on a 40-pixel tile r = 6 and it reaches 0.6 past those edges.
    const qreal r = box.width() * 0.15;
    const QPointF centre(box.right() - r * 0.9, box.top() + r * 0.9);
    p.setPen(QPen(night, outline));
    p.setBrush(lit ? QColor(Qt::white) : accent);
    p.drawEllipse(centre, r, r);
}

} // namespace

QImage paintCaption(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const QRectF box(0, 0, b.size.width(), b.size.height());
    drawText(p, b.text, fitted(b.text, 11, true, box.width() - 1), box,
             Qt::AlignLeft | Qt::AlignVCenter, Qt::white, 150);
    return image;
}

QImage paintSeparator(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    const qreal h = b.size.height();
    auto fade = [h](const QColor& colour, int alpha) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, withAlpha(colour, 0));
        g.setColorAt(0.3, withAlpha(colour, alpha));
        g.setColorAt(0.7, withAlpha(colour, alpha));
        g.setColorAt(1, withAlpha(colour, 0));
        return g;
    };
    // A dark column at x = 1 and a light one at x = 2, each at full strength between 30% and 70%
    // of the height and fading out at both ends.
    p.fillRect(QRectF(1, 0, 1, h), fade(night, 190));
    p.fillRect(QRectF(2, 0, 1, h), fade(Qt::white, 60));
    return image;
}

QImage paintWordmark(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const bool lit = b.state == State::Pushed;
    const QColor name = lit ? accentLight : QColor(Qt::white);
    const qreal h = b.size.height();
    // Under 40 pixels tall the mark is a square of h - 3 at (1, 1), and the name starts 6 pixels
    // after it, leaving one pixel at the right.
    if (h < 40) {
        const qreal mark = h - 3;
        drawMark(p, QRectF(1, 1, mark, mark), lit, 1);
        const QRectF box(mark + 6, 0, b.size.width() - mark - 7, h);
        drawText(p, b.text, fitted(b.text, 17, true, box.width()), box,
                 Qt::AlignLeft | Qt::AlignVCenter, name, 150);
        return image;
    }
    // The large logo: mark, name, and the version raised in orange.
    const qreal mark = h * 0.72;
    drawMark(p, QRectF(4, (h - mark) / 2, mark, mark), lit, 1.5);
    const QString version = QStringLiteral("4");
    const QFont versionFont = font(h * 0.3, true);
    const qreal left = mark + 16;
    const qreal room = b.size.width() - left - textWidth(version, versionFont) - 6;
    const QFont nameFont = fitted(b.text, h * 0.5, true, room);
    const QRectF nameBox(left, 0, room, h);
    drawText(p, b.text, nameFont, nameBox, Qt::AlignLeft | Qt::AlignVCenter, name, 160);
    // The version sits 3 pixels after the name's actual width, not its room, in a band from 18% to
    // 48% of the height, raising it above the name's centre.
    const qreal after = left + textWidth(b.text, nameFont) + 3;
    drawText(p, version, versionFont, QRectF(after, h * 0.18, 40, h * 0.3),
             Qt::AlignLeft | Qt::AlignVCenter, lit ? QColor(Qt::white) : accent, 120);
    return image;
}

QImage paintTrayIcon(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const qreal s = b.size.width();
    // The mark covers 92% of the icon with a 4% margin, and its outline is s/24: 1 pixel at 24, 2
    // at 48, about 10.7 at 256.
    drawMark(p, QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), false, s / 24);
    return image;
}

QImage paintMenuIcon(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    // The half-pixel inset keeps the one-pixel outline inside the image; the glyph fills 80% of
    // the tile.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(b.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath tile = rounded(box, box.width() * 0.22);
    const Shades s = shades(b.tone);
    p.fillPath(tile, vertical(box, s.light, s.dark));
    p.setPen(QPen(withAlpha(night, 170), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    const qreal glyph = box.width() * 0.8;
    drawPictogram(p, b.pictogram,
                  QRectF(box.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                  Qt::white, 2.8);
    return image;
}

QImage paintStepBadge(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    // The disc leaves one pixel at the sides and top and two at the bottom for the shadow drawn
    // 1.2 pixels lower.
    const QRectF disc(1, 1, b.size.width() - 2, b.size.height() - 3);
    QColor digit = Qt::white;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(night, 60));
    p.drawEllipse(disc.translated(0, 1.2));
    // Muted is a pale disc with a dark digit and neither text shadow nor gloss; Alert uses its own
    // gradient; every other tone, Accent included, takes the Brand shades.
    if (b.tone == Tone::Muted) {
        p.setBrush(vertical(disc, QColor(0xf1, 0xf4, 0xf5), QColor(0xd5, 0xdd, 0xe0)));
        p.setPen(QPen(muted, 1));
        digit = mutedDark;
    } else if (b.tone == Tone::Alert) {
        p.setBrush(vertical(disc, QColor(0xf2, 0x7a, 0x4a), alert));
        p.setPen(QPen(alertDark, 1));
    } else {
        const Shades s = shades(Tone::Brand);
        p.setBrush(vertical(disc, s.light, s.dark));
        p.setPen(QPen(night, 1));
    }
    p.drawEllipse(disc);
    if (b.tone != Tone::Muted) {
        QPainterPath shape;
        shape.addEllipse(disc);
        gloss(p, shape, 70);
    }
    drawText(p, b.text, font(13, true), disc.adjusted(0, 0, 0, 0), Qt::AlignCenter, digit,
             b.tone == Tone::Muted ? 0 : 120);
    return image;
}

// A rounded bar in the tone's gradient with faint segment marks, so a bar cut at any width
// still reads as a bar being filled.
QImage paintBar(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const QRectF box(0.5, 0.5, b.size.width() - 1, b.size.height() - 1);
    // The radius is capped at half the height, so thin bars get fully round ends: a 6-pixel bar
    // has a 5-pixel box and radius 2.5, while bars 9 or more pixels tall keep 4.
    const QPainterPath shape = rounded(box, qMin<qreal>(4, box.height() / 2));
    const Shades tone = shades(b.tone);
    p.fillPath(shape, vertical(box, tone.light, tone.dark));
    p.save();
    p.setClipPath(shape);
    p.setPen(QPen(withAlpha(Qt::white, 40), 1));
    // Marks every 8 pixels on half-pixel positions so each one-pixel line covers a single column;
    // the restore below drops the clip before the gloss and border.
    for (qreal x = 8; x < box.width(); x += 8)
        p.drawLine(QPointF(x + 0.5, box.top()), QPointF(x + 0.5, box.bottom()));
    p.restore();
    gloss(p, shape, 80);
    p.setPen(QPen(withAlpha(night, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    return image;
}

// A tile in the tone's colours with the channel's short name, or its pictogram without one.
QImage paintChannelLogo(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    // The tile is inset 1.5 pixels at the sides and 2.5 at top and bottom; without text the
    // pictogram is 80% of the tile height, with text the text is fitted from 12 pixels leaving 3
    // at each side.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(b.size)).adjusted(1.5, 2.5, -1.5, -2.5);
    const QPainterPath tile = rounded(box, 5);
    const Shades s = shades(b.tone);
    p.fillPath(tile, vertical(box, s.light, s.dark));
    gloss(p, tile, 60);
    p.setPen(QPen(withAlpha(night, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    if (b.text.isEmpty()) {
        const qreal glyph = box.height() * 0.8;
        drawPictogram(p, b.pictogram,
                      QRectF(box.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                      Qt::white, 2.4);
    } else {
        drawText(p, b.text, fitted(b.text, 12, true, box.width() - 6), box, Qt::AlignCenter,
                 Qt::white, 120);
    }
    return image;
}

} // namespace artwork
