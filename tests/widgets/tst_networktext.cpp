/*
 * Checks how network text is shown. SafeTextBrowser must not load any picture, style sheet or file
 * that the HTML names, except pictures from Qt resources and files explicitly allowed. Table spans
 * must be clamped so layout stays short. The plain-text helpers must keep markup as literal text
 * in labels and tooltips. initTestCase writes a 7x5 picture and a large-font style sheet into a
 * temporary folder and makes it the current folder, so relative names in the HTML could reach
 * them. cleanupTestCase restores the previous folder.
 */
#include "plaintext.h"
#include "safetextbrowser.h"
#include "shownmarkup.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>

namespace {

// This size is unlike the 1x1 placeholder, so a picture that was really loaded can be told apart.
const QSize kLocalPictureSize(7, 5);

// Lays the browser's text out and paints it, as the screen would.
QList<QSize> shownPictureSizes(SafeTextBrowser& browser, const QString& html) {
    // The browser is given a size so the text has a viewport to lay out in.
    browser.resize(300, 200);
    browser.setNetworkHtml(html);
    // Painting makes the document request its pictures, so the sizes read afterwards are the ones
    // actually used.
    browser.grab();
    return pictureSizes(browser.document());
}

// Only direct children of the root frame are examined, so tables nested inside other frames are
// not counted.
QList<QTextFrame*> tablesOf(QTextDocument* document) {
    QList<QTextFrame*> tables;
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        if (qobject_cast<QTextTable*>(frame))
            tables.append(frame);
    }
    return tables;
}

} // namespace

// Text from the network as the program shows it: the rich-text browser of notices, bulletins
// and advertisements loads only the program's own pictures, and plain text stays text in
// labels and tooltips.
class TestNetworkText : public QObject {
    Q_OBJECT

private:
    // QTemporaryDir removes the folder and its files when the test object is destroyed.
    QTemporaryDir dir;
    QString previousFolder;
    QString localPicture() const { return dir.filePath(QStringLiteral("image.png")); }

private slots:
    void initTestCase() {
        QImage local(kLocalPictureSize, QImage::Format_RGB32);
        local.fill(Qt::red);
        QVERIFY(local.save(localPicture()));
        QFile sheet(dir.filePath(QStringLiteral("big.css")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        // A 72pt paragraph size, so a sheet that was applied would show as a markup effect.
        sheet.write("p { font-size: 72pt; }");
        previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path())); // a relative name would find them here
    }

    // The old folder is restored before the temporary one is removed.
    void cleanupTestCase() { QDir::setCurrent(previousFolder); }

    void browserLoadsNoFileTheTextNames_data() {
        QTest::addColumn<QString>("html");
        const QString path = localPicture();
        QString entities;
        // Spells the path as decimal character references, so only the HTML parser turns it back
        // into the file name.
        for (const QChar c : path)
            entities += QStringLiteral("&#%1;").arg(c.unicode());
        QTest::newRow("path") << "<img src=\"" + path + "\">";
        QTest::newRow("file address") << "<img src=\"file://" + path + "\">";
        QTest::newRow("relative name") << QStringLiteral("<img src=\"image.png\">");
        QTest::newRow("entities") << "<img src=\"" + entities + "\">";
        // A device that never reaches end of file; reading it would never finish.
        QTest::newRow("device that never ends") << QStringLiteral("<img src=\"/dev/zero\">");
        // An existing file that is not a picture.
        QTest::newRow("not a picture") << QStringLiteral("<img src=\"big.css\">");
    }

    void browserLoadsNoFileTheTextNames() {
        QFETCH(QString, html);
        SafeTextBrowser browser;
        const QList<QSize> sizes = shownPictureSizes(browser, QStringLiteral("<p>a ") + html);
        QCOMPARE(sizes.size(), 1);
        QCOMPARE(sizes.first(), QSize(1, 1)); // an empty picture stands in
    }

    // A linked sheet and an @import both name big.css. The text must come out unchanged with no
    // markup effect, so neither sheet was applied.
    void browserLoadsNoStyleSheetTheTextNames() {
        SafeTextBrowser browser;
        browser.setNetworkHtml(QStringLiteral(
            "<html><head><link rel=\"stylesheet\" href=\"big.css\"><style>@import url(big.css);"
            "</style></head><body><p>texte</p></body></html>"));
        browser.grab();
        QCOMPARE(browser.toPlainText(), QStringLiteral("texte"));
        QCOMPARE(markupEffects(browser.document()), 0);
    }

    void browserShowsOurOwnAndAllowedPictures() {
        // The same resource is named with a "qrc:" scheme and as a bare ":/" path, and the local
        // file is named with a file address after allowFile.
        const QString ours = QStringLiteral(":/alerte/Pictures/alerte/ok01.png");
        SafeTextBrowser browser;
        browser.safeDocument()->allowFile(localPicture());
        const QList<QSize> sizes =
            shownPictureSizes(browser, "<img src=\"qrc" + ours + "\"><img src=\"" + ours +
                                           "\"><img src=\"file://" + localPicture() + "\">");
        const QSize ourSize = QImage(ours).size();
        // The resource must exist, or the comparison below could pass on empty sizes.
        QVERIFY(!ourSize.isEmpty());
        QCOMPARE(sizes, (QList<QSize>{ourSize, ourSize, kLocalPictureSize}));
    }

    // Without the clamp these rows hold the program for minutes (the test times out).
    void browserClampsTableSpans() {
        // Twenty rows, each with one 2000x2000-span cell and one plain cell.
        QString rows;
        for (int i = 0; i < 20; ++i)
            rows += QStringLiteral("<tr><td colspan=\"2000\" rowspan='2000'>x</td><td>y</td></tr>");
        SafeTextBrowser browser;
        browser.setNetworkHtml(QStringLiteral("<table>") + rows + QStringLiteral("</table>"));
        const QList<QTextFrame*> tables = tablesOf(browser.document());
        QCOMPARE(tables.size(), 1);
        auto* table = qobject_cast<QTextTable*>(tables.first());
        // On failure, the message gives the actual columns x rows.
        QVERIFY2(table->columns() <= 100 && table->rows() <= 100,
                 qPrintable(QStringLiteral("%1 x %2").arg(table->columns()).arg(table->rows())));
        // Clamping loses no cell: all twenty "y" cells survive.
        QCOMPARE(browser.toPlainText().count(u'y'), 20);
    }

    void labelsAndToolTipsShowTheTextItself_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << kHostileMarkup;
        QTest::newRow("markup a page spelt with entities") << kHostileEntitiesText;
        QTest::newRow("markup after text") << QStringLiteral("Marge <b>de</b> bruit");
        QTest::newRow("ampersand and angle") << QStringLiteral("A & B < C");
        QTest::newRow("plain") << QStringLiteral("Marge de bruit");
    }

    // A label showing plain text and a plain tooltip both display exactly the input string.
    void labelsAndToolTipsShowTheTextItself() {
        QFETCH(QString, text);
        QLabel label;
        showPlainText(&label, text);
        QCOMPARE(shownText(label.text(), label.textFormat()), text);
        const QString tip = plainToolTip(text);
        QCOMPARE(shownText(tip, Qt::AutoText), text);
        // markupEffects is given the tooltip only when Qt would treat it as rich text, and
        // otherwise an empty string.
        QCOMPARE(markupEffects(Qt::mightBeRichText(tip) ? tip : QString()), 0);
        // A label reused for a page's text does not keep a rich format set before.
        label.setTextFormat(Qt::RichText);
        showPlainText(&label, text);
        QCOMPARE(label.textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestNetworkText)
#include "tst_networktext.moc"
