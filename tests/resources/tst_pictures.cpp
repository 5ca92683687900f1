// The pictures the windows name are really in the executable's resource tree, at the size
// and with the shape their row of the picture table promises.

#include "picture.h"

#include <QBitmap>
#include <QDirIterator>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>

using artwork::Look;
using artwork::Picture;

class tst_pictures : public QObject {
    Q_OBJECT

private slots:
    void everyRowLoadsAtItsSize_data();
    void everyRowLoadsAtItsSize();
    void formsGetTheGeometryTheyAreBuiltFor_data();
    void formsGetTheGeometryTheyAreBuiltFor();
    void windowOutlineIsOneBitAlpha_data();
    void windowOutlineIsOneBitAlpha();
    void pushedPictureDiffersFromResting_data();
    void pushedPictureDiffersFromResting();
    void resourceTreeHoldsNothingOutsideTheTable();
    void applicationIconAtEveryThemeSize_data();
    void applicationIconAtEveryThemeSize();
};

// One row for each table path and each of its aliases, all checked at the size in the picture's
// row.
void tst_pictures::everyRowLoadsAtItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const Picture& picture : artwork::pictureTable()) {
        QTest::newRow(qPrintable(picture.path)) << picture.path << picture.size;
        for (const QString& alias : picture.aliases)
            QTest::newRow(qPrintable(alias)) << alias << picture.size;
    }
}

void tst_pictures::everyRowLoadsAtItsSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap pixmap(path);
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size(), size);
}

// Sizes that the forms' fixed geometry depends on, written out independently of the table so
// that a misspelt path or a changed size in the table shows up here.
void tst_pictures::formsGetTheGeometryTheyAreBuiltFor_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // Prefixes of the resource paths for the main window pictures and for the compact set.
    const QString main = QStringLiteral(":/principale/Pictures/principale/");
    const QString compact = QStringLiteral(":/icones/Pictures/principale/icones/");
    const QList<std::pair<QString, QSize>> fixed = {
        {main + "kivanoV4.png", {373, 255}},
        {main + "kivanoV4-reduit.png", {373, 135}},
        {main + "btn-factures02.png", {159, 37}},
        {main + "btn-caracteristiques.png", {159, 37}},
        {main + "btn-suivi02.png", {159, 37}},
        {main + "btn-infos.png", {159, 37}},
        {main + "btn-logokivano01.png", {103, 24}},
        {main + "btn-fermer02.png", {16, 16}},
        {main + "btn-normal01.png", {16, 16}},
        {main + "compteorvane.png", {81, 16}},
        {main + "comptemail.png", {81, 16}},
        {main + "btn-fleche01.png", {29, 12}},
        {main + "btn-moniteurdebit02.png", {30, 28}},
        {main + "btn-configurer01.png", {30, 28}},
        {main + "separateur.png", {4, 37}},
        {compact + "btn_01.png", {40, 40}},
        {compact + "btn-over_09.png", {40, 40}},
        {compact + "btn-mini02.png", {16, 16}},
        {":/alerte/Pictures/alerte/alerte.png", {302, 151}},
        {":/alerte/Pictures/alerte/ok02.png", {77, 27}},
        {":/about/Pictures/about/about.png", {400, 267}},
        {":/suivi/Pictures/suivi/9gris.png", {26, 26}},
    };
    for (const auto& [path, size] : fixed)
        QTest::newRow(qPrintable(path)) << path << size;
}

void tst_pictures::formsGetTheGeometryTheyAreBuiltFor() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QCOMPARE(QPixmap(path).size(), size);
}

// Only pictures whose look is Window get a row.
void tst_pictures::windowOutlineIsOneBitAlpha_data() {
    QTest::addColumn<QString>("path");
    for (const Picture& picture : artwork::pictureTable())
        if (picture.look == Look::Window)
            QTest::newRow(qPrintable(picture.path)) << picture.path;
}

// The window's shape is the picture's mask: corners must be holes, the inside solid, and no
// pixel half-transparent (it would be drawn over nothing and show as a dark fringe).
void tst_pictures::windowOutlineIsOneBitAlpha() {
    QFETCH(QString, path);
    // Converting to ARGB32 makes alpha explicit for every pixel, so qAlpha reads it the same way
    // whatever format the file was stored in.
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    // Beyond the four transparent corners, the centre pixel must be fully opaque.
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha != 0 && alpha != 255)
                QFAIL(qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(alpha).arg(x).arg(y)));
        }

    // The mask must have the picture's size and must tell a corner from the centre, so the holes
    // and the inside end up on opposite sides of the window's shape.
    const QImage mask = QPixmap(path).mask().toImage();
    QCOMPARE(mask.size(), image.size());
    QVERIFY(mask.pixelIndex(0, 0) != mask.pixelIndex(image.width() / 2, image.height() / 2));
}

// Only pictures with a resting counterpart get a row, pairing the pushed picture with the resting
// one.
void tst_pictures::pushedPictureDiffersFromResting_data() {
    QTest::addColumn<QString>("pushed");
    QTest::addColumn<QString>("resting");
    for (const Picture& picture : artwork::pictureTable())
        if (!picture.restingPath.isEmpty())
            QTest::newRow(qPrintable(picture.path)) << picture.path << picture.restingPath;
}

void tst_pictures::pushedPictureDiffersFromResting() {
    QFETCH(QString, pushed);
    QFETCH(QString, resting);
    const QImage down(pushed);
    const QImage up(resting);
    QVERIFY(!down.isNull() && !up.isNull());
    QCOMPARE(down.size(), up.size());
    // Both pictures have the same size, yet their pixels must differ; otherwise pressing the
    // button would show no change.
    QVERIFY(down != up);
}

void tst_pictures::resourceTreeHoldsNothingOutsideTheTable() {
    QSet<QString> known;
    for (const Picture& picture : artwork::pictureTable()) {
        known.insert(picture.path);
        for (const QString& alias : picture.aliases)
            known.insert(alias);
    }
    QStringList unknown;
    // Walks every .png in the resource tree, subfolders included.
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int found = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // Qt's own resources live under ":/qt-project.org/" and are left out of the count.
        if (path.startsWith(QLatin1String(":/qt-project.org/")))
            continue;
        ++found;
        if (!known.contains(path))
            unknown += path;
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char(' '))));
    // Once no unknown file is left, every path counted is in the table. A count equal to the
    // table's size then means no table path lacks its file.
    QCOMPARE(found, known.size());
}

void tst_pictures::applicationIconAtEveryThemeSize_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QList<int> sizes;
    for (const Picture& icon : artwork::applicationIconTable()) {
        // These files are read from disk under KIVANO_RESOURCES_DIR, not from the resource tree.
        // The row carries the icon's width as its size.
        QTest::newRow(qPrintable(icon.path))
            << QStringLiteral(KIVANO_RESOURCES_DIR "/") + icon.path << icon.size.width();
        sizes += icon.size.width();
    }
    // What the launcher and the icon theme rely on, written out apart from the table.
    QCOMPARE(sizes, (QList<int>{16, 22, 24, 32, 48, 64, 128, 256}));
}

// The files the package installs: square, in their theme folder, transparent around the mark,
// and the tray icon's own design: at 64 pixels the tray icon itself (up to anti-aliasing), at
// the other sizes close to it scaled.
void tst_pictures::applicationIconAtEveryThemeSize() {
    QFETCH(QString, file);
    QFETCH(int, size);
    // For size 48, the path must end in "/48x48/apps/kivano.png".
    QVERIFY2(file.endsWith(QStringLiteral("/%1x%1/apps/kivano.png").arg(size)), qPrintable(file));
    const QImage icon = QImage(file).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!icon.isNull(), qPrintable(file));
    QCOMPARE(icon.size(), QSize(size, size));
    // The bottom-left corner must be transparent and the centre fully opaque.
    QCOMPARE(qAlpha(icon.pixel(0, size - 1)), 0);
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    // The tray icon is converted to the icon's format and scaled smoothly to the icon's size, so
    // the two can be compared pixel by pixel.
    const QImage tray = QImage(QStringLiteral(":/systray/Pictures/systray/icon.png"))
                            .convertToFormat(icon.format())
                            .scaled(icon.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 difference = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb a = icon.pixel(x, y);
            const QRgb b = tray.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                          qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
        }
    // The summed difference is divided by the number of channel samples. At 64 pixels that is
    // 64*64*4 = 16384, so the total must stay under 16384 to reach an average below 1; other sizes
    // may average up to just under 16 per channel.
    const double perChannel = double(difference) / (size * size * 4);
    QVERIFY2(perChannel < (size == 64 ? 1 : 16), qPrintable(QString::number(perChannel)));
}

// QPixmap needs a GUI application object, so these tests use QTEST_MAIN and not the GUI-less main.
QTEST_MAIN(tst_pictures)
#include "tst_pictures.moc"
