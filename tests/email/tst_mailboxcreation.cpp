// Reading the provider's creation answer, the creation request as it goes on the wire, and
// `kivano --extract mailbox` run as a separate program the way a user would.

#include "emailextract.h"
#include "kivanorun.h"
#include "mailboxcreation.h"
#include "simrequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests how the creation answer is read, how the creation request is built and what `kivano
// --extract mailbox` prints. readCreationAnswer takes the first paragraph of the console's content
// block and gives a sentence and an outcome of created, refused or ignored. mailboxNameToCreate
// and creationRequestUrl turn the typed values into the name and the query sent to the console.
// The fixtures rows run the real executable on each saved page, with the shared temporary `home`,
// and compare its JSON with the stored .json and with the in-process extract kind. readFile
// returns an empty array when a file cannot be opened, so a missing expected file shows up as an
// empty object.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A creation page as the console writes it, around `paragraph` (Latin-1).
QByteArray creationPage(const QByteArray& paragraph) {
    // The wrapper carries the markers the reader depends on: the content div written with two
    // spaces before `id`, and the clearer div that closes the block. "Cr\xe9" and "ation" are
    // separate literals because a hex escape keeps taking hex digits, and the next letter, 'a', is
    // one.
    return "<html><body><div id=\"menu\"><p>Accueil</p></div>\n"
           "<div  id=\"content\" class=\"internet\">\n<h2>Cr\xe9"
           "ation</h2>\n<p>" +
           paragraph +
           "</p>\n<p>Retour</p>\n<div class=\"clearer\"></div>\n</div>\n"
           "<div id=\"footer\"><p>Pied</p></div></body></html>\n";
}

} // namespace

class tst_MailboxCreation : public QObject {
    Q_OBJECT

private:
    // Passed as the home folder to every runKivano call in this object, so fixtures can check
    // afterwards that no run created a .Kivano folder in it.
    QTemporaryDir home;

private slots:
    // Expected answers stop at the first line break in any form (<br>, <BR />), collapse newlines
    // and tabs to single spaces, decode entities, drop inline tags and end with exactly one dot.
    // The lower-case row shows that the outcome depends on the sentence's exact case.
    void answers_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("created, <br> continuation")
            << creationPage("La nouvelle boite aux lettres bob a \xe9t\xe9 cr\xe9\xe9"
                            "e<br> "
                            "Vous pouvez la consulter.")
            << "La nouvelle boite aux lettres bob a été créée."
            << "created";
        QTest::newRow("created, <BR /> continuation")
            << creationPage("La nouvelle boite aux lettres bob<BR />suite")
            << "La nouvelle boite aux lettres bob."
            << "created";
        QTest::newRow("created on several lines")
            << creationPage("La nouvelle\n   boite aux lettres\tbob")
            << "La nouvelle boite aux lettres bob."
            << "created";
        QTest::newRow("name taken")
            << creationPage("La boite aux lettres bob existe d&eacute;j&agrave;")
            << "La boite aux lettres bob existe déjà."
            << "refused";
        QTest::newRow("password, final dot kept single")
            << creationPage("Le mot de passe est trop court.") << "Le mot de passe est trop court."
            << "refused";
        QTest::newRow("refused characters")
            << creationPage("Vous ne pouvez utiliser que des <b>lettres</b> et des chiffres")
            << "Vous ne pouvez utiliser que des lettres et des chiffres."
            << "refused";
        QTest::newRow("other sentence")
            << creationPage("Service indisponible") << "Service indisponible."
            << "ignored";
        QTest::newRow("sentence in lower case") << creationPage("la nouvelle boite aux lettres bob")
                                                << "la nouvelle boite aux lettres bob."
                                                << "ignored";
        // The text before <br> is only blanks, so the answer stays empty and gets no lone dot.
        QTest::newRow("empty paragraph") << creationPage("  <br> ignored") << ""
                                         << "ignored";
        // The remaining rows need no wrapper: the sentence counts only inside the content block,
        // before its clearer div, in a <p> that is closed.
        QTest::newRow("no marker")
            << QByteArray("<html><p>La nouvelle boite aux lettres bob</p></html>") << ""
            << "ignored";
        QTest::newRow("marker without paragraph")
            << QByteArray("<div  id=\"content\" class=\"internet\">La nouvelle boite aux lettres "
                          "bob<div class=\"clearer\"></div>")
            << ""
            << "ignored";
        QTest::newRow("paragraph after the block")
            << QByteArray("<div  id=\"content\" class=\"internet\"><h2>x</h2><div "
                          "class=\"clearer\"></div><p>La nouvelle boite aux lettres bob</p>")
            << ""
            << "ignored";
        // replace removes every </p>, so the first paragraph never closes.
        QTest::newRow("unclosed paragraph") << creationPage("").replace("</p>", "") << ""
                                            << "ignored";
        QTest::newRow("empty page") << QByteArray() << ""
                                    << "ignored";
    }

    // The outcome is compared through outcomeName so a failing row prints a readable word rather
    // than an enum value.
    void answers() {
        QFETCH(QByteArray, page);
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        const CreationAnswer read = readCreationAnswer(page);
        QCOMPARE(read.answer, answer);
        QCOMPARE(outcomeName(read.outcome), outcome);
    }

    // A megabyte of answer, with or without its closing tag, is read at once and shown cut.
    void megabyteAnswer_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("never closed") << false;
    }

    void megabyteAnswer() {
        QFETCH(bool, closed);
        // Each repeat adds an <i> pair and a Latin-1 é, so tag stripping and decoding run over the
        // whole megabyte.
        QByteArray words = "Le mot de passe ";
        while (words.size() < 1024 * 1024)
            words += "est refus\xe9 <i>encore</i> ";
        QByteArray page = creationPage(words);
        if (!closed)
            page.replace("</p>", "");
        QElapsedTimer timer;
        timer.start();
        const CreationAnswer read = readCreationAnswer(page);
        // Ten seconds is generous for a single pass but catches scanning that rescans the text for
        // each tag.
        QVERIFY2(timer.elapsed() < 10000, "reading must stay linear");
        // With no closing tag, even a megabyte of text yields Ignored and no answer.
        if (!closed) {
            QCOMPARE(read.outcome, CreationAnswer::Outcome::Ignored);
            return;
        }
        QCOMPARE(read.outcome, CreationAnswer::Outcome::Refused);
        // The cut answer ends with one ellipsis character (U+2026), so the allowed length is the
        // limit plus one. Requiring more than half the limit shows the text was cut near the limit
        // and not much earlier.
        QVERIFY(read.answer.size() <= kLongestCreationAnswer + 1);
        QVERIFY(read.answer.size() > kLongestCreationAnswer / 2);
        QVERIFY(read.answer.startsWith(QStringLiteral("Le mot de passe est refusé encore est")));
        QVERIFY(read.answer.endsWith(QChar(0x2026)));
    }

    // The name is the trimmed text before the first '@'. Any domain is dropped: "a@b@c" gives "a",
    // and "@orvane.example" gives an empty name.
    void nameToCreate_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("bare") << "lea.martin"
                              << "lea.martin";
        QTest::newRow("own domain") << "lea.martin@orvane.example"
                                    << "lea.martin";
        QTest::newRow("other domain") << "bob@autre.example"
                                      << "bob";
        QTest::newRow("two @") << "a@b@c"
                               << "a";
        QTest::newRow("blanks") << "  lea  "
                                << "lea";
        QTest::newRow("only a domain") << "@orvane.example"
                                       << "";
    }

    void nameToCreate() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(mailboxNameToCreate(typed), name);
        // createdMailboxAddress adds '@' and the domain to whatever name it gets, even an empty
        // one, so the empty row expects "@orvane.example".
        QCOMPARE(createdMailboxAddress(name, QStringLiteral("orvane.example")),
                 name + QStringLiteral("@orvane.example"));
    }

    // Whatever is typed reaches the console as typed: each value percent-encoded once.
    void requestCarriesValuesAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        // The separators row checks that & = # inside a value do not split the query. In "plus and
        // percent", '+' must not come back as a space and "%41" must not be read as an escape.
        // That row's confirmation also differs from its password, so each field is shown to travel
        // on its own.
        QTest::newRow("plain") << "lea.martin"
                               << "secret1"
                               << "secret1";
        QTest::newRow("separators") << "a&boite=b"
                                    << "p&q=r#s"
                                    << "p&q=r#s";
        QTest::newRow("plus and percent") << "a+b"
                                          << "x%41+y"
                                          << "x%41 y";
        QTest::newRow("accents and quotes") << "éa\"<"
                                            << "é€ '\\"
                                            << "é€ '\\";
    }

    void requestCarriesValuesAsTyped() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        const QUrl url = creationRequestUrl(
            QStringLiteral("http://console.orvane.example/accesgratuit/acces/newaccount.pl"), name,
            password, confirmation);
        QVERIFY(url.isValid());
        QCOMPARE(url.host(), QStringLiteral("console.orvane.example"));
        QCOMPARE(url.path(), QStringLiteral("/accesgratuit/acces/newaccount.pl"));
        // The query is taken fully encoded so decodeQuery sees the bytes as they go on the wire.
        // Exactly three keys means no value spilled into an extra key, and each value must decode
        // to the typed text's UTF-8 bytes.
        const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        QVERIFY2(query.startsWith("boite="), query.constData());
        const QHash<QByteArray, QByteArray> values = sim::decodeQuery(query);
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.value("boite"), name.toUtf8());
        QCOMPARE(values.value("boitepass"), password.toUtf8());
        QCOMPARE(values.value("boitepass2"), confirmation.toUtf8());
    }

    // A query already in the base URL ("lang=fr") is kept ahead of the three fields, and the
    // fragment "#top" is dropped.
    void requestKeepsAFixedQuery() {
        const QUrl url = creationRequestUrl(QStringLiteral("http://h.example/new.pl?lang=fr#top"),
                                            "a", "b", "c");
        QCOMPARE(url.toEncoded(), QByteArray("http://h.example/new.pl?lang=fr&boite=a&boitepass=b"
                                             "&boitepass2=c"));
    }

    // Lists every mailbox-*.html in FIXTURES. The floor of six keeps a wrong folder or pattern
    // from passing with no rows at all.
    void fixtures_data() {
        QTest::addColumn<QString>("file");
        const QDir folder(QStringLiteral(FIXTURES));
        const QStringList files = folder.entryList({QStringLiteral("mailbox-*.html")}, QDir::Files);
        QVERIFY(files.size() >= 6);
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << folder.filePath(file);
    }

    // Each saved answer gives the object written beside it, through the program and here.
    void fixtures() {
        QFETCH(QString, file);
        const KivanoRun run =
            runKivano(QStringLiteral(KIVANO_EXECUTABLE),
                      {QStringLiteral("--extract"), QStringLiteral("mailbox"), file}, home.path());
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonDocument shown = QJsonDocument::fromJson(run.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && shown.isObject(), run.out.constData());
        // section(u'.', 0, -2) keeps everything before the last dot, so "…/mailbox-x.html" becomes
        // "…/mailbox-x.json".
        const QString expectedPath = file.section(u'.', 0, -2) + QStringLiteral(".json");
        const QJsonObject expected = QJsonDocument::fromJson(readFile(expectedPath)).object();
        QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
        QCOMPARE(shown.object(), expected);
        // Running the same kind in-process checks that the library and the command line give the
        // same object.
        QCOMPARE(findExtractKind(emailExtractKinds(), QStringLiteral("mailbox"))
                     ->viewOfFile(readFile(file)),
                 expected);
        QVERIFY2(!QDir(home.path() + QStringLiteral("/.Kivano")).exists(),
                 "the extraction must not create a profile");
    }

    // --help is run with the same temporary home, and its output must name the "mailbox" kind.
    void helpListsTheKind() {
        const KivanoRun run =
            runKivano(QStringLiteral(KIVANO_EXECUTABLE), {QStringLiteral("--help")}, home.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("mailbox"), run.out.constData());
    }
};

QTEST_MAIN(tst_MailboxCreation)
#include "tst_mailboxcreation.moc"
