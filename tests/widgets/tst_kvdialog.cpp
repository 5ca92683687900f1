/*
 * Checks kvDialog: its defaults and declared properties, the change signals of data, picture
 * loading and pixel comparison, and how a background picture sizes, paints and shapes the window.
 * It also checks mouse dragging and how children are given the piece of the picture behind them.
 * Pictures come from pictures.h, and signal order is checked with SignalRecorder. TestWindow keeps
 * a window on the stack alive after close and logs its moves. sendMouse hands events straight to
 * the widget, while windowDraggedByItsButtons goes through the window system.
 */
#include "kvdialog.h"
#include "kvlabel.h"
#include "pictures.h"
#include "signalrecorder.h"

#include <QApplication>
#include <QBitmap>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A window kept on the stack: closing must not free it behind the test's back. It keeps the
// positions the window system moved it to, in order.
class TestWindow : public kvDialog {
public:
    // kvDialog deletes itself on close by default, which would free a stack object, so that is
    // turned off.
    TestWindow()
        : kvDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Every position reported by moveEvent, oldest first; unmovableWindowStaysPut reads this list.
    QList<QPoint> moves;

protected:
    void moveEvent(QMoveEvent* event) override {
        moves.append(event->pos());
        kvDialog::moveEvent(event);
    }
};

// Sent straight to the widget's event handler with the left button held, without going through the
// window system.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, QPoint global) {
    QMouseEvent event(type, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The brush for the widget's own background role in its current colour group.
QBrush backgroundBrush(const QWidget& widget) {
    return widget.palette().brush(widget.backgroundRole());
}

} // namespace

class TestKvDialog : public QObject {
    Q_OBJECT

private slots:
    void startsAsAProgramWindow() {
        kvDialog window;
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window.font().pixelSize(), 11);
        QCOMPARE(window.data().typeId(), QMetaType::QString);
        QCOMPARE(window.data().toString(), QString(QLatin1String("")));
        QVERIFY(window.autoResize());
        QVERIFY(window.movable());
        QVERIFY(window.backgroundPixmap().isNull());
        QCOMPARE(window.mouse(), QPoint(0, 0));

        // Starting at propertyOffset() lists only the properties kvDialog declares itself, in
        // declared order, so a new or reordered property fails here.
        const QMetaObject* meta = window.metaObject();
        QStringList names;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            names << QString::fromLatin1(meta->property(i).name());
        QCOMPARE(names,
                 QStringList({QStringLiteral("autoResize"), QStringLiteral("data"),
                              QStringLiteral("movable"), QStringLiteral("backgroundPixmap")}));
    }

    // One row per conversion: 7 as text is "7"; "abc" has no int value, so the int form carries 0;
    // "42" gives the int 42.
    void setDataAnnouncesNewValuesOnly_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("number") << QVariant(7)
                                << QStringList({"dataChanged()", "dataChanged(QVariant int 7)",
                                                "dataChanged(QString 7)", "dataChanged(int 7)"});
        QTest::newRow("word") << QVariant(QStringLiteral("abc"))
                              << QStringList({"dataChanged()", "dataChanged(QVariant QString abc)",
                                              "dataChanged(QString abc)", "dataChanged(int 0)"});
        QTest::newRow("numeric text")
            << QVariant(QStringLiteral("42"))
            << QStringList({"dataChanged()", "dataChanged(QVariant QString 42)",
                            "dataChanged(QString 42)", "dataChanged(int 42)"});
    }

    void setDataAnnouncesNewValuesOnly() {
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        kvDialog window;
        SignalRecorder recorder;
        recorder.watch(&window);

        // Setting the value already held emits nothing.
        window.setData(QStringLiteral("")); // the value it already holds
        QVERIFY(recorder.events.isEmpty());

        window.setData(value);
        QCOMPARE(recorder.events, expected);
        QCOMPARE(window.data(), value);

        // Writing the same value again through the property system must not emit, so the list
        // stays as it was.
        window.setProperty("data", value); // forms write through the same setter
        QCOMPARE(recorder.events, expected);
    }

    // samePicture compares sizes and pixels, not pixmap identity or format. Two nulls match, a
    // null never matches a picture, and a red pixmap matches a red ARGB32 image.
    void samePictureComparesPixels_data() {
        QTest::addColumn<QPixmap>("left");
        QTest::addColumn<QPixmap>("right");
        QTest::addColumn<bool>("same");
        const QSize size(16, 8);
        QImage oneDot = pictures::pattern(size).toImage();
        // Pattern pixel (3, 4) is qRgb(3, 4, 33), so the white pixel makes exactly one pixel
        // differ.
        oneDot.setPixel(3, 4, qRgb(255, 255, 255));
        // This image has an alpha channel, yet every pixel is opaque red, like the solid pixmap.
        QImage opaqueWithAlpha(size, QImage::Format_ARGB32);
        opaqueWithAlpha.fill(QColor(Qt::red));

        QTest::newRow("both null") << QPixmap() << QPixmap() << true;
        QTest::newRow("null and picture") << QPixmap() << pictures::pattern(size) << false;
        QTest::newRow("picture and null") << pictures::pattern(size) << QPixmap() << false;
        QTest::newRow("same pixels, two pictures")
            << pictures::pattern(size) << pictures::pattern(size) << true;
        QTest::newRow("one pixel differs")
            << pictures::pattern(size) << QPixmap::fromImage(oneDot) << false;
        QTest::newRow("other size")
            << pictures::solid(size, Qt::red) << pictures::solid(QSize(16, 9), Qt::red) << false;
        QTest::newRow("same pixels, other format")
            << pictures::solid(size, Qt::red) << QPixmap::fromImage(opaqueWithAlpha) << true;
    }

    void samePictureComparesPixels() {
        QFETCH(QPixmap, left);
        QFETCH(QPixmap, right);
        QFETCH(bool, same);
        QCOMPARE(kvDialog::samePicture(left, right), same);
    }

    void pictureLoadsFilesAndReportsMissingOnes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fond.png"));
        QVERIFY(pictures::pattern(QSize(12, 7)).save(path));
        // Loading a file that exists must produce no warning; any warning that mentions its name
        // fails the case.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("fond")));
        QCOMPARE(kvDialog::picture(path).size(), QSize(12, 7));

        const QString missing = QStringLiteral(":/nulle-part/absent01.png");
        // A missing file must warn with its path; escape() makes the path match literally.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(missing)));
        QVERIFY(kvDialog::picture(missing).isNull());
    }

    void pictureSizesAndPaintsTheWindow() {
        TestWindow window;
        const QPixmap picture = pictures::pattern(QSize(40, 30));
        // Set through the property, as a form would do it. The window takes the picture's 40×30
        // size and uses the picture as its background texture in every colour group.
        window.setProperty("backgroundPixmap", QVariant::fromValue(picture));
        QCOMPARE(window.size(), QSize(40, 30));
        QCOMPARE(backgroundBrush(window).style(), Qt::TexturePattern);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush brush = window.palette().brush(group, window.backgroundRole());
            QVERIFY(kvDialog::samePicture(brush.texture(), picture));
        }
        QVERIFY(window.mask().isEmpty()); // opaque: the window stays rectangular
    }

    // Pixels equal to the current picture's count as no change, so the window keeps the 100×80 it
    // was resized to instead of shrinking back to 40×30.
    void samePixelsKeepAResizedWindow() {
        TestWindow window;
        window.setBackgroundPixmap(pictures::pattern(QSize(40, 30)));
        window.resize(100, 80);
        window.setBackgroundPixmap(pictures::pattern(QSize(40, 30)));
        QCOMPARE(window.size(), QSize(100, 80));
    }

    // With autoResize off, the 40×30 picture still becomes the background and its transparent
    // corners still set a mask, but the 120×90 size stays.
    void withoutAutoResizeOnlyLookAndShapeChange() {
        TestWindow window;
        window.resize(120, 90);
        window.setAutoResize(false);
        const QPixmap picture = pictures::transparentCorners(QSize(40, 30));
        window.setBackgroundPixmap(picture);
        QCOMPARE(window.size(), QSize(120, 90));
        QVERIFY(kvDialog::samePicture(backgroundBrush(window).texture(), picture));
        QVERIFY(!window.mask().isEmpty());
    }

    // The corners are the 5×5 transparent squares. (5, 0) is the first opaque pixel on the top
    // edge, and (20, 15) is the centre.
    void transparentCornersCutTheWindow() {
        TestWindow window;
        window.setBackgroundPixmap(pictures::transparentCorners(QSize(40, 30)));
        const QRegion shape = window.mask();
        for (QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 29), QPoint(39, 29)})
            QVERIFY2(!shape.contains(corner),
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        QVERIFY(shape.contains(QPoint(20, 15)));
        QVERIFY(shape.contains(QPoint(5, 0)));
    }

    void nullPictureClearsLookAndShapeButKeepsSize() {
        TestWindow window;
        const Qt::BrushStyle initialStyle = backgroundBrush(window).style();
        window.setBackgroundPixmap(QPixmap()); // null on null: nothing to do
        QCOMPARE(backgroundBrush(window).style(), initialStyle);

        window.setBackgroundPixmap(pictures::transparentCorners(QSize(40, 30)));
        // A null picture after a real one clears both the texture and the mask, but keeps the
        // 40×30 size the picture's auto-resize gave.
        window.setBackgroundPixmap(QPixmap());
        QVERIFY(window.backgroundPixmap().isNull());
        QCOMPARE(backgroundBrush(window).style(), Qt::NoBrush);
        QVERIFY(window.mask().isEmpty());
        QCOMPARE(window.size(), QSize(40, 30));
    }

    void dragMovesTheWindowUnderThePointer() {
        TestWindow window;
        window.setBackgroundPixmap(pictures::pattern(QSize(200, 100)));
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint origin = window.pos();

        // The press at local (10, 15) is stored as mouse(), the grab offset.
        sendMouse(&window, QEvent::MouseButtonPress, QPoint(10, 15), origin + QPoint(10, 15));
        QCOMPARE(window.mouse(), QPoint(10, 15));
        sendMouse(&window, QEvent::MouseMove, QPoint(60, 45), QPoint(160, 145));
        // The window goes to the global pointer position minus the offset: (160, 145) − (10, 15) =
        // (150, 130), whatever the origin was.
        QTRY_COMPARE(window.pos(), QPoint(150, 130));
    }

    void unmovableWindowStaysPut() {
        TestWindow window;
        window.setMovable(false);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint origin = window.pos();

        // Waits out any move the window system makes when showing the window, then forgets those
        // moves.
        QTRY_COMPARE(window.pos(), origin);
        window.moves.clear();

        sendMouse(&window, QEvent::MouseButtonPress, QPoint(10, 15), origin + QPoint(10, 15));
        sendMouse(&window, QEvent::MouseMove, QPoint(60, 45), QPoint(300, 300));
        // An unmovable window does not even store the grab offset.
        QCOMPARE(window.mouse(), QPoint(0, 0));
        // A move of ours comes after any the drag would have asked for.
        const QPoint nudged = origin + QPoint(1, 0);
        window.move(nudged);
        QTRY_VERIFY(window.moves.contains(nudged));
        // Any logged position other than the nudge would be a move that the drag caused.
        for (const QPoint& moved : std::as_const(window.moves))
            QCOMPARE(moved, nudged);
        QCOMPARE(window.pos(), nudged);
    }

    // Through the window system, as a user's click: the button passes the press on to the
    // window (which can be dragged by it) and still gets its own release.
    void windowDraggedByItsButtons() {
        TestWindow window;
        window.setBackgroundPixmap(pictures::pattern(QSize(200, 100)));
        auto* button = new kvLabel(&window);
        button->move(40, 30);
        button->setButtonNormalPixmap(pictures::solid(QSize(20, 10), Qt::green));
        SignalRecorder recorder;
        recorder.watch(button);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        const QPoint origin = window.pos();

        // (45, 36) lies on the 20×10 button at (40, 30). The press still reaches the window, which
        // stores the offset in its own coordinates.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(45, 36));
        QCOMPARE(window.mouse(), QPoint(45, 36));
        QTest::mouseMove(handle, QPoint(55, 46));
        // The pointer moved by (10, 10), so the window must follow by the same amount.
        QTRY_COMPARE(window.pos(), origin + QPoint(10, 10));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(45, 36));
        // Exactly the four clicked entries for an empty value: no mouseEnter, mouseLeave or
        // toggled entries, and no click before the release.
        QCOMPARE(recorder.events,
                 SignalRecorder::family(QStringLiteral("clicked"), QStringLiteral("")));
    }

    // arguments picks the overload: 2 uses the defaults, 3 passes false to take the whole picture,
    // and 4 passes true and the Window role. role is where each row expects the texture.
    void widgetShowsTheWindowPictureBehindIt_data() {
        QTest::addColumn<int>("arguments");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("wholePicture");
        QTest::newRow("piece under the child") << 2 << int(QPalette::Base) << false;
        QTest::newRow("whole picture when not copied") << 3 << int(QPalette::Base) << true;
        QTest::newRow("piece as another role") << 4 << int(QPalette::Window) << false;
    }

    void widgetShowsTheWindowPictureBehindIt() {
        QFETCH(int, arguments);
        QFETCH(int, role);
        QFETCH(bool, wholePicture);
        TestWindow window;
        const QPixmap picture = pictures::pattern(QSize(200, 100));
        window.setBackgroundPixmap(picture);
        auto* child = new QWidget(&window);
        child->setGeometry(10, 20, 100, 50);

        if (arguments == 2)
            window.setWidgetTransparent(child, picture);
        else if (arguments == 3)
            window.setWidgetTransparent(child, picture, false);
        else
            window.setWidgetTransparent(child, picture, true, QPalette::ColorRole(role));

        // The piece is the part of the picture under the child's 100×50 geometry at (10, 20).
        const QPixmap expected = wholePicture ? picture : picture.copy(10, 20, 100, 50);
        // Every colour group must carry the texture, so the look does not change when the window
        // is inactive or disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush brush = child->palette().brush(group, QPalette::ColorRole(role));
            QVERIFY(kvDialog::samePicture(brush.texture(), expected));
        }
    }
};

QTEST_MAIN(TestKvDialog)
#include "tst_kvdialog.moc"
