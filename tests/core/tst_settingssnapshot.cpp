/*
 * Checks that readMailCheckSettings returns a detached copy of the stored mail-check settings and
 * accounts, that called from another thread it only warns and returns a default value, and that
 * SnapshotSlot gives a worker only whole published copies while the GUI thread keeps republishing.
 * Each case opens with a TestHome before it writes any setting or account.
 */
#include "accounts.h"
#include "settings.h"
#include "settingssnapshot.h"
#include "testhome.h"

#include <QAtomicInt>
#include <QTest>
#include <QThread>

// What a worker thread gets instead of the settings store: a plain copy made on the GUI thread.
class TestSettingsSnapshot : public QObject {
    Q_OBJECT

private:
    // For generation 7, accounts a, b and c are saved one after another, each with the server text
    // gen-7; the worker case then checks that every copy it takes has three accounts sharing one
    // such text.
    static void storeGeneration(int generation) {
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            saveMailAccount(name, QStringLiteral("pw"), QStringLiteral("gen-%1").arg(generation));
    }

private slots:
    void readsWhatIsStoredAndKeepsIt() {
        TestHome home;
        saveMailAccount(QStringLiteral("camille@orvane.example"), QStringLiteral("s3cret"),
                        QStringLiteral("imap"));
        // NotifyEmails is what the snapshot reports as enabled, as the compares below show.
        writeSetting(Setting::NotifyEmails, false);
        writeSetting(Setting::ImapHost, QStringLiteral("imap.test"));
        writeSetting(Setting::ImapPort, 1143);
        const MailCheckSettings snapshot = readMailCheckSettings();
        QCOMPARE(snapshot.enabled, false);
        QCOMPARE(snapshot.imapHost, QStringLiteral("imap.test"));
        QCOMPARE(snapshot.imapPort, 1143);
        QCOMPARE(snapshot.accounts.size(), 1);
        QCOMPARE(snapshot.accounts.first().password, QStringLiteral("s3cret"));

        // Changing the store after the read must leave the earlier snapshot untouched, while fresh
        // reads see zero accounts and enabled back to true.
        removeMailAccount(QStringLiteral("camille@orvane.example"));
        writeSetting(Setting::NotifyEmails, true);
        QCOMPARE(snapshot.accounts.size(), 1); // a copy, not a view of the store
        QCOMPARE(readMailCheckSettings().accounts.size(), 0);
        QCOMPARE(readMailCheckSettings().enabled, true);
    }

    void nothingIsReadOffTheGuiThread() {
        TestHome home;
        saveMailAccount(QStringLiteral("camille"), QStringLiteral("pw"), QStringLiteral("imap"));
        writeSetting(Setting::NotifyEmails, true);
        // ignoreMessage silences this warning and also fails the case if it never appears.
        QTest::ignoreMessage(QtWarningMsg,
                             "Mail check settings asked for off the GUI thread: nothing read");
        MailCheckSettings seen;
        // seen starts away from the default, so the final compare proves the worker overwrote it
        // with a default value.
        seen.enabled = true;
        std::unique_ptr<QThread> worker(
            QThread::create([&seen] { seen = readMailCheckSettings(); }));
        worker->start();
        // A worker still running after 10 s fails here, before seen is compared.
        QVERIFY(worker->wait(10000));
        QCOMPARE(seen, MailCheckSettings());
    }

    // The GUI thread rewrites the list and publishes after each generation while a worker
    // takes copies: every copy is one whole generation.
    void aWorkerSeesWholeGenerations() {
        TestHome home;
        storeGeneration(0);
        // The slot starts with generation 0, so the worker's first copy already has three
        // accounts.
        SnapshotSlot<MailCheckSettings> slot(readMailCheckSettings());
        const QString last = QStringLiteral("gen-200");
        // torn is atomic because the worker sets it while the GUI thread runs; copies is a plain
        // int, read only after the join.
        QAtomicInt torn;
        int copies = 0;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (bool done = false; !done;) {
                const MailCheckSettings copy = slot.current();
                ++copies;
                if (copy.accounts.size() != 3)
                    torn.storeRelease(1);
                for (const MailAccount& account : copy.accounts) {
                    if (account.server != copy.accounts.first().server)
                        torn.storeRelease(1);
                }
                // The worker stops on the last generation; an empty list also ends it, so a slot
                // that lost its accounts cannot keep it looping.
                done = copy.accounts.isEmpty() || copy.accounts.first().server == last;
            }
        }));
        worker->start();
        for (int generation = 1; generation <= 200; ++generation) {
            storeGeneration(generation);
            // Each publish follows all three saves, so every published copy holds a single
            // generation.
            slot.publish(readMailCheckSettings());
        }
        QVERIFY(worker->wait(10000));
        QVERIFY(copies > 0);
        QCOMPARE(torn.loadAcquire(), 0);
        QCOMPARE(slot.current().accounts.first().server, QStringLiteral("gen-200"));
    }
};

// The cases run on the main thread with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestSettingsSnapshot)
#include "tst_settingssnapshot.moc"
