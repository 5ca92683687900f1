/*
 * Draws named line pictograms: each glyph is a function on a 24-unit grid, and drawPictogram maps
 * that grid onto the caller's box, sets a round-capped pen and a brush of the same colour, and
 * runs the glyph between save and restore. Glyphs choose per shape whether to outline or fill it
 * through the stroke and fill helpers, which switch off the brush or the pen for that one path.
 * Names resolve through a static table built on first use, and hasPictogram lets main report names
 * the table lacks.
 */
#include "pictograms.h"

#include <cmath>

#include <QHash>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace artwork {
namespace {

// A glyph draws with the painter already scaled to the 24-unit grid, the pen set for strokes
// and the brush set to the same colour for the filled parts.
using Glyph = std::function<void(QPainter&)>;

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void polyline(QPainter& p, std::initializer_list<QPointF> points) {
    p.drawPolyline(points.begin(), int(points.size()));
}

// Outline only: the brush is cleared for this path so closed shapes stay hollow, and restore hands
// it back for later fills.
void stroke(QPainter& p, const QPainterPath& path) {
    p.save();
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// Fill only: without the pen the shape keeps its exact outline instead of growing by half the
// stroke weight.
void fill(QPainter& p, const QPainterPath& path) {
    p.save();
    p.setPen(Qt::NoPen);
    p.drawPath(path);
    p.restore();
}

void dot(QPainter& p, qreal x, qreal y, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(x, y), r, r);
    fill(p, path);
}

void circle(QPainter& p, qreal x, qreal y, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(x, y), r, r);
    stroke(p, path);
}

void invoice(QPainter& p) {
    QPainterPath page;
    // The page's top-right corner is cut from 14.5 down to 7 on the right edge; the polyline draws
    // the folded flap inside it.
    page.moveTo(6, 2.5);
    page.lineTo(14.5, 2.5);
    page.lineTo(19, 7);
    page.lineTo(19, 21.5);
    page.lineTo(6, 21.5);
    page.closeSubpath();
    stroke(p, page);
    polyline(p, {{14.5, 2.5}, {14.5, 7}, {19, 7}});
    line(p, 9, 11, 16, 11);
    line(p, 9, 14.5, 16, 14.5);
    line(p, 9, 18, 13, 18);
}

void phone(QPainter& p) {
    QPainterPath handset;
    handset.moveTo(8.6, 2.6);
    handset.lineTo(5, 4.2);
    handset.cubicTo(3.4, 5, 2.8, 6.9, 3.4, 8.8);
    handset.cubicTo(5.4, 14.6, 9.4, 18.6, 15.2, 20.6);
    handset.cubicTo(17.1, 21.2, 19, 20.6, 19.8, 19);
    handset.lineTo(21.4, 15.4);
    handset.lineTo(16.6, 12.8);
    handset.lineTo(14.4, 15.4);
    handset.cubicTo(11.9, 14.3, 9.7, 12.1, 8.6, 9.6);
    handset.lineTo(11.2, 7.4);
    handset.closeSubpath();
    fill(p, handset);
}

void tv(QPainter& p) {
    QPainterPath screen;
    screen.addRoundedRect(QRectF(2.5, 4, 19, 13.5), 2, 2);
    stroke(p, screen);
    line(p, 12, 17.5, 12, 20.5);
    line(p, 7.5, 21, 16.5, 21);
    polyline(p, {{8.5, 1.5}, {12, 4}, {15.5, 1.5}});
}

void router(QPainter& p) {
    QPainterPath box;
    box.addRoundedRect(QRectF(2.5, 13.5, 19, 7.5), 2, 2);
    stroke(p, box);
    dot(p, 6.8, 17.25, 1.2);
    dot(p, 10.3, 17.25, 1.2);
    line(p, 17.5, 13.5, 19, 8.5);
    QPainterPath waves;
    // Qt measures arc angles counter-clockwise from three o'clock, so both waves, centred at (12,
    // 9), arch above it: 40 to 140 and 45 to 135 degrees. arcMoveTo starts each arc without a line
    // joining the two.
    waves.arcMoveTo(QRectF(8.5, 5.5, 7, 7), 40);
    waves.arcTo(QRectF(8.5, 5.5, 7, 7), 40, 100);
    waves.arcMoveTo(QRectF(5, 2, 14, 14), 45);
    waves.arcTo(QRectF(5, 2, 14, 14), 45, 90);
    stroke(p, waves);
}

void signalLine(QPainter& p) {
    polyline(p, {{2, 13}, {6.5, 13}, {9, 6.5}, {12.5, 18.5}, {15, 9}, {16.8, 13}, {22, 13}});
}

void checklist(QPainter& p) {
    for (const qreal y : {5.5, 12.0}) {
        // Two checked rows at y = 5.5 and 12, each a tick and a line; the third row is an open
        // circle with its line.
        polyline(p, {{2.8, y}, {4.8, y + 2}, {8.2, y - 1.6}});
        line(p, 11.5, y + 0.3, 21, y + 0.3);
    }
    circle(p, 5.3, 18.8, 1.9);
    line(p, 11.5, 18.8, 21, 18.8);
}

void gauge(QPainter& p) {
    QPainterPath dial;
    const QRectF face(2.5, 5.5, 19, 19);
    dial.arcMoveTo(face, 200);
    // A negative sweep runs clockwise, from 200 degrees over the top to -20, leaving the bottom
    // open. The needle points at 50 degrees; y is subtracted because screen y grows downward, so
    // from (12, 15) it ends near (16.5, 9.64).
    dial.arcTo(face, 200, -220);
    stroke(p, dial);
    const QPointF centre = face.center();
    const qreal angle = qDegreesToRadians(50.0);
    line(p, centre.x(), centre.y(), centre.x() + 7 * qCos(angle), centre.y() - 7 * qSin(angle));
    dot(p, centre.x(), centre.y(), 2);
}

void mail(QPainter& p) {
    QPainterPath envelope;
    envelope.addRoundedRect(QRectF(2.5, 5, 19, 14), 1.8, 1.8);
    stroke(p, envelope);
    polyline(p, {{3.5, 6.5}, {12, 13}, {20.5, 6.5}});
}

void info(QPainter& p) {
    circle(p, 12, 12, 9.5);
    dot(p, 12, 7.6, 1.4);
    line(p, 12, 11, 12, 17);
}

void updown(QPainter& p) {
    line(p, 8, 3.5, 8, 19.5);
    polyline(p, {{4.2, 15.5}, {8, 19.5}, {11.8, 15.5}});
    line(p, 16, 20.5, 16, 4.5);
    polyline(p, {{12.2, 8.5}, {16, 4.5}, {19.8, 8.5}});
}

void gear(QPainter& p) {
    QPainterPath wheel;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Four points per tooth, 11.25 degrees apart, starting at 5.625 degrees: the first two of
        // every four lie on the outer radius 10.5, the next two on the root radius 7.8.
        const qreal a = qDegreesToRadians(360.0 * (i - 1.5) / (teeth * 4) + 360.0 / teeth / 2);
        const qreal r = (i % 4 < 2) ? 10.5 : 7.8;
        const QPointF point(12 + r * qCos(a), 12 + r * qSin(a));
        if (i == 0)
            wheel.moveTo(point);
        else
            wheel.lineTo(point);
    }
    wheel.closeSubpath();
    wheel.addEllipse(QPointF(12, 12), 3.3, 3.3);
    // Odd-even filling turns the inner circle into a hole through the wheel.
    wheel.setFillRule(Qt::OddEvenFill);
    fill(p, wheel);
}

void warning(QPainter& p) {
    QPainterPath sign;
    sign.moveTo(12, 2.5);
    sign.lineTo(22.5, 20.5);
    sign.lineTo(1.5, 20.5);
    sign.closeSubpath();
    sign.addRoundedRect(QRectF(10.8, 8.5, 2.4, 7), 1.2, 1.2);
    sign.addEllipse(QPointF(12, 17.6), 1.35, 1.35);
    sign.setFillRule(Qt::OddEvenFill);
    p.save();
    QPen pen = p.pen();
    pen.setWidthF(1.5);
    p.setPen(pen);
    // Drawn with pen and brush: the triangle is filled and outlined at a fixed 1.5 units whatever
    // weight the caller chose, while odd-even filling cuts the bar and dot out of it.
    p.drawPath(sign);
    p.restore();
}

void power(QPainter& p) {
    QPainterPath ring;
    const QRectF face(4, 5, 16, 16);
    ring.arcMoveTo(face, 125);
    // The ring runs 290 degrees from 125 to 415, that is 55, leaving a 70-degree gap at the top
    // where the vertical stroke stands.
    ring.arcTo(face, 125, 290);
    stroke(p, ring);
    line(p, 12, 2.5, 12, 11.5);
}

void user(QPainter& p) {
    circle(p, 12, 7.8, 4.3);
    QPainterPath shoulders;
    shoulders.moveTo(4, 21.5);
    shoulders.cubicTo(4, 16, 8, 14, 12, 14);
    shoulders.cubicTo(16, 14, 20, 16, 20, 21.5);
    stroke(p, shoulders);
}

void sliders(QPainter& p) {
    const qreal knobs[] = {9, 15.5, 7.5};
    for (int i = 0; i < 3; ++i) {
        // Rails at y = 6, 12 and 18, each with its knob at a different x.
        const qreal y = 6 + 6 * i;
        line(p, 3.5, y, 20.5, y);
        dot(p, knobs[i], y, 2.6);
    }
}

void globe(QPainter& p) {
    circle(p, 12, 12, 9.5);
    QPainterPath meridian;
    meridian.addEllipse(QPointF(12, 12), 4.2, 9.5);
    stroke(p, meridian);
    line(p, 2.5, 12, 21.5, 12);
    line(p, 4.2, 7, 19.8, 7);
    line(p, 4.2, 17, 19.8, 17);
}

void lifebuoy(QPainter& p) {
    circle(p, 12, 12, 9.5);
    circle(p, 12, 12, 4.2);
    QPen pen = p.pen();
    // The four bands use a pen 1.9 times the caller's weight with flat caps, from radius 4.8 to
    // 8.9 on the diagonals; a weight of 2.4 gives bands 4.56 units wide.
    pen.setWidthF(pen.widthF() * 1.9);
    pen.setCapStyle(Qt::FlatCap);
    p.save();
    p.setPen(pen);
    for (int i = 0; i < 4; ++i) {
        const qreal a = qDegreesToRadians(45.0 + 90 * i);
        line(p, 12 + 4.8 * qCos(a), 12 + 4.8 * qSin(a), 12 + 8.9 * qCos(a), 12 + 8.9 * qSin(a));
    }
    p.restore();
}

void plug(QPainter& p) {
    line(p, 9, 2.5, 9, 7);
    line(p, 15, 2.5, 15, 7);
    QPainterPath body;
    body.moveTo(6, 7);
    body.lineTo(18, 7);
    body.lineTo(18, 11);
    body.cubicTo(18, 14.5, 15.5, 16.5, 12, 16.5);
    body.cubicTo(8.5, 16.5, 6, 14.5, 6, 11);
    body.closeSubpath();
    stroke(p, body);
    line(p, 12, 16.5, 12, 21.5);
}

void unplug(QPainter& p) {
    plug(p);
    // The slash crosses the whole grid from corner to corner over the plug.
    line(p, 3, 3, 21, 21);
}

void search(QPainter& p) {
    circle(p, 10.5, 10.5, 6.5);
    line(p, 15.3, 15.3, 20.5, 20.5);
}

void wifi(QPainter& p) {
    for (const qreal r : {4.5, 9.0, 13.5}) {
        QPainterPath arc;
        // Three arcs of radius 4.5, 9 and 13.5 around (12, 19), each spanning 45 to 135 degrees
        // above the dot.
        arc.arcMoveTo(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45);
        arc.arcTo(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45, 90);
        stroke(p, arc);
    }
    dot(p, 12, 19, 1.8);
}

void lock(QPainter& p) {
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 7.5);
    shackle.cubicTo(8, 2.5, 16, 2.5, 16, 7.5);
    shackle.lineTo(16, 11);
    stroke(p, shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 11, 14, 10.5), 2, 2);
    stroke(p, body);
    dot(p, 12, 16, 1.6);
}

void qrcode(QPainter& p) {
    // Three 7-unit finder squares with centre dots, then five filled 2-unit cells in the remaining
    // corner.
    for (const QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
        QPainterPath finder;
        finder.addRect(QRectF(corner, QSizeF(7, 7)));
        stroke(p, finder);
        dot(p, corner.x() + 3.5, corner.y() + 3.5, 1.4);
    }
    for (const QPointF cell :
         {QPointF(15, 15), QPointF(19, 15), QPointF(17, 18), QPointF(15, 20), QPointF(20, 20)}) {
        QPainterPath square;
        square.addRect(QRectF(cell, QSizeF(2, 2)));
        fill(p, square);
    }
}

void key(QPainter& p) {
    circle(p, 7.5, 12, 4.5);
    line(p, 12, 12, 21.5, 12);
    line(p, 18, 12, 18, 16);
    line(p, 21, 12, 21, 15);
}

// A cassette: two reels joined at the bottom, the voicemail's sign.
void voicemail(QPainter& p) {
    circle(p, 6.5, 12, 4);
    circle(p, 17.5, 12, 4);
    line(p, 6.5, 16, 17.5, 16);
}

void book(QPainter& p) {
    QPainterPath cover;
    cover.addRoundedRect(QRectF(4.5, 2.5, 15, 19), 1.5, 1.5);
    stroke(p, cover);
    line(p, 8, 2.5, 8, 21.5);
    line(p, 11, 8, 16.5, 8);
    line(p, 11, 11.5, 16.5, 11.5);
}

// An arrow down into a tray: keep a copy.
void keep(QPainter& p) {
    line(p, 12, 3, 12, 15);
    polyline(p, {{7, 10}, {12, 15}, {17, 10}});
    polyline(p, {{4, 15.5}, {4, 20.5}, {20, 20.5}, {20, 15.5}});
}

const QHash<QString, Glyph>& glyphs() {
    // Built once on the first call and shared by hasPictogram and drawPictogram. Most keys map to
    // the functions above, "line" to signalLine, and the small window and player signs are written
    // inline.
    static const QHash<QString, Glyph> table = {
        {"invoice", invoice},
        {"phone", phone},
        {"tv", tv},
        {"router", router},
        {"line", signalLine},
        {"checklist", checklist},
        {"gauge", gauge},
        {"mail", mail},
        {"info", info},
        {"updown", updown},
        {"gear", gear},
        {"warning", warning},
        {"power", power},
        {"user", user},
        {"sliders", sliders},
        {"globe", globe},
        {"lifebuoy", lifebuoy},
        {"plug", plug},
        {"unplug", unplug},
        {"search", search},
        {"wifi", wifi},
        {"lock", lock},
        {"qrcode", qrcode},
        {"key", key},
        {"voicemail", voicemail},
        {"book", book},
        {"keep", keep},
        {"close",
         [](QPainter& p) {
             line(p, 6.5, 6.5, 17.5, 17.5);
             line(p, 17.5, 6.5, 6.5, 17.5);
         }},
        {"minimize",
         [](QPainter& p) {
             line(p, 6.5, 13, 17.5, 13);
         }},
        {"tray",
         [](QPainter& p) {
             polyline(p, {{7, 7.5}, {12, 12.5}, {17, 7.5}});
             line(p, 6.5, 17.5, 17.5, 17.5);
         }},
        {"collapse",
         [](QPainter& p) {
             polyline(p, {{7, 12}, {12, 7}, {17, 12}});
             polyline(p, {{7, 18}, {12, 13}, {17, 18}});
         }},
        {"expand",
         [](QPainter& p) {
             polyline(p, {{7, 6}, {12, 11}, {17, 6}});
             polyline(p, {{7, 12}, {12, 17}, {17, 12}});
         }},
        {"arrow",
         [](QPainter& p) {
             line(p, 4, 12, 19, 12);
             polyline(p, {{13.5, 6.5}, {19, 12}, {13.5, 17.5}});
         }},
        {"plus",
         [](QPainter& p) {
             line(p, 12, 5.5, 12, 18.5);
             line(p, 5.5, 12, 18.5, 12);
         }},
        {"minus",
         [](QPainter& p) {
             line(p, 5.5, 12, 18.5, 12);
         }},
        {"star",
         [](QPainter& p) {
             QPainterPath star;
             for (int i = 0; i < 10; ++i) {
                 const qreal radius = i % 2 ? 4.2 : 10;
                 // Ten points alternate between radius 10 and 4.2, 36 degrees apart, starting
                 // straight up at -90 degrees; the centre sits at y = 12.8, below the grid centre.
                 const qreal angle = -M_PI / 2 + i * M_PI / 5;
                 const QPointF point(12 + radius * std::cos(angle),
                                     12.8 + radius * std::sin(angle));
                 i == 0 ? star.moveTo(point) : star.lineTo(point);
             }
             star.closeSubpath();
             fill(p, star);
         }},
        {"record",
         [](QPainter& p) {
             dot(p, 12, 12, 6.5);
         }},
        {"stop",
         [](QPainter& p) {
             QPainterPath square;
             square.addRoundedRect(QRectF(6.5, 6.5, 11, 11), 1.5, 1.5);
             fill(p, square);
         }},
        {"pause",
         [](QPainter& p) {
             line(p, 9, 6.5, 9, 17.5);
             line(p, 15, 6.5, 15, 17.5);
         }},
        {"play",
         [](QPainter& p) {
             QPainterPath triangle;
             triangle.moveTo(8, 5.5);
             triangle.lineTo(18.5, 12);
             triangle.lineTo(8, 18.5);
             triangle.closeSubpath();
             fill(p, triangle);
         }},
    };
    return table;
}

} // namespace

bool hasPictogram(const QString& name) {
    return glyphs().contains(name);
}

void drawPictogram(QPainter& p, const QString& name, const QRectF& box, const QColor& colour,
                   qreal weight) {
    // An unknown name is only warned about and draws nothing, leaving the painter unchanged.
    const auto glyph = glyphs().constFind(name);
    if (glyph == glyphs().cend()) {
        qWarning("Unknown pictogram %s", qPrintable(name));
        return;
    }
    p.save();
    p.translate(box.topLeft());
    // Maps the 24-unit grid onto the box; pen widths are in grid units too, so a weight of 2.3 in
    // a 15-pixel box strokes about 1.44 pixels. A box that is not square stretches the glyph.
    p.scale(box.width() / 24, box.height() / 24);
    p.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    (*glyph)(p);
    p.restore();
}

} // namespace artwork
