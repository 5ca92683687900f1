#pragma once

#include <QDialog>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QVariant>

class QMouseEvent;

// Base of every window of the program: a dialog painted by its palette from one picture, shaped
// by that picture's transparency, and dragged by any point of its surface that does not take
// mouse presses itself. It also carries one general-purpose value that others can observe.
class kvDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool autoResize READ autoResize WRITE setAutoResize)
    Q_PROPERTY(QVariant data READ data WRITE setData)
    Q_PROPERTY(bool movable READ movable WRITE setMovable)
    Q_PROPERTY(QPixmap backgroundPixmap READ backgroundPixmap WRITE setBackgroundPixmap)

public:
    explicit kvDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~kvDialog() override;

    bool autoResize() const { return resizeToPicture; }
    QVariant data() const { return value; }
    bool movable() const { return canMove; }
    QPixmap backgroundPixmap() const { return background; }
    // Where the last mouse press landed, in window coordinates.
    QPoint mouse() const { return pressPosition; }

    // Loads a picture of the resource tree (forms name this as their pixmap function). A
    // picture that cannot be loaded is reported on the debug output and comes back null.
    static QPixmap picture(const QString& path);
    static QPixmap picture(const char* path) { return picture(QString::fromUtf8(path)); }
    // True when both pictures hold the same pixels; two null pictures are the same.
    static bool samePicture(const QPixmap& left, const QPixmap& right);

signals:
    void dataChanged();
    void dataChanged(const QVariant& value);
    void dataChanged(const QString& value);
    void dataChanged(int value);

public slots:
    void fixMacWidgets();
    void setMouse(const QPoint& position);
    void setAutoResize(bool enabled);
    void setData(const QVariant& newValue);
    void setMovable(bool enabled);
    void setBackgroundPixmap(const QPixmap& pixmap);
    // Gives `widget` the part of `pixmap` that lies under it (or all of it when `copy` is
    // false) as the brush of `role`, so the child shows the window picture behind its content.
    void setWidgetTransparent(QWidget* widget, const QPixmap& pixmap, bool copy,
                              QPalette::ColorRole role);
    void setWidgetTransparent(QWidget* widget, const QPixmap& pixmap, bool copy);
    void setWidgetTransparent(QWidget* widget, const QPixmap& pixmap);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressPosition;
    bool resizeToPicture = true;
    QVariant value = QVariant(QStringLiteral(""));
    bool canMove = true;
    QPixmap background;
};
