/*
 * Tests kvLabel as a picture button driven by real mouse, enter and leave events. Most tests build
 * a ButtonWindow, which holds a frameless kvDialog with one kvLabel at (40, 30) and a
 * SignalRecorder that watches the button. Clicks are sent to the window's native handle, so they
 * arrive the way a user's clicks would. Each test sets pictures, data or the toggle flag before
 * show(). It then checks three things: the order of the recorded signal names, the pixmap shown,
 * and the widget size.
 */
#include "kvdialog.h"
#include "kvlabel.h"
#include "pictures.h"
#include "signalrecorder.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace {

// Every picture from normalPicture and pushedPicture is 20x10, so with auto-resize on the button
// is 20x10 as well; the release table's edge rows depend on these numbers.
const QSize buttonSize(20, 10);

// The colours differ only so that samePicture can tell the normal picture from the pushed one.
QPixmap normalPicture() {
    return pictures::solid(buttonSize, Qt::green);
}
QPixmap pushedPicture() {
    return pictures::solid(buttonSize, Qt::red);
}

// A shown window holding one button at (40, 30); clicks go through the window system, so
// presses travel from the button to the window and releases come back to the button.
class ButtonWindow {
public:
    // The window is a by-value member, so WA_DeleteOnClose is turned off to keep a close from
    // deleting an object the fixture owns.
    ButtonWindow()
        : window(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setBackgroundPixmap(pictures::pattern(QSize(200, 100)));
        // The button's parent is the window, so it is destroyed with the fixture. The recorder
        // starts watching here, before any event, so every signal of the test is captured.
        button = new kvLabel(&window);
        button->move(40, 30);
        recorder.watch(button);
    }

    // Returns false if the window is not exposed in time, and callers wrap it in QVERIFY. Events
    // sent before exposure would not reach the button.
    bool show() {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Maps a point on the button to window coordinates. For example, (5, 5) on a button at (40,
    // 30) becomes (45, 35).
    QPoint inWindow(QPoint onButton) const { return button->pos() + onButton; }
    // The press goes to the window handle rather than to the widget, so Qt's own hit testing picks
    // the receiver.
    void press(QPoint onButton = QPoint(5, 5)) {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, inWindow(onButton));
    }
    void release(QPoint onButton = QPoint(5, 5)) {
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, inWindow(onButton));
    }
    void click() {
        press();
        release();
    }
    // Compares by content through kvDialog::samePicture, not by pixmap identity.
    bool showing(const QPixmap& picture) const {
        return kvDialog::samePicture(button->pixmap(), picture);
    }

    kvDialog window;
    kvLabel* button = nullptr;
    SignalRecorder recorder;
};

// Builds the list of names SignalRecorder expects when one click emits each clicked overload
// carrying value.
QStringList clickedFamily(const QVariant& value) {
    return SignalRecorder::family(QStringLiteral("clicked"), value);
}

} // namespace

class TestKvLabel : public QObject {
    Q_OBJECT

private slots:
    void startsAsAPlainButton() {
        kvLabel button;
        QVERIFY(button.autoResize());
        QVERIFY(!button.toggleButton());
        QVERIFY(!button.toggled());
        QVERIFY(!button.buttonTransparent());
        // The default data is a string-typed QVariant, and buttonData starts non-null.
        QCOMPARE(button.data().typeId(), QMetaType::QString);
        QVERIFY(!button.buttonData().isNull());
        QVERIFY(button.buttonNormalPixmap().isNull());
        QVERIFY(button.buttonPushedPixmap().isNull());

        // Starting at propertyOffset skips the properties inherited from QLabel. The comparison is
        // therefore of kvLabel's own properties, in declaration order.
        const QMetaObject* meta = button.metaObject();
        QStringList names;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            names << QString::fromLatin1(meta->property(i).name());
        QCOMPARE(names,
                 QStringList({"autoResize", "toggleButton", "toggled", "data", "buttonNormalPixmap",
                              "buttonPushedPixmap", "buttonData", "buttonTransparent"}));
    }

    // Releases on x = 20 or y = 10 still count as clicks, so the hit zone includes its right and
    // bottom edges. The width and height are 20 and 10. One pixel further, at -1, 21 or 11, is not
    // a click.
    void releaseInsideBoundsIsAClick_data() {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("click");
        QTest::newRow("middle") << QPoint(10, 5) << true;
        QTest::newRow("top left corner") << QPoint(0, 0) << true;
        QTest::newRow("x equal to width") << QPoint(20, 5) << true;
        QTest::newRow("y equal to height") << QPoint(10, 10) << true;
        QTest::newRow("x = -1") << QPoint(-1, 5) << false;
        QTest::newRow("y = -1") << QPoint(10, -1) << false;
        QTest::newRow("x past width") << QPoint(21, 5) << false;
        QTest::newRow("y past height") << QPoint(10, 11) << false;
    }

    void releaseInsideBoundsIsAClick() {
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, click);
        ButtonWindow w;
        w.window.setMovable(false); // a movable window would follow the pointer out
        w.button->setButtonNormalPixmap(normalPicture());
        w.button->setButtonPushedPixmap(pushedPicture());
        QVERIFY(w.show());

        w.press();
        // Pressing alone swaps in the pushed picture, before any release.
        QVERIFY(w.showing(pushedPicture()));
        w.release(releaseAt);
        // The pointer leaving the button afterwards is announced too; only clicks matter here.
        const QStringList clicks = w.recorder.events.filter(QStringLiteral("clicked"));
        // With no data set, the clicked family carries the default empty string.
        QCOMPARE(clicks, click ? clickedFamily(QStringLiteral("")) : QStringList());
        // The normal picture comes back whether or not the release counted as a click.
        QVERIFY(w.showing(normalPicture()));
    }

    // Each click on a toggle button emits the clicked family first and then toggled. The picture
    // follows the toggled state, not the press.
    void toggleButtonFlipsAfterEachClick() {
        ButtonWindow w;
        w.button->setButtonNormalPixmap(normalPicture());
        w.button->setButtonPushedPixmap(pushedPicture());
        w.button->setToggleButton(true);
        w.button->setData(3);
        QVERIFY(w.show());

        w.click();
        QCOMPARE(w.recorder.events, clickedFamily(3) << QStringLiteral("toggled(true)"));
        QVERIFY(w.button->toggled());
        QVERIFY(w.showing(pushedPicture()));

        // The recorder is cleared so the second comparison sees only the second click.
        w.recorder.events.clear();
        w.click();
        QCOMPARE(w.recorder.events, clickedFamily(3) << QStringLiteral("toggled(false)"));
        QVERIFY(!w.button->toggled());
        QVERIFY(w.showing(normalPicture()));
    }

    // toggleButton is left false here, yet setToggled still changes state and picture. Setting the
    // value it already has emits nothing.
    void setToggledWorksOnAnyButton() {
        kvLabel button;
        button.setButtonNormalPixmap(normalPicture());
        button.setButtonPushedPixmap(pushedPicture());
        SignalRecorder recorder;
        recorder.watch(&button);

        button.setToggled(false); // already so
        QVERIFY(recorder.events.isEmpty());
        button.setToggled(true);
        QCOMPARE(recorder.events, QStringList({"toggled(true)"}));
        QVERIFY(kvDialog::samePicture(button.pixmap(), pushedPicture()));
    }

    // Each row gives the value to set and what the QString and int overloads should carry. Text
    // that is not a number, and an empty QVariant, both give 0 to the int overload.
    void familiesCarryTheData_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("integer") << QVariant(7) << QStringLiteral("7") << 7;
        QTest::newRow("word") << QVariant(QStringLiteral("abc")) << QStringLiteral("abc") << 0;
        QTest::newRow("numeric text")
            << QVariant(QStringLiteral("12")) << QStringLiteral("12") << 12;
        QTest::newRow("nothing") << QVariant() << QString() << 0;
    }

    void familiesCarryTheData() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(int, number);
        ButtonWindow w;
        w.button->setButtonNormalPixmap(normalPicture());
        w.button->setData(value);
        QVERIFY(w.show());

        QVariant carried;
        QString carriedText;
        // Starts at -1 so that an int overload that is never emitted fails the test instead of
        // matching 0.
        int carriedNumber = -1;
        // qOverload picks one clicked overload per lambda, so each carried form is checked on its
        // own.
        QObject::connect(w.button, qOverload<const QVariant&>(&kvLabel::clicked),
                         [&](const QVariant& v) { carried = v; });
        QObject::connect(w.button, qOverload<const QString&>(&kvLabel::clicked),
                         [&](const QString& t) { carriedText = t; });
        QObject::connect(w.button, qOverload<int>(&kvLabel::clicked),
                         [&](int n) { carriedNumber = n; });
        w.click();
        QCOMPARE(carried, value);
        QCOMPARE(carriedText, text);
        QCOMPARE(carriedNumber, number);
    }

    // Enter and leave are sent straight to an unshown button. Each announces its family carrying
    // the data "5", and the picture stays normal.
    void hoverAnnouncesWithoutChangingThePicture() {
        kvLabel button;
        button.setButtonNormalPixmap(normalPicture());
        button.setButtonPushedPixmap(pushedPicture());
        button.setData(QStringLiteral("5"));
        SignalRecorder recorder;
        recorder.watch(&button);

        // The local, scene and global positions are all (3, 3); only the event type matters to the
        // button.
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QApplication::sendEvent(&button, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);

        const QVariant value(QStringLiteral("5"));
        QCOMPARE(recorder.events, SignalRecorder::family(QStringLiteral("mouseEnter"), value) +
                                      SignalRecorder::family(QStringLiteral("mouseLeave"), value));
        QVERIFY(kvDialog::samePicture(button.pixmap(), normalPicture()));
    }

    // While pressed, a button without a pushed picture keeps its normal picture, unless it is
    // transparent, in which case it shows no picture. A transparent button with no pictures at all
    // is a hot zone that never shows one.
    void picturesWhilePressed_data() {
        QTest::addColumn<bool>("hasNormal");
        QTest::addColumn<bool>("hasPushed");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("whilePressed");
        QTest::addColumn<QString>("afterRelease");
        QTest::newRow("both pictures") << true << true << false << "pushed"
                                       << "normal";
        QTest::newRow("no pushed picture") << true << false << false << "normal"
                                           << "normal";
        QTest::newRow("transparent, no pushed picture") << true << false << true << "none"
                                                        << "normal";
        QTest::newRow("transparent hot zone") << false << false << true << "none"
                                              << "none";
    }

    void picturesWhilePressed() {
        QFETCH(bool, hasNormal);
        QFETCH(bool, hasPushed);
        QFETCH(bool, transparent);
        QFETCH(QString, whilePressed);
        QFETCH(QString, afterRelease);
        ButtonWindow w;
        // An explicit size makes the press at (5, 5) land on the button even in rows with no
        // picture to size it from.
        w.button->resize(buttonSize);
        if (hasNormal)
            w.button->setButtonNormalPixmap(normalPicture());
        if (hasPushed)
            w.button->setButtonPushedPixmap(pushedPicture());
        w.button->setButtonTransparent(transparent);
        QVERIFY(w.show());

        // Sorts the current pixmap into three answers: null gives "none", a match with the pushed
        // picture gives "pushed", and anything else gives "normal".
        const auto shown = [&w]() -> QString {
            if (w.button->pixmap().isNull())
                return QStringLiteral("none");
            return w.showing(pushedPicture()) ? QStringLiteral("pushed") : QStringLiteral("normal");
        };
        w.press();
        QCOMPARE(shown(), whilePressed);
        w.release();
        QCOMPARE(shown(), afterRelease);
        // Every row, including the pictureless hot zone, still counts as one click with the
        // default empty data.
        QCOMPARE(w.recorder.events, clickedFamily(QStringLiteral("")));
    }

    // Auto-resize follows picture changes only. Setting the same normal picture again keeps a size
    // set from outside. A new pushed picture does not resize until it is shown. A different normal
    // picture (30x12) resizes the button. With auto-resize off, nothing resizes.
    void samePicturesKeepAnOutsideSize() {
        kvLabel button;
        button.setButtonNormalPixmap(normalPicture());
        QCOMPARE(button.size(), buttonSize);

        button.resize(50, 40);
        button.setButtonNormalPixmap(normalPicture());
        QCOMPARE(button.size(), QSize(50, 40));

        button.setButtonPushedPixmap(pictures::solid(QSize(30, 12), Qt::red));
        QCOMPARE(button.size(), QSize(50, 40)); // kept until pressed
        QVERIFY(kvDialog::samePicture(button.pixmap(), normalPicture()));

        button.setButtonNormalPixmap(pictures::solid(QSize(30, 12), Qt::blue));
        QCOMPARE(button.size(), QSize(30, 12));

        button.setAutoResize(false);
        button.setButtonNormalPixmap(normalPicture());
        QCOMPARE(button.size(), QSize(30, 12));
    }

    // A null buttonData leaves the grabbed widget identical to the white 60x20 picture. Text such
    // as "MMMM" changes its pixels, which shows that a caption is painted over the picture.
    void captionIsPaintedOverThePicture() {
        kvLabel button;
        const QPixmap white = pictures::solid(QSize(60, 20), Qt::white);
        button.setButtonNormalPixmap(white);

        button.setButtonData(QVariant());
        QVERIFY(kvDialog::samePicture(button.grab(), white));

        button.setButtonData(QStringLiteral("MMMM"));
        QVERIFY(!kvDialog::samePicture(button.grab(), white));
    }

    // A click handler may free the button (a row removing itself): the rest of the family
    // and the toggle are then skipped instead of touching freed memory.
    void receiverFreeingTheButtonEndsTheFamily() {
        ButtonWindow w;
        w.button->setButtonNormalPixmap(normalPicture());
        w.button->setToggleButton(true);
        QVERIFY(w.show());
        const QPoint onButton = w.inWindow(QPoint(5, 5));
        // A QPointer is used so the test can see the deletion and the lambda deletes through it.
        // The connection's context is the button itself.
        QPointer<kvLabel> button = w.button;
        QObject::connect(button, qOverload<>(&kvLabel::clicked), button,
                         [&button] { delete button.data(); });

        // mouseClick is a press followed by a release at the same point, in the window's
        // coordinates.
        QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, onButton);
        QVERIFY(button.isNull());
        // Only "clicked()" is recorded. The no-argument overload comes first, and no other
        // overload or toggled follows once the button is gone.
        QCOMPARE(w.recorder.events, QStringList({"clicked()"}));
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// test class is declared in this .cpp.
QTEST_MAIN(TestKvLabel)
#include "tst_kvlabel.moc"
