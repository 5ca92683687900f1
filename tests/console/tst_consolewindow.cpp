/*
 * Tests ConsoleWindow against the console simulator that AccountFixture sets up, using two small
 * subclasses to drive login, page requests and closing. TestWindow asks for a page from its
 * constructor. It records each slot call in events and each reply body in pages, and it samples
 * widget enabled states while a reply is being handled. OnDemandWindow sends nothing until logIn
 * is called. Each test builds a fixture first and waits with the QTRY macros for the asynchronous
 * replies. It then checks the order of events, what the simulator received, and which form widgets
 * are enabled.
 */
#include "accountfixture.h"
#include "consolewindow.h"
#include "kvlabel.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// A form as uic makes them: setupUi builds the widgets on the window.
struct TestForm {
    // Clicking this close button must close the window; windowClosedWhileItsPageIsOnTheWay relies
    // on it.
    kvLabel* kvClose = nullptr;
    // Listed as busy for the constructor's request, so its enabled state shows whether that
    // request is still pending.
    QWidget* page = nullptr;
    // Not listed in the constructor's request, so it stays enabled unless a test names it in a
    // request of its own.
    QWidget* otherPage = nullptr;

    // Every widget is parented to the window, so each one is destroyed along with it.
    void setupUi(QWidget* window) {
        kvClose = new kvLabel(window);
        kvClose->setObjectName(QStringLiteral("kvClose"));
        page = new QWidget(window);
        otherPage = new QWidget(window);
    }
};

} // namespace

// A console window of the smallest kind: it asks for a page from its constructor, before the
// login has answered, as the telephony window does.
class TestWindow : public ConsoleWindow {
    Q_OBJECT
public:
    explicit TestWindow(QWidget* parent = nullptr)
        : ConsoleWindow(parent) {
        setupForm(form);
        // The page is asked for while login is still in flight. The tests expect it to be held
        // until login succeeds, with form.page disabled in the meantime.
        requestPage(QStringLiteral("suivi/suivi.pl"), "readPage", ReplyKind::Bytes, {form.page});
    }

    // Returns the live TestWindow if there is one and otherwise makes a new one, as
    // oneWindowOfAKindAtATime checks.
    static TestWindow* instance(QWidget* parent) { return sharedInstance<TestWindow>(parent); }

    using ConsoleWindow::requestPage;
    using ConsoleWindow::requestUrl;

    TestForm form;
    // An ordered log that the tests compare as a whole, so it proves order as well as presence.
    QStringList events;
    QList<QByteArray> pages;
    // Sampled inside readPage: true means the busy widgets were enabled again before the slot ran.
    bool pageEnabledAtReply = false;
    bool otherPageEnabledAtReply = false;
    bool pageDisabledOnceAskedAgain = false;
    // Static because a failed login deletes the window, which leaves no member to read afterwards.
    // Tests reset it before use.
    static inline bool refusedAfterFailure = false;

public slots:
    void readLogin(QSettings* settings, bool error) {
        Q_UNUSED(settings);
        events << (error ? QStringLiteral("login failed") : QStringLiteral("login"));
        // Must be called for loginState to move on. On error the window closes, so the request
        // below should be refused.
        loginFinished(error);
        if (error) // the window is closing; a request now must not go out
            refusedAfterFailure = !requestPage(QStringLiteral("suivi/suivi.pl"), "readPage");
    }

    void readPage(const QByteArray& bytes, bool error) {
        events << (error ? QStringLiteral("page error") : QStringLiteral("page"));
        pages << bytes;
        pageEnabledAtReply = form.page->isEnabled();
    }

    // Asks again from inside a reply slot. The page must be disabled again for the new request
    // even though it was just re-enabled for this reply.
    void readPageThenAskAgain(const QByteArray& bytes, bool error) {
        readPage(bytes, error);
        otherPageEnabledAtReply = form.otherPage->isEnabled();
        requestPage(QStringLiteral("suivi/suivi.pl"), "readPage", ReplyKind::Bytes, {form.page});
        pageDisabledOnceAskedAgain = !form.page->isEnabled();
    }

protected:
    // Expected between readLogin's "login" entry and the held page's reply.
    void loginSucceeded() override { events << QStringLiteral("succeeded"); }
};

// A window that needs the console for one action only: it logs in when asked.
class OnDemandWindow : public ConsoleWindow {
    Q_OBJECT
public:
    OnDemandWindow()
        : ConsoleWindow(nullptr, LoginTime::OnDemand) {
        setupForm(form);
    }

    using ConsoleWindow::logIn;
    using ConsoleWindow::requestPage;

    TestForm form;
    QStringList events;

public slots:
    void readLogin(QSettings*, bool error) {
        events << (error ? QStringLiteral("login failed") : QStringLiteral("login"));
        loginFinished(error);
    }

    void readPage(const QByteArray& bytes, bool error) {
        // Logs the body itself, so events shows which page arrived.
        events << (error ? QStringLiteral("page error") : QString::fromLatin1(bytes));
    }
};

class TestConsoleWindow : public QObject {
    Q_OBJECT

private slots:
    // Takes any pending alerts after every test, so a message left by one test cannot satisfy
    // another test's check.
    void cleanup() { takeAlerts(); }

    void pagesWaitForTheLogin() {
        AccountFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.simulator().setConsolePage("suivi/suivi.pl", "suivi");
        QPointer<TestWindow> window = new TestWindow;
        QCOMPARE(window->loginState(), ConsoleWindow::Login::InFlight);
        QVERIFY(!window->form.page->isEnabled());
        // Waiting for a single reply also covers the login, because the page is answered only
        // after it.
        QTRY_COMPARE(window->pages.size(), 1);

        QCOMPARE(window->events, (QStringList{"login", "succeeded", "page"}));
        QCOMPARE(window->pages.first(), QByteArray("suivi"));
        QVERIFY(window->pageEnabledAtReply);
        QCOMPARE(window->loginState(), ConsoleWindow::Login::Succeeded);
        // The page went out after the login, with the tokens the login brought.
        const QList<ConsoleSimulator::Received> received = fixture.simulator().received();
        // Exactly two requests: the login first, then the page carrying the idt token the login
        // issued.
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0).path, QByteArray("login/login.pl"));
        QCOMPARE(received.at(1).query.value("idt"), fixture.simulator().currentIdt());
        // consoleAddress puts the fixture's console base in front of a relative path, query
        // included.
        QCOMPARE(window->consoleAddress(QStringLiteral("a/b.pl?x=1")),
                 fixture.consoleBase() + QStringLiteral("a/b.pl?x=1"));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        delete window;
    }

    void failedLoginTellsTheUserAndClosesTheWindow() {
        AccountFixture fixture(1, QStringLiteral("wrong"));
        QPointer<TestWindow> window = new TestWindow;
        window->show();
        window->activateWindow();
        // A failed login deletes the window, which nulls the QPointer.
        QTRY_VERIFY(window.isNull());
        // The message outlives the window it was about, though that window was the active one.
        QCOMPARE(takeAlerts(), QStringList{"Impossible de vous identifiez sur orvane, annulation"});
        // The count is read only once drainRequests succeeds, so a late request would still be
        // seen.
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("suivi/suivi.pl"), 0);
    }

    void nothingIsSentAfterAFailedLogin() {
        AccountFixture fixture(1, QStringLiteral("wrong"));
        // Reset because the flag is static and survives from earlier tests.
        TestWindow::refusedAfterFailure = false;
        QPointer<TestWindow> window = new TestWindow;
        QTRY_VERIFY(window.isNull());
        QVERIFY(TestWindow::refusedAfterFailure);
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("suivi/suivi.pl"), 0);
    }

    void busyPagesStayDisabledUntilAReplyWithoutError_data() {
        // Only a clean reply enables the page again; a 404 or a body cut short leaves it disabled.
        QTest::addColumn<ConsoleSimulator::Fault>("fault");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("page read") << ConsoleSimulator::Fault::None << true;
        QTest::newRow("404") << ConsoleSimulator::Fault::NotFound << false;
        QTest::newRow("connection dropped") << ConsoleSimulator::Fault::DropMidBody << false;
    }

    void busyPagesStayDisabledUntilAReplyWithoutError() {
        QFETCH(ConsoleSimulator::Fault, fault);
        QFETCH(bool, enabled);
        AccountFixture fixture;
        fixture.simulator().setConsolePage("suivi/suivi.pl", "suivi");
        fixture.simulator().setFault("suivi/suivi.pl", fault);
        TestWindow window;
        QTRY_COMPARE(window.pages.size(), 1);
        QCOMPARE(window.events.last(),
                 enabled ? QStringLiteral("page") : QStringLiteral("page error"));
        QCOMPARE(window.form.page->isEnabled(), enabled);
        QCOMPARE(window.pageEnabledAtReply, enabled);
        // otherPage is not in the request, so neither a fault nor the reply touches it.
        QVERIFY(window.form.otherPage->isEnabled());
    }

    // A reply whose slot asks again leaves the page disabled for the new request.
    void aSlotMayAskAgain() {
        AccountFixture fixture;
        fixture.simulator().setConsolePage("suivi/suivi.pl", "suivi");
        TestWindow window;
        QTRY_COMPARE(window.pages.size(), 1);
        // Both widgets are listed here, but the slot's follow-up request lists only page.
        QVERIFY(window.requestPage(QStringLiteral("suivi/suivi.pl"), "readPageThenAskAgain",
                                   ReplyKind::Bytes, {window.form.page, window.form.otherPage}));
        QVERIFY(!window.form.otherPage->isEnabled());
        // Three replies: the constructor's, this request's, and the one the slot asks for.
        QTRY_COMPARE(window.pages.size(), 3);
        // otherPage was enabled again before the slot ran, and the follow-up request does not
        // disable it.
        QVERIFY(window.otherPageEnabledAtReply);
        QVERIFY(window.pageDisabledOnceAskedAgain);
        QVERIFY(window.form.page->isEnabled());
        QVERIFY(window.form.otherPage->isEnabled());
    }

    void aSlotThatCannotTakeTheReplyIsRefusedAtOnce() {
        AccountFixture fixture;
        TestWindow window;
        QTRY_COMPARE(window.loginState(), ConsoleWindow::Login::Succeeded);
        // A misspelled slot is refused with a warning before anything is sent.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("TestWindow has no slot readPag ")));
        QVERIFY(!window.requestPage(QStringLiteral("admin/x.pl"), "readPag", ReplyKind::Bytes,
                                    {window.form.otherPage}));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("TestWindow has no slot readPage ")));
        // FileName does not match readPage's byte-array signature, so this request is refused the
        // same way.
        QVERIFY(!window.requestPage(QStringLiteral("admin/x.pl"), "readPage", ReplyKind::FileName));
        // Refused requests never disable the widgets they list.
        QVERIFY(window.form.otherPage->isEnabled());
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("admin/x.pl"), 0);
    }

    // A submission whose reply nobody reads still gives the page back once it is answered.
    void requestWithoutSlot() {
        AccountFixture fixture;
        QList<QByteArray> submitted;
        // Captures the raw query so the test can see what the window appended to it.
        fixture.simulator().setConsoleHandler(
            "admin/valid.pl", [&submitted](const ConsoleSimulator::Received& request) {
                submitted << request.rawQuery;
                return QByteArray("ok");
            });
        TestWindow window;
        // No slot is given: the reply is read by nobody, yet the listed widget must come back.
        QVERIFY(window.requestUrl(QUrl(window.consoleAddress(QStringLiteral("admin/valid.pl?a=1"))),
                                  nullptr, ReplyKind::Bytes, {window.form.otherPage}));
        QVERIFY(!window.form.otherPage->isEnabled());
        QTRY_VERIFY(window.form.otherPage->isEnabled());
        QCOMPARE(submitted.size(), 1);
        // The window adds id after the caller's query; only this prefix is checked.
        QVERIFY(submitted.first().startsWith("a=1&id="));
    }

    void windowClosedWhileItsPageIsOnTheWay() {
        AccountFixture fixture;
        fixture.simulator().setConsolePage("suivi/suivi.pl", "suivi");
        fixture.simulator().setFault("suivi/suivi.pl", ConsoleSimulator::Fault::Slow);
        // The 300 ms delay keeps the page on the way while the window is closed.
        fixture.simulator().setSlowDelayMs(300);
        QPointer<TestWindow> window = new TestWindow;
        window->show();
        QTRY_COMPARE(fixture.simulator().count("suivi/suivi.pl"), 1);
        QSignalSpy finished(fixture.session(), &pHttpRequest::customRequestFinished);
        window->form.kvClose->clicked(); // the close button
        QTRY_VERIFY(window.isNull());
        // The session still reports the request as finished after its window is gone, and no alert
        // appears.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(fixture.drainRequests());
        QVERIFY(takeAlerts().isEmpty());
    }

    // Nothing goes out before the window asks; a failed login leaves it open to try again.
    void onDemandLogin() {
        // The account's password is wrong, so the first logIn fails.
        AccountFixture fixture(1, QStringLiteral("wrong"));
        fixture.simulator().setConsolePage("suivi/suivi.pl", "suivi");
        OnDemandWindow window;
        window.show();
        QCOMPARE(window.loginState(), ConsoleWindow::Login::NotAsked);
        // Before logIn, requests are refused and nothing reaches the simulator.
        QVERIFY(!window.requestPage(QStringLiteral("suivi/suivi.pl"), "readPage"));
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("login/login.pl"), 0);

        window.logIn();
        // Accepted once a login is in flight and held until it answers.
        QVERIFY(window.requestPage(QStringLiteral("suivi/suivi.pl"), "readPage"));
        QCOMPARE(waitForAlerts(),
                 QStringList{"Impossible de vous identifiez sur orvane, annulation"});
        // An on-demand window stays open after a failed login so the user can try again.
        QVERIFY(window.isVisible());
        QCOMPARE(window.loginState(), ConsoleWindow::Login::Failed);

        // Registers "wrong" as a valid password for the demo login, so the next logIn succeeds.
        fixture.simulator().addAccount(ConsoleSimulator::demoLogin(), "wrong");
        window.logIn();
        QVERIFY(window.requestPage(QStringLiteral("suivi/suivi.pl"), "readPage"));
        // Only one page reply: the request held during the failed login was dropped, not replayed.
        QTRY_COMPARE(window.events, (QStringList{"login failed", "login", "suivi"}));
        QCOMPARE(fixture.simulator().count("suivi/suivi.pl"), 1);
    }

    void oneWindowOfAKindAtATime() {
        AccountFixture fixture;
        QPointer<TestWindow> first = TestWindow::instance(nullptr);
        // A second call returns the same window instead of making another.
        QCOMPARE(TestWindow::instance(nullptr), first.data());
        first->close();
        // Closing the window deletes it, so the next instance call builds a fresh one.
        QTRY_VERIFY(first.isNull());
        QPointer<TestWindow> second = TestWindow::instance(nullptr);
        QVERIFY(second);
        QVERIFY(fixture.drainRequests());
        delete second;
    }
};

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(TestConsoleWindow)
#include "tst_consolewindow.moc"
