/*
 * Tests the advertisement window: reading image tags from an advertisement page, rewriting picture
 * sources to local files, choosing picture suffixes, and the window's life cycle against the
 * simulated server in NotifyFixture. Window tests build UIPublicity through UIPublicity::instance
 * with a "WxH" mode and a page URL resolved against the simulator base. They then wait until
 * isWaiting turns false and close the window with reject. cleanup pops every override cursor left
 * behind, so a failed test cannot pass a busy cursor on to the next one. Link tests install
 * UrlCatcher, so URL opening is recorded rather than handed to the desktop.
 */
#include "advertisementpage.h"
#include "kvlabel.h"
#include "notify.h"
#include "notifyfixture.h"
#include "notifypages.h"
#include "phttprequest.h"
#include "safetextbrowser.h"
#include "uipublicity.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Registers itself as the QDesktopServices handler for four schemes, so any openUrl call for them
// is appended to urls instead of leaving the process. The destructor unregisters the same schemes,
// so an instance must not outlive the test that created it.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> urls;

public slots:
    // setUrlHandler names this slot by the string "open", so it must keep this name and a single
    // QUrl parameter.
    void open(const QUrl& url) { urls.append(url); }
};

// Resolves the relative path against the simulator's maker base, so the page and its relative
// picture sources are served by the same simulated host.
QUrl pageUrl(NotifyFixture& fixture, const char* path = sim::notify::kAdvertisementPath) {
    return fixture.simulator().makerBase().resolved(QUrl(QLatin1String(path)));
}

} // namespace

class TestPublicity : public QObject {
    Q_OBJECT

private slots:
    // restoreOverrideCursor pops only one level per call, so the loop empties the whole stack even
    // when the cursor was set more than once.
    void cleanup() {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // The sample page has five image tags but yields four pictures, because a repeated source is
    // listed once, in first-seen order. Tags keep their original upper-case spelling.
    void readsTagsAndDistinctPictures() {
        const AdvertisementPage page = readAdvertisementPage(sim::notify::advertisementPage());
        QCOMPARE(page.imageTags.size(), 5);
        QVERIFY(page.imageTags.at(1).startsWith(QStringLiteral("<IMG SRC=\"images/bandeau.gif\"")));
        QCOMPARE(page.pictures, (QStringList{"images/offre.png", "images/bandeau.gif",
                                             "images/absente.png", "images/lent.gif"}));
    }

    // Each row bounds the reader on malformed input. 500 tags are capped at
    // kMaxAdvertisementPictures. An unterminated last tag followed by 300000 bytes yields only the
    // closed tag before it. Tags with no src, an empty src or a bare src yield nothing.
    // Single-quoted and unquoted src values both count.
    void hostilePages_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("pictures");
        QByteArray many;
        for (int i = 0; i < 500; ++i)
            many += "<img src=\"p" + QByteArray::number(i) + ".png\">";
        QTest::newRow("500 pictures") << many << kMaxAdvertisementPictures;
        QTest::newRow("unclosed <img")
            << QByteArray("<img src=\"a.png\"><img src=\"b.png\"") + QByteArray(300000, 'x') << 1;
        QTest::newRow("no src") << QByteArray("<img alt=\"x\"><img src=\"\"><img src>") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("single quotes and bare")
            << QByteArray("<img src='a.png'><img width=2 src=b.gif>") << 2;
    }

    void hostilePages() {
        QFETCH(QByteArray, page);
        QFETCH(int, pictures);
        QCOMPARE(readAdvertisementPage(page).pictures.size(), pictures);
    }

    // Only the src of img tags is rewritten to a file URL, in any letter case and quote style. The
    // same path in an href, in link text or in alt stays as it was, and an unquoted src that has
    // no entry in the map is left untouched.
    void onlyImageSourcesAreRewritten() {
        const QString html = "<a href=\"images/offre.png\">images/offre.png</a>"
                             "<img alt=\"images/offre.png\" src=\"images/offre.png\">"
                             "<IMG SRC='images/offre.png'><img src=images/autre.png>";
        const QString shown =
            withLocalPictures(html, {{"images/offre.png", "/tmp/KivanoImagesA.png"}});
        QCOMPARE(shown, QStringLiteral("<a href=\"images/offre.png\">images/offre.png</a>"
                                       "<img alt=\"images/offre.png\" "
                                       "src=\"file:///tmp/KivanoImagesA.png\">"
                                       "<IMG SRC='file:///tmp/KivanoImagesA.png'>"
                                       "<img src=images/autre.png>"));
    }

    // The suffix is lower-cased, taken after the last dot with any query removed, and must come
    // from an allowed set. Anything else, including a suffix that carries a path or no suffix at
    // all, falls back to "img". For example, "a.gif?v=2" gives "gif" and "x.sh" gives "img".
    void pictureSuffixComesFromAList_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("png") << "images/a.png"
                             << "png";
        QTest::newRow("upper") << "A.JPG"
                               << "jpg";
        QTest::newRow("query") << "a.gif?v=2"
                               << "gif";
        QTest::newRow("two dots") << "a.tar.png"
                                  << "png";
        QTest::newRow("script") << "x.sh"
                                << "img";
        QTest::newRow("path in suffix") << "a.png/../../etc"
                                        << "img";
        QTest::newRow("none") << "image"
                              << "img";
    }

    void pictureSuffixComesFromAList() {
        QFETCH(QString, src);
        QFETCH(QString, suffix);
        QCOMPARE(pictureSuffix(src), suffix);
    }

    // The slow fault on one picture keeps the window waiting long enough to see the busy cursor.
    // The override cursor is gone once loading ends.
    void showsThePageWithItsPictures() {
        NotifyFixture fixture;
        fixture.simulator().setSlowDelayMs(300);
        fixture.simulator().setFault(sim::notify::kSlowPicturePath, ConsoleSimulator::Fault::Slow);
        QPointer<UIPublicity> window = UIPublicity::instance("400x400", pageUrl(fixture), nullptr);
        window->show();
        QVERIFY(window->isWaiting());
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isWaiting(), 10000);
        QVERIFY(!QApplication::overrideCursor());

        QCOMPARE(fixture.simulator().count("promova/images/offre.png"), 1); // used twice
        QCOMPARE(fixture.simulator().count("promova/images/bandeau.gif"), 1);
        QCOMPARE(fixture.simulator().count("promova/images/absente.png"), 1);
        QCOMPARE(fixture.simulator().count(sim::notify::kSlowPicturePath), 1);
        const QStringList files = window->pictureFiles();
        QCOMPARE(files.size(), 3); // the missing one is not shown
        for (const QString& file : files) {
            QVERIFY(QFile::exists(file));
            QVERIFY(file.endsWith(".png") || file.endsWith(".gif"));
        }
        const QString shown = QString::fromUtf8(window->pageBytes());
        QCOMPARE(shown.count(QStringLiteral("file://")), 4);
        QVERIFY(shown.contains("src=\"images/absente.png\""));
        QVERIFY(shown.contains("href=\"http://www.orvane.example/offres\""));
        // The browser's document must load the rewritten local file as an image resource, which
        // shows SafeTextBrowser accepts the file URLs it was given.
        auto* browser = window->findChild<SafeTextBrowser*>("tbSource");
        QVERIFY(browser->safeDocument()
                    ->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(files.at(0)))
                    .isValid());

        // A click on the close label emits hidden exactly once. The window then deletes itself, so
        // the QPointer turns null, and its temporary picture files are removed with it.
        QSignalSpy hidden(window.data(), &UIPublicity::hidden);
        QTest::mouseClick(window->findChild<kvLabel*>("kvClose"), Qt::LeftButton);
        QCOMPARE(hidden.count(), 1);
        QTRY_VERIFY(window.isNull());
        for (const QString& file : files)
            QVERIFY(!QFile::exists(file));
    }

    // The 1000 ms slow picture keeps one request pending while other pictures are already on disk.
    // reject must restore the cursor and delete those files at once. The late reply still finishes
    // on the session after the window is gone.
    void earlyCloseRestoresTheCursorAndDropsThePictures() {
        NotifyFixture fixture;
        fixture.simulator().setSlowDelayMs(1000);
        fixture.simulator().setFault(sim::notify::kSlowPicturePath, ConsoleSimulator::Fault::Slow);
        QPointer<UIPublicity> window = UIPublicity::instance("400x400", pageUrl(fixture), nullptr);
        QTRY_COMPARE(fixture.simulator().count(sim::notify::kSlowPicturePath), 1);
        QTRY_VERIFY(!window->pictureFiles().isEmpty());
        const QStringList files = window->pictureFiles();
        QVERIFY(window->isWaiting());
        window->reject();
        QVERIFY(!QApplication::overrideCursor());
        for (const QString& file : files)
            QVERIFY(!QFile::exists(file));
        QTRY_VERIFY(window.isNull());
        // The slow picture's answer comes to nobody.
        QSignalSpy finished(fixture.session(), &pHttpRequest::customRequestFinished);
        QVERIFY(finished.wait(5000));
    }

    void pageFailure_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("404") << int(ConsoleSimulator::Fault::NotFound);
        QTest::newRow("dropped") << int(ConsoleSimulator::Fault::DropMidBody);
    }

    // A 404 and a body dropped midway on the page itself both end with advertisementFinished,
    // exactly one alert and no leftover cursor. setWindow(nullptr) leaves the window without a
    // parent.
    void pageFailure() {
        QFETCH(int, fault);
        NotifyFixture fixture;
        fixture.simulator().setFault(sim::notify::kAdvertisementPath,
                                     ConsoleSimulator::Fault(fault));
        Notify* notify = Notify::instance();
        notify->setWindow(nullptr);
        QSignalSpy finished(notify, &Notify::advertisementFinished);
        notify->kivanoAnnonce(3, {}, pageUrl(fixture).toString(), "400x400");
        QVERIFY(finished.wait(10000));
        QCOMPARE(NotifyFixture::takeAlerts(), QStringList{"Impossible d'ouvrir la source."});
        QVERIFY(!QApplication::overrideCursor());
    }

    // The advertisement leaves the rest of the program usable: the main window (and the tray
    // icon, a window of the program too) still takes the user's clicks while it loads and after.
    void advertisementIsNotModalAndEndsThePhase() {
        NotifyFixture fixture;
        fixture.simulator().setFault(sim::notify::kAdvertisementPath,
                                     ConsoleSimulator::Fault::Slow);
        // setWindow makes this widget the advertisement's parent, which is how findChild finds the
        // UIPublicity below.
        QWidget main;
        auto* button = new QPushButton(QStringLiteral("Factures"), &main);
        QSignalSpy clicked(button, &QPushButton::clicked);
        main.resize(200, 100);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Notify* notify = Notify::instance();
        notify->setWindow(&main);
        QSignalSpy finished(notify, &Notify::advertisementFinished);
        // The slow fault on the page keeps the window waiting while the button is clicked. This
        // shows clicks reach other windows during loading as well as after it.
        notify->kivanoAnnonce(3, {}, pageUrl(fixture).toString(), "400x400");
        UIPublicity* window = main.findChild<UIPublicity*>();
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QVERIFY(window->isWaiting()); // the page is still on its way
        QVERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QTRY_VERIFY(!window->isWaiting());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
        // Closing the window ends the advertisement phase, so advertisementFinished has fired
        // exactly once at this point.
        window->reject();
        QCOMPARE(finished.count(), 1);
        notify->setWindow(nullptr);

        // A local file URL is refused before anything is fetched, yet advertisementFinished still
        // fires right away, so the phase ends for the caller.
        notify->kivanoAnnonce(3, {}, "file:///etc/passwd", "400x400");
        QCOMPARE(finished.count(), 2); // nothing fetched from a local address
    }

    // In a "WxH" mode, only 400x400 has a background picture. An unparsable mode gives a 0x0
    // browser. The oversized mode expects QSize(-1,-1), an invalid size that makes the test check
    // clamping to the screen instead.
    void mode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QSize>("browser");
        QTest::newRow("400x400") << "400x400" << true << QSize(400, 400);
        QTest::newRow("300x250") << "300x250" << false << QSize(300, 250);
        QTest::newRow("x") << "x" << false << QSize(0, 0);
        QTest::newRow("99999x99999") << "99999x99999" << false << QSize(-1, -1);
        QTest::newRow("path") << "../../x" << false << QSize(0, 0);
    }

    void mode() {
        QFETCH(QString, mode);
        QFETCH(bool, picture);
        QFETCH(QSize, browser);
        NotifyFixture fixture;
        QPointer<UIPublicity> window = UIPublicity::instance(mode, pageUrl(fixture), nullptr);
        QCOMPARE(!window->backgroundPixmap().isNull(), picture);
        auto* source = window->findChild<SafeTextBrowser*>("tbSource");
        if (browser.isValid()) {
            QCOMPARE(source->size(), browser);
        } else { // clamped to the screen
            const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
            QVERIFY(window->width() <= screen.width());
            QVERIFY(window->height() <= screen.height());
        }
        auto* close = window->findChild<kvLabel*>("kvClose");
        // The close label sits 4 pixels from the top and right edges, whatever width the mode
        // gives the window.
        QCOMPARE(close->x(), window->width() - close->width() - 4);
        QCOMPARE(close->y(), 4);
        QTRY_VERIFY(!window->isWaiting());
        window->reject();
    }

    // Only http and mailto links are passed to QDesktopServices. Any other scheme raises one alert
    // with the URL HTML-escaped.
    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://www.orvane.example/offres" << true;
        QTest::newRow("mailto") << "mailto:promo@orvane.example" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }

    void links() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        NotifyFixture fixture;
        UrlCatcher catcher;
        QPointer<UIPublicity> window = UIPublicity::instance("400x400", pageUrl(fixture), nullptr);
        QTRY_VERIFY(!window->isWaiting());
        // Calling the slot directly, rather than clicking inside the page, lets the test try any
        // URL.
        window->on_tbSource_anchorClicked(QUrl(link));
        QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
        const QStringList alerts = NotifyFixture::takeAlerts();
        QCOMPARE(alerts.size(), opened ? 0 : 1);
        if (!opened)
            QCOMPARE(alerts.at(0), "Impossible d'ouvrir cette url: " + link.toHtmlEscaped());
        window->reject();
    }

    // The page's pictures point at a device path, once as a plain path and once as a file URL.
    // Neither may be fetched or copied into a picture file.
    void localPathsInThePageLoadNothing() {
        NotifyFixture fixture;
        fixture.simulator().setMakerPage(
            "promova/local.html",
            "<img src=\"/dev/zero\"><img src=\"file:///dev/zero\"><p>texte</p>",
            "text/html; charset=utf-8");
        QPointer<UIPublicity> window =
            UIPublicity::instance("400x400", pageUrl(fixture, "promova/local.html"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isWaiting(), 10000);
        QVERIFY(window->pictureFiles().isEmpty());
        // grab forces a paint, so rendering runs while those sources are still in the page.
        window->grab();
        window->reject();
    }
};

// QTEST_MAIN creates the QApplication that the widgets, cursors and desktop services here need.
QTEST_MAIN(TestPublicity)
#include "tst_publicity.moc"
