/*
 * Checks the about window through its clickable labels. Each test installs a catcher as the
 * desktop handler for http, https and mailto, so a click records the URL instead of opening a
 * browser or mail client. The data-driven test clicks one named label and expects exactly one
 * matching URL. The other runs the window modally, clicks the close label from a zero-delay timer
 * once the loop is running, and expects a rejected result, no URL and the window deleted
 * afterwards.
 */
#include "kvlabel.h"
#include "settings.h"
#include "testhome.h"
#include "uiabout.h"

#include <QDesktopServices>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Catches what the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the desktop since the last init, in request order; it is compared whole,
    // so an extra or repeated open fails the test.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so renaming it
    // stops URLs from arriving here.
    void open(const QUrl& url) { opened << url; }
};

class TestUIAbout : public QObject {
    Q_OBJECT

    UrlCatcher catcher;

private slots:
    // Cleared per run so URLs from one data row never reach the next comparison.
    void init() {
        catcher.opened.clear();
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    }

    // Unset after every test so the desktop's URL routing returns to normal between tests.
    void cleanup() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void hotSpotsOpenTheirLinks_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("url");
        QTest::newRow("logo") << "kvKivano"
                              << "http://www.dovrel.example/kivano/";
        QTest::newRow("team member") << "kvCredit1"
                                     << "mailto:camille.roussel@dovrel.example";
        QTest::newRow("organisation") << "kvCredit6"
                                      << "http://www.dovrel.example/";
        QTest::newRow("development tool") << "kvCredit7"
                                          << "https://www.qt.io/";
    }

    void hotSpotsOpenTheirLinks() {
        QFETCH(QString, button);
        QFETCH(QString, url);
        TestHome home;
        // The logo row expects this same address, so fixing the maker base for the run keeps that
        // expectation independent of any stored setting.
        overrideSettingForThisRun(Setting::MakerBase,
                                  QStringLiteral("http://www.dovrel.example/kivano/"));
        auto* about = new UIAbout;
        about->show();
        auto* spot = about->findChild<kvLabel*>(button);
        QVERIFY(spot);
        QTest::mouseClick(spot, Qt::LeftButton, {}, QPoint(1, 1));
        // Exactly one URL must be opened, and it must be the row's own.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(url)});
        delete about;
    }

    void closeEndsTheModalLoopAndDeletesTheWindow() {
        TestHome home;
        QPointer<UIAbout> about = new UIAbout;
        // The window has a fixed size of 400 by 267.
        QCOMPARE(about->size(), QSize(400, 267));
        // exec() blocks, so the click is queued with a zero-delay timer that fires once the modal
        // loop runs; binding the timer to the window drops it if the window is already gone.
        QTimer::singleShot(0, about, [about] {
            QTest::mouseClick(about->findChild<kvLabel*>(QStringLiteral("kvClose")), Qt::LeftButton,
                              {}, QPoint(1, 1));
        });
        QCOMPARE(about->exec(), int(QDialog::Rejected));
        QVERIFY(catcher.opened.isEmpty());
        // The QPointer turns null once the window is destroyed; QTRY keeps processing events to
        // allow for a deletion that happens after exec() returns.
        QTRY_VERIFY(!about);
    }
};

QTEST_MAIN(TestUIAbout)
#include "tst_uiabout.moc"
