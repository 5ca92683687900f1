/*
 * Shared drawing vocabulary for every painter: alpha and tone helpers, fonts registered from fixed
 * files, text turned into painter paths, and the gloss and inset-shadow gradients layered onto
 * shapes. Font state lives in two file-level family names that loadFonts fills and font() reads,
 * so loadFonts has to succeed before any text is measured or drawn. Each helper here that changes
 * the pen, brush or clip brackets the change with save and restore, so callers keep their painter
 * state.
 */
#include "brand.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtDebug>

namespace artwork::brand {
namespace {

const char* const fontFolder = "/usr/share/fonts/truetype/dejavu/";
QString regularFamily;
QString boldFamily;

// Returns the first family the file registers, or an empty string after a warning when the file
// cannot be loaded or yields no family.
QString addFont(const char* file) {
    const QString path = QLatin1String(fontFolder) + QLatin1String(file);
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning("Cannot load the font %s", qPrintable(path));
        return {};
    }
    return families.first();
}

} // namespace

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// Brand breaks out to the final return, as would any tone value the switch does not list, so both
// get the brand pair.
Shades shades(Tone tone) {
    switch (tone) {
    case Tone::Accent:
        return {accentLight, accentDark};
    case Tone::Alert:
        return {QColor(0xe8, 0x67, 0x46), alertDark};
    case Tone::Muted:
        return {QColor(0x9b, 0xab, 0xb2), mutedDark};
    case Tone::Brand:
        break;
    }
    return {QColor(0x27, 0xa6, 0xbe), QColor(0x0c, 0x62, 0x80)};
}

bool loadFonts() {
    regularFamily = addFont("DejaVuSans.ttf");
    boldFamily = addFont("DejaVuSans-Bold.ttf");
    // Both names are stored even when one load fails; either being empty reports failure.
    return !regularFamily.isEmpty() && !boldFamily.isEmpty();
}

QFont font(qreal pixelSize, bool bold) {
    QFont f(bold ? boldFamily : regularFamily);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    f.setKerning(true);
    return f;
}

qreal textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

QFont fitted(const QString& text, qreal pixelSize, bool bold, qreal width) {
    QFont f = font(pixelSize, bold);
    // Steps down half a pixel while the text is wider than width and the size is above 6. Because
    // font() rounds to whole pixels, a start of 12.5 tries 13, 12, 12, 11 and so on; the step from
    // 6.5 yields a 6 px font, which is returned even if the text still overflows.
    for (qreal size = pixelSize; size > 6 && textWidth(text, f) > width; size -= 0.5)
        f = font(size - 0.5, bold);
    return f;
}

QPainterPath textPath(const QString& text, const QFont& font, const QRectF& box,
                      Qt::Alignment align) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    qreal x = box.left();
    // Left is the default; centred or right-aligned text wider than the box overhangs it, since
    // only its advance width is used.
    if (align & Qt::AlignHCenter)
        x = box.center().x() - width / 2;
    else if (align & Qt::AlignRight)
        x = box.right() - width;
    // Centre on the cap height, which is what the eye reads as the line's middle.
    qreal baseline = box.top() + metrics.ascent();
    // A box from 0 to 20 with cap height 9 puts the baseline at 14.5. Without a vertical flag the
    // ascent hangs the text from the top.
    if (align & Qt::AlignVCenter)
        baseline = box.center().y() + metrics.capHeight() / 2;
    else if (align & Qt::AlignBottom)
        baseline = box.bottom() - metrics.descent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, text);
    return path;
}

void drawText(QPainter& p, const QString& text, const QFont& font, const QRectF& box,
              Qt::Alignment align, const QColor& colour, int shadowAlpha) {
    const QPainterPath path = textPath(text, font, box, align);
    p.save();
    p.setPen(Qt::NoPen);
    // The shadow is the same outline shifted one pixel down in the night colour, painted first so
    // the text covers it except at its lower edge.
    if (shadowAlpha > 0) {
        p.setBrush(withAlpha(night, shadowAlpha));
        p.drawPath(path.translated(0, 1));
    }
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QLinearGradient vertical(const QRectF& rect, const QColor& top, const QColor& bottom) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void gloss(QPainter& p, const QPainterPath& shape, int strength) {
    const QRectF r = shape.boundingRect();
    // Runs from the top to the middle of the shape's bounds, fading from strength to a fifth of it
    // (55 gives 11 by integer division); only that top half is filled.
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.center().y()));
    g.setColorAt(0, withAlpha(Qt::white, strength));
    g.setColorAt(1, withAlpha(Qt::white, strength / 5));
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), g);
    p.restore();
}

void insetShadow(QPainter& p, const QPainterPath& shape, qreal depth, int strength) {
    const QRectF r = shape.boundingRect();
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.top() + depth));
    g.setColorAt(0, withAlpha(night, strength));
    g.setColorAt(1, withAlpha(night, 0));
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), depth), g);
    p.restore();
}

QImage canvas(const QSize& size) {
    // A new QImage's pixels are uninitialised, so this fill gives every painter a transparent
    // ground.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace artwork::brand
