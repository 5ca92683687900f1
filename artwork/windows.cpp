// Window backgrounds. The window's shape is taken from the picture's alpha as a one-bit
// mask, so the outline is drawn fully opaque or fully transparent: a half-transparent edge
// pixel would become a dark fringe on screen.

#include "brand.h"
#include "painters.h"
#include "pictograms.h"

#include <QRadialGradient>

namespace artwork {
namespace {

using namespace brand;

// Outer corner radius of the body; paintFrame draws its inner rim with one pixel less so the rim
// follows the outline 1.5 px inside.
constexpr qreal cornerRadius = 10;

// Fills the body with a three-stop vertical gradient, then lays a radial highlight over it centred
// on the top edge at a fifth of the width, so the upper left reads lighter.
void paintGround(QPainter& p, const QPainterPath& body, const QSizeF& size) {
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(0x12, 0x6a, 0x8b));
    ground.setColorAt(0.45, deep);
    ground.setColorAt(1, deeper);
    p.fillPath(body, ground);

    // The highlight reaches 0.9 of the width: on a 400 px window it fades out 360 px from (80, 0).
    QRadialGradient light(QPointF(size.width() * 0.2, 0), size.width() * 0.9);
    light.setColorAt(0, withAlpha(tealLight, 60));
    light.setColorAt(1, withAlpha(tealLight, 0));
    p.fillPath(body, light);

    // The brand's signal waves, rising faintly from the bottom-right corner.
    p.save();
    // The rings are centred outside the picture, so the clip keeps their visible arcs inside the
    // rounded body.
    p.setClipPath(body);
    p.setBrush(Qt::NoBrush);
    // The centre lies 24 px beyond the bottom-right corner, so only the upper-left arcs of each
    // ring show.
    const QPointF origin(size.width() + 24, size.height() + 24);
    // Alpha steps 12, 9, 6 for radii 70, 110, 150, so the outer rings fade.
    int alpha = 12;
    for (const qreal radius : {70.0, 110.0, 150.0}) {
        p.setPen(QPen(withAlpha(Qt::white, alpha), 12));
        p.drawEllipse(origin, radius, radius);
        alpha -= 3;
    }
    p.restore();
}

// The band rectangle is intersected with the body so its top corners follow the rounding. A dark
// line on the band's last pixel row and a light line on the first row below give an engraved edge.
// The half-pixel offsets centre the 1 px pens on rows: for a band of 30 they run along y 29.5 and
// 30.5.
void paintBand(QPainter& p, const QPainterPath& body, qreal width, int height) {
    const QRectF band(0, 0, width, height);
    QPainterPath area;
    area.addRect(band);
    area = area.intersected(body);
    p.fillPath(area, vertical(band, QColor(0x1b, 0x7f, 0x9e), QColor(0x0d, 0x5a, 0x79)));
    gloss(p, area, 48);
    p.setPen(QPen(withAlpha(night, 210), 1));
    p.drawLine(QPointF(0, height - 0.5), QPointF(width, height - 0.5));
    p.setPen(QPen(withAlpha(Qt::white, 32), 1));
    p.drawLine(QPointF(0, height + 0.5), QPointF(width, height + 0.5));
}

// The faint white outline drawn one pixel lower shows as a lit lower edge beneath the card. The
// fill, inner shadow and edge are then painted over it.
void paintPaper(QPainter& p, const QRectF& r, const QString& heading) {
    const QPainterPath shape = rounded(r, 6);
    p.setPen(QPen(withAlpha(Qt::white, 30), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape.translated(0, 1));
    p.fillPath(shape, vertical(r, paper, paperShade));
    insetShadow(p, shape, 5, 40);
    p.setPen(QPen(paperEdge, 1));
    p.drawPath(shape);
    // Without a heading the card stays plain: no accent bar, text or rule.
    if (heading.isEmpty())
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The accent bar, the heading text and the rule all fit in the top 22 px of the card.
    p.drawRoundedRect(QRectF(r.left() + 9, r.top() + 6, 3, 12), 1.5, 1.5);
    drawText(p, heading, font(11, true), QRectF(r.left() + 17, r.top() + 4, r.width() - 24, 16),
             Qt::AlignLeft | Qt::AlignVCenter, ink);
    p.setPen(QPen(withAlpha(paperEdge, 150), 1));
    p.drawLine(QPointF(r.left() + 8, r.top() + 22), QPointF(r.right() - 8, r.top() + 22));
}

// Same offset-highlight trick as paintPaper, but with a dark translucent fill and a stronger inner
// shadow, so the well looks sunk into the ground.
void paintInset(QPainter& p, const QRectF& r) {
    const QPainterPath shape = rounded(r, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, 26), 1));
    p.drawPath(shape.translated(0, 1));
    p.fillPath(shape, withAlpha(night, 80));
    insetShadow(p, shape, 6, 70);
    p.setPen(QPen(withAlpha(night, 150), 1));
    p.drawPath(shape);
}

// Only a white gradient from alpha 16 to 6 and a light outline; no shadow, so the ground shows
// through.
void paintGlass(QPainter& p, const QRectF& r) {
    const QPainterPath shape = rounded(r, 8);
    p.fillPath(shape, vertical(r, withAlpha(Qt::white, 16), withAlpha(Qt::white, 6)));
    p.setPen(QPen(withAlpha(Qt::white, 30), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void paintPanels(QPainter& p, const QList<Panel>& panels) {
    for (const Panel& panel : panels) {
        // Shrinking the integer rect by half a pixel on every side puts 1 px outlines on pixel
        // centres. save/restore keeps the pens and brushes of one panel from leaking into the
        // next.
        const QRectF r = QRectF(panel.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        p.save();
        switch (panel.style) {
        case PanelStyle::Paper:
            paintPaper(p, r, panel.heading);
            break;
        case PanelStyle::Inset:
            paintInset(p, r);
            break;
        case PanelStyle::Glass:
            paintGlass(p, r);
            break;
        }
        p.restore();
    }
}

void paintTitle(QPainter& p, const Picture& window) {
    // A title needs both a band and text.
    if (window.band <= 0 || window.text.isEmpty())
        return;
    // A band of 36 px or more gets a 20 px pictogram and a 14-pt font; a shorter one gets 14 px
    // and 11 pt.
    const bool large = window.band >= 36;
    qreal x = 12;
    if (!window.pictogram.isEmpty()) {
        const qreal icon = large ? 20 : 14;
        // Only the "warning" pictogram takes the accent colour; every other one is white.
        const QColor colour = window.pictogram == QLatin1String("warning") ? accent : Qt::white;
        drawPictogram(p, window.pictogram, QRectF(x, (window.band - icon) / 2, icon, icon), colour,
                      2.2);
        // The text starts 9 px after the pictogram, e.g. 12 + 20 + 9 = 41 on a large band.
        x += icon + 9;
    }
    // The text box stops 40 px short of the right edge.
    drawText(p, window.text, font(large ? 14 : 11, true),
             QRectF(x, 0, window.size.width() - x - 40, window.band),
             Qt::AlignLeft | Qt::AlignVCenter, Qt::white, 140);
}

void paintBadge(QPainter& p, const Spot& spot) {
    const QFont f = font(10, true);
    // spot.at is the top-left corner. The badge is as wide as the measured text plus 10 px, and 15
    // px high.
    const QRectF r(spot.at, QSizeF(textWidth(spot.text, f) + 10, 15));
    const QPainterPath shape = rounded(r, 4);
    p.fillPath(shape, vertical(r, accentLight, accent));
    gloss(p, shape, 60);
    p.setPen(QPen(accentDark, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    drawText(p, spot.text, f, r, Qt::AlignCenter, QColor(0x4a, 0x22, 0x00));
}

void paintHeading(QPainter& p, const Spot& spot) {
    QFont f = font(10, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const qreal width = textWidth(spot.text, f);
    // spot.at is the top centre. The box reaches width/2 + 40 to each side, so the text starts 40
    // px in from box.left. Each rule is 50 px long and stops 10 px before the text: the left one
    // runs from box.left − 20 to box.left + 30.
    const QRectF box(spot.at.x() - width / 2 - 40, spot.at.y(), width + 80, 12);
    drawText(p, spot.text, f, box, Qt::AlignCenter, accent);
    // y + 6.5 puts the 1 px rules on a pixel centre halfway down the 12 px box.
    const qreal y = spot.at.y() + 6.5;
    p.setPen(QPen(withAlpha(accent, 110), 1));
    p.drawLine(QPointF(box.left() - 20, y), QPointF(box.left() + 30, y));
    p.drawLine(QPointF(box.right() - 30, y), QPointF(box.right() + 20, y));
}

void paintCredit(QPainter& p, const Spot& spot, qreal size, const QColor& colour) {
    // The font is fitted to spot.width − 2. The dotted underline is exactly as long as the
    // measured text, 1.5 px above the box bottom.
    const QFont f = fitted(spot.text, size, false, spot.width - 2);
    const QRectF box(spot.at, QSizeF(spot.width, 16));
    drawText(p, spot.text, f, box.adjusted(1, 0, 0, -2), Qt::AlignLeft | Qt::AlignVCenter, colour,
             120);
    const qreal y = box.bottom() - 1.5;
    p.setPen(QPen(withAlpha(accent, 150), 1, Qt::DotLine));
    p.drawLine(QPointF(box.left() + 1, y), QPointF(box.left() + 1 + textWidth(spot.text, f), y));
}

void paintSpots(QPainter& p, const QList<Spot>& spots) {
    for (const Spot& spot : spots) {
        p.save();
        // Line and Note text is centred on spot.at.x in a 400 px strip, so no wider room is given.
        const QRectF line(spot.at.x() - 200, spot.at.y(), 400, 16);
        switch (spot.style) {
        case SpotStyle::Credit:
            paintCredit(p, spot, 12, Qt::white);
            break;
        case SpotStyle::Footnote:
            paintCredit(p, spot, 10.5, withAlpha(Qt::white, 200));
            break;
        case SpotStyle::Line:
            drawText(p, spot.text, font(12, false), line, Qt::AlignCenter,
                     withAlpha(Qt::white, 240), 120);
            break;
        case SpotStyle::Note:
            drawText(p, spot.text, font(10, false), line, Qt::AlignCenter,
                     withAlpha(Qt::white, 170));
            break;
        case SpotStyle::Heading:
            paintHeading(p, spot);
            break;
        case SpotStyle::Badge:
            paintBadge(p, spot);
            break;
        }
        p.restore();
    }
}

// The rim gradient is bright at the top and fades by 30% of the height. The dark 1.2 px stroke
// along the body is drawn last, over everything else.
void paintFrame(QPainter& p, const QPainterPath& body, const QRectF& bounds) {
    p.setBrush(Qt::NoBrush);
    QLinearGradient rim(bounds.topLeft(), bounds.bottomLeft());
    rim.setColorAt(0, withAlpha(Qt::white, 70));
    rim.setColorAt(0.3, withAlpha(Qt::white, 18));
    rim.setColorAt(1, withAlpha(Qt::white, 8));
    p.setPen(QPen(QBrush(rim), 1));
    p.drawPath(rounded(bounds.adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius - 1));
    p.setPen(QPen(night, 1.2));
    p.drawPath(body);
}

// Cuts the rounded outline out of the picture with a one-bit alpha.
void cutOutline(QImage& image, const QPainterPath& body) {
    // The antialiased coverage is drawn into an 8-bit alpha image. Pixels covered at least half
    // (≥128) become fully opaque and keep their painted colour; the rest become 0, which is
    // transparent in premultiplied ARGB.
    QImage coverage(image.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter p(&coverage);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(body, Qt::black);
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* inside = coverage.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = inside[x] >= 128 ? (row[x] | 0xff000000u) : 0u;
    }
}

} // namespace

QImage paintWindow(const Picture& window) {
    QImage image(window.size, QImage::Format_ARGB32_Premultiplied);
    // Edge pixels that pass the threshold keep a blend with night rather than with transparent
    // black.
    image.fill(night); // what the antialiased outline blends into
    const QRectF bounds(QPointF(0, 0), QSizeF(window.size));
    const QPainterPath body = rounded(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius);
    QPainter p(&image);
    prepare(p);
    // Layers go ground, band, panels, title, spots, frame, each over the earlier ones. The painter
    // must end before cutOutline reads and writes the scan lines.
    paintGround(p, body, bounds.size());
    if (window.band > 0)
        paintBand(p, body, bounds.width(), window.band);
    paintPanels(p, window.panels);
    paintTitle(p, window);
    paintSpots(p, window.spots);
    paintFrame(p, body, bounds);
    p.end();
    cutOutline(image, body);
    return image;
}

} // namespace artwork
