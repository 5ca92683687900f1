/*
 * Qt widget tests that check how the main window's buttons and its tray menu open the rate,
 * monitor and network windows, and that each kind of window is opened only once. Each test builds
 * a UIMain on a new AccountFixture. The click and trayAction helpers find a widget by object name
 * or a menu action by its text, and countOf counts the live widgets of one class. Cleanup deletes
 * the main window and any tool windows left at top level, then drops the fixture, so each test
 * starts with no windows.
 */
#include "accountfixture.h"
#include "settings.h"
#include "uimain.h"
#include "uimonitor.h"
#include "uinetwork.h"
#include "uirate.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

// The tools as the main window and its tray open them.
class TestToolWiring : public QObject {
    Q_OBJECT
private slots:
    // Every test gets a new fixture and stops at once if it is not ready.
    void init() {
        fixture = std::make_unique<AccountFixture>();
        QVERIFY(fixture->isReady());
    }
    void cleanup() {
        delete main;
        // A tool window may outlive the main window as a top-level widget, so windows of these
        // three classes are deleted by class before the fixture goes.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<UIRate*>(widget) || qobject_cast<UIMonitor*>(widget) ||
                qobject_cast<UINetwork*>(widget))
                delete widget;
        }
        fixture.reset();
    }

    void buttonsOpenOneWindowEach() {
        main = new UIMain;
        click("kvRate");
        UIRate* rate = UIRate::instance(main);
        QVERIFY(rate->isVisible());
        // The window opened by the button is parented to the main window.
        QCOMPARE(rate->parentWidget(), main.data());
        click("kvRate");
        // A second click brings back the same instance instead of building another; countOf
        // confirms that exactly one exists.
        QCOMPARE(UIRate::instance(main), rate);
        QCOMPARE(countOf<UIRate>(), 1);

        click("kvMonitor");
        QVERIFY(UIMonitor::instance(main)->isVisible());
        click("kvNetwork");
        QVERIFY(UINetwork::instance(main)->isVisible());
        // The network window starts its downloads as soon as it opens, so they are drained before
        // it is counted.
        QVERIFY(fixture->drainRequests());
        QCOMPARE(countOf<UINetwork>(), 1);
    }

    void trayEntriesOpenThem() {
        main = new UIMain;
        // Tray actions are found by their visible text, so renaming a menu entry breaks this
        // lookup.
        trayAction(QStringLiteral("Débit"))->trigger();
        QVERIFY(UIRate::instance(main)->isVisible());
        trayAction(QStringLiteral("Infos réseau"))->trigger();
        QVERIFY(UINetwork::instance(main)->isVisible());
        QVERIFY(fixture->drainRequests());
    }

    void monitorStartsWithTheMainWindow_data() {
        QTest::addColumn<bool>("autoStart");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void monitorStartsWithTheMainWindow() {
        QFETCH(bool, autoStart);
        // The setting is written before UIMain is built, so the main window reads it when it
        // starts.
        writeSetting(Setting::MonitorAutoStart, autoStart);
        main = new UIMain;
        main->show();
        // Showing the main window alone decides whether a monitor exists; with the setting on, it
        // must also be visible and sampling.
        QCOMPARE(countOf<UIMonitor>(), autoStart ? 1 : 0);
        if (autoStart) {
            QVERIFY(UIMonitor::instance(main)->isVisible());
            QVERIFY(UIMonitor::instance(main)->isRunning());
        }
    }

private:
    void click(const char* name) {
        auto* button = main->findChild<QWidget*>(QLatin1String(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QAction* trayAction(const QString& text) {
        const QList<QAction*> actions = main->trayMenu()->actions();
        for (QAction* action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    template <typename Window> static int countOf() {
        int count = 0;
        // allWidgets, unlike topLevelWidgets, also counts windows that have a parent.
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<Window*>(widget) != nullptr;
        return count;
    }

    std::unique_ptr<AccountFixture> fixture;
    // A QPointer becomes null if the main window is deleted elsewhere, so the delete in cleanup
    // never targets a freed object.
    QPointer<UIMain> main;
};

QTEST_MAIN(TestToolWiring)
#include "tst_toolwiring.moc"
