/*
 * Tests the parts of the router and Wi-Fi pages that need no widgets: readRouterPage and
 * readWifiPage turn HTML into optional settings, readSubmissionAnswer reads the console's reply to
 * a submission, routerSubmission and wifiSubmission build the query sent back, and
 * checkRouterSettings and checkWifiSettings find a problem before sending. validRouter is a
 * baseline that passes every check, and each check case changes one or two of its fields.
 */
#include "routerchecks.h"
#include "routerpage.h"
#include "routerquery.h"
#include "routerviews.h"

#include <QGuiApplication>
#include <QTest>

// Reading the router and Wi-Fi pages, the console's answers, the queries sent back, and the
// checks made before sending.
class TestRouterPage : public QObject {
    Q_OBJECT

private:
    // Turns UTF-8 source text into Latin-1 bytes, so pages carry accented letters as single bytes
    // the way a Latin-1 page would.
    static QByteArray latin1(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

    // Wraps fields in the obxcfg.pl form; the login-form case shows that this form with login
    // fields inside still gives no settings.
    static QByteArray form(const QByteArray& inside) {
        return "<html><body><form action=\"obxcfg.pl\">" + inside + "</form></body></html>";
    }

    // Settings with lanPrefix 1, lanIp 254, DHCP 10 to 50, two port rows around an empty one, one
    // range, and one lease after an empty row; the empty rows are left out when the query is
    // built.
    static RouterSettings validRouter() {
        RouterSettings s;
        s.routerActive = true;
        s.lanPrefix = "1";
        s.lanIp = "254";
        s.dhcpActive = true;
        s.dhcpStart = "10";
        s.dhcpEnd = "50";
        s.playerHost = "60";
        s.ports = {{"80", "2", "20", "8080"}, {"0", "0", "", "0"}, {"53", "1", "21", "53"}};
        s.ranges = {{"6881", "6889", "2", "20"}};
        s.leases = {{"", ":::::"}, {"70", "00:11:22:33:44:55"}};
        return s;
    }

private slots:
    void pagesWithoutTheForm_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("expired") << latin1("<p>Votre session a expiré.</p>");
        QTest::newRow("login form")
            << form("<input type=\"text\" name=\"login\"><input type=\"password\" name=\"pass\">");
        QTest::newRow("error page") << QByteArray("<h1>Service indisponible</h1>");
        QTest::newRow("no closing") << QByteArray("<form><input type=\"text\" name=\"x\"");
    }

    void pagesWithoutTheForm() {
        QFETCH(QByteArray, page);
        // Neither reader finds settings here, and the views of that empty result still report both
        // pages as disabled.
        QVERIFY(!readRouterPage(page));
        QVERIFY(!readWifiPage(page));
        QCOMPARE(routerView(readRouterPage(page)).value("pConfigRooter").toBool(), false);
        QCOMPARE(wifiView(readWifiPage(page)).value("pWifiSecurity").toBool(), false);
    }

    // Fields are grouped into rows by the number after their name, not by their order in the page,
    // so redir_port_1 comes first yet forms the second row.
    void rowsPairedByNumber() {
        const auto s = readRouterPage(form(
            "<input type=\"text\" name=\"lan_ip\" value=\"1\">"
            "<input name=\"redir_port_1\" value=\"22\"><input name=\"redir_port_0\" value=\"80\">"
            "<select name=\"redir_proto_0\"><option value=\"1\">udp</option></select>"
            "<select name=\"redir_proto_1\"><option value=\"2\" selected>tcp</option></select>"
            "<input name=\"redir_dest_port_0\" value=\"8080\"><input name=\"redir_dest_0\" "
            "value=\"5\">"
            "<input name=\"redir_port_new\" value=\"9\"><input name=\"redir_dest_new\" value=\"9\">"
            "<input name=\"lease_mac_4\" value=\"aa\">"));
        QVERIFY(s);
        // Missing fields stay empty, a select with no selected option gives "" even with one
        // option, and the _new fields are ignored.
        QCOMPARE(s->ports, (QList<QStringList>{{"80", "", "5", "8080"}, {"22", "2", "", ""}}));
        // A MAC without its IP still makes a lease row, and lease_mac_4 becomes the only row
        // rather than the fifth.
        QCOMPARE(s->leases, (QList<QStringList>{{"", "aa"}}));
        QVERIFY(s->ranges.isEmpty());
    }

    // Values keep their spaces and the '|' and only the entities are decoded; of the two checked
    // radios, value 3 is taken and maps to WpaTkip.
    void wifiReadExactly() {
        const auto s = readWifiPage(form(
            "<input type=\"text\" name=\"wifi_ssid\" value=\" a  b|c &amp; d \">"
            "<input type=\"text\" name=\"wifi_key\" value=\"  x&lt;y&gt;  \">"
            "<input type=\"radio\" name=\"wifi_key_type\" value=\"3\" checked>"
            "<input type=\"radio\" name=\"wifi_key_type\" value=\"9\" checked>"
            "<select name=\"wifi_channel\"><option value=\"13\" selected>13</option></select>"));
        QVERIFY(s);
        QCOMPARE(s->ssid, QStringLiteral(" a  b|c & d "));
        QCOMPARE(s->key, QStringLiteral("  x<y>  "));
        QCOMPARE(s->keyType, WifiKeyType::WpaTkip);
        QCOMPARE(s->channel, 13);
    }

    // Only the empty reply and the success sentence are accepted here. A refused reply's
    // explanation is the paragraph after the obxcfgwww_result marker, with tags removed, entities
    // decoded, Latin-1 read and runs of spaces collapsed; a marker without a closed paragraph
    // gives none.
    void answers_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("empty") << QByteArray() << true << "";
        QTest::newRow("success") << QByteArray(
                                        "<p>Valeurs mises &agrave; jour avec succ&egrave;s</p>")
                                 << true << "";
        QTest::newRow("latin-1 explanation")
            << latin1("<div id=\"obxcfgwww_result\"><p>Le d&eacute;but (<b>60</b>) est après "
                      "la   fin.</p></div>")
            << false << "Le début (60) est après la fin.";
        QTest::newRow("no explanation") << QByteArray("<p>Erreur</p>") << false << "";
        QTest::newRow("marker without paragraph")
            << QByteArray("obxcfgwww_result <p>jamais ferm") << false << "";
        QTest::newRow("login page")
            << QByteArray("<form><input name=\"login\"></form>") << false << "";
        // Decoded entities stay text: the explanation holds the literal tag and is not parsed
        // again.
        QTest::newRow("markup stays text")
            << QByteArray("obxcfgwww_result<p>&lt;img src=&quot;/dev/zero&quot;&gt;</p>") << false
            << "<img src=\"/dev/zero\">";
    }

    void answers() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, explanation);
        const SubmissionAnswer answer = readSubmissionAnswer(reply);
        QCOMPARE(answer.accepted, accepted);
        QCOMPARE(answer.explanation, explanation);
    }

    // The empty port and lease rows are left out and the rest numbered from 0 again, so the second
    // lease row goes out as lease_ip_0. Fields validRouter leaves unset go out empty or 0, such as
    // dmz_host and answer_ping, and the prefix is sent twice, also as lan_pfx_copy.
    void routerQuery() {
        const FormQuery query = routerSubmission(validRouter());
        QCOMPARE(
            QString::fromLatin1(query.encodedPathAndQuery()),
            QStringLiteral("admin/obxcfg/obxcfg.pl?tpl=router&action=update&Envoyer&router_active=1"
                           "&lan_pfx=1&lan_pfx_copy=1&lan_ip=254&dhcp_active=1&dhcp_start=10"
                           "&dhcp_end=50&dmz_host=&orvaneplayer=60&answer_ping=0&proxy_wol=0"
                           "&redir_port_0=80&redir_proto_0=2&redir_dest_0=20&redir_dest_port_0=8080"
                           "&redir_port_1=53&redir_proto_1=1&redir_dest_1=21&redir_dest_port_1=53"
                           "&mredir_port_0=6881&mredir_dest_port_0=6889&mredir_proto_0=2"
                           "&mredir_dest_0=20&lease_ip_0=70&lease_mac_0=00:11:22:33:44:55"));
    }

    // Each reserved character is percent-encoded, '%' too, so "%2" becomes "%252"; WpaTkipAes goes
    // out as key type 2.
    void wifiQuery() {
        WifiSettings s;
        s.active = true;
        s.ssid = QStringLiteral("Chez Paul & Marie");
        s.channel = 11;
        s.keyType = WifiKeyType::WpaTkipAes;
        s.key = QStringLiteral("a+b=c%2#d;e f");
        s.hidden = true;
        QCOMPARE(QString::fromLatin1(wifiSubmission(s).encodedPathAndQuery()),
                 QStringLiteral("admin/obxcfg/obxcfg.pl?tpl=wifi&action=update&Envoyer"
                                "&wifi_active=1&wifi_channel=11&wifi_ssid=Chez%20Paul%20%26%20Marie"
                                "&wifi_key_type=2&wifi_key=a%2Bb%3Dc%252%23d%3Be%20f"
                                "&wifi_channel_auto=0&wifi_ssid_hide=1"));
    }

    // Each case lists changes to validRouter as "name=value" pairs split on ';', with row fields
    // split on '|', then the widget the problem points at, its row (-1 for none) and the message;
    // an empty message means no problem.
    void routerChecks_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << ""
                               << "" << -1 << "";
        QTest::newRow("box octet")
            << "lanIp=300"
            << "leIpOrvabox4" << -1 << "« IP de la Orvabox » : indiquez un nombre de 0 à 255.";
        QTest::newRow("prefix letters")
            << "lanPrefix=a"
            << "leIpOrvabox3" << -1 << "« IP de la Orvabox » : indiquez un nombre de 0 à 255.";
        QTest::newRow("empty dmz is fine") << "dmzHost="
                                           << "" << -1 << "";
        QTest::newRow("dhcp order")
            << "dhcpStart=51"
            << "leDebutDHCP4" << -1
            << "« Début du DHCP » : le début de la plage DHCP doit précéder sa fin.";
        QTest::newRow("dhcp off, order free") << "dhcpActive=0;dhcpStart=51"
                                              << "" << -1 << "";
        QTest::newRow("port row without protocol")
            << "port1=5|0|9|5"
            << "rwPorts" << 1
            << "Redirections de ports, ligne 2 : choisissez un protocole, ou videz la ligne.";
        QTest::newRow("port row without destination")
            << "port1=5|1| |5"
            << "rwPorts" << 1
            << "Redirections de ports, ligne 2 : indiquez l'adresse de destination, ou videz la "
               "ligne.";
        QTest::newRow("destination octet")
            << "port1=5|1|999|5"
            << "rwPorts" << 1
            << "Redirections de ports, ligne 2 : l'adresse doit finir par un nombre de 0 à 255.";
        // Row 1 becomes port 80 tcp like row 0, so the later row is reported and the message
        // numbers rows from 1.
        QTest::newRow("same port twice")
            << "port1=80|2|9|80"
            << "rwPorts" << 1
            << "Redirections de ports, ligne 2 : le port 80 (tcp) est déjà redirigé (ligne 1).";
        QTest::newRow("same port other protocol") << "port1=80|1|9|80"
                                                  << "" << -1 << "";
        // 6885 lies in the tcp range 6881–6889, so the range row is reported and the message names
        // the port row.
        QTest::newRow("range over a port")
            << "port1=6885|2|9|80"
            << "rwPlages" << 0
            << "Plages de ports, ligne 1 : le port 6885 (tcp) est déjà redirigé (redirections de "
               "ports, ligne 2).";
        QTest::newRow("range reversed")
            << "range0=6889|6881|2|20"
            << "rwPlages" << 0
            << "Plages de ports, ligne 1 : le premier port est après le dernier.";
        QTest::newRow("lease without MAC")
            << "lease0=5|:::::"
            << "rwDHCP" << 0
            << "Baux DHCP permanents, ligne 1 : indiquez l'adresse MAC, ou videz la ligne.";
        QTest::newRow("lease MAC incomplete")
            << "lease0=5|00:11:22:33:44:"
            << "rwDHCP" << 0
            << "Baux DHCP permanents, ligne 1 : l'adresse MAC doit compter six paires de chiffres "
               "hexadécimaux.";
        // Lease 0 takes 70, the IP already held by lease 1, so the later row is the one reported.
        QTest::newRow("lease twice")
            << "lease0=70|00:11:22:33:44:66"
            << "rwDHCP" << 1
            << "Baux DHCP permanents, ligne 2 : cette adresse est déjà donnée à la ligne 1.";
        // 254 is lanIp, the box's own last octet.
        QTest::newRow("lease on the box")
            << "lease0=254|00:11:22:33:44:66"
            << "rwDHCP" << 0
            << "Baux DHCP permanents, ligne 1 : cette adresse est celle de la Orvabox.";
    }

    void routerChecks() {
        QFETCH(QString, change);
        QFETCH(QString, widget);
        QFETCH(int, row);
        QFETCH(QString, message);
        RouterSettings s = validRouter();
        // "port1" writes row 1 of ports, and likewise for range and lease; section('=', 1) keeps
        // any further '=' inside the value.
        for (const QString& assignment : change.split(';', Qt::SkipEmptyParts)) {
            const QString name = assignment.section('=', 0, 0);
            const QString value = assignment.section('=', 1);
            const QStringList fields = value.split('|');
            if (name == "lanIp")
                s.lanIp = value;
            else if (name == "lanPrefix")
                s.lanPrefix = value;
            else if (name == "dmzHost")
                s.dmzHost = value;
            else if (name == "dhcpStart")
                s.dhcpStart = value;
            else if (name == "dhcpActive")
                s.dhcpActive = value == "1";
            else if (name.startsWith("port"))
                s.ports[name.mid(4).toInt()] = fields;
            else if (name.startsWith("range"))
                s.ranges[name.mid(5).toInt()] = fields;
            else if (name.startsWith("lease"))
                s.leases[name.mid(5).toInt()] = fields;
        }
        // checkRouterSettings gives one problem or none, so each case must produce exactly the
        // expected one.
        const std::optional<FormProblem> problem = checkRouterSettings(s);
        QCOMPARE(problem.has_value(), !message.isEmpty());
        if (!problem)
            return;
        QCOMPARE(problem->message, message);
        QCOMPARE(problem->widget, widget);
        QCOMPARE(problem->row, row);
    }

    // An SSID of spaces counts as empty; once named, a missing key type is reported on fKeyType
    // with kNoKeyTypeMessage even though a key is set.
    void wifiChecks() {
        WifiSettings s;
        s.ssid = QStringLiteral("   ");
        s.keyType = WifiKeyType::WpaAesCcmp;
        s.key = QStringLiteral("12345678");
        QCOMPARE(checkWifiSettings(s)->widget, QStringLiteral("leNomReseau"));
        s.ssid = QStringLiteral("Maison");
        QVERIFY(!checkWifiSettings(s));
        s.keyType = WifiKeyType::None;
        QCOMPARE(checkWifiSettings(s)->widget, QStringLiteral("fKeyType"));
        QCOMPARE(checkWifiSettings(s)->message, kNoKeyTypeMessage);
    }

    // Large hostile pages are read in bounded time (the benchmark measures how long).
    void hostilePages_data() {
        QTest::addColumn<QByteArray>("page");
        const qsizetype size = 1024 * 1024;
        auto repeated = [size](const QByteArray& unit) {
            QByteArray text;
            // The loop stops at the first length at or past size, so a page may end slightly
            // longer.
            while (text.size() < size)
                text += unit;
            return text;
        };
        QTest::newRow("unclosed inputs")
            << "<form>" + repeated("<input name=\"redir_port_1\" value=\"");
        QTest::newRow("unclosed selects")
            << "<form>" + repeated("<select name=\"redir_proto_1\"><option value=\"1\" selected");
        QTest::newRow("many rows") << form(
            "<input name=\"lan_ip\" value=\"1\">" +
            repeated(
                "<input name=\"lease_ip_7\" value=\"1\"><input name=\"lease_mac_8\" value=\"x\">"));
        QTest::newRow("result without end") << "obxcfgwww_result<p>" + repeated("<b>a");
    }

    // Nothing is compared: a case passes when the three readers return on its page.
    void hostilePages() {
        QFETCH(QByteArray, page);
        readRouterPage(page);
        readWifiPage(page);
        readSubmissionAnswer(page);
    }
};

QTEST_MAIN(TestRouterPage)
#include "tst_routerpage.moc"
