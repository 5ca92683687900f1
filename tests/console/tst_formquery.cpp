/*
 * Tests FormQuery, which builds a console request from a script path and key-value fields, on
 * three levels: the percent-encoding of one value, the path and query it yields, and what the
 * simulated console reads after a real login and GET through a SessionFixture. init gives every
 * test function a fresh fixture and Receiver, and the end-to-end test needs the login delivery to
 * arrive before the form request is sent, since the session then appends its identifiers after the
 * fields.
 */
#include "formquery.h"
#include "formsubmission.h"
#include "sessionfixture.h"

#include <QTest>

using Items = QList<QPair<QByteArray, QByteArray>>;
// Registers the list of byte pairs as a metatype so it can serve as a QTest data column and come
// back through QFETCH.
Q_DECLARE_METATYPE(Items)

// Console forms written back: each value percent-encoded once, from UTF-8, in the order of the
// fields, and what the simulated console received from the session, byte for byte.
class TestFormQuery : public QObject {
    Q_OBJECT

private:
    // Recreated by init before every test function and data row, so simulator state and deliveries
    // never carry over from one row to the next.
    std::unique_ptr<SessionFixture> fixture;
    std::unique_ptr<Receiver> receiver;

private slots:
    void init() {
        fixture = std::make_unique<SessionFixture>();
        QVERIFY(fixture->isReady());
        receiver = std::make_unique<Receiver>();
    }

    void cleanup() {
        // Released in the reverse order of their creation in init: the receiver first, then the
        // fixture.
        receiver.reset();
        fixture.reset();
    }

    void encoding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("onTheWire");
        QTest::newRow("letters, digits, dot, dash") << "Abc-12.3_~" << QByteArray("Abc-12.3_~");
        QTest::newRow("mac address and e-mail")
            << "00:11:22:33:44:55 a.b@orvane.example"
            << QByteArray("00:11:22:33:44:55%20a.b@orvane.example");
        QTest::newRow("delimiters") << "a&b=c+d#e;f" << QByteArray("a%26b%3Dc%2Bd%23e%3Bf");
        // Each percent sign becomes %25 even where it already starts a valid escape such as %41,
        // so a value typed with percent signs is never decoded on the way out.
        QTest::newRow("percent, once") << "100%%2%41" << QByteArray("100%25%252%2541");
        QTest::newRow("accent from UTF-8") << "é" << QByteArray("%C3%A9");
        // An empty value encodes to an empty array, so the second comparison in encoding expects
        // just "k=".
        QTest::newRow("empty") << "" << QByteArray();
    }

    void encoding() {
        QFETCH(QString, value);
        QFETCH(QByteArray, onTheWire);
        // Checked alone and inside a query, which shows the query adds nothing around the value
        // but the key and the equals sign.
        QCOMPARE(FormQuery::encodeValue(value), onTheWire);
        QCOMPARE(FormQuery(QStringLiteral("f.pl")).add(QStringLiteral("k"), value).encodedQuery(),
                 "k=" + onTheWire);
    }

    void pathsAndHeads() {
        // With no fields the path comes back as given, with no question mark.
        QCOMPARE(FormQuery(QStringLiteral("a.pl")).encodedPathAndQuery(), QByteArray("a.pl"));
        QCOMPARE(
            FormQuery(QStringLiteral("a.pl")).add(QStringLiteral("n"), 3).encodedPathAndQuery(),
            QByteArray("a.pl?n=3"));
        // A path that already carries a query gets the fields after its own pairs, joined with an
        // ampersand rather than a second question mark.
        QCOMPARE(FormQuery(QStringLiteral("obxcfg.pl?tpl=wifi&action=update&Envoyer"))
                     .add(QStringLiteral("wifi_active"), 1)
                     .encodedPathAndQuery(),
                 QByteArray("obxcfg.pl?tpl=wifi&action=update&Envoyer&wifi_active=1"));
        // A path ending in "?&" gets no extra separator: the field follows the existing ampersand
        // directly.
        QCOMPARE(FormQuery(QStringLiteral("obxcfg.pl?&"))
                     .add(QStringLiteral("n"), 0)
                     .encodedPathAndQuery(),
                 QByteArray("obxcfg.pl?&n=0"));
        // url resolves the path against the base and keeps the base's directory; the hash sign in
        // the value is escaped, so no fragment is split off, as the null fragment confirms.
        const QUrl url = FormQuery(QStringLiteral("admin/x.pl"))
                             .add(QStringLiteral("k"), QStringLiteral("a b#c"))
                             .url(QStringLiteral("http://console.example/base/"));
        QCOMPARE(url.toEncoded(), QByteArray("http://console.example/base/admin/x.pl?k=a%20b%23c"));
        QVERIFY(url.fragment().isNull());
    }

    void valuesReachTheConsoleAsTyped_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields"); // key, value, key, value...
        QTest::addColumn<Items>("received");     // what the console's script reads, in order

        // The key-only item Envoyer in the path's own query reaches the console as a key with an
        // empty value, ahead of the added fields.
        QTest::newRow("network name and key of the Wi-Fi form")
            << "admin/obxcfg/obxcfg.pl?tpl=wifi&action=update&Envoyer"
            << QStringList{"wifi_active", "1",        "wifi_channel",  "6",
                           "wifi_ssid",   "Maison%2", "wifi_key_type", "2",
                           "wifi_key",    "abc&x=1#z"}
            << Items{{"tpl", "wifi"},        {"action", "update"},     {"Envoyer", ""},
                     {"wifi_active", "1"},   {"wifi_channel", "6"},    {"wifi_ssid", "Maison%2"},
                     {"wifi_key_type", "2"}, {"wifi_key", "abc&x=1#z"}};
        // The double space and trailing blank of x4 arrive intact, and x5 arrives as its UTF-8
        // bytes, as the expected pairs below spell out.
        QTest::newRow("every character that means something in a query")
            << "admin/tel/notification_tel_valid.pl" << QStringList{"email1", "a&b",
                                                                    "email2", "c=d",
                                                                    "email3", "e+f",
                                                                    "email4", "g#h",
                                                                    "x1",     "100%",
                                                                    "x2",     "%2",
                                                                    "x3",     "a;b",
                                                                    "x4",     "deux  blancs ",
                                                                    "x5",     "Crème brûlée é",
                                                                    "x6",     "",
                                                                    "notel",  "0"}
            << Items{{"email1", "a&b"},
                     {"email2", "c=d"},
                     {"email3", "e+f"},
                     {"email4", "g#h"},
                     {"x1", "100%"},
                     {"x2", "%2"},
                     {"x3", "a;b"},
                     {"x4", "deux  blancs "},
                     {"x5", QString::fromUtf8("Crème brûlée é").toUtf8()},
                     {"x6", ""},
                     {"notel", "0"}};
        QTest::newRow("empty values keep their keys and their order")
            << "admin/tel/adminservice_valid.pl"
            << QStringList{"absent", "", "derange", "derange", "appsort", "", "identite", ""}
            << Items{{"absent", ""}, {"derange", "derange"}, {"appsort", ""}, {"identite", ""}};
    }

    void valuesReachTheConsoleAsTyped() {
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        QFETCH(Items, received);
        ConsoleSimulator& sim = fixture->simulator();
        // The script name is the path up to the first question mark; the simulator serves the page
        // and records the request path under that name.
        const QByteArray script = path.section(u'?', 0, 0).toLatin1();
        sim.setConsolePage(script, "ok");
        // Logs in and waits for that delivery first, so the form request goes out on a logged-in
        // session whose id and idt the simulator expects at the end of the query.
        fixture->session()->login(receiver.get(), "readLogin");
        QTRY_COMPARE(receiver->deliveries.size(), 1);
        QCOMPARE(receiver->deliveries.first().error, false);

        FormQuery query(path);
        // Walks the list two at a time; a trailing key without a value is dropped by the i + 1
        // bound.
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
            query.add(fields.at(i), fields.at(i + 1));
        fixture->session()->request(receiver.get(), "readBytes",
                                    query.url(fixture->session()->consoleBase),
                                    QStringLiteral("GET"), ReplyKind::Bytes);
        // QTRY_COMPARE keeps the event loop running while it polls, so the asynchronous reply can
        // arrive; the second delivery is the form request's.
        QTRY_COMPARE(receiver->deliveries.size(), 2);
        QCOMPARE(receiver->deliveries.last().body, QByteArray("ok"));

        const ConsoleSimulator::Received request = sim.received().last();
        QCOMPARE(request.path, script);
        Items expected = received;
        // The session appends id and idt after all form fields, carrying the simulator's current
        // values, so they close the expected list.
        expected << QPair<QByteArray, QByteArray>("id", sim.currentId())
                 << QPair<QByteArray, QByteArray>("idt", sim.currentIdt());
        // The comparison covers the order of the pairs as well as their bytes, so a reordered or
        // merged field fails here.
        QCOMPARE(sim::orderedQuery(request.rawQuery), expected);
    }
};

QTEST_GUILESS_MAIN(TestFormQuery)
#include "tst_formquery.moc"
