/*
 * Drives the UIInvoice window against an AccountFixture and its ConsoleSimulator. The tests check
 * which console pages are fetched for each connexion kind, what the labels and trees then show,
 * which URLs reach the browser, and how the selected months are saved to files. init installs a
 * folder chooser that records every call in chooserCalls and answers with chosenFolder, so a test
 * sets chosenFolder before it triggers a save. Expected views are built with pageView from the
 * same page bytes the simulator serves, combined with merged and compared with shownView. cleanup
 * deletes any kvDialog left as a top-level widget.
 */
#include "accountfixture.h"
#include "accountpages.h"
#include "invoicesaver.h"
#include "kvlabel.h"
#include "pageextract.h"
#include "phttprequest.h"
#include "settings.h"
#include "uiinvoice.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The invoices window against the simulated console: pages by line kind, consumption, opening
// in the browser and saving invoices to files.
class TestUIInvoice : public QObject {
    Q_OBJECT

private:
    // One record per folder-chooser call: the dialog title and the start folder the window
    // offered, so tests can check what the user would have seen.
    struct ChooserCall {
        QString title;
        QString start;
    };
    // Cleared in init, so the count covers only the current test function.
    QList<ChooserCall> chooserCalls;
    // Returned as the chooser's answer; init clears it, which is how saveWithoutChoice makes the
    // chooser answer as a cancelled dialog.
    QString chosenFolder;

    // Both lookups go by object name and return null if no such child exists, so the callers'
    // dereferences assume the window built both trees.
    static QTreeWidget* invoices(QWidget* window) {
        return window->findChild<QTreeWidget*>(QStringLiteral("twInvoices"));
    }

    static QTreeWidget* television(QWidget* window) {
        return window->findChild<QTreeWidget*>(QStringLiteral("twTelevision"));
    }

    // Gives an empty array when the file can't be opened, so a missing file fails the content
    // comparison instead of stopping the test.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens the window and waits for its invoice list.
    static QPointer<UIInvoice> openFilled() {
        // qWaitFor keeps processing events until the list has a row or its default timeout passes;
        // on timeout it only warns and still returns the window, so the caller's own checks report
        // the failure.
        QPointer<UIInvoice> window = UIInvoice::instance(nullptr);
        window->show();
        if (!QTest::qWaitFor([&window] { return invoices(window)->topLevelItemCount() > 0; }))
            qWarning("the invoice list stayed empty");
        return window;
    }

    // Selects the months with these labels and runs the list's "Enregistrer..." action.
    static void saveMonths(UIInvoice* window, const QStringList& labels) {
        // The selection is cleared first so that months picked by an earlier call don't join this
        // save; labels must match column 0 exactly, and an empty list leaves nothing selected.
        QTreeWidget* list = invoices(window);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (labels.contains(list->topLevelItem(i)->text(0)))
                list->topLevelItem(i)->setSelected(true);
        }
        // The list must carry exactly one action, the save action; trigger() runs it at once, as
        // choosing it from the context menu would.
        const QList<QAction*> actions = list->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), QStringLiteral("Enregistrer..."));
        actions.first()->trigger();
    }

    // Asks InvoiceSaver for the path so that the tests follow the saver's own naming rule; months
    // are passed as yyyymm, e.g. 202405.
    static QString invoiceFile(const QString& folder, int month) {
        return InvoiceSaver::invoiceFileName(folder, month);
    }

private slots:
    // QTest runs this before each test function; replacing the chooser keeps a real folder dialog
    // from opening and blocking the run.
    void init() {
        chooserCalls.clear();
        chosenFolder.clear();
        UIInvoice::setFolderChooser([this](QWidget*, const QString& title, const QString& start) {
            chooserCalls.append({title, start});
            return chosenFolder;
        });
    }

    // Runs after each test function; qobject_cast yields null for other widgets and deleting null
    // does nothing, so only leftover kvDialogs are removed.
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<kvDialog*>(widget);
    }

    // Each row gives the connexion kind handed to AccountFixture, the mode and background picture
    // the window should pick, and whether the telephony and television pages are fetched.
    void pagesByLineKind_data() {
        QTest::addColumn<int>("connexion");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("telephony");
        QTest::addColumn<bool>("televisionPage");
        // Qt resource path, compared pixel-wise through kvDialog::samePicture.
        const QString folder = QStringLiteral(":/facture/Pictures/facture/");
        QTest::newRow("0: three pages") << 0 << 2 << folder + "invoice03.png" << true << true;
        QTest::newRow("1: three pages") << 1 << 2 << folder + "invoice03.png" << true << true;
        QTest::newRow("2: two pages") << 2 << 1 << folder + "invoice02.png" << true << false;
        QTest::newRow("3: two pages") << 3 << 1 << folder + "invoice02.png" << true << false;
        QTest::newRow("5: invoices only") << 5 << 0 << folder + "invoice01.png" << false << false;
    }

    // Each page must be requested at most once, and only for the kinds that show it; the close
    // label sits 5 px from the right edge and 4 px from the top, e.g. a 600 px window with a 20 px
    // label puts it at x 575.
    void pagesByLineKind() {
        QFETCH(int, connexion);
        QFETCH(int, mode);
        QFETCH(QString, picture);
        QFETCH(bool, telephony);
        QFETCH(bool, televisionPage);
        AccountFixture fixture(connexion);
        QPointer<UIInvoice> window = openFilled();
        // Must succeed before the request counts below are read.
        QVERIFY(fixture.drainRequests());

        QCOMPARE(window->mode(), mode);
        QVERIFY(kvDialog::samePicture(window->backgroundPixmap(), kvDialog::picture(picture)));
        auto* close = window->findChild<kvLabel*>(QStringLiteral("kvClose"));
        QCOMPARE(close->pos(), QPoint(window->width() - close->width() - 5, 4));
        ConsoleSimulator& sim = fixture.simulator();
        QCOMPARE(sim.count("conso/liste-factures.pl"), 1);
        QCOMPARE(sim.count("conso/suivi_conso_tel.pl"), telephony ? 1 : 0);
        QCOMPARE(sim.count("conso/suivi_conso_tv.pl"), televisionPage ? 1 : 0);

        // When the telephony page is not fetched, nothing fills the consumption labels; when
        // television is not fetched, its tree must stay empty.
        QJsonObject expected = *pageView("invoices", sim::account::invoiceListPage());
        if (telephony)
            expected = merged({expected, *pageView("telephony", sim::account::telephonyPage())});
        else // nothing filled them: every consumption label stays hidden
            expected =
                merged({expected, QJsonObject{{"lLine1", "(caché)"}, {"lTotal2", "(caché)"}}});
        if (televisionPage)
            expected = merged({expected, *pageView("television", sim::account::televisionPage())});
        else
            expected.insert("twTelevision", QJsonArray());
        QCOMPARE(shownView(window, expected), expected);
        // A normal load must raise no alert.
        QVERIFY(takeAlerts().isEmpty());
    }

    // Kind 1 fetches the television page, so the test waits for its three rows before inspecting
    // any item.
    void itemsCarryTheirDetails() {
        AccountFixture fixture(1);
        QPointer<UIInvoice> window = openFilled();
        QTRY_COMPARE(television(window)->topLevelItemCount(), 3);
        // The newest month comes first and keeps its relative link in UserRole;
        // linksOpenInTheBrowser shows such a link joined to the console base under conso/.
        QTreeWidgetItem* newest = invoices(window)->topLevelItem(0);
        QCOMPARE(newest->data(0, Qt::UserRole).toString(),
                 QStringLiteral("facture.pl?mois=202406"));
        QCOMPARE(newest->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));

        // The heading row is only enabled, so it can't be selected.
        QTreeWidgetItem* heading = television(window)->topLevelItem(0);
        QCOMPARE(heading->flags(), Qt::ItemIsEnabled);
        QTreeWidgetItem* cinema = television(window)->topLevelItem(1);
        // The same subscription text is the tooltip of both columns, so hovering either cell shows
        // it.
        QCOMPARE(cinema->foreground(1).color(), QColor(Qt::red));
        QCOMPARE(cinema->toolTip(0), QStringLiteral("Souscrit le 12/03/2024, sans engagement"));
        QCOMPARE(cinema->toolTip(1), cinema->toolTip(0));
        QCOMPARE(invoices(window)->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(invoices(window)->columnWidth(0), 150);
    }

    // Each row names a simulator variant and only the part of the view that the variant changes.
    void pageVariants_data() {
        QTest::addColumn<sim::account::Variant>("variant");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("no consumption")
            << sim::account::Variant::NoConsumption
            << QJsonObject{{"lLine1", "Pas de consommation disponible."},
                           {"lLine2", "(caché)"},
                           {"lInternational1", "(caché)"},
                           {"lTotal2", "(caché)"}};
        QTest::newRow("no television")
            << sim::account::Variant::NoSubscription
            << QJsonObject{
                   {"twTelevision", QJsonArray{QJsonArray{"Aucun abonnement en cours.", ""}}},
                   {"lTotal1", "Total de vos consommations :"}};
        // The console answers with error pages: no invoice rows, a period label with nothing after
        // "Du ", a zero total and the placeholder television row.
        QTest::newRow("console unavailable")
            << sim::account::Variant::ErrorPages
            << QJsonObject{
                   {"twInvoices", QJsonArray()},
                   {"lPeriode", "Du "},
                   {"lTotal2", "0,000 €"},
                   {"twTelevision", QJsonArray{QJsonArray{"Aucun abonnement en cours.", ""}}}};
    }

    void pageVariants() {
        QFETCH(sim::account::Variant, variant);
        QFETCH(QJsonObject, expected);
        // Kind 0 fetches all three pages; registerPages then puts the variant's pages in the
        // simulator before the window asks for them.
        AccountFixture fixture(0);
        sim::account::registerPages(fixture.simulator(), variant);
        // openFilled is not used because the error variant leaves the invoice list empty; the
        // television tree always gets at least its heading or placeholder row, so the test waits
        // on that instead.
        QPointer<UIInvoice> window = UIInvoice::instance(nullptr);
        window->show();
        QTRY_VERIFY(television(window)->topLevelItemCount() > 0);
        QVERIFY(fixture.drainRequests());
        QCOMPARE(shownView(window, expected), expected);
        // Alone, the heading spans both columns.
        QCOMPARE(television(window)->topLevelItem(0)->isFirstColumnSpanned(),
                 television(window)->topLevelItemCount() == 1);
        QVERIFY(takeAlerts().isEmpty());
    }

    // A console that moved to UTF-8 and says so, in the reply's Content-Type or in the page's
    // own <meta>: amounts written "0.34€" and accented labels and names read as in Latin-1.
    void pagesInUtf8_data() {
        // The third row checks that the charset in Content-Type wins over a page meta that still
        // declares iso-8859-1.
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("meta");
        QTest::newRow("the reply says so")
            << QByteArray("text/html; charset=UTF-8") << QByteArray();
        QTest::newRow("the page says so")
            << QByteArray("text/html") << QByteArray("<meta charset=\"utf-8\">");
        QTest::newRow("the reply over the page")
            << QByteArray("text/html; charset=utf-8")
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=iso-8859-1\">");
    }

    // Each Latin-1 page is re-encoded as UTF-8, its &euro; entity is replaced by the literal sign,
    // and its Latin-1 meta is swapped for the row's meta (an empty one removes it); the expected
    // view is still built from the Latin-1 originals, so the decoded text must come out the same.
    void pagesInUtf8() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, meta);
        AccountFixture fixture(0);
        const QByteArray latinMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                     "charset=iso-8859-1\">";
        const QList<std::pair<QByteArray, QByteArray>> pages = {
            {"conso/liste-factures.pl", sim::account::invoiceListPage()},
            {"conso/suivi_conso_tel.pl", sim::account::telephonyPage()},
            {"conso/suivi_conso_tv.pl", sim::account::televisionPage()}};
        for (const auto& [path, latin1Page] : pages) {
            QByteArray page = QString::fromLatin1(latin1Page)
                                  .replace(QStringLiteral("&euro;"), QStringLiteral("€"))
                                  .toUtf8();
            page.replace(latinMeta, meta);
            // The handler captures contentType and page by value, so each path keeps its own reply
            // after the loop moves on.
            fixture.simulator().setConsoleReplyHandler(
                path, [contentType, page](const ConsoleSimulator::Received&) {
                    return ConsoleSimulator::Reply{200, contentType, page};
                });
        }
        QPointer<UIInvoice> window = openFilled();
        QVERIFY(fixture.drainRequests());
        const QJsonObject expected =
            merged({*pageView("invoices", sim::account::invoiceListPage()),
                    *pageView("telephony", sim::account::telephonyPage()),
                    *pageView("television", sim::account::televisionPage())});
        QCOMPARE(shownView(window, expected), expected);
        // An amount the page writes with a dot and a euro sign must still be shown with a comma
        // and a space before the sign.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lSpecial2"))->text(),
                 QStringLiteral("0,34 €"));
        QCOMPARE(television(window)->topLevelItem(1)->text(0), QStringLiteral("Pack Cinéma+"));
        QVERIFY(takeAlerts().isEmpty());
    }

    // Each row makes one of the three pages answer 404.
    void pageFailures_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("invoices") << QByteArray("conso/liste-factures.pl");
        QTest::newRow("telephony") << QByteArray("conso/suivi_conso_tel.pl");
        QTest::newRow("television") << QByteArray("conso/suivi_conso_tv.pl");
    }

    // A failing page raises one alert naming its full URL, but the window stays open and the other
    // pages still fill their trees: five invoice rows and three television rows.
    void pageFailures() {
        QFETCH(QByteArray, path);
        AccountFixture fixture(1);
        fixture.simulator().setFault(path, ConsoleSimulator::Fault::NotFound);
        QPointer<UIInvoice> window = UIInvoice::instance(nullptr);
        window->show();
        QCOMPARE(waitForAlerts(), QStringList{"An error occurs getting file: " +
                                              fixture.consoleBase() + QString::fromLatin1(path)});
        QVERIFY(fixture.drainRequests());
        QVERIFY(!window.isNull());
        QCOMPARE(invoices(window)->topLevelItemCount(), path == "conso/liste-factures.pl" ? 0 : 5);
        QCOMPARE(television(window)->topLevelItemCount(),
                 path == "conso/suivi_conso_tv.pl" ? 0 : 3);
    }

    // With a wrong password the window must delete itself, which the QPointer sees as null, after
    // an alert; the invoice list is never requested.
    void loginFailureClosesTheWindow() {
        AccountFixture fixture(1, QStringLiteral("wrong"));
        QPointer<UIInvoice> window = UIInvoice::instance(nullptr);
        window->show();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(takeAlerts(), QStringList{"Impossible de vous identifiez sur orvane, annulation"});
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("conso/liste-factures.pl"), 0);
    }

    // UrlCatcher collects the URLs that would go to the browser; a double click on the second row
    // opens its month, 202405, and a click inside the details label opens the detailed telephony
    // page, in that order.
    void linksOpenInTheBrowser() {
        AccountFixture fixture(1);
        UrlCatcher browser;
        QPointer<UIInvoice> window = openFilled();
        QTreeWidget* list = invoices(window);
        emit list->itemDoubleClicked(list->topLevelItem(1), 1);
        auto* details = window->findChild<kvLabel*>(QStringLiteral("kvShowDetails"));
        QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(browser.urls,
                 (QList<QUrl>{QUrl(fixture.consoleBase() + "conso/facture.pl?mois=202405"),
                              QUrl(fixture.consoleBase() + "conso/suivi_conso_tel.pl?detail=1")}));
        QVERIFY(takeAlerts().isEmpty());
    }

    // The chooser must start at the stored InvoicesPath, and the chosen folder is stored back; the
    // folder doesn't exist yet, so the saver has to create it, and each selected month is fetched
    // once and written byte for byte, leaving exactly two files.
    void savesSelectedMonths() {
        AccountFixture fixture(1);
        QTemporaryDir target;
        chosenFolder = target.path() + QStringLiteral("/factures/2024");
        writeSetting(Setting::InvoicesPath, QStringLiteral("/previous"));
        QPointer<UIInvoice> window = openFilled();
        saveMonths(window, {QStringLiteral("Mai 2024"), QStringLiteral("Mars 2024")});

        QCOMPARE(chooserCalls.size(), 1);
        QCOMPARE(chooserCalls.first().title,
                 QStringLiteral("Choisissez un dossier pour la sauvegarde de vos factures"));
        QCOMPARE(chooserCalls.first().start, QStringLiteral("/previous"));
        QCOMPARE(readSetting(Setting::InvoicesPath).toString(), chosenFolder);
        QTRY_VERIFY(QFile::exists(invoiceFile(chosenFolder, 202403)));
        QTRY_VERIFY(QFile::exists(invoiceFile(chosenFolder, 202405)));
        QCOMPARE(readFile(invoiceFile(chosenFolder, 202403)), sim::account::invoicePage("202403"));
        QCOMPARE(readFile(invoiceFile(chosenFolder, 202405)), sim::account::invoicePage("202405"));
        QCOMPARE(QDir(chosenFolder).entryList(QDir::Files).size(), 2);
        QCOMPARE(fixture.simulator().count("conso/facture.pl"), 2);
        QVERIFY(takeAlerts().isEmpty());
    }

    // facture.pl answers 300 ms late, so the download is still pending when the window closes; the
    // file must still be written and the saver's pending count must drop back to 0.
    void saveIsWrittenAfterTheWindowCloses() {
        AccountFixture fixture(1);
        QTemporaryDir target;
        chosenFolder = target.path();
        fixture.simulator().setSlowDelayMs(300);
        fixture.simulator().setFault("conso/facture.pl", ConsoleSimulator::Fault::Slow);
        QPointer<UIInvoice> window = openFilled();
        saveMonths(window, {QStringLiteral("Avril 2024")});
        window->close();
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(QFile::exists(invoiceFile(chosenFolder, 202404)));
        QCOMPARE(readFile(invoiceFile(chosenFolder, 202404)), sim::account::invoicePage("202404"));
        QCOMPARE(InvoiceSaver::instance(fixture.session())->pendingCount(), 0);
    }

    // With nothing selected the save alerts and never calls the chooser; with one month selected
    // but an empty answer from the chooser, no invoice is fetched and InvoicesPath stays empty.
    void saveWithoutChoice() {
        AccountFixture fixture(1);
        QPointer<UIInvoice> window = openFilled();
        saveMonths(window, {});
        QCOMPARE(takeAlerts(), QStringList{"Vous devez séléctionnez au moins 1 mois."});
        QVERIFY(chooserCalls.isEmpty());

        saveMonths(window, {QStringLiteral("Mai 2024")}); // the user cancels the folder dialog
        QCOMPARE(chooserCalls.size(), 1);
        QVERIFY(fixture.drainRequests());
        QCOMPARE(fixture.simulator().count("conso/facture.pl"), 0);
        QVERIFY(readSetting(Setting::InvoicesPath).toString().isEmpty());
        QVERIFY(takeAlerts().isEmpty());
    }

    // %1 and %2 stand for the folder and the file name; the test fills them in because both depend
    // on the temporary directory.
    void saveFailures_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("message");
        QTest::newRow("invoice not found") << "404"
                                           << "Une erreur est survenue lors de la recupération de "
                                              "la facture 202405";
        QTest::newRow("session expired") << "expired"
                                         << "Une erreur est survenue lors de la recupération de "
                                            "la facture 202405";
        QTest::newRow("folder under a file")
            << "file"
            << "Impossible de créer le dossier de sauvegarde:\n(%1)";
        QTest::newRow("file name taken by a folder")
            << "folder"
            << "Impossible d'ouvrir le fichier pour écriture:\n(%2)";
    }

    // Each obstacle makes a different step fail; afterwards no invoice file is left, and nothing
    // stays pending in the saver.
    void saveFailures() {
        QFETCH(QString, obstacle);
        QFETCH(QString, message);
        AccountFixture fixture(1);
        QTemporaryDir target;
        chosenFolder = target.path();
        if (obstacle == QLatin1String("404"))
            fixture.simulator().setFault("conso/facture.pl", ConsoleSimulator::Fault::NotFound);
        if (obstacle == QLatin1String("file")) {
            // A regular file named plain, with the chosen folder placed under it, so creating the
            // folder fails; the QFile closes when the block ends.
            QFile plain(target.filePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            chosenFolder = plain.fileName() + QStringLiteral("/factures");
        }
        const QString fileName = invoiceFile(chosenFolder, 202405);
        // A directory created at the invoice's own path, so the file can't be opened for writing.
        if (obstacle == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(fileName));
        QPointer<UIInvoice> window = openFilled();
        QVERIFY(fixture.drainRequests());
        if (obstacle ==
            QLatin1String("expired")) { // a failed login leaves the session without tokens
            fixture.session()->login(nullptr, nullptr, QStringLiteral("demo"),
                                     QStringLiteral("faux"));
            QVERIFY(fixture.drainRequests());
        }
        saveMonths(window, {QStringLiteral("Mai 2024")});

        message.replace(QLatin1String("%1"), chosenFolder).replace(QLatin1String("%2"), fileName);
        QCOMPARE(waitForAlerts(), QStringList{message});
        QVERIFY(!QFileInfo(fileName).isFile());
        // Holds only in the row where the test itself made that directory.
        QVERIFY(QFileInfo(fileName).isDir() == (obstacle == QLatin1String("folder")));
        QCOMPARE(InvoiceSaver::instance(fixture.session())->pendingCount(), 0);
    }
};

QTEST_MAIN(TestUIInvoice)
#include "tst_uiinvoice.moc"
