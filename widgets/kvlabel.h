#pragma once

#include "kvdialog.h"

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QVariant>

class QEnterEvent;
class QEvent;
class QMouseEvent;
class QPaintEvent;

// The program's button: a label showing a normal picture, swapped for a pushed one while the
// mouse is down (and while toggled). Every signal repeats the button's value in four forms so
// one slot can serve many buttons. Presses are passed on, so the window beneath can be dragged
// by its buttons too.
class kvLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool autoResize READ autoResize WRITE setAutoResize)
    Q_PROPERTY(bool toggleButton READ toggleButton WRITE setToggleButton)
    Q_PROPERTY(bool toggled READ toggled WRITE setToggled)
    Q_PROPERTY(QVariant data READ data WRITE setData)
    Q_PROPERTY(QPixmap buttonNormalPixmap READ buttonNormalPixmap WRITE setButtonNormalPixmap)
    Q_PROPERTY(QPixmap buttonPushedPixmap READ buttonPushedPixmap WRITE setButtonPushedPixmap)
    Q_PROPERTY(QVariant buttonData READ buttonData WRITE setButtonData)
    Q_PROPERTY(bool buttonTransparent READ buttonTransparent WRITE setButtonTransparent)

public:
    explicit kvLabel(QWidget* parent = nullptr);

    bool autoResize() const { return resizeToPicture; }
    bool toggleButton() const { return togglesOnClick; }
    bool toggled() const { return isToggled; }
    QVariant data() const { return value; }
    QPixmap buttonNormalPixmap() const { return normalPicture; }
    QPixmap buttonPushedPixmap() const { return pushedPicture; }
    QVariant buttonData() const { return caption; }
    bool buttonTransparent() const { return showsNullPictures; }

signals:
    void clicked();
    void clicked(const QVariant& value);
    void clicked(const QString& value);
    void clicked(int value);
    void mouseLeave();
    void mouseLeave(const QVariant& value);
    void mouseLeave(const QString& value);
    void mouseLeave(int value);
    void mouseEnter();
    void mouseEnter(const QVariant& value);
    void mouseEnter(const QString& value);
    void mouseEnter(int value);
    void toggled(bool state);

public slots:
    void setAutoResize(bool enabled);
    void setToggleButton(bool enabled);
    void setToggled(bool state);
    void setData(const QVariant& newValue);
    void setButtonNormalPixmap(const QPixmap& pixmap);
    void setButtonPushedPixmap(const QPixmap& pixmap);
    void setButtonData(const QVariant& text);
    void setButtonTransparent(bool enabled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showPicture(const QPixmap& picture);
    // Each returns false when a receiver destroyed the button.
    // The four forms of one signal family, sent in this order.
    struct SignalFamily {
        void (kvLabel::*bare)();
        void (kvLabel::*asVariant)(const QVariant&);
        void (kvLabel::*asText)(const QString&);
        void (kvLabel::*asInteger)(int);
    };
    bool emitFamily(const SignalFamily& family);
    bool emitClicked();
    bool emitMouseEnter();
    bool emitMouseLeave();

    bool resizeToPicture = true;
    bool togglesOnClick = false;
    bool isToggled = false;
    QVariant value = QVariant(QStringLiteral(""));
    QPixmap normalPicture;
    QPixmap pushedPicture;
    QVariant caption = QVariant(QStringLiteral(""));
    bool showsNullPictures = false;
};
