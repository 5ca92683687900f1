/*
 * Checks that installFrenchQtTexts makes Qt's built-in strings French, both for key names and for
 * a line edit's standard context menu.
 */
#include "qttexts.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void qtSpeaksFrench() {
        // The install reports success as a bool, so a missing translation fails here first.
        QVERIFY(installFrenchQtTexts(qApp));
        // The shortcut shown beside a menu entry, as in the e-mail window's "Supprimer".
        QCOMPARE(QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText),
                 QStringLiteral("Suppr"));
        QLineEdit edit;
        // createStandardContextMenu hands the menu to the caller, so unique_ptr deletes it.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text().remove(u'&').section(u'\t', 0, 0);
        // On failure, the message lists every entry, separated by "|".
        QVERIFY2(texts.contains(QStringLiteral("Copier")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Coller")), qPrintable(texts.join(u'|')));
    }
};

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
