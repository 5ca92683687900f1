// The telephony window against the simulated console and directory, over loopback HTTP.

#include "accountfixture.h"
#include "directorypages.h"
#include "directorysearch.h"
#include "formsubmission.h"
#include "kvlabel.h"
#include "paction.h"
#include "phonepages.h"
#include "phttprequest.h"
#include "servicesform.h"
#include "settings.h"
#include "uimain.h"
#include "uiphone.h"
#include "voicemailpage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

namespace phone = sim::phone;

// Looks a child up by object name; when it is missing, the warning names it before the caller goes
// on to use the null pointer.
template <typename Widget> Widget* child(QWidget* window, const QString& name) {
    auto* widget = window->findChild<Widget*>(name);
    if (!widget)
        qWarning("no %s", qPrintable(name));
    return widget;
}

QWidget* page(QWidget* window, const char* name) {
    return child<QWidget>(window, QString::fromLatin1(name));
}

// The window's buttons are kvLabel widgets, so a left mouse click on the label is what triggers
// them.
void click(QWidget* window, const QString& button) {
    QTest::mouseClick(child<kvLabel>(window, button), Qt::LeftButton);
}

QLineEdit* edit(QWidget* window, const char* name) {
    return child<QLineEdit>(window, QString::fromLatin1(name));
}

// What the window's widgets show, in the view's terms.
QJsonObject shownForm(QWidget* window, const FormWidgetNames& names) {
    // Reads the live widgets back into a FormWidgets and runs them through the same view function
    // the readers' output goes through, so both sides of a comparison are in one JSON shape.
    FormWidgets widgets;
    for (const QString& name : names.toggles)
        widgets.toggles.insert(name, child<kvLabel>(window, name)->toggled());
    for (const QString& name : names.texts)
        widgets.texts.insert(name, child<QLineEdit>(window, name)->text());
    for (const QString& name : names.combos) {
        auto* combo = child<QComboBox>(window, name);
        // Each combo entry carries its shown text and its item data as a string; the current index
        // is kept as is, so -1 survives too.
        ComboContent content{{}, combo->currentIndex()};
        for (int i = 0; i < combo->count(); ++i)
            content.entries.append({combo->itemText(i), combo->itemData(i).toString()});
        widgets.combos.insert(name, content);
    }
    return formWidgetsView(widgets, names);
}

// Takes the view by value and removes a key from that copy; tests use it to drop the page flags
// and the message list, which the form widgets alone do not produce.
QJsonObject withoutKey(QJsonObject view, const char* key) {
    view.remove(QString::fromLatin1(key));
    return view;
}

// Keeps the simulator's requests for one exact path, in the order they were received.
QList<ConsoleSimulator::Received> requestsTo(ConsoleSimulator& sim, const QByteArray& path) {
    QList<ConsoleSimulator::Received> found;
    for (const ConsoleSimulator::Received& request : sim.received()) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

QTreeWidget* messages(QWidget* window) {
    return child<QTreeWidget>(window, QStringLiteral("twMessages"));
}

// Column 4 of a message row holds the row's action buttons; qobject_cast gives null when that cell
// has no pAction widget.
pAction* actionsOf(QWidget* window, int row) {
    QTreeWidget* list = messages(window);
    return qobject_cast<pAction*>(list->itemWidget(list->topLevelItem(row), 4));
}

QString result(QWidget* window) {
    return child<QTextEdit>(window, QStringLiteral("teResultat"))->toPlainText();
}

} // namespace

class tst_UIPhone : public QObject {
    Q_OBJECT

private:
    // A fresh fixture is made in init and dropped in cleanup, so every test starts from the
    // simulator's initial state.
    std::unique_ptr<AccountFixture> fixture;
    // QPointer becomes null once the window is deleted, which closedWhileRequestsAreOut relies on,
    // and which lets the wait lambdas avoid a deleted window.
    QPointer<UIPhone> window;

    ConsoleSimulator& sim() { return fixture->simulator(); }

    // The window, once its first page has been read.
    bool openOnServices() {
        window = UIPhone::instance(nullptr);
        window->show();
        // qWaitFor polls for up to five seconds, its default, while processing events; the page
        // becomes enabled only after its answer has been read.
        return QTest::qWaitFor([this] { return window && page(window, "pServices")->isEnabled(); });
    }

    bool openOnVoicemail() {
        window = UIPhone::openOnVoicemail(nullptr);
        return QTest::qWaitFor([this] {
            // Waiting for at least one row matters because the list is filled after the page is
            // enabled; row 0 is a heading or the no-message line.
            return window && page(window, "pMessagerie")->isEnabled() &&
                   messages(window)->topLevelItemCount() > 0;
        });
    }

    // Waits for the `count`th request to `path` to be answered and read.
    bool waitForRequests(const QByteArray& path, int count) {
        // The && stops here when the count is never reached, so nothing is drained after a
        // timeout.
        return QTest::qWaitFor([&] { return sim().count(path) >= count; }) &&
               fixture->drainRequests();
    }

    // The expected services view comes from running the reader on the simulator's initial page, so
    // a test checks that the window shows exactly what the reader extracts.
    QJsonObject consoleServicesView() {
        return servicesView(readServicesPage(phone::servicesPage(phone::initialState())));
    }

private slots:
    void init() {
        fixture = std::make_unique<AccountFixture>();
        QVERIFY(fixture->isReady());
    }

    // A test may install a folder chooser; resetting it here keeps it from reaching the next test.
    void cleanup() {
        UIPhone::setFolderChooser({});
        // Deleting a window deletes the windows it owns (its lists' pop-ups) with it.
        QList<QPointer<kvDialog>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<kvDialog*>(widget))
                windows.append(dialog);
        }
        // Pointers are collected first and guarded by QPointer, because deleting one dialog can
        // delete others it owns; those pointers turn null, and deleting null does nothing.
        for (const QPointer<kvDialog>& dialog : std::as_const(windows))
            delete dialog.data();
        // The fixture is reset only after all windows are gone, so no window outlives the session
        // it used.
        fixture.reset();
    }

    // The services page is asked for only once the login has succeeded, with its tokens.
    void servicesFromTheConsole() {
        QVERIFY(openOnServices());
        QCOMPARE(shownForm(window, servicesWidgetNames()),
                 withoutKey(consoleServicesView(), "pServices"));
        const QList<ConsoleSimulator::Received> all = sim().received();
        // The first request must be the login; only after it does the services page go out,
        // carrying the tokens checked below.
        QCOMPARE(all.first().path, QByteArray("login/login.pl"));
        const auto services = requestsTo(sim(), phone::kServicesPath);
        QCOMPARE(services.size(), 1);
        QCOMPARE(services.first().query.value("id"), sim().currentId());
        QCOMPARE(services.first().query.value("idt"), sim().currentIdt());
        // Opening on services does not load the voicemail page, so that page stays disabled.
        QVERIFY(!page(window, "pMessagerie")->isEnabled());
        QVERIFY(child<QWidget>(window, QStringLiteral("pfgResultat"))->isHidden());
        QVERIFY(takeAlerts().isEmpty());
        // instance returns the window already open rather than making a second one.
        QCOMPARE(UIPhone::instance(nullptr), window.data());
    }

    // What is typed reaches the console byte for byte, in the console's order, and the reload
    // shows what the console kept.
    void servicesSaveSendsTheQuery_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("international number")
            << "+33 6 12 34 56 78" << QByteArray("%2B33%206%2012%2034%2056%2078");
        QTest::newRow("address") << "jean+vm@example.org" << QByteArray("jean%2Bvm@example.org");
        QTest::newRow("query characters") << "a&b=c#d" << QByteArray("a%26b%3Dc%23d");
        QTest::newRow("percent and placeholder") << "100% %2" << QByteArray("100%25%20%252");
        QTest::newRow("semicolon") << "1;2" << QByteArray("1%3B2");
        QTest::newRow("accent") << QString::fromUtf8("Hélène") << QByteArray("H%C3%A9l%C3%A8ne");
        QTest::newRow("plain") << "0612345678" << QByteArray("0612345678");
    }

    void servicesSaveSendsTheQuery() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, encoded);
        QVERIFY(openOnServices());
        // Turns the unconditional forwarding switch on, which the expected query shows as
        // transinc=transinc.
        click(window, QStringLiteral("kvInconditionnel"));
        edit(window, "leNumeroInconditionnel")->setText(typed);
        // Index 4 is sent as mevo_mode=4.
        child<QComboBox>(window, QStringLiteral("cbRenvoi"))->setCurrentIndex(4);
        click(window, QStringLiteral("kvServicesEnregistrer"));
        // A second request to the services page is the reload that follows a successful save.
        QVERIFY(waitForRequests(phone::kServicesPath, 2));

        const auto saved = requestsTo(sim(), phone::kServicesSubmitPath);
        QCOMPARE(saved.size(), 1);
        // The other values are the simulator's initial state. The prefix stops at "id=" because
        // the session tokens that follow change from run to run.
        const QByteArray expected =
            "absent=&derange=&appsort=2580&identite=&renvoi=&anonymes=anonymes&transoccup=&occup=&"
            "instance=instance&transinc=transinc&incon=" +
            encoded + "&transrep=transrep&nonrep=0612345678&delai=15&mevo_mode=4&mevo_delai=20&id=";
        QVERIFY2(saved.first().rawQuery.startsWith(expected), saved.first().rawQuery.constData());
        // Decoding the sent query gives back the typed text as UTF-8, so the encoding round-trips.
        QCOMPARE(saved.first().query.value("incon"), typed.toUtf8());

        // After the reload, the widgets show what the simulator stored, not what was left in the
        // fields.
        QTRY_VERIFY(page(window, "pServices")->isEnabled());
        QCOMPARE(edit(window, "leNumeroInconditionnel")->text(), typed);
        QVERIFY(child<kvLabel>(window, QStringLiteral("kvInconditionnel"))->toggled());
        QCOMPARE(child<QComboBox>(window, QStringLiteral("cbRenvoi"))->currentIndex(), 4);
        QVERIFY(takeAlerts().isEmpty());
    }

    void failedSaveKeepsWhatWasTyped() {
        QVERIFY(openOnServices());
        // The save request answers "not found"; the page's own reload is left untouched.
        sim().setFault(phone::kServicesSubmitPath, ConsoleSimulator::Fault::NotFound);
        edit(window, "leCode")->setText(QStringLiteral("98765"));
        click(window, QStringLiteral("kvServicesEnregistrer"));
        const QStringList alerts = waitForAlerts();
        QCOMPARE(alerts.size(), 1);
        // There is exactly one alert, and it says the settings could not be saved.
        QVERIFY2(alerts.first().contains(QStringLiteral("n'ont pas pu être enregistrés")),
                 qPrintable(alerts.first()));
        QVERIFY(page(window, "pServices")->isEnabled());
        // The typed code is still in its field, so the user can try again.
        QCOMPARE(edit(window, "leCode")->text(), QStringLiteral("98765"));
        QVERIFY(fixture->drainRequests());
        QCOMPARE(sim().count(phone::kServicesPath), 1); // no reload after a failed save
    }

    // An expired session's page is no form: it is told, the page stays disabled, and nothing
    // can be saved from it.
    void expiredSessionLeavesThePagesDisabled() {
        // Every page now comes back as a session-expired notice, which the readers treat as
        // unreadable.
        phone::registerPages(sim(), phone::Variant::SessionExpired);
        window = UIPhone::instance(nullptr);
        window->show();
        const QString address = fixture->consoleBase() + QLatin1String(phone::kServicesPath);
        // The alert names the full address of the failed services page.
        QCOMPARE(waitForAlerts(), QStringList{"An error occurs getting file: " + address});
        QVERIFY(!page(window, "pServices")->isEnabled());
        click(window, QStringLiteral("kvServicesEnregistrer"));
        // Both the button click and a direct call to its slot must send nothing while the page is
        // disabled.
        window->on_kvServicesEnregistrer_clicked();

        // Page 1 is the voicemail page; showing it requests that page, which fails the same way
        // and adds one alert.
        window->showPage(1);
        QCOMPARE(waitForAlerts().size(), 1);
        QVERIFY(!page(window, "pMessagerie")->isEnabled());
        window->on_kvMessagerieEnregistrer_clicked();
        QVERIFY(fixture->drainRequests());
        // No form was submitted from either disabled page.
        QCOMPARE(sim().count(phone::kServicesSubmitPath), 0);
        QCOMPARE(sim().count(phone::kVoicemailSubmitPath), 0);
    }

    // A page that never answers fails after the time-out; its menu button asks again.
    void pageAskedAgainAfterATimeOut() {
        // A 300 ms transfer timeout makes the stalled request fail quickly.
        fixture->session()->setTransferTimeout(300);
        sim().setFault(phone::kServicesPath, ConsoleSimulator::Fault::Stall);
        window = UIPhone::instance(nullptr);
        window->show();
        QCOMPARE(waitForAlerts().size(), 1);
        QVERIFY(!page(window, "pServices")->isEnabled());
        sim().setFault(phone::kServicesPath, ConsoleSimulator::Fault::None);
        // The kvServices menu button asks for the page again; the count of 2 shows exactly one
        // retry.
        click(window, QStringLiteral("kvServices"));
        QTRY_VERIFY(page(window, "pServices")->isEnabled());
        QCOMPARE(sim().count(phone::kServicesPath), 2);
    }

    void closedWhileRequestsAreOut() {
        // The answer to the services page comes back after 300 ms, which leaves time to close the
        // window while it is still pending.
        sim().setSlowDelayMs(300);
        sim().setFault(phone::kServicesPath, ConsoleSimulator::Fault::Slow);
        window = UIPhone::instance(nullptr);
        window->show();
        QTRY_COMPARE(sim().count(phone::kServicesPath), 1);
        window->close();
        // Closing the window deletes it, which clears the QPointer.
        QTRY_VERIFY(window.isNull());
        // The late answer reaches a window that no longer exists; it must cause neither a crash
        // nor an alert.
        QVERIFY(fixture->drainRequests());
        QVERIFY(takeAlerts().isEmpty());
    }

    void voicemailFromTheConsole() {
        QVERIFY(openOnVoicemail());
        // Opening on voicemail shows page 1 of the right-hand stack.
        QCOMPARE(window->findChild<QStackedWidget*>(QStringLiteral("swRight"))->currentIndex(), 1);
        // The expected messages come from reading the simulator's voicemail page with the current
        // tokens, the same page the window was sent.
        const QByteArray consolePage =
            phone::voicemailPage(phone::initialState(), sim().currentId(), sim().currentIdt());
        const VoicemailPage expected = readVoicemailPage(consolePage);
        // The page flag and the message list are removed from the expected view, since the form
        // widgets alone do not produce them; the list is checked row by row below.
        QCOMPARE(shownForm(window, notificationWidgetNames()),
                 withoutKey(withoutKey(voicemailView(expected), "pMessagerie"), "twMessages"));
        // The address longer than the field's limit is shown whole.
        QCOMPARE(edit(window, "leNotification2")->text(),
                 QStringLiteral("secretariat.cabinet-dupont@orvane.example"));

        QTreeWidget* list = messages(window);
        QVERIFY(list->isHeaderHidden());
        QCOMPARE(list->columnWidth(2), 120);
        QCOMPARE(list->topLevelItemCount(), 1 + expected.messages.size());
        // Row 0 is a heading row that can only be enabled, never selected, so message n sits at
        // row n + 1.
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Réception"));
        QCOMPARE(list->topLevelItem(0)->flags(), Qt::ItemIsEnabled);
        for (int row = 0; row < expected.messages.size(); ++row) {
            const VoicemailRow& message = expected.messages.at(row);
            QTreeWidgetItem* item = list->topLevelItem(row + 1);
            QCOMPARE(
                QStringList({item->text(0), item->text(1), item->text(2), item->text(3)}),
                QStringList({message.type, message.origin, message.received, message.duration}));
            // Button tooltips show the full address: the console base followed by the row's link.
            QCOMPARE(actionsOf(window, row + 1)->playButton()->toolTip(),
                     fixture->consoleBase() + message.playLink);
            QCOMPARE(actionsOf(window, row + 1)->deleteButton()->toolTip(),
                     fixture->consoleBase() + message.deleteLink);
        }
        QCOMPARE(UIPhone::openOnVoicemail(nullptr), window.data());
    }

    void noMessage() {
        phone::registerPages(sim(), phone::Variant::NoMessage);
        QVERIFY(openOnVoicemail());
        QTreeWidget* list = messages(window);
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem* only = list->topLevelItem(0);
        QCOMPARE(only->text(0), QStringLiteral("Pas de nouveau message"));
        // The single no-message row spans all columns and is centred.
        QVERIFY(only->isFirstColumnSpanned());
        QCOMPARE(only->textAlignment(0) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    }

    void playOpensTheMessage() {
        QVERIFY(openOnVoicemail());
        // UrlCatcher records the addresses handed to the desktop instead of opening them.
        UrlCatcher catcher;
        QTest::mouseClick(actionsOf(window, 1)->playButton(), Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl played = catcher.urls.first();
        // The play address is the row's link with the current id and idt tokens added.
        QCOMPARE(played.toString(), fixture->consoleBase() + "admin/tel/ecoute.pl?msg=1&id=" +
                                        sim().currentId() + "&idt=" + sim().currentIdt());
        QVERIFY(fixture->drainRequests());
        QCOMPARE(sim().count(phone::kPlayPath), 0); // the desktop plays it, not the session
    }

    void deleteSendsItsLinkThenReloads() {
        QVERIFY(openOnVoicemail());
        const int before = messages(window)->topLevelItemCount();
        QTest::mouseClick(actionsOf(window, 1)->deleteButton(), Qt::LeftButton);
        // Deleting sends the row's link and then reloads the voicemail page, which makes the
        // second request to that path.
        QVERIFY(waitForRequests(phone::kVoicemailPath, 2));
        const auto deleted = requestsTo(sim(), phone::kDeletePath);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().query.value("msg"), QByteArray("1"));
        QTRY_COMPARE(messages(window)->topLevelItemCount(), before - 1);
        // After the reload, the message that was next moves up into row 1.
        QCOMPARE(messages(window)->topLevelItem(1)->text(1), QStringLiteral("0678123456"));
    }

    void failedDeleteIsTold() {
        QVERIFY(openOnVoicemail());
        sim().setFault(phone::kDeletePath, ConsoleSimulator::Fault::NotFound);
        const int rows = messages(window)->topLevelItemCount();
        QTest::mouseClick(actionsOf(window, 1)->deleteButton(), Qt::LeftButton);
        // The alert says the message could not be deleted because the console did not answer.
        QCOMPARE(waitForAlerts(),
                 QStringList{"Le message n'a pas pu être effacé : la console d'Orvane n'a pas "
                             "répondu."});
        QVERIFY(page(window, "pMessagerie")->isEnabled());
        QCOMPARE(messages(window)->topLevelItemCount(), rows);
        QVERIFY(fixture->drainRequests());
        // A failed delete triggers no reload, so the list keeps its rows.
        QCOMPARE(sim().count(phone::kVoicemailPath), 1);
    }

    void notificationSave() {
        QVERIFY(openOnVoicemail());
        edit(window, "leNotification1")->setText(QStringLiteral("jean+vm@example.org"));
        // Index 2 of the third combo goes out as type3=2.
        child<QComboBox>(window, QStringLiteral("cbNotification3"))->setCurrentIndex(2);
        click(window, QStringLiteral("kvMessagerieEnregistrer"));
        QVERIFY(waitForRequests(phone::kVoicemailPath, 2));
        const auto saved = requestsTo(sim(), phone::kVoicemailSubmitPath);
        QCOMPARE(saved.size(), 1);
        // The second address, longer than its field's limit, is still sent whole.
        QVERIFY2(saved.first().rawQuery.startsWith(
                     "type1=1&type2=2&type3=2&type4=0&email1=jean%2Bvm@example.org&"
                     "email2=secretariat.cabinet-dupont@orvane.example&email3=&email4=&notel=0&"
                     "submit=Valider&id="),
                 saved.first().rawQuery.constData());
        QTRY_VERIFY(page(window, "pMessagerie")->isEnabled());
        QCOMPARE(edit(window, "leNotification1")->text(), QStringLiteral("jean+vm@example.org"));
        QCOMPARE(child<QComboBox>(window, QStringLiteral("cbNotification3"))->currentIndex(), 2);
    }

    void keepAMessage() {
        QTemporaryDir folder;
        QString asked;
        // The chooser records the folder it is asked to start from and returns the temporary
        // folder.
        UIPhone::setFolderChooser([&](QWidget*, const QString& start) {
            asked = start;
            return folder.path();
        });
        QVERIFY(openOnVoicemail());
        QTest::mouseClick(actionsOf(window, 1)->keepButton(), Qt::LeftButton);
        // The file is named from the message's stamp and number, as in keptFileNames.
        const QString kept = folder.filePath(QStringLiteral("2024-03-12_14h32_0145678912.wav"));
        const QStringList alerts = waitForAlerts();
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().contains(kept), qPrintable(alerts.first()));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file holds the simulator's audio for message 1, byte for byte.
        QCOMPARE(file.readAll(), phone::messageAudio(1));
        // The chosen folder is stored in the settings for next time.
        QCOMPARE(readSetting(Setting::MessagesPath).toString(), folder.path());

        // Again: a second file beside the first, never over it.
        QTest::mouseClick(actionsOf(window, 1)->keepButton(), Qt::LeftButton);
        QCOMPARE(waitForAlerts().size(), 1);
        // The second call starts from the stored folder.
        QCOMPARE(asked, folder.path());
        // A " (2)" suffix keeps the second file from overwriting the first.
        QVERIFY(
            QFile::exists(folder.filePath(QStringLiteral("2024-03-12_14h32_0145678912 (2).wav"))));
    }

    void keepFailuresAreTold() {
        QTemporaryDir folder;
        UIPhone::setFolderChooser([&](QWidget*, const QString&) { return folder.path(); });
        QVERIFY(openOnVoicemail());
        // The download fails; the alert must come before anything is written to the folder.
        sim().setFault(phone::kPlayPath, ConsoleSimulator::Fault::NotFound);
        QTest::mouseClick(actionsOf(window, 2)->keepButton(), Qt::LeftButton);
        QCOMPARE(waitForAlerts(),
                 QStringList{"Le message n'a pas pu être téléchargé depuis votre messagerie."});
        QVERIFY(QDir(folder.path()).isEmpty());

        sim().setFault(phone::kPlayPath, ConsoleSimulator::Fault::None);
        // The chooser now points to a folder where the test expects the write to fail, which gives
        // the "Impossible d'enregistrer" alert.
        UIPhone::setFolderChooser([](QWidget*, const QString&) { return QStringLiteral("/proc"); });
        QTest::mouseClick(actionsOf(window, 2)->keepButton(), Qt::LeftButton);
        const QStringList alerts = waitForAlerts();
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(QStringLiteral("Impossible d'enregistrer")),
                 qPrintable(alerts.first()));

        // Giving up the folder asks for nothing.
        UIPhone::setFolderChooser([](QWidget*, const QString&) { return QString(); });
        const int asked = sim().count(phone::kPlayPath);
        QTest::mouseClick(actionsOf(window, 2)->keepButton(), Qt::LeftButton);
        QVERIFY(fixture->drainRequests());
        // An empty folder name cancels before any download, so the request count does not change.
        QCOMPARE(sim().count(phone::kPlayPath), asked);
    }

    void directoryByName() {
        QVERIFY(openOnServices());
        // The kvAnnuaire menu button opens the directory page.
        click(window, QStringLiteral("kvAnnuaire"));
        edit(window, "leNom")->setText(QStringLiteral("Dupont-Moreau"));
        edit(window, "leVille")->setText(QStringLiteral("Paris"));
        click(window, QStringLiteral("kvAnnuaireRechercher"));
        QTRY_VERIFY(result(window).contains(QStringLiteral("12, rue de la Paix")));
        QVERIFY(result(window).contains(QStringLiteral("Dupont-Moreau Camille")));
        QVERIFY(child<QWidget>(window, QStringLiteral("pfgResultat"))->isVisible());
        QVERIFY(page(window, "pAnnuaire")->isEnabled());
        const auto searches = requestsTo(sim(), sim::directory::kSearchPath);
        // A search by name goes to the search path, once.
        QCOMPARE(searches.size(), 1);
        // The console's session tokens stay on the console.
        QCOMPARE(searches.first().rawQuery,
                 QByteArray("lname=Dupont-Moreau&fname=&dep=&cp=&town=Paris"));
    }

    void directoryRefusesMissingCriteria() {
        QVERIFY(openOnServices());
        window->showPage(2);
        edit(window, "lePrenom")->setText(QStringLiteral("Jean"));
        edit(window, "leVille")->setText(QStringLiteral("Lyon"));
        // Nine digits are no number, and a first name with a town is not enough for a search by
        // name.
        edit(window, "leNumOrvabox")->setText(QStringLiteral("014567891")); // nine digits
        click(window, QStringLiteral("kvAnnuaireRechercher"));
        // The refusal is reported at once, without waiting for any request.
        QCOMPARE(takeAlerts(), QStringList{kMissingCriteria});
        QVERIFY(fixture->drainRequests());
        QCOMPARE(sim().count(sim::directory::kSearchPath), 0);
        // Neither directory path is asked.
        QCOMPARE(sim().count(sim::directory::kReversePath), 0);
    }

    // Names with markup characters show as written; the server's message too.
    void directoryReverseAndMessages() {
        QVERIFY(openOnServices());
        window->showPage(2);
        // Ten digits choose the reverse lookup; the result shows "&" as plain text, because the
        // answer's fields are escaped before being shown as HTML.
        edit(window, "leNumOrvabox")->setText(QStringLiteral("0388451230"));
        click(window, QStringLiteral("kvAnnuaireRechercher"));
        QTRY_VERIFY(result(window).contains(QString::fromUtf8("Lefèvre & Fils")));
        // For a number with no subscriber, the server's own message is the whole result.
        edit(window, "leNumOrvabox")->setText(QStringLiteral("0100000000"));
        click(window, QStringLiteral("kvAnnuaireRechercher"));
        QTRY_COMPARE(result(window).trimmed(),
                     QString::fromUtf8("Aucun abonné ne correspond à votre recherche."));
    }

    void directoryUsableAgainAfterAnError() {
        QVERIFY(openOnServices());
        window->showPage(2);
        sim().setFault(sim::directory::kReversePath, ConsoleSimulator::Fault::NotFound);
        edit(window, "leNumOrvabox")->setText(QStringLiteral("0145678912"));
        click(window, QStringLiteral("kvAnnuaireRechercher"));
        // A failed reverse lookup raises one alert and leaves the directory page enabled.
        QCOMPARE(waitForAlerts(), QStringList{"Une erreur est apparu a la récéption du resultat"});
        QVERIFY(page(window, "pAnnuaire")->isEnabled());
        sim().setFault(sim::directory::kReversePath, ConsoleSimulator::Fault::None);
        click(window, QStringLiteral("kvAnnuaireRechercher"));
        // Once the fault is cleared, the same search succeeds, so the error left no blocking state
        // behind.
        QTRY_VERIFY(result(window).contains(QStringLiteral("Dupont-Moreau Camille")));
    }

    // A click on a caller's number looks it up in the directory.
    void whoCalled() {
        QVERIFY(openOnVoicemail());
        QTreeWidget* list = messages(window);
        // Row 3 is a hidden caller; clicking its number column stays on the voicemail page.
        QTreeWidgetItem* hidden = list->topLevelItem(3);
        QCOMPARE(hidden->text(1), QStringLiteral("Numéro masqué"));
        emit list->itemClicked(hidden, 1);
        QCOMPARE(window->findChild<QStackedWidget*>(QStringLiteral("swRight"))->currentIndex(), 1);

        // Clicking a real number switches to the directory page, fills in the number and runs the
        // reverse lookup.
        emit list->itemClicked(list->topLevelItem(2), 1);
        QCOMPARE(window->findChild<QStackedWidget*>(QStringLiteral("swRight"))->currentIndex(), 2);
        QCOMPARE(edit(window, "leNumOrvabox")->text(), QStringLiteral("0678123456"));
        QTRY_VERIFY(result(window).contains(QStringLiteral("Garage Dupont; pièces & services")));
    }

    void openedFromTheMainWindow() {
        UIMain main;
        // The main window's kvPhone button opens the telephony window as its child.
        click(&main, QStringLiteral("kvPhone"));
        window = UIPhone::instance(nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->parentWidget(), &main);
        window->hide();
        for (QAction* action : main.trayMenu()->actions()) {
            // The tray menu entry "Téléphonie" shows the same window again after it has been
            // hidden.
            if (action->text() == QStringLiteral("Téléphonie"))
                action->trigger();
        }
        QVERIFY(window->isVisible());
        QCOMPARE(UIPhone::instance(nullptr), window.data());
    }
};

// QTEST_MAIN creates a QApplication here because the tests drive widgets.
QTEST_MAIN(tst_UIPhone)
#include "tst_uiphone.moc"
