// Buttons. At rest a button is raised (drop shadow, gloss, light top rim); pushed it sinks
// one pixel, loses its shadow, darkens from the top and takes the orange accent.

#include "brand.h"
#include "painters.h"
#include "pictograms.h"

namespace artwork {
namespace {

using namespace brand;

bool isPushed(const Picture& b) {
    return b.state == State::Pushed;
}

// The face of a button within its picture: room below for the shadow, one pixel lower when
// pushed.
QRectF faceOf(const Picture& b, qreal shadowRoom = 3) {
    // The face is inset one pixel at the sides and top and leaves shadowRoom below: a 100 by 30
    // picture gives a 98 by 27 face at (1, 1), moved to (1, 2) when pushed.
    QRectF face(1, 1, b.size.width() - 2, b.size.height() - shadowRoom);
    if (isPushed(b))
        face.translate(0, 1);
    return face;
}

// Shadow, fill, gloss or inset, border: the body shared by every raised button.
void paintBody(QPainter& p, const Picture& b, const QRectF& face, qreal radius) {
    const QPainterPath shape = rounded(face, radius);
    const Shades s = shades(b.tone);
    // At rest, a copy of the shape 1.5 pixels lower in translucent night forms the drop shadow,
    // then the tone gradient covers all but its lower strip.
    if (!isPushed(b)) {
        p.fillPath(rounded(face.translated(0, 1.5), radius), withAlpha(night, 110));
        p.fillPath(shape, vertical(face, s.light, s.dark));
        gloss(p, shape, 55);
        // The rim is an inner outline one pixel in, its radius reduced by one but kept at zero or
        // more; its pen fades from translucent white to nothing halfway down, so only the upper
        // edge lights.
        QLinearGradient rim(face.topLeft(), face.bottomLeft());
        rim.setColorAt(0, withAlpha(Qt::white, 90));
        rim.setColorAt(0.5, withAlpha(Qt::white, 0));
        p.setPen(QPen(QBrush(rim), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(face.adjusted(1, 1, -1, -1), qMax<qreal>(radius - 1, 0)));
        p.setPen(QPen(withAlpha(night, 200), 1));
    } else {
        // Pushed: no drop shadow, a gradient from a darkened dark shade to the dark shade, a
        // shadow over the top 35% of the face and an accent border.
        p.fillPath(shape, vertical(face, s.dark.darker(135), s.dark));
        insetShadow(p, shape, face.height() * 0.35, 120);
        p.setPen(QPen(accent, 1.4));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QColor glyphColour(const Picture& b) {
    return isPushed(b) ? accentLight : QColor(Qt::white);
}

} // namespace

QImage paintFeatureButton(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const QRectF face = faceOf(b);
    paintBody(p, b, face, 6);

    // The disc has radius 12, centred 17 pixels in from the face's left edge, so it spans 5 to 29
    // pixels in; the label starts at 36, leaving a gap of 7.
    const QPointF centre(face.left() + 17, face.center().y());
    const qreal radius = 12;
    QRectF disc(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    if (isPushed(b)) {
        p.setBrush(vertical(disc, accentLight, accentDark));
        p.setPen(QPen(withAlpha(night, 150), 1));
    } else {
        p.setBrush(withAlpha(night, 80));
        p.setPen(QPen(withAlpha(Qt::white, 50), 1));
    }
    p.drawEllipse(disc);
    const qreal glyph = 15;
    drawPictogram(p, b.pictogram,
                  QRectF(centre - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), Qt::white,
                  2.3);

    const QRectF label(face.left() + 36, face.top(), face.width() - 40, face.height());
    // The label is fitted from 12.5 pixels down into the room right of the disc, which keeps 4
    // pixels free at the face's right edge.
    drawText(p, b.text, fitted(b.text, 12.5, true, label.width()), label,
             Qt::AlignLeft | Qt::AlignVCenter, Qt::white, 140);
    return image;
}

QImage paintSquareButton(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const QRectF face = faceOf(b);
    // Everything scales with the shorter face side: a 26-pixel side gives a corner radius of 5.72
    // and a 16.12-pixel glyph, and sides under 32 use the heavier 2.4 stroke.
    const qreal side = qMin(face.width(), face.height());
    paintBody(p, b, face, side * 0.22);
    const qreal glyph = side * 0.62;
    drawPictogram(p, b.pictogram,
                  QRectF(face.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                  glyphColour(b), side < 32 ? 2.4 : 2.1);
    return image;
}

QImage paintTitleButton(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    // No raised body here: the disc fills the whole picture, inset half a pixel so its one-pixel
    // border lies inside the image.
    const QRectF disc = QRectF(QPointF(0, 0), QSizeF(b.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isPushed(b)) {
        p.setBrush(vertical(disc, accentLight, accentDark));
        p.setPen(QPen(withAlpha(night, 170), 1));
    } else {
        p.setBrush(vertical(disc, withAlpha(Qt::white, 60), withAlpha(Qt::white, 22)));
        p.setPen(QPen(withAlpha(Qt::white, 110), 1));
    }
    p.drawEllipse(disc);
    const qreal glyph = b.size.width() * 0.78;
    drawPictogram(p, b.pictogram,
                  QRectF(disc.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                  Qt::white, 2.8);
    return image;
}

QImage paintPillButton(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    // Pictures under 16 pixels tall get only 1.5 pixels of shadow room and fully rounded ends;
    // taller ones keep 3 pixels and a radius of 6.
    const bool tiny = b.size.height() < 16;
    const QRectF face = faceOf(b, tiny ? 1.5 : 3);
    paintBody(p, b, face, tiny ? face.height() / 2 : 6);

    const bool hasIcon = !b.pictogram.isEmpty();
    // An icon alone takes 95% of the face height, next to text 62%; the 6-pixel gap exists only
    // when both are present.
    const qreal icon = b.text.isEmpty() ? face.height() * 0.95 : face.height() * 0.62;
    const qreal gap = hasIcon && !b.text.isEmpty() ? 6 : 0;
    const QFont f = fitted(b.text, b.size.height() <= 24 ? 11.5 : 12.5, true,
                           face.width() - 14 - (hasIcon ? icon + gap : 0));
    const qreal textW = b.text.isEmpty() ? 0 : textWidth(b.text, f);
    // Icon, gap and text are centred as one group: on a face centred at 41 with a 12.4 icon, gap 6
    // and 40 pixels of text, the group is 58.4 wide, so the icon starts at 11.8 and the text at
    // 30.2.
    qreal x = face.center().x() - ((hasIcon ? icon + gap : 0) + textW) / 2;
    if (hasIcon) {
        drawPictogram(p, b.pictogram, QRectF(x, face.center().y() - icon / 2, icon, icon),
                      glyphColour(b), tiny ? 3 : 2.4);
        x += icon + gap;
    }
    if (!b.text.isEmpty())
        drawText(p, b.text, f, QRectF(x, face.top(), textW + 2, face.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, Qt::white, 140);
    return image;
}

QImage paintToggle(const Picture& b) {
    QImage image = canvas(b.size);
    QPainter p(&image);
    prepare(p);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(b.size)).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPainterPath shape = rounded(box, 3);
    if (isPushed(b)) {
        p.fillPath(shape, vertical(box, accentLight, accent));
        p.setPen(QPen(accentDark, 1.2));
    } else {
        p.fillPath(shape, vertical(box, Qt::white, paperShade));
        insetShadow(p, shape, 4, 50);
        p.setPen(QPen(teal, 1.2));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    if (isPushed(b)) {
        // Tick points sit on a 16-unit grid scaled by the width alone: a 16-pixel toggle has u = 1
        // and a 2-pixel pen, a 20-pixel one u = 1.25 and a 2.5-pixel pen.
        const qreal u = b.size.width() / 16.0;
        p.setPen(QPen(Qt::white, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{4.6 * u, 8.3 * u}, {7 * u, 10.8 * u}, {11.6 * u, 5.4 * u}};
        p.drawPolyline(tick, 3);
    }
    return image;
}

} // namespace artwork
