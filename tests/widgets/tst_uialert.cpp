/*
 * Tests UIAlert::alert and alertPlainText. Each call creates a visible, frameless, non-modal
 * window. Its size and the positions of the message and the OK button are fixed whatever the text.
 * Each alert is closed only by its own OK. The parent is the given one, or else the active window,
 * or else none. A modal parent makes the alert window-modal. When its parent window is deleted,
 * the alert moves to that window's parent, and it goes when the whole chain is deleted. cleanup
 * deletes every top-level window after each test and waits until none is active, so every test
 * starts without an active window.
 */
#include "kvlabel.h"
#include "uialert.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTest>

namespace {

// The pictures may be absent from a build; the form's own sizes hold then.
QSize pictureSize(const char* path, QSize formSize) {
    // Loads from Qt resources and falls back to the form size when the picture is null.
    const QPixmap picture(QString::fromLatin1(path));
    return picture.isNull() ? formSize : picture.size();
}

// Both helpers find children by object name and return null if none matches.
kvLabel* okButton(UIAlert* alert) {
    return alert->findChild<kvLabel*>(QStringLiteral("kvOK"));
}

QLabel* message(UIAlert* alert) {
    return alert->findChild<QLabel*>(QStringLiteral("lMessage"));
}

// A user's click on OK, through the window system.
void clickOk(UIAlert* alert) {
    // geometry() is in the parent's coordinates, which match the alert window's coordinates only
    // while OK is a direct child of the alert.
    QTest::mouseClick(alert->windowHandle(), Qt::LeftButton, {},
                      okButton(alert)->geometry().center());
}

// The window is shown and activated, but activation is asynchronous, so callers wait with
// QTRY_COMPARE. cleanup deletes the window.
kvDialog* newActiveWindow(QWidget* parent = nullptr) {
    auto* window = new kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    window->resize(200, 120);
    window->show();
    window->activateWindow();
    return window;
}

} // namespace

class TestUIAlert : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // Deleting one top-level window can delete others it owns. The QPointers become null for
        // those, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        const QWidgetList topLevels = QApplication::topLevelWidgets();
        for (QWidget* window : topLevels)
            windows << window;
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        // Waits until the window system reports no active window.
        // withoutActiveWindowAnAlertStandsAlone relies on this.
        QTRY_VERIFY(!QApplication::activeWindow());
    }

    void keepsItsShapeWhateverTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Veuillez remplir votre adresse email.");
        // Contains a <br> and about 600 more characters, far more than the message area holds.
        QTest::newRow("rich and too long")
            << QString(QStringLiteral("Une erreur est survenue<br>Erreur Orvane: ") +
                       QStringLiteral("trop long ").repeated(60));
    }

    void keepsItsShapeWhateverTheText() {
        QFETCH(QString, text);
        UIAlert* alert = UIAlert::alert(nullptr, text);
        QVERIFY(alert->isVisible());
        QVERIFY(!alert->isModal());
        QCOMPARE(alert->windowTitle(), QStringLiteral("Alerte"));
        QVERIFY(alert->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(alert->windowType(), Qt::Dialog);
        // The window takes the size of its background picture, or 302x151 without it.
        QCOMPARE(alert->size(),
                 pictureSize(":/alerte/Pictures/alerte/alerte.png", QSize(302, 151)));

        QLabel* label = message(alert);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // The message rectangle stays the same for the short text and for the long one.
        QCOMPARE(label->geometry(), QRect(10, 52, 283, 61));
        QVERIFY(label->wordWrap());
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);

        kvLabel* ok = okButton(alert);
        QVERIFY(ok);
        // OK sits at (112, 120) with the size of its picture, or 77x27 without it.
        QCOMPARE(ok->geometry(),
                 QRect(QPoint(112, 120),
                       pictureSize(":/alerte/Pictures/alerte/ok01.png", QSize(77, 27))));
        QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);
    }

    // A server's sentence is shown as written: markup in it is text, and names no file to load.
    void textFromElsewhereIsPlain() {
        const QString text = QStringLiteral("Refus : <img src=\"/dev/zero\"> <b>x</b>");
        UIAlert* alert = UIAlert::alertPlainText(nullptr, text);
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        QCOMPARE(message(alert)->textFormat(), Qt::PlainText);
        QCOMPARE(message(alert)->text(), text);
        // The same text given to alert keeps AutoText, so only alertPlainText forces plain text.
        QCOMPARE(message(UIAlert::alert(nullptr, text))->textFormat(), Qt::AutoText);
    }

    void eachAlertIsClosedByItsOwnOk() {
        QPointer<UIAlert> first = UIAlert::alert(nullptr, QStringLiteral("Premier"));
        QPointer<UIAlert> second = UIAlert::alert(nullptr, QStringLiteral("Second"));
        QVERIFY(first != second);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(QTest::qWaitForWindowExposed(second));

        clickOk(first);
        // Polls, because the alert is destroyed only after events have been processed.
        QTRY_VERIFY(first.isNull());
        QVERIFY(second);
        QVERIFY(second->isVisible());

        clickOk(second);
        QTRY_VERIFY(second.isNull());
    }

    void withoutActiveWindowAnAlertStandsAlone() {
        QVERIFY(!QApplication::activeWindow());
        UIAlert* alert = UIAlert::alert(nullptr, QStringLiteral("Seul"));
        QVERIFY(!alert->parentWidget());
        QVERIFY(alert->isWindow());
    }

    void explicitParentIsKept() {
        // owner is not the active window, yet it is kept as the parent, so an explicit parent wins
        // over the active window.
        kvDialog* owner = newActiveWindow();
        kvDialog* other = newActiveWindow();
        QTRY_COMPARE(QApplication::activeWindow(), other);
        UIAlert* alert = UIAlert::alert(owner, QStringLiteral("Pour vous"));
        QCOMPARE(alert->parentWidget(), owner);
        QVERIFY(alert->isWindow());
    }

    void alertBelongsToTheActiveWindow() {
        kvDialog* main = newActiveWindow();
        kvDialog* page = newActiveWindow(main);
        QTRY_COMPARE(QApplication::activeWindow(), page);
        UIAlert* alert = UIAlert::alert(nullptr, QStringLiteral("Bonjour"));
        QCOMPARE(alert->parentWidget(), page);
        QVERIFY(alert->isWindow());
        QVERIFY(!alert->isModal());
    }

    // The alert of a modal window is modal for that window, so that window managers that raise
    // a modal window above what it does not own directly keep the alert above it.
    void alertOfAModalWindowIsModalForIt() {
        kvDialog* main = newActiveWindow();
        auto* dialog = new kvDialog(main, Qt::Dialog | Qt::FramelessWindowHint);
        // open() shows the dialog window-modal over main.
        dialog->open();
        UIAlert* alert = UIAlert::alert(dialog, QStringLiteral("Veuillez séléctionner"));
        QCOMPARE(alert->parentWidget(), dialog);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
    }

    // A window that reports a failure and closes itself at once must not take the message
    // with it: the message passes to that window's parent.
    void alertOutlivesTheWindowThatRaisedIt() {
        kvDialog* main = newActiveWindow();
        QPointer<kvDialog> page = newActiveWindow(main);
        QTRY_COMPARE(QApplication::activeWindow(), page.data());
        QPointer<UIAlert> alert =
            UIAlert::alert(nullptr, QStringLiteral("Impossible de vous identifiez sur orvane"));
        QCOMPARE(alert->parentWidget(), page.data());

        // deleteLater, as a window closing itself would do. The alert must then be moved to main
        // before page is gone.
        page->deleteLater();
        QTRY_VERIFY(page.isNull());
        QVERIFY(alert);
        QCOMPARE(alert->parentWidget(), main);
        QVERIFY(alert->isVisible());
    }

    // A message arriving while an earlier alert is the active window stays when that alert is
    // dismissed.
    void closingAnAlertKeepsLaterOnes() {
        kvDialog* main = newActiveWindow();
        QTRY_COMPARE(QApplication::activeWindow(), main);
        QPointer<UIAlert> first = UIAlert::alert(nullptr, QStringLiteral("Premier"));
        // The first alert is made the active window, so the second one picks it as its parent.
        first->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), first.data());
        QPointer<UIAlert> second = UIAlert::alert(nullptr, QStringLiteral("Second"));
        QCOMPARE(second->parentWidget(), first.data());

        clickOk(first);
        QTRY_VERIFY(first.isNull());
        QVERIFY(second);
        QCOMPARE(second->parentWidget(), main);
        QVERIFY(second->isVisible());
    }

    // The parent going away with its own parent (the end of the run) takes its alerts along.
    void alertsGoWithTheWholeFamily() {
        QPointer<kvDialog> main = newActiveWindow();
        QPointer<kvDialog> page = newActiveWindow(main);
        QPointer<UIAlert> alert = UIAlert::alert(page, QStringLiteral("Fin"));
        // Deleting main deletes its child page and, through page, the alert.
        delete main.data();
        QVERIFY(!page);
        QVERIFY(!alert);
    }
};

QTEST_MAIN(TestUIAlert)
#include "tst_uialert.moc"
