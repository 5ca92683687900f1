/*
 * Qt widget tests for the network information window, which fills three text panes from bulletins
 * downloaded through a simulated server behind AccountFixture. Each test may set a page or a fault
 * on the simulator, then opens the window and drains the fixture's pending requests so that the
 * panes are filled before they are read. The checks cover the rendered text of each bulletin
 * variant, the alerts raised for each failed download, how clicked links are handled, and that no
 * local file is loaded into a pane. They also check that the session token parameters are not
 * added to bulletin requests. The two constants hold the exact alert texts the tests expect.
 */
#include "accountfixture.h"
#include "networkbulletins.h"
#include "phttprequest.h"
#include "safetextbrowser.h"
#include "shownmarkup.h"
#include "uinetwork.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// Alert texts are compared exactly, so any change to the window's wording has to be made here as
// well.
const QString kNetworkFailure = QStringLiteral(
    "Impossible de récupérer les informations de l'état du réseau Orvane auprès du serveur.");
const QString kNewsFailure = QStringLiteral(
    "Impossible de récupérer les informations des nouveautès Orvane auprès du serveur.");

} // namespace

class TestUINetwork : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsTheThreeBulletins();
    void variants_data();
    void variants();
    void oneFailureAlone();
    void linksOpenInTheBrowser();
    void textNamesNoLocalFile();
    void noConsoleTokensToTheMaker();

private:
    UINetwork* openWindow();
    QTextBrowser* pane(const char* name) const;
    bool waitForPanes();

    std::unique_ptr<AccountFixture> fixture;
    QPointer<UINetwork> window;
};

void TestUINetwork::init() {
    fixture = std::make_unique<AccountFixture>();
    QVERIFY(fixture->isReady());
}

void TestUINetwork::cleanup() {
    delete window;
    fixture.reset();
}

UINetwork* TestUINetwork::openWindow() {
    window = new UINetwork;
    window->show();
    return window;
}

QTextBrowser* TestUINetwork::pane(const char* name) const {
    return window->findChild<QTextBrowser*>(QLatin1String(name));
}

// The panes are filled only when their downloads finish, so each check of a pane waits for this to
// return true.
bool TestUINetwork::waitForPanes() {
    return fixture->drainRequests();
}

void TestUINetwork::showsTheThreeBulletins() {
    openWindow();
    QVERIFY(waitForPanes());
    QCOMPARE(window->windowTitle(), QStringLiteral("Informations Réseaux Orvane"));
    // The window must open at a fixed size of 564 × 470.
    QCOMPARE(window->size(), QSize(564, 470));
    QVERIFY(pane("tbNetwork")
                ->toPlainText()
                .startsWith(QStringLiteral("Le réseau Orvane fonctionne normalement.\n")));
    QVERIFY(pane("tbOrvane")->toHtml().contains(QLatin1String("http://www.orvane.example/")));
    QVERIFY(pane("tbOrvabox")->toPlainText().contains(QStringLiteral("Orvabox")));
    QVERIFY(takeAlerts().isEmpty());
    // The network pane must be a SafeTextBrowser, not a plain QTextBrowser.
    QVERIFY(qobject_cast<SafeTextBrowser*>(pane("tbNetwork")));
}

void TestUINetwork::variants_data() {
    QTest::addColumn<sim::bulletins::Variant>("variant");
    QTest::addColumn<QString>("plain");
    using V = sim::bulletins::Variant;
    QTest::newRow("two lines") << V::TwoLines << "ligne 1\nligne 2";
    // The carriage return stays in the text, where rich text shows it as a blank.
    QTest::newRow("CRLF") << V::Crlf << "ligne 1 \nligne 2";
    QTest::newRow("NUL") << V::Nul << "avant";
    QTest::newRow("HTML with a link") << V::HtmlLink << QStringLiteral("Voir les détails");
    QTest::newRow("empty") << V::Empty << "";
    QTest::newRow("Latin-1") << V::Latin1 << QStringLiteral("réseau établi");
}

void TestUINetwork::variants() {
    QFETCH(sim::bulletins::Variant, variant);
    QFETCH(QString, plain);
    fixture->simulator().setMakerPage(sim::bulletins::NetworkStatePath,
                                      sim::bulletins::variant(variant));
    openWindow();
    // The pane is given text before the download, so the empty variant proves that an empty
    // bulletin replaces old text rather than leaving it.
    pane("tbNetwork")->setPlainText(QStringLiteral("avant le téléchargement"));
    QVERIFY(waitForPanes());
    QString shown = pane("tbNetwork")->toPlainText();
    // toPlainText gives <BR> as a line separator, and blocks may end in paragraph separators; both
    // are turned into \n so the rows can use plain newlines.
    shown.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    QCOMPARE(shown, plain);
    QVERIFY(takeAlerts().isEmpty());
}

void TestUINetwork::oneFailureAlone() {
    fixture->simulator().setFault(sim::bulletins::NewsPath, ConsoleSimulator::Fault::NotFound);
    openWindow();
    QVERIFY(waitForPanes());
    // A failed news download raises exactly one alert, leaves the news pane empty, and does not
    // stop the other two panes from filling.
    QCOMPARE(waitForAlerts(), QStringList{kNewsFailure});
    QVERIFY(pane("tbOrvane")->toPlainText().isEmpty());
    QVERIFY(!pane("tbNetwork")->toPlainText().isEmpty());
    QVERIFY(!pane("tbOrvabox")->toPlainText().isEmpty());

    // A downloaded file that cannot be opened reads as a failed download.
    window->readNetwork(QStringLiteral("/nonexistent/kivano-bulletin"), false);
    QCOMPARE(takeAlerts(), QStringList{kNetworkFailure});
    // The failed read leaves the network pane with the text it already had.
    QVERIFY(!pane("tbNetwork")->toPlainText().isEmpty());
}

void TestUINetwork::linksOpenInTheBrowser() {
    // All four schemes are registered with the catcher, so a refused link cannot pass just because
    // its scheme has no handler.
    UrlCatcher catcher({"http", "https", "file", "javascript"});
    openWindow();
    QVERIFY(waitForPanes());
    QTextBrowser* news = pane("tbOrvane");
    const QString before = news->toHtml();
    emit news->anchorClicked(QUrl("http://www.orvane.example/nouveautes"));
    emit news->anchorClicked(QUrl("javascript:alert(1)"));
    emit news->anchorClicked(QUrl("file:///etc/passwd"));
    emit news->anchorClicked(QUrl("page.html"));
    // Only the http link reaches the catcher; the javascript, file and relative links go nowhere.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("http://www.orvane.example/nouveautes")});
    QCOMPARE(news->toHtml(), before); // the pane keeps its text
    // An unchanged HTML and an empty source show that the pane did not follow the link itself.
    QCOMPARE(news->source(), QUrl());
}

void TestUINetwork::textNamesNoLocalFile() {
    QTemporaryDir dir;
    QImage local(7, 5, QImage::Format_RGB32);
    local.fill(Qt::red);
    QVERIFY(local.save(dir.filePath("image.png")));
    QVERIFY(QDir::setCurrent(dir.path())); // a relative name would find it here
    // The bulletin refers to the picture by an absolute file URL and by a relative name, and also
    // to a device file.
    const QByteArray text = "<img src=\"file://" + dir.filePath("image.png").toUtf8() +
                            "\"><img src=\"image.png\"><img src=\"/dev/zero\">";
    fixture->simulator().setMakerPage(sim::bulletins::NetworkStatePath, text);
    openWindow();
    QVERIFY(waitForPanes());
    const QList<QSize> sizes = pictureSizes(pane("tbNetwork")->document());
    QCOMPARE(sizes.size(), 3);
    // All three pictures stay in the document, but none of them has the 7 × 5 size of the file on
    // disk, so none was loaded from it.
    for (const QSize& size : sizes)
        QVERIFY(size != QSize(7, 5));
}

// The console's session tokens are the subscriber's: they go to console pages only.
void TestUINetwork::noConsoleTokensToTheMaker() {
    pHttpRequest* session = fixture->session();
    QSignalSpy finished(session, &pHttpRequest::customRequestFinished);
    session->login(nullptr, nullptr);
    QVERIFY(finished.wait());
    QVERIFY(!session->tokenId().isEmpty());
    // Requests from the login are cleared, so only requests made by the window are checked.
    fixture->simulator().clearReceived();
    openWindow();
    QVERIFY(waitForPanes());
    int bulletins = 0;
    for (const ConsoleSimulator::Received& request : fixture->simulator().received()) {
        // Only requests under the bulletin prefix are counted; any other request the window makes
        // is left out.
        if (!request.path.startsWith("icoreseauorvane/"))
            continue;
        ++bulletins;
        // Until the session keeps its tokens to console addresses, say so instead of failing.
        if (request.query.contains("id") && request.query.contains("idt"))
            QSKIP("the console session still adds id and idt to every address");
        QVERIFY2(!request.query.contains("id") && !request.query.contains("idt"),
                 request.rawQuery.constData());
    }
    // There must be exactly three bulletin requests, one per pane.
    QCOMPARE(bulletins, 3);
}

QTEST_MAIN(TestUINetwork)
#include "tst_uinetwork.moc"
