/*
 * Tests the stored accounts and passwords: the account lists kept as QSettings arrays, their
 * case-insensitive lookup, selection and removal, the proxy settings, and the scrambled form of
 * passwords on disk. Each test builds its own TestHome, and checks on what the file holds call
 * Options::instance()->sync() and TestHome::reloadOptions so values are read back from disk. The
 * restart test goes further and runs the password probe twice as separate processes pointed at the
 * same home through HOME.
 */
#include "accounts.h"
#include "options.h"
#include "settings.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

class TestAccounts : public QObject {
    Q_OBJECT

private:
    // Stores the whole list in one call, replacing what was there, as
    // storingTheListReplacesItWhole shows.
    static void addOrvaneAccounts(const QList<OrvaneAccount>& accounts) {
        storeOrvaneAccounts(accounts);
    }
    // Same form the probe's fromHex reads: the string's UTF-16 code units in host byte order, as
    // hex, so any code unit, lone surrogates included, crosses the command line unchanged.
    static QString hex(const QString& text) {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2).toHex());
    }
    // Runs the probe in its own process on the home; its standard output, or nothing when it
    // failed.
    static std::optional<QByteArray> probe(const TestHome& home, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Setting HOME to the test home makes the probe's settings land under that home.
        environment.insert(QStringLiteral("HOME"), home.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KIVANO_PASSWORD_PROBE), arguments);
        // A timeout after 30 seconds, a crash or a nonzero exit all give nullopt; the probe exits
        // with 1 when QSettings reports an error after sync, and with 2 on an unknown command.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }
    static QStringList names(const QList<MailAccount>& accounts) {
        QStringList result;
        for (const MailAccount& account : accounts)
            result << account.userName + u'/' + account.password + u'/' + account.server;
        return result;
    }

private slots:
    void scrambleIsItsOwnInverse_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("motdepasse123");
        QTest::newRow("accents") << QStringLiteral("éàü€");
        QTest::newRow("controls") << QString::fromUtf16(u"\u0000\u0001\u001f");
        QTest::newRow("surrogates") << QString::fromUtf16(u"\U0001F600");
        QTest::newRow("edges") << QString::fromUtf16(u"\u0020\uffff\u0021\ufffe");
    }

    void scrambleIsItsOwnInverse() {
        QFETCH(QString, text);
        QCOMPARE(scramble(scramble(text)), text);
        // Scrambling maps each code unit to one code unit, so the length is kept.
        QCOMPARE(scramble(text).size(), text.size());
    }

    void scrambleValues() {
        // The expected values fit c → 0x1F − c modulo 0x10000 for c from 0x20 up, with code units
        // below 0x20 kept: 0x41 gives −0x22, that is 0xFFDE.
        QCOMPARE(scramble(QString::fromUtf16(u"\u0000\u001f\u0020\u0021\u0041")),
                 QString::fromUtf16(u"\u0000\u001f\uffff\ufffe\uffde"));
    }

    void passwordsSurviveARestart_data() {
        QTest::addColumn<QString>("password");
        QString scrambledToSurrogates; // every character scramble turns into a lone surrogate
        // By that same mapping 0x2020 gives 0xDFFF and 0x281F gives 0xD800, so the whole range
        // lands in the surrogate block.
        for (char16_t c = 0x2020; c <= 0x281F; ++c)
            scrambledToSurrogates += QChar(c);
        QTest::newRow("ascii with blanks and quotes") << QStringLiteral(" a\"b'c;d,e=f\\ ");
        QTest::newRow("accents") << QStringLiteral("éàüçÉ");
        QTest::newRow("euro") << QStringLiteral("€uro");
        QTest::newRow("dagger trade mark per mille arrow") << QStringLiteral("a†b™c‰d→");
        QTest::newRow("all of U+2020 to U+281F") << scrambledToSurrogates;
        // Ġ is U+0120, and 0x1F − 0x120 = −0x101, that is U+FEFF.
        QTest::newRow("scrambled to a leading byte-order mark") << QStringLiteral("Ġx");
        QTest::newRow("emoji") << QString::fromUtf16(u"\U0001F600 ok");
        QTest::newRow("controls") << QString::fromUtf16(u"\u0001a\u001f");
    }

    // Written by one process, read by another: a process reading its own writes sees what
    // QSettings keeps in memory, not what the file holds.
    void passwordsSurviveARestart() {
        QFETCH(QString, password);
        TestHome home;
        const QString other = QStringLiteral("plain");
        // The first password goes to mailbox m1 and to the proxy, "plain" to m2, so the read-back
        // expects password, plain, password.
        QVERIFY(probe(home, {QStringLiteral("write"), hex(password), hex(other)}));
        const std::optional<QByteArray> read = probe(home, {QStringLiteral("read")});
        QVERIFY(read);
        QCOMPARE(QString::fromLatin1(*read).split(u'\n', Qt::SkipEmptyParts),
                 QStringList({hex(password), hex(other), hex(password)}));
    }

    void passwordsKeepTheirStoredForm() {
        TestHome home;
        // Files written before keep being read: a scrambled string stays a scrambled string.
        QVERIFY(QDir().mkpath(home.dataPath()));
        QFile file(home.iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The entry is written by hand in QSettings array form, indices from 1 plus a size key,
        // with the scrambled text as UTF-8.
        file.write("[MailAccounts]\n1\\UserName=old\n1\\Password=" +
                   scramble(QStringLiteral("vieux mot")).toUtf8() + "\n1\\Server=s\nsize=1\n");
        file.close();
        // Reloaded so mailAccounts reads the hand-written file, not settings held in memory.
        TestHome::reloadOptions();
        QCOMPARE(mailAccounts().first().password, QStringLiteral("vieux mot"));

        // "é a" scrambles to 0xFF36, 0xFFFF, 0xFFBE, none a surrogate, and is kept as the
        // scrambled string; "€" (U+20AC) scrambles to the lone surrogate U+DF73 and is kept as
        // bytes.
        QCOMPARE(storedPassword(QStringLiteral("é a")), QVariant(scramble(QStringLiteral("é a"))));
        const QVariant euro = storedPassword(QStringLiteral("€"));
        QCOMPARE(euro.typeId(), int(QMetaType::QByteArray));
        QCOMPARE(euro.toByteArray(), QByteArray("c98=")); // U+DF73 little-endian, base64
        QCOMPARE(passwordFromStore(euro), QStringLiteral("€"));
        // An empty variant reads back as a null string.
        QCOMPARE(passwordFromStore(QVariant()), QString());
    }

    void passwordsAreStoredScrambled() {
        TestHome home;
        saveMailAccount(QStringLiteral("camille"), QStringLiteral("secret"),
                        QStringLiteral("imap"));
        // The test scrambles the proxy password itself before writeSetting, while the probe passes
        // it through storedPassword.
        writeSetting(Setting::ProxyPassword, scramble(QStringLiteral("proxypw")));
        Options::instance()->sync();
        QFile file(home.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray disk = file.readAll();
        // Only the typed text is searched for, so this shows the passwords are not written as
        // typed, whatever form they take on disk.
        QVERIFY(!disk.contains("secret"));
        QVERIFY(!disk.contains("proxypw"));
        TestHome::reloadOptions();
        QCOMPARE(mailAccounts().first().password, QStringLiteral("secret"));
        QCOMPARE(proxySettings().password, QStringLiteral("proxypw"));
    }

    void storingTheListReplacesItWhole() {
        TestHome home;
        storeOrvaneAccounts({{QStringLiteral("a"), QStringLiteral("pw-a"), 0},
                             {QStringLiteral("b"), QStringLiteral("pw-b"), 2},
                             {QStringLiteral("c"), QStringLiteral("pw-c"), 3}});
        storeOrvaneAccounts({{QStringLiteral("c"), QStringLiteral("pw-c2"), 1}});
        setCurrentIdentity({QStringLiteral("c"), QStringLiteral("pw-c2"), 1});
        Options::instance()->sync();
        TestHome::reloadOptions();
        QCOMPARE(orvaneAccountNames(), QStringList{"c"});
        QCOMPARE(orvaneAccounts().first().password, QStringLiteral("pw-c2"));
        QCOMPARE(orvaneAccounts().first().connexion, 1);
        QCOMPARE(currentIdentity().userName, QStringLiteral("c"));
        QCOMPARE(currentIdentity().password, QStringLiteral("pw-c2"));
        QFile file(home.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray disk = file.readAll();
        QVERIFY(disk.contains("UserName=c"));
        QVERIFY(!disk.contains("UserName=a"));
        QVERIFY(!disk.contains("UserName=b"));
        QVERIFY(!disk.contains("\\2\\"));
        QVERIFY(!disk.contains("\\3\\"));
    }

    void proxyDefaults() {
        TestHome home;
        const ProxySettings proxy = proxySettings();
        QCOMPARE(proxy.enabled, false);
        QCOMPARE(proxy.host, QString());
        // 3128 is the port a fresh home gives when nothing is stored.
        QCOMPARE(proxy.port, 3128);
        QCOMPARE(proxy.login, QString());
    }

    void lookUpIgnoresCase() {
        TestHome home;
        addOrvaneAccounts({{QStringLiteral("camille"), QStringLiteral("a"), 1},
                           {QStringLiteral("Dominique"), QStringLiteral("b"), 2}});
        // Lookup returns the 0-based position, or -1 for a name not stored; names keep the case
        // they were stored with.
        QCOMPARE(findOrvaneAccount(QStringLiteral("CAMILLE")), 0);
        QCOMPARE(findOrvaneAccount(QStringLiteral("dominique")), 1);
        QCOMPARE(findOrvaneAccount(QStringLiteral("personne")), -1);
        QCOMPARE(orvaneAccountNames(),
                 QStringList({QStringLiteral("camille"), QStringLiteral("Dominique")}));
    }

    void duplicateNamesInOtherCaseFindTheFirst() {
        TestHome home;
        addOrvaneAccounts({{QStringLiteral("Camille"), QStringLiteral("a"), 1},
                           {QStringLiteral("CAMILLE"), QStringLiteral("b"), 2}});
        // With two names that differ only in case, find, select and remove all act on the first.
        QCOMPARE(findOrvaneAccount(QStringLiteral("camille")), 0);
        selectOrvaneAccount(QStringLiteral("camille"));
        QCOMPARE(currentIdentity().password, QStringLiteral("a"));
        removeOrvaneAccount(QStringLiteral("camille"));
        QCOMPARE(orvaneAccountNames(), QStringList({QStringLiteral("CAMILLE")}));
    }

    void selectCopiesTheElement() {
        TestHome home;
        addOrvaneAccounts({{QStringLiteral("camille"), QStringLiteral("pa ss+é"), 3}});
        selectOrvaneAccount(QStringLiteral("CAMILLE"));
        const OrvaneAccount identity = currentIdentity();
        QCOMPARE(identity.userName, QStringLiteral("camille"));
        QCOMPARE(identity.password, QStringLiteral("pa ss+é"));
        QCOMPARE(identity.connexion, 3);

        // The identity is a copy: removing the element, or selecting an unknown name, keeps it.
        selectOrvaneAccount(QStringLiteral("inconnu"));
        removeOrvaneAccount(QStringLiteral("camille"));
        QCOMPARE(currentIdentity().userName, QStringLiteral("camille"));
        QCOMPARE(orvaneAccounts().size(), 0);
    }

    void saveMailAccountAppendsOrOverwrites() {
        TestHome home;
        saveMailAccount(QStringLiteral("a@x"), QStringLiteral("1"), QStringLiteral("s1"));
        saveMailAccount(QStringLiteral("b@x"), QStringLiteral("2"), QStringLiteral("s2"));
        // "A@X" matches "a@x" regardless of case, so it overwrites that entry in place, user name
        // included, and the size stays 2.
        saveMailAccount(QStringLiteral("A@X"), QStringLiteral("3"), QStringLiteral("s3"));
        QCOMPARE(Options::instance()->value(QStringLiteral("MailAccounts/size")).toInt(), 2);
        QCOMPARE(names(mailAccounts()),
                 QStringList({QStringLiteral("A@X/3/s3"), QStringLiteral("b@x/2/s2")}));
    }

    void removalMovesTheLastIntoTheHole_data() {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("remaining");
        // Removing one of three moves the last entry into the freed index: removing "one" leaves
        // three at index 0 and two at 1; removing the last moves nothing; an unknown name changes
        // nothing.
        QTest::newRow("first") << "one" << QStringList{"three/3/s3", "two/2/s2"};
        QTest::newRow("middle") << "TWO" << QStringList{"one/1/s1", "three/3/s3"};
        QTest::newRow("last") << "three" << QStringList{"one/1/s1", "two/2/s2"};
        QTest::newRow("unknown") << "four" << QStringList{"one/1/s1", "two/2/s2", "three/3/s3"};
    }

    void removalMovesTheLastIntoTheHole() {
        QFETCH(QString, removed);
        QFETCH(QStringList, remaining);
        TestHome home;
        saveMailAccount(QStringLiteral("one"), QStringLiteral("1"), QStringLiteral("s1"));
        saveMailAccount(QStringLiteral("two"), QStringLiteral("2"), QStringLiteral("s2"));
        saveMailAccount(QStringLiteral("three"), QStringLiteral("3"), QStringLiteral("s3"));
        removeMailAccount(removed);
        // Synced and reloaded so the order compared comes from the file.
        Options::instance()->sync();
        TestHome::reloadOptions();
        QCOMPARE(names(mailAccounts()), remaining);
        QCOMPARE(mailAccountNames().size(), remaining.size());
    }

    void removingTheOnlyElementLeavesNoGroup() {
        TestHome home;
        saveMailAccount(QStringLiteral("seul"), QStringLiteral("1"), QStringLiteral("s"));
        removeMailAccount(QStringLiteral("SEUL"));
        // The array keeps its group with size 0, but no numbered element subgroup is left under
        // it.
        QCOMPARE(Options::instance()->value(QStringLiteral("MailAccounts/size")).toInt(), 0);
        QCOMPARE(Options::instance()->childGroups(), QStringList({QStringLiteral("MailAccounts")}));
        Options::instance()->beginGroup(QStringLiteral("MailAccounts"));
        QCOMPARE(Options::instance()->childGroups(), QStringList());
        Options::instance()->endGroup();
    }

    void orvaneRemovalKeepsScrambledPasswords() {
        TestHome home;
        addOrvaneAccounts({{QStringLiteral("a"), QStringLiteral("pa"), 1},
                           {QStringLiteral("b"), QStringLiteral("pb"), 2},
                           {QStringLiteral("c"), QStringLiteral("pc"), 4}});
        // Removing "a" moves "c" from the last index to index 0; its password and connexion must
        // come back intact after the move.
        removeOrvaneAccount(QStringLiteral("a"));
        const QList<OrvaneAccount> accounts = orvaneAccounts();
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts[0].userName, QStringLiteral("c"));
        QCOMPARE(accounts[0].password, QStringLiteral("pc"));
        QCOMPARE(accounts[0].connexion, 4);
        QCOMPARE(accounts[1].password, QStringLiteral("pb"));
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
