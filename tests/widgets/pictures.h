#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSize>

// Pictures made on the spot, so the tests need no picture files.
namespace pictures {

inline QPixmap solid(QSize size, QColor colour) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Every pixel differs from its neighbours, so a piece shows where it was cut from.
inline QPixmap pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    }
    return QPixmap::fromImage(image);
}

// An opaque picture whose four 5×5 corners are fully transparent.
inline QPixmap transparentCorners(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(5, 0, w - 10, h, Qt::darkBlue);
    painter.fillRect(0, 5, w, h - 10, Qt::darkBlue);
    return pixmap;
}

} // namespace pictures
