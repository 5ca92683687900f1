/*
 * Tests ThreadKivanoInformations against the simulator that NotifyFixture starts. A test loads a
 * notice file or voicemail page into the simulator, writes switches and stored versions into
 * settings, builds a poller on the fixture's manual clock and session owner, and asks for a fetch.
 * It then waits with drain until the session has answered, and checks the emitted signals with
 * QSignalSpy and the settings left behind. The last two tests run the poller as a thread through
 * ThreadRegistry, checking its cycle order, wake-up and shutdown.
 */
#include "accounts.h"
#include "backgroundthread.h"
#include "notifyfixture.h"
#include "notifypages.h"
#include "phttprequest.h"
#include "settings.h"
#include "threadkivanoinformations.h"
#include "threadregistry.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using sim::notify::NoticeFileBuilder;

namespace {

// Waits until every request queued so far has been answered: the session serves them in
// order, so a marker request queued last marks the end.
bool drain(pHttpRequest* session, const QUrl& marker) {
    // The spy exists before the marker is queued, so that request's finish cannot be missed.
    QSignalSpy finished(session, &pHttpRequest::customRequestFinished);
    // A request with no receiver; only its id is kept, to be matched in the spy.
    const int id =
        session->request(nullptr, nullptr, marker, QStringLiteral("GET"), ReplyKind::Bytes);
    // Polls the spy for up to 10 s for a finished call whose first argument is the marker's id. It
    // returns false on timeout, and the callers wrap it in QVERIFY.
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& call : std::as_const(finished)) {
                if (call.at(0).toInt() == id)
                    return true;
            }
            return false;
        },
        10000);
}

// Fractions and negatives are allowed: 0.5 goes 43 200 s back, to 10 May 00:00, and -1 goes a day
// forward, to 11 May 12:00.
QDateTime daysAgo(double days) {
    return NotifyFixture::now().addSecs(qint64(-days * 86400));
}

} // namespace

class TestInformationsPoller : public QObject {
    Q_OBJECT

private:
    static bool fetch(NotifyFixture& fixture, ThreadKivanoInformations& poller) {
        // One marker is enough here, since the notice file is a single request.
        poller.requestInformationsFile();
        return drain(fixture.session(),
                     fixture.simulator().makerBase().resolved(QUrl("first.php")));
    }
    static bool checkVoicemail(NotifyFixture& fixture, ThreadKivanoInformations& poller) {
        poller.requestMessagesFile();
        // The page request follows the login reply; two markers let it through.
        return drain(fixture.session(),
                     fixture.simulator().makerBase().resolved(QUrl("first.php"))) &&
               drain(fixture.session(),
                     fixture.simulator().makerBase().resolved(QUrl("first.php")));
    }

private slots:
    // A row gives the notice file, the switch, the version stored beforehand (invalid means none),
    // whether orvaboxUpdate is expected, and the version stored afterwards.
    void datedNotices_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QDateTime>("storedAfter");
        const QDateTime yesterday = daysAgo(1);
        const QDateTime fiveDays = daysAgo(5);
        const QString message = sim::notify::awkwardMessage();
        QTest::newRow("fresh")
            << NoticeFileBuilder().dated("MAJORVABOX", 3, yesterday, message).bytes() << true
            << QDateTime() << true << yesterday;
        // Five days back is 5 May 12:00. The rows expect a 3-day notice to be past by now (10 May)
        // and a 7-day one to still count. Either way the date is stored.
        QTest::newRow("5 days old, valid 3")
            << NoticeFileBuilder().dated("MAJORVABOX", 3, fiveDays, message).bytes() << true
            << QDateTime() << false << fiveDays;
        QTest::newRow("5 days old, valid 7")
            << NoticeFileBuilder().dated("MAJORVABOX", 7, fiveDays, message).bytes() << true
            << QDateTime() << true << fiveDays;
        // Switched off: no signal, yet the date is still stored as seen.
        QTest::newRow("switched off")
            << NoticeFileBuilder().dated("MAJORVABOX", 3, yesterday, message).bytes() << false
            << QDateTime() << false << yesterday;
        QTest::newRow("seen")
            << NoticeFileBuilder().dated("MAJORVABOX", 3, yesterday, message).bytes() << true
            << yesterday << false << yesterday;
        // A notice dated in the future is neither announced nor stored, and the earlier stored
        // date stays.
        QTest::newRow("future")
            << NoticeFileBuilder().dated("MAJORVABOX", 3, daysAgo(-1), message).bytes() << true
            << fiveDays << false << fiveDays;
        QTest::newRow("bad date keeps the stored one")
            << QByteArray("[MAJORVABOX]\nValidite=3\nVersion=2024-13-45 10:00\nMessage=x\n") << true
            << fiveDays << false << fiveDays;
        QTest::newRow("no group") << QByteArray("[AUTRE]\nX=1\n") << true << fiveDays << false
                                  << fiveDays;
    }

    // setPromovaShow ends the advertisement phase first. Otherwise the first fetch would serve
    // only the advertisement and no notices.
    void datedNotices() {
        QFETCH(QByteArray, file);
        QFETCH(bool, enabled);
        QFETCH(QDateTime, stored);
        QFETCH(bool, announced);
        QFETCH(QDateTime, storedAfter);
        NotifyFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.setNotices(file);
        writeSetting(Setting::NotifyOrvaBox, enabled);
        if (stored.isValid())
            writeSetting(Setting::VersionOrvaBox, stored);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        poller.setPromovaShow();
        QSignalSpy orvabox(&poller, &ThreadKivanoInformations::orvaboxUpdate);
        QVERIFY(fetch(fixture, poller));
        QCOMPARE(orvabox.count(), announced ? 1 : 0);
        if (announced) {
            // Argument 1 carries the notice date and argument 2 the message, which must come
            // through unchanged.
            QCOMPARE(orvabox.at(0).at(1).toDateTime(), storedAfter);
            QCOMPARE(orvabox.at(0).at(2).toString(), sim::notify::awkwardMessage());
        }
        // The stored version must equal storedAfter in every row, whether or not anything was
        // announced.
        QCOMPARE(readSetting(Setting::VersionOrvaBox).toDateTime(), storedAfter);
    }

    void eachKindHasItsSignalAndSwitch() {
        NotifyFixture fixture;
        const QDateTime date = daysAgo(0.5);
        fixture.setNotices(NoticeFileBuilder()
                               .dated("MAJORVABOX", 3, date, "box")
                               .dated("ACTUORVANE", 3, date, "news")
                               .dated("MSGEQUIPE", 3, date, "team")
                               .bytes());
        // Only news is switched off, so it gets no signal, but its date is still stored below.
        writeSetting(Setting::NotifyActuality, false);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        poller.setPromovaShow();
        QSignalSpy box(&poller, &ThreadKivanoInformations::orvaboxUpdate);
        QSignalSpy news(&poller, &ThreadKivanoInformations::orvaneActualityUpdate);
        QSignalSpy team(&poller, &ThreadKivanoInformations::teamMessageUpdate);
        QVERIFY(fetch(fixture, poller));
        QCOMPARE(box.count(), 1);
        QCOMPARE(news.count(), 0);
        QCOMPARE(team.count(), 1);
        QCOMPARE(team.at(0).at(2).toString(), QStringLiteral("team"));
        QCOMPARE(readSetting(Setting::VersionActuality).toDateTime(), date);

        // Each notice is considered once.
        QVERIFY(fetch(fixture, poller));
        QCOMPARE(box.count() + team.count(), 2);
    }

    // A row gives the announced version and URL, the NotifyKivano switch, the URL expected in
    // programUpdating and the text expected in programUpdate. The rows expect 4.1 and 10.0 to be
    // newer than the program and 3.9 not.
    void programVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("askFirst");
        QTest::addColumn<QString>("updating"); // empty: not offered
        QTest::addColumn<QString>("message");
        QTest::newRow("4.1, automatic") << "4.1"
                                        << "http://m/kivano%1" << false << "http://m/kivano%1"
                                        << "";
        QTest::newRow("10.0 is newer") << "10.0"
                                       << "http://m/k%1" << false << "http://m/k%1"
                                       << "";
        QTest::newRow("3.9 is not") << "3.9"
                                    << "http://m/k%1" << false << ""
                                    << "";
        // When asking first, the template's %1 receives the URL as given, even when the URL itself
        // contains %1.
        QTest::newRow("asked first") << "4.1"
                                     << "http://m/k%1" << true << ""
                                     << "Nouvelle version : <a href=\"http://m/k%1\">ici</a>";
        QTest::newRow("url without %1") << "4.1"
                                        << "http://m/kivano" << true << ""
                                        << "Nouvelle version : <a href=\"http://m/kivano\">ici</a>";
    }

    void programVersion() {
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(bool, askFirst);
        QFETCH(QString, updating);
        QFETCH(QString, message);
        NotifyFixture fixture;
        fixture.setNotices(NoticeFileBuilder()
                               .program(version, url, "Nouvelle version : <a href=\"%1\">ici</a>")
                               .bytes());
        writeSetting(Setting::NotifyKivano, askFirst);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        poller.setPromovaShow();
        QSignalSpy automatic(&poller, &ThreadKivanoInformations::programUpdating);
        QSignalSpy asking(&poller, &ThreadKivanoInformations::programUpdate);
        QSignalSpy announced(&poller, &ThreadKivanoInformations::programVersionAnnounced);
        QVERIFY(fetch(fixture, poller));
        QCOMPARE(automatic.count(), updating.isEmpty() ? 0 : 1);
        if (!updating.isEmpty()) {
            // An automatic update carries -1 as its first argument and the URL as its third.
            QCOMPARE(automatic.at(0).at(0).toInt(), -1);
            QCOMPARE(automatic.at(0).at(2).toString(), updating);
        }
        QCOMPARE(asking.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(asking.at(0).at(2).toString(), message);
        QCOMPARE(announced.count(), automatic.count() + asking.count());
        // Stored only once installed or refused: a failed update is offered again.
        QVERIFY(readSetting(Setting::VersionKivano).toString().isEmpty());
        const int offered = announced.count();
        // The version is not stored after an offer, so a second fetch announces it again and
        // doubles the count.
        QVERIFY(fetch(fixture, poller));
        QCOMPARE(announced.count(), 2 * offered);
    }

    void advertisementPhase_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("phaseOver");
        const QDateTime today = daysAgo(0.1);
        // Each file holds one advertisement followed by a fresh team message, to check that the
        // first fetch does not deliver the message.
        const auto ad = [](qint64 validity, const QDateTime& date) {
            return NoticeFileBuilder()
                .advertisement(validity, date, "http://m/promova/index.html", "400x400")
                .dated("MSGEQUIPE", 3, daysAgo(0.1), "team")
                .bytes();
        };
        // "today" is 0.1 day, or 8 640 s, before now, at 09:36. The advertisement is due when it
        // is current and not yet stored as seen.
        QTest::newRow("due") << ad(3, today) << QDateTime() << true << false;
        QTest::newRow("seen") << ad(3, today) << today << false << true;
        QTest::newRow("expired") << ad(3, daysAgo(5)) << QDateTime() << false << true;
        QTest::newRow("future") << ad(3, daysAgo(-2)) << QDateTime() << false << true;
        // phaseOver is false only in the "due" row, where the shown advertisement keeps the phase
        // open.
        QTest::newRow("none") << QByteArray() << QDateTime() << false << true;
    }

    void advertisementPhase() {
        QFETCH(QByteArray, file);
        QFETCH(QDateTime, stored);
        QFETCH(bool, announced);
        QFETCH(bool, phaseOver);
        NotifyFixture fixture;
        fixture.setNotices(file);
        if (stored.isValid())
            writeSetting(Setting::VersionAnnonce, stored);
        // No setPromovaShow here, so the poller starts in its advertisement phase.
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        QSignalSpy annonce(&poller, &ThreadKivanoInformations::kivanoAnnonce);
        QSignalSpy team(&poller, &ThreadKivanoInformations::teamMessageUpdate);
        QVERIFY(fetch(fixture, poller));
        QCOMPARE(annonce.count(), announced ? 1 : 0);
        if (announced) {
            // The arguments read back are the validity, the page URL and the size text, at indices
            // 0, 2 and 3.
            QCOMPARE(annonce.at(0).at(0).toInt(), 3);
            QCOMPARE(annonce.at(0).at(2).toString(), QStringLiteral("http://m/promova/index.html"));
            QCOMPARE(annonce.at(0).at(3).toString(), QStringLiteral("400x400"));
            QVERIFY(readSetting(Setting::VersionAnnonce).toDateTime().isValid());
        }
        QCOMPARE(poller.promovaShown(), phaseOver);
        QCOMPARE(team.count(), 0); // the first fetch serves only the advertisement
    }

    void failedFirstFetchEndsTheAdvertisementPhase() {
        NotifyFixture fixture;
        // A 404 on the notice file must still end the advertisement phase.
        fixture.simulator().setFault(sim::notify::kNoticePath, ConsoleSimulator::Fault::NotFound);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        QVERIFY(fetch(fixture, poller));
        QVERIFY(poller.promovaShown());
    }

    void voicemail_data() {
        QTest::addColumn<QByteArray>("page");
        // A count of -1 means newMessages is not emitted at all.
        QTest::addColumn<int>("count"); // -1: nothing emitted
        QTest::newRow("none") << sim::notify::voicemailPage(0) << 0;
        QTest::newRow("two") << sim::notify::voicemailPage(2) << 2;
        QTest::newRow("no table") << sim::notify::voicemailPageWithoutTable() << -1;
        QTest::newRow("/dev/zero") << QByteArray("<img src=\"/dev/zero\">") << -1;
    }

    void voicemail() {
        QFETCH(QByteArray, page);
        QFETCH(int, count);
        NotifyFixture fixture;
        fixture.simulator().setConsolePage(sim::notify::kVoicemailPath, page);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        QSignalSpy messages(&poller, &ThreadKivanoInformations::newMessages);
        QSignalSpy alerts(&poller, &ThreadKivanoInformations::alert);
        QVERIFY(checkVoicemail(fixture, poller));
        // Each check requests the voicemail page exactly once.
        QCOMPARE(fixture.simulator().count(sim::notify::kVoicemailPath), 1);
        QCOMPARE(messages.count(), count < 0 ? 0 : 1);
        if (count >= 0)
            QCOMPARE(messages.at(0).at(0).toInt(), count);
        QCOMPARE(alerts.count(), 0);
    }

    void voicemailFailures_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("pageMissing");
        QTest::addColumn<QString>("alert");
        // A wrong password and a missing page each raise exactly one alert, each with its own
        // message.
        QTest::newRow("login refused") << "faux" << false
                                       << "Impossible de vous identifiez sur orvane, verification "
                                          "du repondeur impossible.";
        QTest::newRow("page missing")
            << "demo" << true << "Impossible de verifier votre repondeur.";
    }

    void voicemailFailures() {
        QFETCH(QString, password);
        QFETCH(bool, pageMissing);
        QFETCH(QString, alert);
        NotifyFixture fixture;
        writeSetting(Setting::IdentifyPassword, scramble(password));
        if (pageMissing)
            fixture.simulator().setFault(sim::notify::kVoicemailPath,
                                         ConsoleSimulator::Fault::NotFound);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        QSignalSpy alerts(&poller, &ThreadKivanoInformations::alert);
        QVERIFY(checkVoicemail(fixture, poller));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.at(0).at(0).toString(), alert);
    }

    void noVoicemailLoginWithoutIdentityOrSwitch_data() {
        QTest::addColumn<bool>("identity");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no identity") << false << true;
        QTest::newRow("switched off") << true << false;
    }

    void noVoicemailLoginWithoutIdentityOrSwitch() {
        QFETCH(bool, identity);
        QFETCH(bool, enabled);
        NotifyFixture fixture;
        // Blanking the password removes the identity; the rows expect neither a login request nor
        // an alert.
        if (!identity)
            writeSetting(Setting::IdentifyPassword, QString());
        writeSetting(Setting::NotifyRepondeur, enabled);
        ThreadKivanoInformations poller({}, fixture.clock());
        poller.setSessionOwner(fixture.sessionOwner());
        QSignalSpy alerts(&poller, &ThreadKivanoInformations::alert);
        QVERIFY(checkVoicemail(fixture, poller));
        QCOMPARE(fixture.simulator().count("login/login.pl"), 0);
        QCOMPARE(alerts.count(), 0);
    }

    void threadWaitsForTheAdvertisementThenCycles() {
        NotifyFixture fixture;
        fixture.setNotices(NoticeFileBuilder()
                               .advertisement(3, daysAgo(0.1), "http://m/p.html", "400x400")
                               .bytes());
        // On the heap because ThreadRegistry::deleteAll deletes the threads it holds.
        auto* poller = new ThreadKivanoInformations({20, 60000}, fixture.clock());
        poller->setSessionOwner(fixture.sessionOwner());
        QSignalSpy annonce(poller, &ThreadKivanoInformations::kivanoAnnonce);
        // Requests and ended waits reach this thread in the order the poller sent them.
        int asked = 0;
        int waited = 0;
        QObject counters; // goes first, with whatever is still queued for it
        connect(poller, &ThreadKivanoInformations::requestInformations, &counters,
                [&] { ++asked; });
        connect(poller, &ThreadKivanoInformations::requestMessages, &counters, [&] { ++asked; });
        connect(poller, &BackgroundThread::waitEnded, &counters, [&] { ++waited; });
        ThreadRegistry::registerThread(poller);
        ThreadRegistry::registerThread(poller); // no duplicates
        // Registering the same thread twice keeps a single entry.
        QCOMPARE(ThreadRegistry::threads().size(), 1);
        ThreadRegistry::startAll();
        // The advertisement is announced once; the thread then keeps waiting on it.
        QTRY_COMPARE(annonce.count(), 1);
        // Many advertisement waits pass without a request.
        QTRY_VERIFY(waited >= 10);
        // Only the first notice request goes out during the advertisement phase; no voicemail
        // check.
        QCOMPARE(asked, 1);
        QCOMPARE(fixture.simulator().count(sim::notify::kNoticePath), 1);
        QCOMPARE(fixture.simulator().count(sim::notify::kVoicemailPath), 0);

        // Ending the phase lets the regular cycle run: a second notice fetch and the first
        // voicemail check.
        poller->setPromovaShow();
        QTRY_COMPARE(fixture.simulator().count(sim::notify::kNoticePath), 2);
        QTRY_COMPARE(fixture.simulator().count(sim::notify::kVoicemailPath), 1);
        ThreadRegistry::wakeAll(); // "Vérifier maintenant"
        // Waking every thread cuts the long wait short, so a third notice fetch follows without
        // waiting it out.
        QTRY_COMPARE(fixture.simulator().count(sim::notify::kNoticePath), 3);
        ThreadRegistry::deleteAll();
        QVERIFY(ThreadRegistry::threads().isEmpty());
    }

    void stopDuringAWaitReturnsWithEveryThreadFinished() {
        NotifyFixture fixture;
        // Both intervals are 3 600 000 ms, an hour, so shutting down has to interrupt a wait.
        auto* poller = new ThreadKivanoInformations({3600000, 3600000}, fixture.clock());
        poller->setSessionOwner(fixture.sessionOwner());
        QPointer<ThreadKivanoInformations> guard(poller);
        ThreadRegistry::registerThread(poller);
        ThreadRegistry::startAll();
        // No advertisement: the cycle runs at once, then waits an hour.
        QTRY_COMPARE(fixture.simulator().count(sim::notify::kNoticePath), 2);
        QElapsedTimer timer;
        timer.start();
        ThreadRegistry::deleteAll();
        // deleteAll must stop and delete the poller well under the hour wait; the guard checks the
        // deletion.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(guard.isNull());
        QVERIFY(ThreadRegistry::threads().isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, since the fixture scans top-level UIAlert windows.
QTEST_MAIN(TestInformationsPoller)
#include "tst_informationspoller.moc"
