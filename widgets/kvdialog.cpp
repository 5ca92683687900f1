#include "kvdialog.h"

#include "uialert.h"

#include <QBitmap>
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QMouseEvent>

#include <cstring>

kvDialog::kvDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    // Windows are built anew each time they are opened, so closing one must free it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The pictures are drawn for an 11-pixel font; children inherit it.
    QFont smallFont = font();
    smallFont.setPixelSize(11);
    setFont(smallFont);
}

// A window's open messages outlive it.
kvDialog::~kvDialog() {
    UIAlert::handOver(this);
}

QPixmap kvDialog::picture(const QString& path) {
    QPixmap pixmap(path);
    if (pixmap.isNull() && !path.isEmpty())
        qWarning("Cannot load picture %s: the widget is shown without it", qUtf8Printable(path));
    return pixmap;
}

bool kvDialog::samePicture(const QPixmap& left, const QPixmap& right) {
    if (left.isNull() || right.isNull())
        return left.isNull() && right.isNull();
    if (left.size() != right.size())
        return false;
    if (left.cacheKey() == right.cacheKey())
        return true;
    // One common pixel layout, so that equal pixels stored in different formats still match.
    const QImage first = left.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage second = right.toImage().convertToFormat(QImage::Format_ARGB32);
    const size_t lineBytes = size_t(first.width()) * 4;
    for (int y = 0; y < first.height(); ++y) {
        if (std::memcmp(first.constScanLine(y), second.constScanLine(y), lineBytes) != 0)
            return false;
    }
    return true;
}

void kvDialog::fixMacWidgets() {
    // Nothing to adjust on this desktop: the forms look right as they are.
}

void kvDialog::setMouse(const QPoint& position) {
    if (position != pressPosition)
        pressPosition = position;
}

void kvDialog::setAutoResize(bool enabled) {
    if (enabled != resizeToPicture)
        resizeToPicture = enabled;
}

void kvDialog::setData(const QVariant& newValue) {
    if (newValue == value)
        return;
    value = newValue;
    emit dataChanged();
    emit dataChanged(value);
    emit dataChanged(value.toString());
    emit dataChanged(value.toInt());
}

void kvDialog::setMovable(bool enabled) {
    if (enabled != canMove)
        canMove = enabled;
}

void kvDialog::setBackgroundPixmap(const QPixmap& pixmap) {
    if (samePicture(pixmap, background))
        return;
    background = pixmap;

    QPalette skin = palette();
    skin.setBrush(backgroundRole(), QBrush(background));
    setPalette(skin);

    if (!background.isNull() && resizeToPicture && background.size() != size())
        resize(background.size());
    // Transparent pixels of the picture become holes in the window; an opaque picture gives an
    // empty mask, which keeps the window rectangular.
    setMask(background.mask());
}

void kvDialog::setWidgetTransparent(QWidget* widget, const QPixmap& pixmap, bool copy,
                                    QPalette::ColorRole role) {
    if (!widget)
        return;
    QPalette look = widget->palette();
    const QPixmap piece = copy ? pixmap.copy(widget->geometry()) : pixmap;
    look.setBrush(role, QBrush(piece));
    widget->setPalette(look);
}

void kvDialog::setWidgetTransparent(QWidget* widget, const QPixmap& pixmap, bool copy) {
    setWidgetTransparent(widget, pixmap, copy, QPalette::Base);
}

void kvDialog::setWidgetTransparent(QWidget* widget, const QPixmap& pixmap) {
    setWidgetTransparent(widget, pixmap, true, QPalette::Base);
}

void kvDialog::mousePressEvent(QMouseEvent* event) {
    if (canMove)
        setMouse(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void kvDialog::mouseMoveEvent(QMouseEvent* event) {
    // Moves arrive only while a button is held (no mouse tracking), so any held button drags.
    if (canMove)
        move(event->globalPosition().toPoint() - pressPosition);
    QDialog::mouseMoveEvent(event);
}
