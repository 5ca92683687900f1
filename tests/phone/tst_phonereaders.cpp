// The telephony readers and query builders, on small pages and answers.

#include "directorysearch.h"
#include "formquery.h"
#include "servicesform.h"
#include "voicemailpage.h"

#include <QTest>

namespace {

// Turns a UTF-8 source literal into Latin-1 bytes, so pages with accented text reach the readers
// in a single-byte encoding rather than as the UTF-8 of the source file.
QByteArray latin1(const char* utf8) {
    return QString::fromUtf8(utf8).toLatin1();
}

// Every services and voicemail page in these tests uses this same frame: the fragment goes inside
// the content div with the telephone class, and a trailing clearer div follows it.
QByteArray servicesPage(const char* form) {
    return latin1("<html><body><div  id=\"content\" class=\"telephone\">") + latin1(form) +
           latin1("<div class=\"clearer\"></div></div></body></html>");
}

// Voicemail pages share the services frame; only the fragment placed inside it differs.
QByteArray voicemailPage(const char* content) {
    return servicesPage(content);
}

const char kNotificationForm[] =
    "<form><select name=\"type1\"><option value=\"0\">Aucune</option></select>"
    "<input type=\"text\" name=\"email1\" value=\"\" /></form>";

} // namespace

class tst_PhoneReaders : public QObject {
    Q_OBJECT

private slots:
    // Each row is one form control named "absent". A checkbox counts as on when `checked` appears
    // as an attribute with a value, as a bare word, or in upper case. A text input stays off even
    // when it carries both a "checked" value and the bare attribute.
    void servicesToggles_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("on");
        QTest::newRow("checked attribute") << QByteArray("<input type=\"checkbox\" name=\"absent\" "
                                                         "value=\"absent\" checked=\"checked\" />")
                                           << true;
        QTest::newRow("bare word")
            << QByteArray("<input type=\"checkbox\" name=\"absent\" checked />") << true;
        QTest::newRow("upper case")
            << QByteArray("<input type=\"CHECKBOX\" name=\"absent\" CHECKED />") << true;
        QTest::newRow("not checked")
            << QByteArray("<input type=\"checkbox\" name=\"absent\" />") << false;
        QTest::newRow("text input never on")
            << QByteArray("<input type=\"text\" name=\"absent\" value=\"checked\" checked />")
            << false;
    }

    // The toggle for the "absent" field is read back under the key "kvAbsent", so this also checks
    // how field names map to widget names.
    void servicesToggles() {
        QFETCH(QByteArray, input);
        QFETCH(bool, on);
        // The fragment is wrapped in a form and then in the page frame; constData hands it to
        // servicesPage, which passes it through latin1, and that is harmless for these ASCII-only
        // rows.
        const ServicesPage page =
            readServicesPage(servicesPage(QByteArray("<form>" + input + "</form>").constData()));
        // Every row holds the "absent" field, so the page must count as readable even when the
        // control is not a checkbox.
        QVERIFY(page.readable);
        // The default passed to value() is the opposite of the expected state, so a missing toggle
        // fails in both cases. For example, with on = true and no "kvAbsent" key, value() returns
        // false and the comparison fails.
        QCOMPARE(page.widgets.toggles.value(QStringLiteral("kvAbsent"), !on), on);
    }

    // Pages holding none of the form's fields are not a form to show or save back.
    void servicesUnreadable_data() {
        // The rows cover no bytes at all, text with no form, a login form whose fields the
        // services reader does not know, and a Latin-1 session-expiry notice.
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no form, no field") << latin1("<p>Service indisponible</p>");
        QTest::newRow("login form")
            << latin1("<form action=\"/login/login.pl\"><input type=\"text\" name=\"login\" />"
                      "<input type=\"password\" name=\"pass\" /></form>");
        QTest::newRow("expired") << latin1("<p>Votre session a expiré.</p>");
    }

    void servicesUnreadable() {
        QFETCH(QByteArray, page);
        const ServicesPage services = readServicesPage(page);
        // An unreadable page yields no widgets at all, so nothing stale can be shown or submitted
        // from it.
        QVERIFY(!services.readable);
        QVERIFY(services.widgets.toggles.isEmpty());
        // The view's "pServices" flag is what the window uses to enable its services page; here it
        // must be false.
        QCOMPARE(servicesView(services).value(QStringLiteral("pServices")).toBool(), false);
    }

    // Each row is a services form fragment, the number of entries the "cbRenvoi" combo gets, and
    // its current index; -1 means no entry is current.
    void servicesModeList_data() {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("current");
        // When no option is marked selected, the first one becomes current.
        QTest::newRow("none selected shows the first")
            << QByteArray("<select name=\"mevo_mode\"><option value=\"0\">A</option>"
                          "<option value=\"1\">B</option></select>")
            << 2 << 0;
        // When several options are marked selected, the last one wins.
        QTest::newRow("two selected: the last")
            << QByteArray("<select name=\"mevo_mode\"><option selected value=\"0\">A</option>"
                          "<option selected value=\"1\">B</option></select>")
            << 2 << 1;
        // Entries stay in document order rather than being sorted by value, so "10" before "2"
        // yields index 1 for the selected "2".
        QTest::newRow("two-digit values kept in place")
            << QByteArray("<select name=\"mevo_mode\"><option value=\"10\">A</option>"
                          "<option selected value=\"2\">B</option></select>")
            << 2 << 1;
        // A field named "mevo_mode" that follows the select sets the current entry by matching its
        // value: value "7" matches the second option, so the index is 1.
        QTest::newRow("input positions on its value")
            << QByteArray("<select name=\"mevo_mode\"><option value=\"0\">A</option>"
                          "<option value=\"7\">B</option></select>"
                          "<input type=\"hidden\" name=\"mevo_mode\" value=\"7\" />")
            << 2 << 1;
        // When that field's value matches no option, the entry list is kept but nothing is
        // current.
        QTest::newRow("input without match: no entry")
            << QByteArray("<select name=\"mevo_mode\"><option value=\"0\">A</option></select>"
                          "<input type=\"hidden\" name=\"mevo_mode\" value=\"B\" />")
            << 1 << -1;
        // Only the "mevo_mode" select feeds this combo; other selects and inputs leave it with no
        // entries.
        QTest::newRow("other selects ignored")
            << QByteArray("<select name=\"autre\"><option value=\"0\">A</option></select>"
                          "<input type=\"text\" name=\"delai\" value=\"5\" />")
            << 0 << -1;
    }

    void servicesModeList() {
        QFETCH(QByteArray, form);
        QFETCH(int, entries);
        QFETCH(int, current);
        const ServicesPage page =
            readServicesPage(servicesPage(QByteArray("<form>" + form + "</form>").constData()));
        // value() returns a default ComboContent when the reader made no "cbRenvoi" combo, so the
        // "other selects ignored" row passes only if that default matches 0 entries and -1.
        const ComboContent mode = page.widgets.combos.value(QStringLiteral("cbRenvoi"));
        QCOMPARE(mode.entries.size(), entries);
        QCOMPARE(mode.current, current);
    }

    // Each value goes out percent-encoded once, UTF-8; letters, digits, "@", "." and ":" as
    // they are; switches as their own name or nothing; the mode as its position.
    void servicesSubmission_data() {
        // Each row is the text typed into the unconditional forwarding number and the exact bytes
        // expected after "incon=".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("phone number")
            << "+33 6 12 34 56 78" << QByteArray("%2B33%206%2012%2034%2056%2078");
        QTest::newRow("address") << "jean+vm@example.org" << QByteArray("jean%2Bvm@example.org");
        QTest::newRow("ampersand, equals, hash") << "a&b=c#d" << QByteArray("a%26b%3Dc%23d");
        // A "%" is sent as "%25" even when it is followed by a digit, so "%2" is never taken for
        // an existing escape or a placeholder.
        QTest::newRow("percent, placeholder") << "%2 %" << QByteArray("%252%20%25");
        QTest::newRow("semicolon") << "a;b" << QByteArray("a%3Bb");
        QTest::newRow("accent") << QString::fromUtf8("é") << QByteArray("%C3%A9");
        QTest::newRow("plain") << "Abc.1:2@x" << QByteArray("Abc.1:2@x");
        // An empty field still sends its key, with nothing after the "=".
        QTest::newRow("empty") << "" << QByteArray();
    }

    void servicesSubmission() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        FormWidgets widgets;
        // These two switches are the only ones set, and in the expected query they are the only
        // fields that carry their own name (derange, transinc); every other switch goes out empty.
        widgets.toggles.insert(QStringLiteral("kvRestrictionSortant"), true);
        widgets.toggles.insert(QStringLiteral("kvInconditionnel"), true);
        widgets.texts.insert(QStringLiteral("leNumeroInconditionnel"), typed);
        // The code field holds a literal "%1", and the expected query has "appsort=%251": the text
        // is encoded like any other value and is never filled in as a placeholder.
        widgets.texts.insert(QStringLiteral("leCode"), QStringLiteral("%1"));
        // The combo has no entries but a current index of 3, and the query sends "mevo_mode=3":
        // the position is sent, not an entry's value.
        widgets.combos.insert(QStringLiteral("cbRenvoi"), ComboContent{{}, 3});
        // The query lists every field in a fixed order whatever was filled in; unset texts such as
        // the delays go out empty.
        QCOMPARE(::servicesSubmission(widgets).encodedPathAndQuery(),
                 "admin/tel/adminservice_valid.pl?absent=&derange=derange&appsort=%251&identite=&"
                 "renvoi=&anonymes=&transoccup=&occup=&instance=&transinc=transinc&incon=" +
                     sent + "&transrep=&nonrep=&delai=&mevo_mode=3&mevo_delai=");
    }

    // The page has a header row of th cells, a new message with links in both quote styles, and an
    // archived message written with HTML entities and no links. The trailing form holds a
    // notification field, which makes the page readable.
    void voicemailRows() {
        const VoicemailPage page = readVoicemailPage(voicemailPage(
            "<table><tr><th>Type</th></tr>"
            "<tr><td>Nouveau message</td><td>0145678912</td><td>12/03/24 14:32</td>"
            "<td>23 seconde(s)</td><td><a href=\"ecoute.pl?msg=1&amp;id=x\">E</a> / "
            "<a href='efface.pl?msg=1&amp;id=x'>D</a></td></tr>"
            "<tr><td>Message d&eacute;j&agrave; &eacute;cout&eacute;</td><td>Num&eacute;ro</td>"
            "<td>1/2</td><td></td><td>no link</td></tr></table>"
            "<form><input type=\"text\" name=\"email2\" value=\"x\" /></form>"));
        // Readability comes from the notification form, not from the table; see the "table only"
        // row of voicemailUnreadable.
        QVERIFY(page.readable);
        QCOMPARE(page.messages.size(), 2);
        const VoicemailRow& first = page.messages.at(0);
        // The type column is shortened: "Nouveau message" becomes "Nouveau", and the
        // entity-encoded already-played wording becomes "Archivé".
        QCOMPARE(first.type, QStringLiteral("Nouveau"));
        // received drops the two-digit year from a day/month/year time stamp, while
        // receivedAsWritten keeps the cell as written; the file names for kept messages are built
        // from the latter.
        QCOMPARE(first.received, QStringLiteral("12/03 14:32"));
        QCOMPARE(first.receivedAsWritten, QStringLiteral("12/03/24 14:32"));
        // "23 seconde(s)" is shortened to "23 s".
        QCOMPARE(first.duration, QStringLiteral("23 s"));
        // Link targets have "&amp;" decoded and get the "admin/tel/" folder in front of the
        // relative href, for both double-quoted and single-quoted attributes.
        QCOMPARE(first.playLink, QStringLiteral("admin/tel/ecoute.pl?msg=1&id=x"));
        QCOMPARE(first.deleteLink, QStringLiteral("admin/tel/efface.pl?msg=1&id=x"));
        const VoicemailRow& second = page.messages.at(1);
        QCOMPARE(second.type, QStringLiteral("Archivé"));
        QCOMPARE(second.origin, QString::fromUtf8("Numéro"));
        // A stamp that does not fit the day/month/year pattern, here "1/2", is kept unchanged.
        QCOMPARE(second.received, QStringLiteral("1/2"));
        // A row without anchors gets the bare link folder for both actions rather than an empty
        // link.
        QCOMPARE(second.playLink, kVoicemailLinkFolder);
        QCOMPARE(second.deleteLink, kVoicemailLinkFolder);
    }

    void voicemailUnreadable_data() {
        // The rows are no bytes, a message table without the notification form, and a login form.
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("table only")
            << voicemailPage("<table><tr><td>Nouveau message</td></tr></table>");
        QTest::newRow("login form")
            << latin1("<form><input type=\"text\" name=\"login\" /></form>");
    }

    void voicemailUnreadable() {
        QFETCH(QByteArray, page);
        const VoicemailPage voicemail = readVoicemailPage(page);
        QVERIFY(!voicemail.readable);
        QVERIFY(voicemail.messages.isEmpty());
        // "pMessagerie" is the flag that enables the voicemail page; an unreadable page leaves it
        // off.
        QCOMPARE(voicemailView(voicemail).value(QStringLiteral("pMessagerie")).toBool(), false);
    }

    // Combos 1 and 4 are set and 2 and 3 are missing; texts 1 and 3 are set and 2 and 4 are
    // missing. Missing combos go out as -1, missing texts as empty values, and the query always
    // ends with notel=0 and submit=Valider.
    void notificationSubmission() {
        FormWidgets widgets;
        widgets.combos.insert(QStringLiteral("cbNotification1"), ComboContent{{}, 2});
        widgets.combos.insert(QStringLiteral("cbNotification4"), ComboContent{{}, 0});
        widgets.texts.insert(QStringLiteral("leNotification1"),
                             QStringLiteral("jean+vm@example.org"));
        widgets.texts.insert(QStringLiteral("leNotification3"), QStringLiteral("a b&c"));
        QCOMPARE(::notificationSubmission(widgets).encodedPathAndQuery(),
                 QByteArray("admin/tel/notification_tel_valid.pl?type1=2&type2=-1&type3=-1&type4=0"
                            "&email1=jean%2Bvm@example.org&email2=&email3=a%20b%26c&email4="
                            "&notel=0&submit=Valider"));
    }

    // Each row is the stamp as written, the caller cell, and the expected file name. A
    // day/month/year hour:minute stamp becomes year-month-day_HHhMM with the year expanded to four
    // digits, and the caller follows it with spaces removed.
    void keptFileNames_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("name");
        QTest::newRow("number") << "12/03/24 14:32"
                                << "0145678912"
                                << "2024-03-12_14h32_0145678912.wav";
        QTest::newRow("spaced number") << "12/03/24 14:32"
                                       << "01 45 67 89 12"
                                       << "2024-03-12_14h32_0145678912.wav";
        // Accents are dropped and spaces become underscores, so the hidden-caller text turns into
        // "Numero_masque".
        QTest::newRow("hidden caller") << "10/03/24 18:47" << QString::fromUtf8("Numéro masqué")
                                       << "2024-03-10_18h47_Numero_masque.wav";
        // A stamp that cannot be parsed keeps only its safe parts: "hier ../../x" loses the dots
        // and slashes, and the pieces are joined by "_", giving "hier_x". The empty caller adds
        // nothing.
        QTest::newRow("odd date") << "hier ../../x"
                                  << ""
                                  << "hier_x.wav";
        // When nothing usable is left (an empty stamp and a caller of just "/"), the name falls
        // back to "message.wav".
        QTest::newRow("nothing") << ""
                                 << "/"
                                 << "message.wav";
    }

    void keptFileNames() {
        QFETCH(QString, received);
        QFETCH(QString, origin);
        QFETCH(QString, name);
        VoicemailRow row;
        row.receivedAsWritten = received;
        row.origin = origin;
        QCOMPARE(keptMessageFileName(row), name);
    }

    void directorySearches_data() {
        QTest::addColumn<QStringList>("typed"); // nom, prénom, dept, cp, ville, numéro
        QTest::addColumn<QByteArray>("sent");   // empty: refused
        // Exactly ten digits in the number field, once blanks are removed, choose the reverse
        // lookup; the other fields are then ignored, even when they are filled.
        QTest::newRow("reverse") << QStringList{"Dupont", "", "75", "", "", "0145678912"}
                                 << QByteArray("annu/inverse.php5?tel=0145678912");
        QTest::newRow("reverse with blanks") << QStringList{"", "", "", "", "", "01 45 67 89 12"}
                                             << QByteArray("annu/inverse.php5?tel=0145678912");
        // Nine or eleven digits are not a number to look up, so the request is built as a search
        // by name from the other fields.
        QTest::newRow("nine digits: by name, refused")
            << QStringList{"", "", "", "", "", "014567891"} << QByteArray();
        QTest::newRow("eleven digits: by name")
            << QStringList{"Dupont", "", "", "", "Paris", "01456789123"}
            << QByteArray("annu/annuaire.php5?lname=Dupont&fname=&dep=&cp=&town=Paris");
        // In these rows a search by name goes out only with a last name and at least one of
        // department, postcode or town; a first name with a town, or a last name alone, is
        // refused.
        QTest::newRow("first name and town only")
            << QStringList{"", "Jean", "", "", "Lyon", ""} << QByteArray();
        QTest::newRow("name only") << QStringList{"Dupont", "", "", "", "", ""} << QByteArray();
        QTest::newRow("blanks are no criterion")
            << QStringList{"  ", "", "", " ", "", ""} << QByteArray();
        // Fields are trimmed. " 0145 " then has only four digits, so it is no reverse lookup, and
        // "75002 " is sent as "75002".
        QTest::newRow("blanks around")
            << QStringList{" Dupont ", "", "", "75002 ", "", " 0145 "}
            << QByteArray("annu/annuaire.php5?lname=Dupont&fname=&dep=&cp=75002&town=");
        // Non-ASCII text is sent as percent-encoded UTF-8, and "&" and spaces are escaped too, so
        // a name cannot add query fields.
        QTest::newRow("encoded")
            << QStringList{"Lefèvre & Fils", "Zoé", "67", "67000", "Saint-Étienne", ""}
            << QByteArray("annu/annuaire.php5?lname=Lef%C3%A8vre%20%26%20Fils&fname=Zo%C3%A9"
                          "&dep=67&cp=67000&town=Saint-%C3%89tienne");
    }

    void directorySearches() {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, sent);
        // The six list entries are passed in column order, as listed in the column comment of the
        // data function.
        const std::optional<FormQuery> search = directorySearch(
            {typed.at(0), typed.at(1), typed.at(2), typed.at(3), typed.at(4), typed.at(5)});
        // An empty expected query means the criteria must be refused, which shows up as an empty
        // optional.
        QCOMPARE(search.has_value(), !sent.isEmpty());
        if (search)
            QCOMPARE(search->encodedPathAndQuery(), sent);
    }

    // The answers are INI text holding an "ANNUAIRE" array written as "n\KEY" lines plus a size
    // key, with an optional ERROR key outside the array.
    void directoryAnswers_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("firstAddress");
        QTest::addColumn<QString>("error");
        // Commas and semicolons in a value are kept as text rather than splitting it into a list.
        QTest::newRow("comma") << QByteArray("[ANNUAIRE]\n1\\ADRESSE=12, rue de la Paix\nsize=1\n")
                               << 1 << "12, rue de la Paix"
                               << "";
        QTest::newRow("semicolon")
            << QByteArray("[ANNUAIRE]\n1\\ADRESSE=a; b\nsize=1\n") << 1 << "a; b"
            << "";
        // A quoted value loses its outer quotes, and its backslash-escaped quotes become plain
        // quotes.
        QTest::newRow("quoted") << QByteArray("[ANNUAIRE]\n1\\ADRESSE=\"a, \\\"b\\\"\"\nsize=1\n")
                                << 1 << "a, \"b\""
                                << "";
        // The entry count comes from the entries actually present: a size of a million with one
        // entry gives one entry.
        QTest::newRow("size beyond entries")
            << QByteArray("[ANNUAIRE]\n1\\NOM=A\nsize=1000000\n") << 1 << ""
            << "";
        // Entries numbered beyond the size are dropped.
        QTest::newRow("entry beyond size")
            << QByteArray("[ANNUAIRE]\n1\\NOM=A\n2\\NOM=B\nsize=1\n") << 1 << ""
            << "";
        // A top-level ERROR is reported even when the array is empty.
        QTest::newRow("size 0") << QByteArray("ERROR=Rien\n[ANNUAIRE]\n1\\NOM=A\nsize=0\n") << 0
                                << ""
                                << "Rien";
        // Under the array's group it is the array's key, not the answer's.
        QTest::newRow("error in the group")
            << QByteArray("[ANNUAIRE]\nsize=0\nERROR=Rien\n") << 0 << ""
            << "";
        // Without a size key, or with a negative one, there are no entries.
        QTest::newRow("no size") << QByteArray("[ANNUAIRE]\n1\\NOM=A\n") << 0 << ""
                                 << "";
        QTest::newRow("negative size") << QByteArray("[ANNUAIRE]\nsize=-4\n") << 0 << ""
                                       << "";
        // An ERROR under the General group counts as a top-level error, and its UTF-8 bytes are
        // read as UTF-8.
        QTest::newRow("error in General")
            << QByteArray("[General]\nERROR=Aucun r\xc3\xa9sultat, d\xc3\xa9sol\xc3\xa9\n") << 0
            << "" << QString::fromUtf8("Aucun résultat, désolé");
        QTest::newRow("nothing") << QByteArray() << 0 << ""
                                 << "";
    }

    void directoryAnswers() {
        QFETCH(QByteArray, ini);
        QFETCH(int, entries);
        QFETCH(QString, firstAddress);
        QFETCH(QString, error);
        const DirectoryAnswer answer = readDirectoryAnswer(ini);
        QCOMPARE(answer.entries.size(), entries);
        if (entries > 0)
            QCOMPARE(answer.entries.first().address, firstAddress);
        QCOMPARE(answer.error, error);
    }

    // The error and every entry field have "<", ">", "&" and quotes escaped before they are placed
    // in markup. The error is centred; each entry's four fields become consecutive table cells in
    // aggregate order.
    void directoryHtmlEscapes() {
        DirectoryAnswer answer;
        answer.error = QStringLiteral("<img src=\"/dev/zero\"> & co");
        QCOMPARE(directoryResultHtml(answer),
                 QStringLiteral("<center>&lt;img src=&quot;/dev/zero&quot;&gt; &amp; co</center>"));
        answer.entries = {{QStringLiteral("A <b>&"), QStringLiteral("1"), QStringLiteral("x, y"),
                           QStringLiteral("\"T\"")}};
        const QString html = directoryResultHtml(answer);
        QVERIFY(html.contains(QStringLiteral("<td>A &lt;b&gt;&amp;</td><td>1</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>x, y</td><td>&quot;T&quot;</td>")));
    }

    // A megabyte of unclosed tags is read without a hang (the benchmark times it).
    void hostilePages() {
        // The markup is a run of tags that are never closed, about a megabyte in total after 20000
        // repeats.
        const QByteArray tags =
            QByteArray("<table <tr <td <option <select name=\"type1\"><form ").repeated(20000);
        // A select named "type1" belongs to the notification form, so it does not make a services
        // page readable.
        QVERIFY(!readServicesPage(tags).readable);
        const VoicemailPage voicemail = readVoicemailPage(tags);
        QVERIFY(voicemail.messages.isEmpty());
        // The same "1\NOM" line repeated 100000 times must collapse into one entry, and its comma
        // stays in the value.
        const DirectoryAnswer answer = readDirectoryAnswer(
            "[ANNUAIRE]\n" + QByteArray("1\\NOM=x,y\n").repeated(100000) + "size=9\n");
        QCOMPARE(answer.entries.size(), 1);
        QCOMPARE(answer.entries.first().name, QStringLiteral("x,y"));
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_PhoneReaders)
#include "tst_phonereaders.moc"
