/*
 * Runs UILineFeature and UISubscribe against the simulated console through AccountFixture. Each
 * test compares what the window shows with the page view extracted from the simulator's page,
 * counts the requests the simulator received, and checks the alert messages. Failure cases use a
 * wrong password or a fault set on one console page. The windows come from instance(nullptr).
 * cleanup deletes every top-level kvDialog so each test starts without them. The last test checks
 * that UIMain's buttons open these windows as its children.
 */
#include "accountfixture.h"
#include "accountpages.h"
#include "kvlabel.h"
#include "pageextract.h"
#include "settings.h"
#include "shownmarkup.h"
#include "uiinvoice.h"
#include "uilinefeature.h"
#include "uimain.h"
#include "uisubscribe.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

// The line characteristics and activation tracking windows against the simulated console, and
// how the main window opens the account windows.
class TestAccountWindows : public QObject {
    Q_OBJECT

private:
    // Looks the measures list up by object name and gives null when the window has no such child.
    static QTreeWidget* measures(QWidget* window) {
        return window->findChild<QTreeWidget*>(QStringLiteral("twLineFeature"));
    }

    // Takes the second item of each sub-layout in vlLayout and skips entries that are not layouts.
    // A row whose text is not a label still adds a null entry, so size() counts rows.
    static QList<QLabel*> activationTexts(QWidget* window) {
        QList<QLabel*> texts;
        auto* list = window->findChild<QLayout*>(QStringLiteral("vlLayout"));
        for (int i = 0; list && i < list->count(); ++i) {
            if (QLayout* row = list->itemAt(i)->layout())
                texts.append(qobject_cast<QLabel*>(row->itemAt(1)->widget()));
        }
        return texts;
    }

    // Only a visible window of that type counts, so a hidden or deleted one does not.
    template <typename Window> static bool isOpen() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<Window*>(widget) && widget->isVisible())
                return true;
        }
        return false;
    }

private slots:
    void cleanup() {
        // qobject_cast yields null for widgets that are not kvDialog, and deleting null does
        // nothing. Windows made by instance(nullptr) have no parent and would otherwise outlive
        // the test.
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<kvDialog*>(widget);
    }

    void lineFeaturesFromTheConsole() {
        AccountFixture fixture;
        QVERIFY(fixture.isReady());
        QPointer<UILineFeature> window = UILineFeature::instance(nullptr);
        window->show();
        // The list fills only after the simulator answers, so the test polls instead of checking
        // once.
        QTRY_VERIFY(measures(window)->topLevelItemCount() > 0);

        const QJsonObject expected = *pageView("line", sim::account::lineFeaturesPage());
        QCOMPARE(shownView(window, expected), expected);
        QCOMPARE(fixture.simulator().count("suivi/suivi_techgrrr.pl"), 1);
        const ConsoleSimulator::Received page = fixture.simulator().received().last();
        // The measures request must carry the simulator's current session id as its id parameter.
        QCOMPARE(page.query.value("id"), fixture.simulator().currentId());
        QVERIFY(takeAlerts().isEmpty());

        QTreeWidget* list = measures(window);
        QCOMPARE(list->columnWidth(0), 120);
        // The first column is fixed at 120 and the second takes half of what remains, for example
        // a width of 520 gives (520 - 120) / 2 = 200.
        QCOMPARE(list->columnWidth(1), (list->width() - 120) / 2);
        QCOMPARE(list->topLevelItem(2)->toolTip(0), QStringLiteral("Marge de bruit"));
        QCOMPARE(list->topLevelItem(3)->toolTip(0), QStringLiteral("Marge de bruit"));
        // A second instance(nullptr) must hand back the window already open, not a new one.
        QCOMPARE(UILineFeature::instance(nullptr), window.data());
    }

    void lineFeaturePictureByConnection_data() {
        QTest::addColumn<int>("connexion");
        QTest::addColumn<QString>("picture");
        const QString folder = QStringLiteral(":/caracteristiques/Pictures/caracteristiques/");
        QTest::newRow("fibre") << 0 << folder + "caracteristiques02.png";
        QTest::newRow("adsl 1") << 1 << folder + "caracteristiques01.png";
        QTest::newRow("adsl 3") << 3 << folder + "caracteristiques01.png";
        // Connection 0 maps to picture 02 and 1 or 3 to picture 01. Connection 7 matches no case,
        // so the picture set by the form stays.
        QTest::newRow("unknown keeps the form's") << 7 << folder + "caracteristiques01.png";
    }

    void lineFeaturePictureByConnection() {
        QFETCH(int, connexion);
        QFETCH(QString, picture);
        AccountFixture fixture(connexion);
        UILineFeature window;
        QVERIFY(kvDialog::samePicture(window.backgroundPixmap(), kvDialog::picture(picture)));
        auto* close = window.findChild<kvLabel*>(QStringLiteral("kvClose"));
        // The close button sits 5 px from the right edge and 4 px from the top, for example a
        // window 400 wide with a 20 wide button gives x = 375.
        QCOMPARE(close->pos(), QPoint(window.width() - close->width() - 5, 4));
    }

    void lineFeatureLoginFailureClosesTheWindow() {
        AccountFixture fixture(1, QStringLiteral("wrong"));
        QPointer<UILineFeature> window = UILineFeature::instance(nullptr);
        window->show();
        window->activateWindow();
        // A failed login deletes the window, and the QPointer turns null when that happens.
        QTRY_VERIFY(window.isNull());
        // The message outlives the window it was about, though that window was the active one.
        QCOMPARE(takeAlerts(), QStringList{"Impossible de vous identifiez sur orvane, annulation"});
        // Waiting for every queued request first makes the zero count final rather than early.
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("suivi/suivi_techgrrr.pl"), 0);
    }

    void lineFeatureFailures_data() {
        QTest::addColumn<ConsoleSimulator::Fault>("fault");
        QTest::newRow("404") << ConsoleSimulator::Fault::NotFound;
        QTest::newRow("connection dropped") << ConsoleSimulator::Fault::DropMidBody;
    }

    // A 404 and a connection dropped mid-body must give the same alert, and the window must stay
    // open and empty.
    void lineFeatureFailures() {
        QFETCH(ConsoleSimulator::Fault, fault);
        AccountFixture fixture;
        fixture.simulator().setFault("suivi/suivi_techgrrr.pl", fault);
        QPointer<UILineFeature> window = UILineFeature::instance(nullptr);
        window->show();
        QCOMPARE(waitForAlerts(),
                 QStringList{"Impossible de telecharger le fichier suivi_techgrrr.pl"});
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QCOMPARE(measures(window)->topLevelItemCount(), 0);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lOffer2"))->text(), QString());
    }

    void activationSteps() {
        AccountFixture fixture;
        QPointer<UISubscribe> window = UISubscribe::instance(nullptr);
        window->show();
        QTRY_COMPARE(activationTexts(window).size(), 6);
        const QJsonObject expected = *pageView("subscribe", sim::account::subscribePage());
        QCOMPARE(shownView(window, expected), expected);
        QCOMPARE(fixture.simulator().count("suivi/suivi.pl"), 1);
        // A remark is centred, a step left-aligned.
        QCOMPARE(activationTexts(window).at(3)->alignment(), Qt::AlignTop | Qt::AlignHCenter);
        // Row 3 is a remark and row 0 a step.
        QCOMPARE(activationTexts(window).at(0)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    void activationLinks() {
        AccountFixture fixture;
        UrlCatcher browser;
        QPointer<UISubscribe> window = UISubscribe::instance(nullptr);
        window->show();
        QTRY_COMPARE(activationTexts(window).size(), 6);
        QLabel* remark = activationTexts(window).at(3);

        emit remark->linkActivated(QStringLiteral("aide.pl?rubrique=raccordement"));
        emit remark->linkActivated(QStringLiteral("https://orvane.example/aide"));
        emit remark->linkActivated(QStringLiteral("file:///etc/passwd"));
        // The relative link is resolved against the console's suivi/ folder and the https link is
        // passed through. The file: link is never handed to the desktop, although UrlCatcher
        // handles that scheme.
        QCOMPARE(browser.urls,
                 (QList<QUrl>{QUrl(fixture.consoleBase() + "suivi/aide.pl?rubrique=raccordement"),
                              QUrl("https://orvane.example/aide")}));
        QVERIFY(!isOpen<UILineFeature>());

        // This link opens the line characteristics window instead of the browser, so the count of
        // opened addresses stays at 2.
        emit remark->linkActivated(QStringLiteral("suivi_techgrrr.pl"));
        QVERIFY(isOpen<UILineFeature>());
        QCOMPARE(browser.urls.size(), 2);
        QTRY_VERIFY(measures(UILineFeature::instance(nullptr))->topLevelItemCount() > 0);
    }

    void activationFailures() {
        {
            // Each case has its own scoped fixture, so it gets a fresh HOME and session. Even
            // unshown, the window is deleted on the failed login.
            AccountFixture fixture(1, QStringLiteral("wrong"));
            QPointer<UISubscribe> window = UISubscribe::instance(nullptr);
            QTRY_VERIFY(window.isNull());
            QCOMPARE(takeAlerts(),
                     QStringList{"Impossible de vous identifiez sur orvane, annulation"});
        }
        {
            AccountFixture fixture;
            fixture.simulator().setFault("suivi/suivi.pl", ConsoleSimulator::Fault::NotFound);
            QPointer<UISubscribe> window = UISubscribe::instance(nullptr);
            QCOMPARE(waitForAlerts(), QStringList{"Impossible de telecharger le fichier suivi.pl"});
            QVERIFY(!window.isNull());
            QVERIFY(activationTexts(window).isEmpty());
        }
    }

    // A page's markup shows as its text: labels and tooltips are plain, and the activation
    // rows, which keep the page's links, hold nothing else of its markup.
    void pageMarkupShowsAsText() {
        AccountFixture fixture;
        // The same markup is placed in labels, a measure cell and an activation row, between the
        // start and end markers of the console's content block.
        const QByteArray hostile = (kHostileMarkup + kHostileEntities).toLatin1();
        const QByteArray start = "<div  id=\"content\" class=\"abonnement\">";
        const QByteArray end = "<div class=\"clearer\">";
        fixture.simulator().setConsolePage(
            "suivi/suivi_techgrrr.pl",
            start + "<span class=\"red\">" + hostile + "</span> Orvabox est le <b>" + hostile +
                "</b><table></table><table><tr><td>DSLAM</td></tr><tr><td>" + hostile +
                "</td><td>1 dB</td></tr></table>" + end);
        fixture.simulator().setConsolePage(
            "suivi/suivi.pl", start + "<ul><li>" + hostile +
                                  " <a href=\"suivi_techgrrr.pl\">lien</a></li></ul>" + end);
        QPointer<UILineFeature> line = UILineFeature::instance(nullptr);
        line->show();
        QTRY_COMPARE(measures(line)->topLevelItemCount(), 1);
        for (const char* name : {"lFTLine2", "lOrvaBoxLine2"}) {
            auto* label = line->findChild<QLabel*>(QLatin1String(name));
            // Both labels must use plain text, so their content shows literally instead of being
            // rendered.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY2(label->text().contains(kHostileEntitiesText), name);
            QVERIFY2(label->text().contains(QStringLiteral("gros")), name);
        }
        QTreeWidgetItem* measure = measures(line)->topLevelItem(0);
        QVERIFY(measure->text(0).contains(kHostileEntitiesText));
        // The tooltip, read as rich text, must show exactly the item's trimmed text.
        QCOMPARE(shownText(measure->toolTip(0), Qt::AutoText), measure->text(0).trimmed());

        QPointer<UISubscribe> tracking = UISubscribe::instance(nullptr);
        tracking->show();
        QTRY_COMPARE(activationTexts(tracking).size(), 1);
        QLabel* row = activationTexts(tracking).first();
        // The row keeps no markup with an effect, yet its link must remain, as the next check
        // requires.
        QCOMPARE(markupEffects(row->text()), 0);
        const QString shown = shownText(row->text(), row->textFormat());
        QVERIFY2(
            shown.contains(QStringLiteral("gros") + kHostileEntitiesText + QStringLiteral(" lien")),
            qPrintable(shown));
        QVERIFY(row->text().contains(QStringLiteral("<a href=\"suivi_techgrrr.pl\">lien</a>")));
        QVERIFY(takeAlerts().isEmpty());
    }

    void mainWindowOpensTheAccountWindows_data() {
        QTest::addColumn<bool>("showSubscribe");
        QTest::newRow("characteristics preferred") << false;
        QTest::newRow("tracking preferred") << true;
    }

    void mainWindowOpensTheAccountWindows() {
        QFETCH(bool, showSubscribe);
        AccountFixture fixture;
        // ShowSubscribe decides which window the subscribe button opens.
        writeSetting(Setting::ShowSubscribe, showSubscribe);
        UIMain main;
        main.on_kvSubscribe_clicked();
        QCOMPARE(isOpen<UISubscribe>(), showSubscribe);
        QCOMPARE(isOpen<UILineFeature>(), !showSubscribe);
        kvDialog* opened = showSubscribe ? static_cast<kvDialog*>(UISubscribe::instance(nullptr))
                                         : UILineFeature::instance(nullptr);
        QCOMPARE(opened->parentWidget(), &main);
        main.on_kvSubscribe_clicked(); // a second click shows the same window
        QCOMPARE(showSubscribe ? static_cast<kvDialog*>(UISubscribe::instance(nullptr))
                               : UILineFeature::instance(nullptr),
                 opened);

        main.on_kvInvoice_clicked();
        QVERIFY(isOpen<UIInvoice>());
        QCOMPARE(UIInvoice::instance(nullptr)->parentWidget(), &main);
        // Waits for every reply so that an alert raised by a late answer is caught by the check
        // below.
        QVERIFY(fixture.drainRequests());
        QVERIFY(takeAlerts().isEmpty());
    }
};

// QTEST_MAIN creates a QApplication, which the windows need.
QTEST_MAIN(TestAccountWindows)
#include "tst_accountwindows.moc"
