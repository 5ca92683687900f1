/*
 * Tests readConsoleForm, which turns a console page into a ConsoleForm of inputs and selects,
 * along with the helpers cutForm and decodeHtmlEntities. Each data row is a small page whose
 * result describe flattens into one text line per field, so a whole form is compared as one string
 * list. Fixture pages are read from the FIXTURES directory. The default syntax marks only
 * checkboxes as checked and drops an input that no later "/>" closes, while routerFormSyntax also
 * reads radios and tags ended by a bare ">".
 */
#include "formreader.h"
#include "htmlentities.h"

#include <QFile>
#include <QTest>

// Console forms read as data: inputs, checked states and lists, on small forms that each show
// one rule, and on the fixture pages of the services and router forms.
class TestFormReader : public QObject {
    Q_OBJECT

private:
    // One line per field: `input NAME=VALUE TYPE [checked]` and
    // `select NAME: VALUE/TEXT, *VALUE/TEXT (selected N)` (* marks an option marked selected).
    static QStringList describe(const ConsoleForm& form) {
        QStringList lines;
        for (const FormInput& input : form.inputs) {
            // An input with no type leaves both %3 and %4 empty, so its line ends in a space, as
            // in "input empty= ".
            lines << QStringLiteral("input %1=%2 %3%4")
                         .arg(input.name, input.value, input.type,
                              input.checked ? QStringLiteral(" checked") : QString());
        }
        for (const FormSelect& select : form.selects) {
            QStringList options;
            for (const FormOption& option : select.options) {
                options << (option.selected ? QStringLiteral("*") : QString()) + option.value +
                               u'/' + option.text;
            }
            // The selected index is the option's 0-based position, and -1 when no option carries
            // the mark.
            lines << QStringLiteral("select %1: %2 (selected %3)")
                         .arg(select.name, options.join(QStringLiteral(", ")),
                              QString::number(select.selected));
        }
        return lines;
    }

    static QString fixture(const char* name) {
        QFile file(QStringLiteral(FIXTURES "/") + QLatin1String(name));
        // A missing or unreadable fixture yields an empty string, so the test fails on its
        // comparison; Latin-1 decoding lets the later toLatin1 give back the file's exact bytes.
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

private slots:
    void formsOfOnePattern_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("text and checkbox")
            << R"(<form><input type="text" name="appsort" value="1234" />)"
               R"(<input type="checkbox" name="derange" value="derange" checked /></form>)"
            << QStringList{"input appsort=1234 text", "input derange=derange checkbox checked"};
        // The checked flag is found as a bare word in any letter case or as checked="checked",
        // also when written right against the closing "/>" with no space.
        QTest::newRow("checked in any case and as an attribute")
            << R"(<form><input type="checkbox" name="a" CHECKED />)"
               R"(<input type="checkbox" name="b" checked="checked" />)"
               R"(<input type="CheckBox" name="c" Checked/></form>)"
            << QStringList{"input a= checkbox checked", "input b= checkbox checked",
                           "input c= checkbox checked"};
        // Only the attribute counts: the same word as a value leaves the box unchecked.
        QTest::newRow("the word in a value does not check")
            << R"(<form><input type="checkbox" name="unchecked" value="checked" /></form>)"
            << QStringList{"input unchecked=checked checkbox"};
        QTest::newRow("only checkboxes count")
            << R"(<form><input type="radio" name="r" value="1" checked />)"
               R"(<input type="text" name="t" value="x" checked /></form>)"
            << QStringList{"input r=1 radio", "input t=x text"};
        // &#233;, &#xE9; and &eacute; all give é, while in the second input &copy= and &amp= stay
        // as written, since a name without semicolon followed by = is left alone.
        QTest::newRow("entities decoded as a browser does")
            << R"(<form><input name="k" value="a&amp;b&lt;c&gt;&quot;d&#233;&#xE9;&eacute;" />)"
               R"(<input name="link" value="?a=1&copy=2&amp=3" /></form>)"
            << QStringList{"input k=a&b<c>\"dééé ", "input link=?a=1&copy=2&amp=3 "};
        // A value runs up to its own closing quote, so a ">" or "|" inside quotes, and the other
        // kind of quote, stay in it.
        QTest::newRow("quotes of both kinds, unquoted values, a > inside a value")
            << "<form><input name='single' value='l\"apostrophe' />"
               R"(<input name=bare value=12 /><input name="gt" value="a>b|c" /></form>)"
            << QStringList{"input single=l\"apostrophe ", "input bare=12 ", "input gt=a>b|c "};
        // An input without a name is skipped entirely; one without a value gets an empty value.
        QTest::newRow("no name, no value")
            << R"(<form><input type="submit" value="Valider" /><input name="empty" /></form>)"
            << QStringList{"input empty= "};
        QTest::newRow("an attribute written twice keeps its first value")
            << R"(<form><input name="a" value="first" value="second" /></form>)"
            << QStringList{"input a=first "};
        // The first tag lacks "/>", but the match runs on to the "/>" of the second tag, and both
        // inputs are read from it.
        QTest::newRow("tags without /> that the pattern runs past are still read")
            << R"(<form><input name="a" value="1"><input name="b" value="2" /></form>)"
            << QStringList{"input a=1 ", "input b=2 "};
        // Here the last tag has no "/>" anywhere after it, so it is lost.
        QTest::newRow("an input the pattern never reaches is not read")
            << R"(<form><input name="a" value="1" /><input name="b" value="2"></form>)"
            << QStringList{"input a=1 "};
        // Reading stops at the first </form>; the second form is ignored.
        QTest::newRow("only the first form")
            << R"(<form><input name="a" value="1" /></form><form><input name="b" value="2" />)"
               R"(</form>)"
            << QStringList{"input a=1 "};
        // The input before the form tag is ignored even though no </form> follows.
        QTest::newRow("a form without its end runs to the end of the page")
            << R"(<p><input name="before" value="0" /></p><form><input name="a" value="1" />)"
            << QStringList{"input a=1 "};
        // Without any form tag the whole page is searched.
        QTest::newRow("no form: the whole page")
            << R"(<p><input name="a" value="1" /></p>)" << QStringList{"input a=1 "};
        // Option text is entity-decoded and stripped of inner markup, an option without </option>
        // ends at the next option or </select>, and the selected mark may come before or after
        // value.
        QTest::newRow("lists")
            << R"(<form><select name="mevo_mode"><option value="0">Jamais</option>)"
               R"(<option selected value="1">Sur non-r&eacute;ponse</option></select>)"
               R"(<select name="type1"><option value="1" selected>Choix <b>1</b> &amp; suite)"
               R"(<option value="2">Choix 2</select></form>)"
            << QStringList{"select mevo_mode: 0/Jamais, *1/Sur non-réponse (selected 1)",
                           "select type1: *1/Choix 1 & suite, 2/Choix 2 (selected 0)"};
        // Both options keep their mark, and the index points at the last marked one, 1.
        QTest::newRow("two selected: the last one, as a browser shows it")
            << R"(<form><select name="s"><option value="1" selected>a</option>)"
               R"(<option value="2" selected="selected">b</option>)"
               R"(<option value="3">c</option></select></form>)"
            << QStringList{"select s: *1/a, *2/b, 3/c (selected 1)"};
        // The index is -1 whenever nothing is marked, even with one option; an option without
        // value takes its text as value; a select never closed ends where the next select begins.
        QTest::newRow("no option, none selected, no value, no end")
            << R"(<form><select name="empty"></select><select name="none">)"
               R"(<option value="1">a</option></select><select name="novalue">)"
               R"(<option>Canal 4</option><select name="open"><option value="9">z)"
            << QStringList{"select empty:  (selected -1)", "select none: 1/a (selected -1)",
                           "select novalue: Canal 4/Canal 4 (selected -1)",
                           "select open: 9/z (selected -1)"};
        // Options inside groups are listed flat, and the word selected as an option's text does
        // not mark it.
        QTest::newRow("groups and the word selected in a label")
            << R"(<form><select name="g"><optgroup label="x"><option value="1">selected)"
               R"(</option></optgroup><optgroup label="y"><option value="2" selected>b)"
               R"(</optgroup></select></form>)"
            << QStringList{"select g: 1/selected, *2/b (selected 1)"};
    }

    void formsOfOnePattern() {
        QFETCH(QString, page);
        QFETCH(QStringList, fields);
        // describe flattens the result so the whole form is compared at once and a mismatch shows
        // every line.
        QCOMPARE(describe(readConsoleForm(page)), fields);
    }

    void routerSyntax() {
        // With routerFormSyntax, inputs ended by a bare ">" are read and a checked radio is
        // marked, unlike the default; a text input's checked is still ignored.
        const ConsoleForm form = readConsoleForm(
            QStringLiteral(R"(<form><input type="checkbox" name="a" value="1" checked>)"
                           R"(<input type="radio" name="k" value="1"><input type="radio" )"
                           R"(name="k" value="3" checked><input type="text" name="t" )"
                           R"(value="x" checked></form>)"),
            routerFormSyntax());
        QCOMPARE(describe(form), (QStringList{"input a=1 checkbox checked", "input k=1 radio",
                                              "input k=3 radio checked", "input t=x text"}));
        // Of the two inputs named k, the lookup gives 3 here, the value of the second and checked
        // one; a name not in the form gives a null pointer.
        QCOMPARE(form.input(QStringLiteral("k"))->value, QStringLiteral("3"));
        QVERIFY(!form.input(QStringLiteral("missing")));
    }

    void servicesPage() {
        const ConsoleForm form = readConsoleForm(fixture("services.html").toLatin1());
        QVERIFY(form.found);
        QCOMPARE(describe(form),
                 (QStringList{"input derange=derange checkbox checked", "input appsort=1234 text",
                              "input transrep=transrep checkbox", "input nonrep=0123456789 text",
                              "input delai=15 text", "input anonymes=anonymes checkbox checked",
                              "input instance=instance checkbox",
                              "select mevo_mode: 0/Jamais, *1/Sur non-réponse, 2/Toujours "
                              "(selected 1)"}));
        // options.at(2) needs at least three options, which the describe comparison just above has
        // confirmed.
        QCOMPARE(form.select(QStringLiteral("mevo_mode"))->options.at(2).text,
                 QStringLiteral("Toujours"));
    }

    void routerPage() {
        // Hidden and submit inputs are listed like the others, the entity in wifi_ssid is decoded,
        // and the select whose options carry no mark gets -1.
        const ConsoleForm form =
            readConsoleForm(fixture("router.html").toLatin1(), routerFormSyntax());
        QCOMPARE(
            describe(form),
            (QStringList{"input tpl=router hidden", "input router_active=1 checkbox checked",
                         "input lan_pfx=1 text", "input lan_ip=254 text",
                         "input wifi_key_type=1 radio", "input wifi_key_type=3 radio checked",
                         "input wifi_ssid=Maison & jardin text", "input redir_port_0=8080 text",
                         "input redir_dest_0=12 text", "input redir_port_new= text",
                         "input lease_mac_0=00:11:22:33:44:55 text", "input Envoyer=Envoyer submit",
                         "select redir_proto_0: 1/udp, *2/tcp (selected 1)",
                         "select redir_proto_new: 1/udp, 2/tcp (selected -1)",
                         "select wifi_channel: 1/1, *6/6 (selected 1)"}));
    }

    void pageWithoutForm() {
        const ConsoleForm form = readConsoleForm(QByteArray("<html><p>Erreur</p></html>"));
        // A page with neither form nor inputs leaves found false and both lists empty.
        QVERIFY(!form.found);
        QVERIFY(form.inputs.isEmpty());
        QVERIFY(form.selects.isEmpty());
    }

    void cutFormKeepsItsEndTag() {
        // cutForm keeps from the first <form up to and including the first </form> after it, and
        // drops line breaks: the "\n" after <form x> vanishes while the following space stays.
        QCOMPARE(cutForm(QStringLiteral("a <form x>\n <b>y</b> </form> z </form>")),
                 QStringLiteral("<form x> <b>y</b> </form>"));
        // With no </form>, the cut runs to the end of the text.
        QCOMPARE(cutForm(QStringLiteral("a\n<form>b")), QStringLiteral("<form>b"));
    }

    void entities_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("markup") << "&lt;&gt;&amp;&quot;&apos;"
                                << "<>&\"'";
        QTest::newRow("latin-1 and euro") << "&eacute;t&eacute; 5&euro; &Ccedil;a"
                                          << "été 5€ Ça";
        // The last reference has no semicolon and still decodes, and x after # starts a hex number
        // in either case.
        QTest::newRow("numeric") << "&#65;&#x42;&#X43;&#0067"
                                 << "ABCC";
        // 128 and 150 map as in windows-1252, to € and –, not to C1 control characters.
        QTest::newRow("windows-1252 range") << "&#128;&#150;"
                                            << "€–";
        // Each invalid code point, including a number too large for any integer, becomes one
        // U+FFFD.
        QTest::newRow("out of range, surrogate, zero")
            << "&#1114112;&#xD800;&#0;&#99999999999999999999;"
            << "\uFFFD\uFFFD\uFFFD\uFFFD";
        QTest::newRow("astral") << "&#x1F600;"
                                << "\U0001F600";
        // A few legacy names decode without their semicolon when followed by a space, a dot or the
        // end of text.
        QTest::newRow("legacy names without ;") << "&amp &eacute. &lt"
                                                << "& é. <";
        // Followed by = or a letter they stay as written: &copy=, &ampx and &amp= are unchanged.
        QTest::newRow("in a link") << "a=1&copy=2&ampx&amp="
                                   << "a=1&copy=2&ampx&amp=";
        // Unknown names, a bare ampersand and references with no digits are all kept verbatim.
        QTest::newRow("unknown or broken") << "&nosuch; & &; &# &#x; &"
                                           << "&nosuch; & &; &# &#x; &";
    }

    void entities() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(decodeHtmlEntities(text), decoded);
    }
};

QTEST_GUILESS_MAIN(TestFormReader)
#include "tst_formreader.moc"
