/*
 * Implements the picture button: a press shows the pushed picture, a release shows the normal one,
 * and a release inside the label sends the clicked family and may flip the toggle. Entering and
 * leaving send their own families. Every family goes through emitFamily, which stops once a
 * receiver has destroyed the button, and callers then skip any further work on it. Only the normal
 * picture and the toggle state change what is shown at once; the other setters just store.
 */
#include "kvlabel.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QTextOption>

kvLabel::kvLabel(QWidget* parent)
    : QLabel(parent) {}

void kvLabel::setAutoResize(bool enabled) {
    if (enabled != resizeToPicture)
        resizeToPicture = enabled;
}

void kvLabel::setToggleButton(bool enabled) {
    if (enabled != togglesOnClick)
        togglesOnClick = enabled;
}

void kvLabel::setToggled(bool state) {
    if (state == isToggled)
        return;
    // The early return above means toggled is sent only on a real change.
    isToggled = state;
    showPicture(isToggled ? pushedPicture : normalPicture);
    emit toggled(isToggled);
}

void kvLabel::setData(const QVariant& newValue) {
    if (newValue != value)
        value = newValue;
}

void kvLabel::setButtonNormalPixmap(const QPixmap& pixmap) {
    // Because pixels are compared, assigning an equal picture leaves the label untouched.
    if (kvDialog::samePicture(pixmap, normalPicture))
        return;
    normalPicture = pixmap;
    showPicture(normalPicture);
}

void kvLabel::setButtonPushedPixmap(const QPixmap& pixmap) {
    if (!kvDialog::samePicture(pixmap, pushedPicture))
        pushedPicture = pixmap;
}

void kvLabel::setButtonData(const QVariant& text) {
    if (text != caption)
        caption = text;
}

void kvLabel::setButtonTransparent(bool enabled) {
    if (enabled != showsNullPictures)
        showsNullPictures = enabled;
}

void kvLabel::showPicture(const QPixmap& picture) {
    setPixmap(picture);
    // A null picture clears the label but never resizes it.
    if (!picture.isNull() && resizeToPicture && picture.size() != size())
        resize(picture.size());
}

void kvLabel::mousePressEvent(QMouseEvent* event) {
    // Unless transparent, a missing pushed picture leaves the normal one showing instead of an
    // empty label.
    if (showsNullPictures || !pushedPicture.isNull())
        showPicture(pushedPicture);
    // The label ignores the press, so it travels on to the window, which may start a drag.
    QLabel::mousePressEvent(event);
}

void kvLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (showsNullPictures || !normalPicture.isNull())
        showPicture(normalPicture);
    // Both bounds are inclusive: a release on the pixel just past the last column still counts.
    const QPointF at = event->position();
    if (at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height()) {
        // If a receiver destroyed the button, leave before the toggle or the base handler touch
        // it.
        if (!emitClicked())
            return;
        if (togglesOnClick)
            setToggled(!isToggled);
    }
    QLabel::mouseReleaseEvent(event);
}

void kvLabel::enterEvent(QEnterEvent* event) {
    // The base handler runs only if the button survived the signals.
    if (emitMouseEnter())
        QLabel::enterEvent(event);
}

void kvLabel::leaveEvent(QEvent* event) {
    if (emitMouseLeave())
        QLabel::leaveEvent(event);
}

void kvLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // Only a null caption skips painting; the default empty-string caption draws nothing visible.
    if (caption.isNull())
        return;
    QPainter painter(this);
    painter.drawText(QRectF(0, 0, width(), height()), caption.toString(), QTextOption());
}

// A receiver may close and free the window, and the button with it, while a family is being
// sent: the value is taken beforehand and the sending stops with the button.
bool kvLabel::emitFamily(const SignalFamily& family) {
    const QPointer<kvLabel> alive(this);
    const QVariant carried = value;
    emit(this->*family.bare)();
    // For example, if the bare signal's receiver closes the window, the three valued forms are
    // skipped.
    if (alive)
        emit(this->*family.asVariant)(carried);
    if (alive)
        emit(this->*family.asText)(carried.toString());
    if (alive)
        emit(this->*family.asInteger)(carried.toInt());
    return !alive.isNull();
}

bool kvLabel::emitClicked() {
    // All four members share one name; the struct's member types pick each overload.
    return emitFamily({&kvLabel::clicked, &kvLabel::clicked, &kvLabel::clicked, &kvLabel::clicked});
}

bool kvLabel::emitMouseEnter() {
    return emitFamily(
        {&kvLabel::mouseEnter, &kvLabel::mouseEnter, &kvLabel::mouseEnter, &kvLabel::mouseEnter});
}

bool kvLabel::emitMouseLeave() {
    return emitFamily(
        {&kvLabel::mouseLeave, &kvLabel::mouseLeave, &kvLabel::mouseLeave, &kvLabel::mouseLeave});
}
