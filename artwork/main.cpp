// kivano_artwork: draws every picture of the program into <resources>/Pictures/... and writes
// <resources>/pictures.qrc; the application icon goes to <resources>/icons/hicolor/.
// Usage: kivano_artwork <resources folder> [--sheet file.png]

#include "brand.h"
#include "output.h"
#include "painters.h"
#include "pictograms.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The offscreen platform needs no display, so the tool can run where none exists; an
    // explicitly set QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sheetFile;
    if (const qsizetype at = args.indexOf(QStringLiteral("--sheet")); at >= 0) {
        sheetFile = args.value(at + 1);
        // Removes --sheet and its value, or only --sheet when it is the last argument; then
        // sheetFile is empty and the check below rejects the call.
        args.remove(at, qMin<qsizetype>(2, args.size() - at));
    }
    if (args.size() != 1 || (sheetFile.isEmpty() && app.arguments().contains("--sheet"))) {
        std::fprintf(stderr, "usage: kivano_artwork <resources folder> [--sheet file.png]\n");
        return 2;
    }
    // Fonts must be registered before any painter measures or draws text.
    if (!artwork::brand::loadFonts())
        return 1;

    const QString root = QDir(args.first()).absolutePath();
    const QList<artwork::Picture>& table = artwork::pictureTable();
    QList<QImage> images;
    bool ok = true;
    for (const artwork::Picture& picture : table) {
        if (!picture.pictogram.isEmpty() && !artwork::hasPictogram(picture.pictogram)) {
            qWarning("%s: no pictogram named %s", qPrintable(picture.path),
                     qPrintable(picture.pictogram));
            ok = false;
        }
        const QImage image = artwork::render(picture);
        if (image.size() != picture.size) {
            qWarning("%s: drawn at the wrong size", qPrintable(picture.path));
            ok = false;
        }
        const QString file = root + QLatin1Char('/') + artwork::resourceFile(picture.path);
        // The write comes before && ok so it still runs after an earlier failure; a problem with
        // one picture is reported and the loop goes on with the rest.
        ok = artwork::writeIfChanged(file, artwork::encodePng(image)) && ok;
        // Images stay in table order, which contactSheet relies on to pair each with its row.
        images += image;
    }
    // Icon rows are written at their own path under root and are not part of pictures.qrc, which
    // is built from the picture table only.
    for (const artwork::Picture& icon : artwork::applicationIconTable()) {
        const QImage image = artwork::render(icon);
        ok = artwork::writeIfChanged(root + QLatin1Char('/') + icon.path,
                                     artwork::encodePng(image)) &&
             ok;
    }
    ok = artwork::writeIfChanged(root + QStringLiteral("/pictures.qrc"),
                                 artwork::resourceCollection(table)) &&
         ok;
    // Strays only warn; they do not change the exit status.
    for (const QString& stray : artwork::strayPictures(root, table))
        qWarning("%s is in no row of the picture table and is not in pictures.qrc",
                 qPrintable(stray));
    if (!sheetFile.isEmpty())
        ok = artwork::contactSheet(table, images).save(sheetFile) && ok;
    std::printf("%d pictures in %s\n", int(table.size()), qPrintable(root));
    return ok ? 0 : 1;
}
