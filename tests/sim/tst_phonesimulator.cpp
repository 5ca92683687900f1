// The simulated telephony pages and the maker's directory, over real loopback HTTP.

#include "consolesimulator.h"
#include "directorypages.h"
#include "formsubmission.h"
#include "phonepages.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Status stays 0 when no HTTP status arrived, because toInt on an absent attribute yields 0.
struct Fetched {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Decodes one byte per character, so a Latin-1 é in a page compares equal to a QString built from
// UTF-8 source text.
QString latin1Page(const QByteArray& body) {
    return QString::fromLatin1(body);
}

} // namespace

class tst_PhoneSimulator : public QObject {
    Q_OBJECT

private:
    // Set to NoProxy in init, so requests reach the loopback simulator directly whatever the
    // environment's proxy settings are.
    std::unique_ptr<QNetworkAccessManager> nam;
    std::unique_ptr<ConsoleSimulator> sim;

    // Redirects stay manual, so a 302 from the login or from a page that needs a session is seen
    // as such. A timeout is not reported: a reply still unfinished after 5 seconds shows as status
    // 0 with an empty body.
    Fetched fetch(const QUrl& url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nam->get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(5000);
        Fetched fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        reply->rawHeader("Content-Type"), reply->readAll()};
        reply->deleteLater();
        return fetched;
    }

    // A good login answers with a 302 redirect; it also sets the current tokens that console()
    // appends afterwards.
    bool logIn() {
        const QUrl url =
            QUrl::fromEncoded(sim->consoleLoginUrl().toEncoded() + "?login=demo&pass=demo");
        return fetch(url).status == 302;
    }

    // A console path (query included, already encoded) with the tokens of the latest login.
    Fetched console(const QByteArray& pathAndQuery) {
        // The tokens are read at every call, so they follow the latest login.
        const QByteArray tokens = "id=" + sim->currentId() + "&idt=" + sim->currentIdt();
        // Example: "x.pl" becomes "x.pl?id=…&idt=…", while "x.pl?msg=2" becomes
        // "x.pl?msg=2&id=…&idt=…".
        const QByteArray joined = pathAndQuery + (pathAndQuery.contains('?') ? "&" : "?") + tokens;
        return fetch(QUrl::fromEncoded(sim->consoleBase().toEncoded() + joined));
    }

    Fetched maker(const QByteArray& pathAndQuery) {
        return fetch(QUrl::fromEncoded(sim->makerBase().toEncoded() + pathAndQuery));
    }

private slots:
    void init() {
        nam = std::make_unique<QNetworkAccessManager>();
        nam->setProxy(QNetworkProxy::NoProxy);
        sim = std::make_unique<ConsoleSimulator>();
        QVERIFY(sim->start());
        QVERIFY(logIn());
    }

    void cleanup() {
        sim.reset();
        nam.reset();
    }

    // Without tokens the console redirects with 302, and fetch does not follow the redirect.
    void pagesNeedTheSession() {
        const Fetched page =
            fetch(QUrl::fromEncoded(sim->consoleBase().toEncoded() + sim::phone::kServicesPath));
        QCOMPARE(page.status, 302);
    }

    // A submission is kept, recorded with its items in order, and announced.
    void servicesSubmissionIsKept() {
        // Collects each formSubmitted emission; the count below expects exactly one, for the
        // submit.
        QList<ConsoleSimulator::Received> announced;
        connect(
            sim.get(), &ConsoleSimulator::formSubmitted, this,
            [&announced](const ConsoleSimulator::Received& request) { announced.append(request); });
        const Fetched before = console(sim::phone::kServicesPath);
        QCOMPARE(before.status, 200);
        // transrep starts out checked, so leaving it out of the submit below must switch it off.
        QVERIFY(latin1Page(before.body)
                    .contains("<input type=\"checkbox\" name=\"transrep\" value=\"transrep\" "
                              "checked=\"checked\" />"));

        // absent is sent empty, transrep is left out, and incon and occup are percent-encoded.
        // incon decodes to a plus and spaces; occup decodes to an ampersand, an equals sign,
        // quotes, a percent sign and a UTF-8 é.
        const Fetched saved = console(QByteArray(sim::phone::kServicesSubmitPath) +
                                      "?absent=&derange=derange&appsort=1234&transinc=transinc"
                                      "&incon=%2B33%206%2012%2034%2056%2078&mevo_mode=4"
                                      "&occup=a%26b%3D%22c%22%25%C3%A9");
        QCOMPARE(saved.status, 200);
        QCOMPARE(announced.count(), 1);
        const ConsoleSimulator::Received& request = announced.first();
        QCOMPARE(request.path, QByteArray(sim::phone::kServicesSubmitPath));
        // orderedQuery keeps the items in the order they were sent, so index 4 is incon: absent,
        // derange, appsort, transinc, then incon.
        const auto items = sim::orderedQuery(request.rawQuery);
        QCOMPARE(items.first(), qMakePair(QByteArray("absent"), QByteArray()));
        QCOMPARE(items.at(4).second, QByteArray("+33 6 12 34 56 78"));

        const QString after = latin1Page(console(sim::phone::kServicesPath).body);
        QVERIFY(after.contains("name=\"derange\" value=\"derange\" checked=\"checked\""));
        QVERIFY(after.contains("name=\"transrep\" value=\"transrep\" />")); // off: not sent
        QVERIFY(after.contains("name=\"incon\" value=\"+33 6 12 34 56 78\""));
        // The kept value comes back HTML-escaped, with & as &amp; and quotes as &quot;, while %
        // and é pass through unchanged.
        QVERIFY(
            after.contains(QString::fromUtf8("name=\"occup\" value=\"a&amp;b=&quot;c&quot;%é\"")));
        // mevo_mode=4 marks option 4 as selected.
        QVERIFY(after.contains(QString::fromUtf8("<option selected value=\"4\">Systématique")));
    }

    void voicemailLinksPlayAndDelete() {
        const QString page = latin1Page(console(sim::phone::kVoicemailPath).body);
        // Inside HTML attributes the links carry the tokens with each & written as &amp;.
        const QByteArray tokens = "&amp;id=" + sim->currentId() + "&amp;idt=" + sim->currentIdt();
        QVERIFY(page.contains(QLatin1String("href=\"ecoute.pl?msg=1" + tokens + "\"")));
        QVERIFY(page.contains(QLatin1String("href=\"efface.pl?msg=4" + tokens + "\"")));
        QVERIFY(page.contains("<option value=\"1\" selected>E-mail</option>"));
        QVERIFY(
            page.contains("name=\"email2\" value=\"secretariat.cabinet-dupont@orvane.example\""));

        // Playback answers a WAV body: RIFF at offset 0 and "WAVEfmt " in bytes 8 to 15, exactly
        // the simulator's audio for message 2.
        const Fetched audio = console(QByteArray(sim::phone::kPlayPath) + "?msg=2");
        QCOMPARE(audio.status, 200);
        QCOMPARE(audio.contentType, QByteArray("audio/x-wav"));
        QVERIFY(audio.body.startsWith("RIFF"));
        QCOMPARE(audio.body.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(audio.body, sim::phone::messageAudio(2));
        // An unknown message number answers 404.
        QCOMPARE(console(QByteArray(sim::phone::kPlayPath) + "?msg=99").status, 404);

        QCOMPARE(console(QByteArray(sim::phone::kDeletePath) + "?msg=1").status, 200);
        const QString after = latin1Page(console(sim::phone::kVoicemailPath).body);
        // Matching "msg=1&amp;" rather than "msg=1" avoids a false match on higher numbers that
        // begin with 1.
        QVERIFY(!after.contains(QLatin1String("msg=1&amp;")));
        QVERIFY(after.contains(QLatin1String("msg=2&amp;")));
        QCOMPARE(console(QByteArray(sim::phone::kPlayPath) + "?msg=1").status, 404);
    }

    // email2 decodes %2B and %40 to + and @, and the empty email1 is kept as empty.
    void notificationSubmissionIsKept() {
        console(QByteArray(sim::phone::kVoicemailSubmitPath) +
                "?type1=0&type2=2&type3=3&type4=9&email1=&email2=jean%2Bvm%40example.org"
                "&email3=x&email4=&notel=0&submit=Valider");
        const QString page = latin1Page(console(sim::phone::kVoicemailPath).body);
        QVERIFY(page.contains("<select name=\"type1\"><option value=\"0\" selected>"));
        QVERIFY(page.contains("<option value=\"2\" selected>E-mail &amp; message joint"));
        QVERIFY(page.contains("name=\"email2\" value=\"jean+vm@example.org\""));
        QVERIFY(page.contains("name=\"email1\" value=\"\""));
        // An unknown position keeps the type the slot had.
        QVERIFY(page.contains("<select name=\"type4\"><option value=\"0\" selected>"));
    }

    void variants() {
        // Registering the pages again with a variant changes what the same running simulator
        // answers, so the later fetches in this test see the new pages.
        sim::phone::registerPages(*sim, sim::phone::Variant::NoMessage);
        const QString page = latin1Page(console(sim::phone::kVoicemailPath).body);
        QVERIFY(page.contains("Pas de nouveau message"));
        QVERIFY(!page.contains("ecoute.pl"));

        sim::phone::registerPages(*sim, sim::phone::Variant::SessionExpired);
        // Even the submit path answers 200 with the expiry text rather than a redirect.
        for (const char* path : {sim::phone::kServicesPath, sim::phone::kVoicemailPath,
                                 sim::phone::kServicesSubmitPath}) {
            const Fetched expired = console(path);
            QCOMPARE(expired.status, 200);
            QVERIFY(latin1Page(expired.body).contains(QString::fromUtf8("Votre session a expiré")));
        }
    }

    // Each row pairs a maker path, with its encoded query, with the whole plain-text answer: an
    // [ANNUAIRE] block of numbered keys that ends with a size count.
    void directory_data() {
        QTest::addColumn<QByteArray>("pathAndQuery");
        QTest::addColumn<QString>("answer");
        QTest::newRow("name and town")
            << QByteArray("annu/annuaire.php5?lname=dupont-moreau&fname=&dep=&cp=&town=paris")
            << QString::fromUtf8("[ANNUAIRE]\n1\\NOM=Dupont-Moreau Camille\n1\\NUMERO=0145678912\n"
                                 "1\\ADRESSE=12, rue de la Paix\n1\\VILLE=75002 Paris\nsize=1\n");
        // The name is sent UTF-8 encoded, and the answer carries the accented name as UTF-8 too.
        QTest::newRow("department")
            << QByteArray("annu/annuaire.php5?lname=Lef%C3%A8vre&fname=&dep=67&cp=&town=")
            << QString::fromUtf8("[ANNUAIRE]\n1\\NOM=Lefèvre & Fils\n1\\NUMERO=0388451230\n"
                                 "1\\ADRESSE=4 place Kléber\n1\\VILLE=67000 Strasbourg\nsize=1\n");
        QTest::newRow("reverse") << QByteArray("annu/inverse.php5?tel=0678123456")
                                 << QString::fromUtf8(
                                        "[ANNUAIRE]\n1\\NOM=Garage Dupont; pièces & services\n"
                                        "1\\NUMERO=0678123456\n1\\ADRESSE=ZA des Prés, lot 7\n"
                                        "1\\VILLE=75019 Paris\nsize=1\n");
        // The same refusal line is expected for no match, for a name given with no place, and for
        // an unknown number.
        const QString none =
            QString::fromUtf8("ERROR=Aucun abonné ne correspond à votre recherche.\n");
        QTest::newRow("nothing") << QByteArray("annu/annuaire.php5?lname=Zorro&cp=75002") << none;
        QTest::newRow("no place") << QByteArray("annu/annuaire.php5?lname=Dupont") << none;
        QTest::newRow("unknown number") << QByteArray("annu/inverse.php5?tel=0100000000") << none;
    }

    void directory() {
        QFETCH(QByteArray, pathAndQuery);
        QFETCH(QString, answer);
        const Fetched reply = maker(pathAndQuery);
        QCOMPARE(reply.status, 200);
        // The directory answers in UTF-8, unlike the Latin-1 console pages.
        QCOMPARE(reply.contentType, QByteArray("text/plain; charset=utf-8"));
        QCOMPARE(QString::fromUtf8(reply.body), answer);
    }

    // The two matches in department 75 come back numbered 1 and 2, with size=2 last.
    void severalMatches() {
        const QString answer =
            QString::fromUtf8(maker("annu/annuaire.php5?lname=Dupont&dep=75").body);
        QVERIFY(answer.startsWith("[ANNUAIRE]\n1\\NOM=Dupont-Moreau Camille\n"));
        QVERIFY(answer.contains("2\\NOM=Garage Dupont"));
        QVERIFY(answer.endsWith("size=2\n"));
    }
};

QTEST_MAIN(tst_PhoneSimulator)
#include "tst_phonesimulator.moc"
