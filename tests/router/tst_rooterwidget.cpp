/*
 * Exercises UIRooterWidget, the table whose rows take one of three kinds (0 port redirections, 1
 * port ranges, 2 DHCP leases), together with the pure rowfields helpers that say how a row's text
 * is shown. Rows are loaded with setDatas from '|'-separated strings and read back two ways:
 * rowFields gives every row as shown, datas gives only the valid rows joined again. A table built
 * here reports kind -1 until setKind is called, so every table test calls it first. Row buttons
 * are found by their object names kvRemove and kvAdd.
 */
#include "kvlabel.h"
#include "rooterrows.h"
#include "rowfields.h"
#include "uirooterwidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

// The router tables: captions, rows, their add and remove buttons, and the row texts.
class TestRooterWidget : public QObject {
    Q_OBJECT

private:
    // Looks a kvLabel up by object name among all descendants of the row.
    static kvLabel* button(AbstractRooterWidget* row, const char* name) {
        return row->findChild<kvLabel*>(QLatin1String(name));
    }

    // Per row: 'r' remove shown, 'a' add shown, '-' neither.
    static QString buttons(const UIRooterWidget& table) {
        QString shown;
        for (AbstractRooterWidget* row : table.rows()) {
            // isVisibleTo(row) tells whether the button would show if the row were shown, so this
            // also works on tables that were never shown, as in freshTable.
            const bool remove = button(row, "kvRemove")->isVisibleTo(row);
            const bool add = button(row, "kvAdd")->isVisibleTo(row);
            shown += remove && add ? QStringLiteral("ra")
                     : remove      ? QStringLiteral("r")
                     : add         ? QStringLiteral("a")
                                   : QStringLiteral("-");
            shown += QLatin1Char(' ');
        }
        // trimmed drops the space after the last row's letters, so ten rows give "r r r r r r r r
        // r ra".
        return shown.trimmed();
    }

    // Only labels directly under the table are read, not labels nested inside rows, so the result
    // holds the column captions in findChildren order.
    static QStringList captions(const UIRooterWidget& table) {
        QStringList texts;
        for (QLabel* label : table.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            texts.append(label->text());
        return texts;
    }

private slots:
    // Per kind, the column captions and the fields each row shows when empty; an empty lease MAC
    // shows as five colons, which is what the MAC input mask leaves.
    void freshTable_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("emptyRow");
        QTest::newRow("ports") << 0 << QStringList{"Port", "Protocole", "Destination", "Port"}
                               << QStringList{"0", "0", "", "0"};
        QTest::newRow("ranges") << 1 << QStringList{"Début", "Fin", "Protocole", "Destination"}
                                << QStringList{"0", "0", "0", ""};
        QTest::newRow("leases") << 2 << QStringList{"IP", "Adresse MAC"}
                                << QStringList{"", ":::::"};
    }

    void freshTable() {
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, emptyRow);
        UIRooterWidget table;
        // A table built without a kind reports -1.
        QCOMPARE(table.kind(), -1);
        table.setKind(kind);
        QCOMPARE(TestRooterWidget::captions(table), captions);
        // A fresh table starts with ten rows; each can be removed and only the last one also
        // offers to add.
        QCOMPARE(table.rows().size(), 10);
        QCOMPARE(buttons(table), QStringLiteral("r r r r r r r r r ra"));
        QCOMPARE(table.rowFields(), QList<QStringList>(10, emptyRow));
        QCOMPARE(rowfields::emptyRow(kind), emptyRow);
        // datas keeps only valid rows, so a table of ten blank rows gives an empty list.
        QVERIFY(table.datas().isEmpty());
        for (AbstractRooterWidget* row : table.rows()) {
            QVERIFY(row->isBlank());
            // Octets 1 and 2 of each row default to 192 and 168, and octet 5 gives an empty
            // string.
            QCOMPARE(row->ip(1), QStringLiteral("192"));
            QCOMPARE(row->ip(2), QStringLiteral("168"));
            QCOMPARE(row->ip(5), QString());
        }

        // Setting the kind again starts over.
        table.setDatas(QStringList(12, QStringLiteral("1|1|1|1")));
        // Twelve rows were loaded just before, so this checks that setKind drops back to ten rows
        // and one set of captions instead of keeping the extra rows or adding the captions again.
        table.setKind(kind);
        QCOMPARE(table.rows().size(), 10);
        QCOMPARE(TestRooterWidget::captions(table), captions);
    }

    void loadThreeThenTwelve() {
        UIRooterWidget table;
        table.setKind(0);
        // Three strings fill the first three of the ten rows; the other seven keep the port empty
        // row.
        table.setDatas({"80|2|10|8080", "53|1|11|53", "22|2|12|2222"});
        QCOMPARE(table.rows().size(), 10);
        QCOMPARE(table.rowFields().mid(0, 3), (QList<QStringList>{{"80", "2", "10", "8080"},
                                                                  {"53", "1", "11", "53"},
                                                                  {"22", "2", "12", "2222"}}));
        QCOMPARE(table.rowFields().mid(3), QList<QStringList>(7, {"0", "0", "", "0"}));
        QCOMPARE(table.datas(), (QStringList{"80|2|10|8080", "53|1|11|53", "22|2|12|2222"}));

        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(QStringLiteral("%1|2|%2|%1").arg(1000 + i).arg(20 + i));
        table.setDatas(twelve);
        // More strings than rows grows the table to twelve, and the add button moves to the new
        // last row.
        QCOMPARE(table.rows().size(), 12);
        QCOMPARE(buttons(table), QStringLiteral("r r r r r r r r r r r ra"));
        QCOMPARE(table.datas(), twelve);

        // Fewer again: rows stay, emptied.
        table.setDatas({"80|2|10|8080"});
        // Loading fewer strings keeps all twelve rows and empties the unused ones, so datas holds
        // only the one valid row.
        QCOMPARE(table.rows().size(), 12);
        QCOMPARE(table.datas(), QStringList{"80|2|10|8080"});
    }

    void removeDownToOne() {
        UIRooterWidget table;
        table.setKind(2);
        table.show();
        table.setDatas({"10|00:11:22:33:44:55"});
        // Rows are removed from the end, so the filled lease in the first row is the one that
        // survives.
        while (table.rows().size() > 1) {
            AbstractRooterWidget* last = table.rows().last();
            QTest::mouseClick(button(last, "kvRemove"), Qt::LeftButton);
        }
        // With one row left its remove button is hidden and only add shows.
        QCOMPARE(buttons(table), QStringLiteral("a"));
        QCOMPARE(table.datas(), QStringList{"10|00:11:22:33:44:55"});
        // A stray request to remove the last row leaves it.
        emit table.rows().first()->removeLineRequested();
        QCOMPARE(table.rows().size(), 1);

        // Adding from the last row appends one after it: the old row keeps only remove and the new
        // last row shows both buttons.
        QTest::mouseClick(button(table.rows().last(), "kvAdd"), Qt::LeftButton);
        QCOMPARE(buttons(table), QStringLiteral("r ra"));
        // The deleted rows are gone once the event loop ran.
        QTRY_COMPARE(table.findChildren<AbstractRooterWidget*>().size(), 2);
    }

    void removingAMiddleRowKeepsTheOthersInOrder() {
        UIRooterWidget table;
        table.setKind(0);
        table.show();
        table.setDatas({"1|1|1|1", "2|1|2|2", "3|1|3|3"});
        // Removing row 1 of ten leaves nine rows, with the third string moved up after the first.
        QTest::mouseClick(button(table.rows().at(1), "kvRemove"), Qt::LeftButton);
        QCOMPARE(table.rows().size(), 9);
        QCOMPARE(table.datas(), (QStringList{"1|1|1|1", "3|1|3|3"}));
    }

    void octetThreeFollows() {
        UIRooterWidget table;
        table.setKind(1);
        // A fresh table has no third octet until setIp3 gives one.
        QCOMPARE(table.ip3(), QString());
        table.setIp3(QStringLiteral("27"));
        QCOMPARE(table.ip3(), QStringLiteral("27"));
        // Eleven strings add a row beyond the first ten, so both old and new rows are checked for
        // the table's third octet.
        table.setDatas(QStringList(11, QStringLiteral("1|2|1|9")));
        for (AbstractRooterWidget* row : table.rows())
            QCOMPARE(row->ip(3), QStringLiteral("27"));
        // Only octet 4 of a row can be typed into.
        for (int octet = 1; octet <= 4; ++octet) {
            // The edits are found by the object name lePlagesDestination followed by the octet
            // number, which ties this test to the kind-1 row's widget names.
            auto* edit = table.rows().first()->findChild<QLineEdit*>(
                QStringLiteral("lePlagesDestination%1").arg(octet));
            QVERIFY(edit);
            QCOMPARE(edit->isEnabled(), octet == 4);
        }
    }

    // Each case gives a kind, the text handed to setDatas, the fields the row then shows, and
    // whether the row counts as valid and as blank.
    void rowTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("blank");
        QTest::newRow("port") << 0 << "80|2|10|8080" << QStringList{"80", "2", "10", "8080"} << true
                              << false;
        // Empty fields stay in place instead of moving the next ones left.
        QTest::newRow("port without protocol")
            << 0 << "80||10|8080" << QStringList{"80", "0", "10", "8080"} << false << false;
        QTest::newRow("port without destination")
            << 0 << "80|1||8080" << QStringList{"80", "1", "", "8080"} << false << false;
        QTest::newRow("largest port")
            << 0 << "65535|1|3|65535" << QStringList{"65535", "1", "3", "65535"} << true << false;
        // The ports are clamped to 0–65535, so 65536 and 70000 both show as 65535 and the row
        // stays valid.
        QTest::newRow("65536 is no port")
            << 0 << "65536|1|3|70000" << QStringList{"65535", "1", "3", "65535"} << true << false;
        // Text that is no number shows as 0, and so does -4; with no protocol chosen the row is
        // invalid.
        QTest::newRow("not numbers")
            << 0 << "http|x|3|-4" << QStringList{"0", "0", "3", "0"} << false << false;
        // Protocol 3 is neither of the two choices (1 udp, 2 tcp), so it shows as 0 and the row is
        // invalid.
        QTest::newRow("unknown protocol")
            << 0 << "80|3|3|80" << QStringList{"80", "0", "3", "80"} << false << false;
        QTest::newRow("missing fields")
            << 0 << "80" << QStringList{"80", "0", "", "0"} << false << false;
        // An octet of spaces is kept as given; with all other fields at 0 the row is blank, yet
        // not valid.
        QTest::newRow("blank octet")
            << 0 << "0|0|  |0" << QStringList{"0", "0", "  ", "0"} << false << true;
        QTest::newRow("range") << 1 << "5000|5100|1|20" << QStringList{"5000", "5100", "1", "20"}
                               << true << false;
        QTest::newRow("range without protocol")
            << 1 << "5000|5100||20" << QStringList{"5000", "5100", "0", "20"} << false << false;
        QTest::newRow("lease") << 2 << "10|00:11:22:aa:BB:cc"
                               << QStringList{"10", "00:11:22:aa:BB:cc"} << true << false;
        QTest::newRow("lease, mask colons only")
            << 2 << "10|" << QStringList{"10", ":::::"} << false << false;
        QTest::newRow("lease without address")
            << 2 << "|00:11:22:33:44:55" << QStringList{"", "00:11:22:33:44:55"} << false << false;
        // The mask pads a partly typed MAC to five colons, and such a row still counts as valid.
        QTest::newRow("partial MAC")
            << 2 << "10|00:11" << QStringList{"10", "00:11::::"} << true << false;
        QTest::newRow("empty lease") << 2 << "" << QStringList{"", ":::::"} << false << true;
    }

    void rowTexts() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(bool, valid);
        QFETCH(bool, blank);
        UIRooterWidget table;
        table.setKind(kind);
        table.setDatas({text});
        AbstractRooterWidget* row = table.rows().first();
        QCOMPARE(row->datas(), shown);
        // The pure rowAsShown on the split text must match what the widget row shows, so both stay
        // in step.
        QCOMPARE(rowfields::rowAsShown(kind, UIRooterWidget::splitRow(text)), shown);
        QCOMPARE(row->isValid(), valid);
        QCOMPARE(row->isBlank(), blank);
        // Only a valid row comes back from datas, joined again with '|': "65536|1|3|70000" returns
        // as "65535|1|3|65535".
        QCOMPARE(table.datas(), valid ? QStringList{shown.join('|')} : QStringList());
    }

    void protocolListsAndPorts() {
        // A port-redirection row built on its own, without a table.
        UIPortsRedirection row;
        auto* protocol = row.findChild<QComboBox*>(QStringLiteral("cbProtocole"));
        QCOMPARE(protocol->count(), 2);
        QCOMPARE(protocol->itemText(0), QStringLiteral("udp"));
        QCOMPARE(protocol->itemText(1), QStringLiteral("tcp"));
        // No protocol is chosen until one is loaded.
        QCOMPARE(protocol->currentIndex(), -1);
        auto* port = row.findChild<QSpinBox*>(QStringLiteral("sbPortLeft"));
        QCOMPARE(port->maximum(), 65535);
        QCOMPARE(port->minimum(), 0);
        QCOMPARE(button(&row, "kvRemove")->toolTip(), QStringLiteral("Enlever cette ligne"));
        QCOMPARE(button(&row, "kvAdd")->toolTip(), QStringLiteral("Ajouter une nouvelle ligne"));
        QVERIFY(!button(&row, "kvAdd")->buttonNormalPixmap().isNull());
        QVERIFY(!button(&row, "kvRemove")->buttonNormalPixmap().isNull());
        // fieldWidget(3), the fourth field, is the right-hand port spin box, found here among the
        // left one's siblings.
        QCOMPARE(row.fieldWidget(3), port->parentWidget()->findChild<QSpinBox*>("sbPortRight"));
    }

    // What the pure copy of the input mask gives is what a real line edit gives.
    void macMaskLikeALineEdit_data() {
        QTest::addColumn<QString>("text");
        for (const char* text :
             {"", "00:11:22:33:44:55", "001122334455", "aa:bb:cc:dd:ee:ff", "AA-BB-CC-DD-EE-FF",
              "0:1:2:3:4:5", ":", "::", "zz", "12:zz:34", "1 2 3", "00:11:22:33:44:55:66",
              "0011223344556677", "g0", ":::::", "12::34", " 12", "é1"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    // A real QLineEdit with the same mask gives the reference text; macAsShown must give the same
    // string for every input, including over-long, dashed, mixed-case and non-ASCII ones.
    void macMaskLikeALineEdit() {
        QFETCH(QString, text);
        QLineEdit edit;
        edit.setInputMask(rowfields::kMacInputMask);
        edit.setText(text);
        QCOMPARE(rowfields::macAsShown(text), edit.text());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestRooterWidget)
#include "tst_rooterwidget.moc"
