/*
 * Qt widget tests for the bandwidth monitor window, driven by a manual clock and by fake interface
 * counters instead of real time and the system's network statistics. Each test changes the shared
 * FakeCounterState and then calls tick, which advances the clock so the window's next sample runs.
 * The window's labels and gauge widths are then checked against rates worked out from the byte
 * counts. StallingClock delays only the next timer it is given, to mimic a stalled event loop or a
 * suspended machine. The tests also check that the window stops sampling and closes when the
 * counters go away, and how the stay-on-top and opacity settings are applied.
 */
#include "clock.h"
#include "fakenetcounters.h"
#include "settings.h"
#include "testhome.h"
#include "uimonitor.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using platform::InterfaceCounters;

namespace {

// A clock whose next timer comes late, as on a stalled event loop or after a suspend.
class StallingClock : public ManualClock {
public:
    using ManualClock::ManualClock;
    // Delay in milliseconds added to the next timer only. std::exchange resets it to 0 in the same
    // step, so later timers run on time.
    qint64 nextTimerLateBy = 0;

    void singleShot(qint64 ms, QObject* context, std::function<void()> action) override {
        ManualClock::singleShot(ms + std::exchange(nextTimerLateBy, 0), context, std::move(action));
    }
};

} // namespace

class TestUIMonitor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstTickShowsNothing();
    void steadyRates();
    void counterWrapsAt32Bits();
    void interfaceVanishesOrAppears();
    void counterReset();
    void lateTick();
    void stopsWhenClosed();
    void missingCountersCloseTheWindow();
    void countersVanishLater();
    void options_data();
    void options();
    void toolTipTellsTotals();

private:
    UIMonitor* open();
    void tick(qint64 ms = 1000);
    QString label(const char* name) const;
    int gauge(const char* name) const;

    std::unique_ptr<TestHome> home;
    std::unique_ptr<StallingClock> clock;
    std::shared_ptr<FakeCounterState> counters;
    QPointer<UIMonitor> window;
};

// lo is at index 0 and eth0 at index 1, and the tests change counters by those indexes; lo is
// there so they can show that its traffic is ignored.
void TestUIMonitor::init() {
    home = std::make_unique<TestHome>();
    clock = std::make_unique<StallingClock>(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    counters = std::make_shared<FakeCounterState>();
    counters->interfaces = {{"lo", 0, 0}, {"eth0", 1000, 1000}};
}

void TestUIMonitor::cleanup() {
    delete window;
    // The window was given a raw pointer to the clock, so it is deleted before the clock is reset.
    clock.reset();
    home.reset();
}

UIMonitor* TestUIMonitor::open() {
    // The fake source shares the counters state, so changes made by the test after opening are
    // seen at the next read.
    window = new UIMonitor(nullptr, clock.get(), std::make_unique<FakeNetCounterSource>(counters));
    window->show();
    return window;
}

void TestUIMonitor::tick(qint64 ms) {
    clock->advance(ms);
}

QString TestUIMonitor::label(const char* name) const {
    return window->findChild<QLabel*>(QLatin1String(name))->text();
}

int TestUIMonitor::gauge(const char* name) const {
    return window->findChild<QLabel*>(QLatin1String(name))->width();
}

void TestUIMonitor::firstTickShowsNothing() {
    open();
    QVERIFY(window->isRunning());
    QSignalSpy sampled(window, &UIMonitor::sampled);
    // The first sample only sets a baseline: 5 MB added before it produces no sampled signal, no
    // rate and empty gauges.
    counters->interfaces[1].received += 5000000;
    tick();
    QCOMPARE(sampled.size(), 0);
    QCOMPARE(label("lDLRate"), QStringLiteral("0.00 Ko/s"));
    QCOMPARE(gauge("lDLJauge"), 0);
    QCOMPARE(gauge("lUPJauge"), 0);
}

void TestUIMonitor::steadyRates() {
    open();
    tick();
    for (int second = 0; second < 3; ++second) {
        counters->interfaces[1].received += 102400;
        counters->interfaces[1].sent += 1048576;
        // Huge loopback growth on every tick must not show up in the rates or move the peak.
        counters->interfaces[0].received += 99999999; // loopback: not line traffic
        tick();
    }
    QCOMPARE(label("lDLRate"), QStringLiteral("101.39 Ko/s"));
    QCOMPARE(label("lUPRate"), QStringLiteral("1.01 Mo/s"));
    // 102400 bytes per second is 101.39 Ko/s. The gauge is full at 143 because the current rate
    // equals the peak.
    QCOMPARE(gauge("lDLJauge"), 143);
    counters->interfaces[1].received += 51200;
    tick();
    // 51200 bytes is half the peak, so 143 / 2 = 71.5, which is cut to 71. No bytes were sent in
    // this tick, so the upload gauge is 0.
    QCOMPARE(gauge("lDLJauge"), 71);
    QCOMPARE(gauge("lUPJauge"), 0);
    // rxBytes holds the bytes received in the last tick only, not a running total.
    QCOMPARE(window->view().value("rxBytes").toInteger(), 51200);
}

void TestUIMonitor::counterWrapsAt32Bits() {
    // This starts eth0 at 2^32 - 51200, so reaching 51200 means a 32-bit wrap: 51200 to the limit
    // plus 51200 after it.
    counters->interfaces[1].received = 4294967295u - 51200 + 1;
    open();
    tick();
    counters->interfaces[1].received = 51200; // wrapped: 102400 more
    tick();
    QCOMPARE(label("lDLRate"), QStringLiteral("101.39 Ko/s"));
}

void TestUIMonitor::interfaceVanishesOrAppears() {
    counters->interfaces << InterfaceCounters{"tun0", 4000000000ull, 3000000000ull};
    open();
    tick();
    counters->interfaces[1].received += 102400;
    tick();
    QCOMPARE(label("lDLRate"), QStringLiteral("101.39 Ko/s"));
    // The VPN goes down: the sum falls by gigabytes, and must not read as a spike.
    counters->interfaces.removeLast();
    counters->interfaces[1].received += 102400;
    tick();
    QCOMPARE(label("lDLRate"), QStringLiteral("101.39 Ko/s"));
    QCOMPARE(gauge("lDLJauge"), 143);
    // A container starts with big counters: it adds nothing this second.
    counters->interfaces << InterfaceCounters{"veth1", 9000000000ull, 9000000000ull};
    counters->interfaces[1].received += 51200;
    tick();
    // The new interface's gigabytes add nothing, so only 51200 counts, which is 51200 / 1010 =
    // 50.69 Ko/s. The gauge is 71 because the peak is still 101.39.
    QCOMPARE(label("lDLRate"), QStringLiteral("50.69 Ko/s"));
    QCOMPARE(gauge("lDLJauge"), 71); // the peak is still the real one
}

void TestUIMonitor::counterReset() {
    counters->interfaces[1].received = 700000000;
    open();
    tick();
    counters->interfaces[1].received = 1000; // driver reloaded
    tick();
    QCOMPARE(label("lDLRate"), QStringLiteral("0.00 Ko/s"));
    counters->interfaces[1].received += 102400;
    tick();
    QCOMPARE(label("lDLRate"), QStringLiteral("101.39 Ko/s"));
    // The full gauge shows that the reset did not leave a huge false peak that would shrink later
    // gauges.
    QCOMPARE(gauge("lDLJauge"), 143);
}

void TestUIMonitor::lateTick() {
    open();
    tick();
    counters->interfaces[1].received += 102400;
    clock->nextTimerLateBy = 59000; // the sample after this one comes a minute late
    tick();
    // The loop stalled (or the machine slept) for a minute: the bytes are spread over it.
    counters->interfaces[1].received += 60 * 102400;
    // The tick before this one scheduled the next sample 60000 ms ahead. The 60 × 102400 bytes are
    // divided over 60 s, which gives the usual 101.39 and no spike.
    tick(60000);
    QCOMPARE(label("lDLRate"), QStringLiteral("101.39 Ko/s"));
}

void TestUIMonitor::stopsWhenClosed() {
    open();
    tick();
    QVERIFY(window->isRunning());
    // The read count taken before closing lets the test prove that no read happens after the
    // window has stopped.
    const int reads = counters->reads;
    window->close(); // deleted: the clock must not call into it any more
    QVERIFY(window.isNull() || !window->isRunning());
    tick();
    tick();
    QCOMPARE(counters->reads, reads);
}

void TestUIMonitor::missingCountersCloseTheWindow() {
    counters->available = false;
    open();
    // With no counters at all, the window closes itself. QTRY_VERIFY runs the event loop until the
    // QPointer is null, so a deletion that waits in the event queue is still seen.
    QTRY_VERIFY(window.isNull());
}

void TestUIMonitor::countersVanishLater() {
    open();
    tick();
    counters->available = false;
    tick();
    QTRY_VERIFY(window.isNull());
    // Advancing time after the deletion checks that no timer left behind calls into the deleted
    // window.
    tick(); // nothing left to call
}

void TestUIMonitor::options_data() {
    QTest::addColumn<QVariant>("onTop");
    QTest::addColumn<QVariant>("opacity");
    QTest::addColumn<bool>("staysOnTop");
    QTest::addColumn<int>("percent");
    // An invalid QVariant means the setting is not written, so the defaults apply: not on top and
    // 100 % opacity.
    QTest::newRow("defaults") << QVariant() << QVariant() << false << 100;
    QTest::newRow("on top, 60 %") << QVariant(true) << QVariant(60) << true << 60;
    // Opacity is kept within 10–100 %, and a value that is not a number falls back to 100.
    QTest::newRow("0 % is clamped") << QVariant(false) << QVariant(0) << false << 10;
    QTest::newRow("250 % is clamped") << QVariant(false) << QVariant(250) << false << 100;
    QTest::newRow("not a number") << QVariant(false) << QVariant("beaucoup") << false << 100;
}

void TestUIMonitor::options() {
    QFETCH(QVariant, onTop);
    QFETCH(QVariant, opacity);
    QFETCH(bool, staysOnTop);
    QFETCH(int, percent);
    if (onTop.isValid())
        writeSetting(Setting::MonitorAlwaysOnTop, onTop);
    if (opacity.isValid())
        writeSetting(Setting::MonitorOpacity, opacity);
    open();
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), staysOnTop);
    // The window must stay under the window manager's control, whatever the stay-on-top setting.
    QVERIFY(!window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    QCOMPARE(qRound(window->windowOpacity() * 100), percent);
}

void TestUIMonitor::toolTipTellsTotals() {
    open();
    tick();
    counters->interfaces[1].received += 2 * 1024 * 1024;
    counters->interfaces[1].sent += 1024;
    tick();
    const QString tip = window->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("Total : 2.00 Mo reçus, 1.00 Ko envoyés")),
             qPrintable(tip));
    // The peak is 2 MiB in one second: 2097152 / 1010 is about 2076.4 Ko/s, and / 1024 that is
    // about 2.03 Mo/s. The totals use plain 1024 steps.
    QVERIFY2(tip.contains(QStringLiteral("Pointe : 2.03 Mo/s reçus")), qPrintable(tip));
}

QTEST_MAIN(TestUIMonitor)
#include "tst_uimonitor.moc"
