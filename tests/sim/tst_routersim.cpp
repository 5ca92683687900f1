// The simulated Orvabox forms over real loopback HTTP: what they show, what a submission keeps,
// what the console refuses and how it says so.

#include "consolesimulator.h"
#include "formsubmission.h"
#include "routerpages.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

class tst_RouterSim : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ConsoleSimulator> sim;
    QNetworkAccessManager network;

    // Returns only the body. If no answer comes within 5 seconds it returns a marker text that
    // none of the checked fragments contain, so the assertions fail rather than hang.
    QByteArray get(const QUrl& url) {
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !done.wait(5000))
            return "(no answer)";
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // The form script with `query`, in a session of its own.
    QByteArray form(const QByteArray& query) {
        get(QUrl::fromEncoded(sim->consoleLoginUrl().toEncoded() + "?login=demo&pass=demo"));
        // Logs in first, so every call works in a new session with fresh tokens. The query goes
        // before the tokens; a query that starts with & leaves an empty item, which the console
        // accepts.
        return get(QUrl::fromEncoded(sim->consoleBase().toEncoded() + sim::router::kFormPath + "?" +
                                     query + "&id=" + sim->currentId() +
                                     "&idt=" + sim->currentIdt()));
    }

    // The expected texts are written as UTF-8 source and turned into the Latin-1 bytes that the
    // console pages use.
    static QByteArray latin1(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

    // A router submission the console accepts: DHCP range 10 to 50, a lease at 200 outside that
    // range, a well-formed MAC and a redirect of port 443 over protocol 2, which the form shows as
    // tcp. refusals edits one piece of it at a time.
    static QByteArray validRouter() {
        return "tpl=router&action=update&Envoyer&router_active=1&lan_pfx=1&lan_pfx_copy=1"
               "&lan_ip=254&dhcp_active=1&dhcp_start=10&dhcp_end=50&dmz_host=&orvaneplayer=60"
               "&answer_ping=0&proxy_wol=1&redir_port_0=443&redir_proto_0=2&redir_dest_0=30"
               "&redir_dest_port_0=443&lease_ip_0=200&lease_mac_0=00:11:22:33:44:55";
    }

private slots:
    void init() {
        sim = std::make_unique<ConsoleSimulator>();
        QVERIFY(sim->start());
    }

    void cleanup() { sim.reset(); }

    void formsShowTheirSettings() {
        // Before any submission the stored settings include lan_ip 254 and a redirect over tcp.
        const QByteArray router = form("&tpl=router");
        QVERIFY(router.contains("<input type=\"text\" name=\"lan_ip\" value=\"254\" size=\"3\">"));
        QVERIFY(router.contains("name=\"redir_port_new\""));
        QVERIFY(router.contains("<option value=\"2\" selected>tcp</option>"));
        const QByteArray wifi = form("&tpl=wifi");
        // Stored values come back HTML-escaped inside the value attribute, with their leading and
        // trailing spaces kept.
        QVERIFY(wifi.contains("value=\"Chez Paul &amp; Marie\""));
        QVERIFY(wifi.contains("<option value=\"6\" selected>6</option>"));
        QVERIFY(wifi.contains(
            "value=\"  deux blancs | &lt;signes&gt; &amp; &quot;guillemets&quot; 100% \""));
    }

    void validSubmissionIsKeptAndAnnounced() {
        QSignalSpy announced(sim.get(), &ConsoleSimulator::formSubmitted);
        const QByteArray answer = form(validRouter());
        QVERIFY(answer.contains(sim::router::successText()));
        // A submission that is kept is announced exactly once.
        QCOMPARE(announced.size(), 1);
        const QByteArray again = form("&tpl=router");
        // Only the single redirect that was sent is kept: entry 0 with port 443, and no entry 1.
        QVERIFY(again.contains("name=\"redir_port_0\" value=\"443\""));
        QVERIFY(!again.contains("name=\"redir_port_1\""));
        QVERIFY(again.contains("name=\"lease_mac_0\" value=\"00:11:22:33:44:55\""));
        // answer_ping=0 was sent, so the checkbox must not come back checked.
        QVERIFY(!again.contains("name=\"answer_ping\" value=\"1\" CHECKED"));
    }

    // Each change has the form "from|to": the first part is found in validRouter's query and
    // replaced with the second, which makes one field invalid.
    void refusals_data() {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QByteArray>("explanation");
        QTest::newRow("dhcp start after end")
            << QByteArray("dhcp_start=10&dhcp_end=50") + "|dhcp_start=60&dhcp_end=40"
            << latin1("le début (<b>60</b>) est après la fin (<b>40</b>)");
        // Lease 20 falls inside the DHCP range of 10 to 50, so it is refused.
        QTest::newRow("lease inside the range")
            << QByteArray("lease_ip_0=200|lease_ip_0=20")
            << latin1("Le bail permanent 192.168.1.20 est dans la plage DHCP");
        QTest::newRow("malformed MAC")
            << QByteArray("lease_mac_0=00:11:22:33:44:55|lease_mac_0=00:11")
            << latin1("L'adresse MAC « 00:11 » est mal formée.");
        QTest::newRow("port 0") << QByteArray("redir_port_0=443|redir_port_0=0")
                                << latin1("Le port <b>0</b> n'est pas un port valide");
        // %3Cb%3E decodes to <b>, and the refusal must show it escaped.
        QTest::newRow("markup in a value")
            << QByteArray("lease_mac_0=00:11:22:33:44:55|lease_mac_0=%3Cb%3E")
            << latin1("L'adresse MAC « &lt;b&gt; » est mal formée.");
    }

    void refusals() {
        QFETCH(QByteArray, change);
        QFETCH(QByteArray, explanation);
        // replace changes every occurrence of the "from" text; in each row that text occurs once
        // in the query.
        const QList<QByteArray> fromTo = change.split('|');
        QByteArray query = validRouter();
        query.replace(fromTo.at(0), fromTo.at(1));
        const QByteArray answer = form(query);
        QVERIFY(!answer.contains(sim::router::successText()));
        // The explanation must appear after the result block's marker, not just anywhere on the
        // page.
        const qsizetype block = answer.indexOf("obxcfgwww_result");
        QVERIFY(block > 0);
        QVERIFY2(answer.indexOf(explanation, block) > block, answer.constData());
        // Nothing was kept.
        QVERIFY(form("&tpl=router").contains("name=\"redir_port_0\" value=\"80\""));
    }

    void wifiSubmission() {
        const QByteArray answer =
            form("tpl=wifi&action=update&Envoyer&wifi_active=1&wifi_channel=11&wifi_ssid=Caf%C3%A9"
                 "&wifi_key_type=1&wifi_key=0123456789&wifi_channel_auto=0&wifi_ssid_hide=1");
        QVERIFY(answer.contains(sim::router::successText()));
        const QByteArray again = form("&tpl=wifi");
        // The SSID is sent as UTF-8 but comes back in the Latin-1 page, hence the latin1
        // conversion.
        QVERIFY(again.contains(latin1("name=\"wifi_ssid\" value=\"Café\"")));
        QVERIFY(again.contains("<option value=\"11\" selected>11</option>"));
        QVERIFY(again.contains("name=\"wifi_key_type\" value=\"1\" checked"));
        // With key type 4, a five-character key is refused under the WPA length rule.
        const QByteArray refused =
            form("tpl=wifi&action=update&Envoyer&wifi_active=1&wifi_channel=1&wifi_ssid=x"
                 "&wifi_key_type=4&wifi_key=short&wifi_channel_auto=0&wifi_ssid_hide=0");
        QVERIFY(refused.contains(
            latin1("La clef WPA doit compter de 8 à 63 caractères ASCII imprimables.")));
    }

    // Each registerPages call switches the running simulator's pages, so the checks depend on this
    // order: first an expired session with no form and no success, then a redirect with no
    // protocol selected, then channel 11.
    void variants() {
        sim::router::registerPages(*sim, sim::router::Variant::SessionExpired);
        QVERIFY(!form("&tpl=router").contains("<form"));
        QVERIFY(!form(validRouter()).contains(sim::router::successText()));
        sim::router::registerPages(*sim, sim::router::Variant::UnselectedProtocol);
        QVERIFY(
            form("&tpl=router")
                .contains("<select name=\"redir_proto_0\"><option value=\"1\">udp</option><option "
                          "value=\"2\">tcp</option></select>"));
        sim::router::registerPages(*sim, sim::router::Variant::Channel11);
        QVERIFY(form("&tpl=wifi").contains("<option value=\"11\" selected>11</option>"));
    }

    void orderedQuery() {
        // Empty items between && are dropped, a name without = gets an empty value, escapes are
        // decoded and the order is kept, which gives four pairs.
        const auto values = sim::orderedQuery("b=2&&a=%26%3D&Envoyer&c=");
        QCOMPARE(values.size(), 4);
        QCOMPARE(values.at(0), (QPair<QByteArray, QByteArray>("b", "2")));
        QCOMPARE(values.at(1), (QPair<QByteArray, QByteArray>("a", "&=")));
        QCOMPARE(values.at(2), (QPair<QByteArray, QByteArray>("Envoyer", "")));
        QCOMPARE(values.at(3), (QPair<QByteArray, QByteArray>("c", "")));

        // The expected text shows that describeFormSubmission lists the decoded items after the
        // path, leaves out id and idt, and writes a newline inside a value as \n.
        ConsoleSimulator::Received request;
        request.path = "admin/obxcfg/obxcfg.pl";
        request.rawQuery = "tpl=wifi&wifi_ssid=Chez%20Paul%20%26%20Marie&wifi_key=a%0Ab&id=1&idt=2";
        QCOMPARE(sim::describeFormSubmission(request),
                 QStringLiteral("admin/obxcfg/obxcfg.pl tpl=wifi wifi_ssid=Chez Paul & Marie "
                                "wifi_key=a\\nb"));
    }
};

QTEST_MAIN(tst_RouterSim)
#include "tst_routersim.moc"
