/*
 * Turns the painters' images and the picture table into files: each image becomes PNG bytes with
 * blanked text entries, written only when the bytes on disk differ, and the table's paths and
 * aliases become one resource collection grouped by prefix. strayPictures checks the Pictures
 * folder against the table, and contactSheet lays all images out on one image. contactSheet pairs
 * images with table rows by index, so it needs them in table order, as main collects them.
 */
#include "output.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QSaveFile>
#include <QSet>

namespace artwork {

QByteArray encodePng(const QImage& image) {
    QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (const QString& key : plain.textKeys())
        plain.setText(key, QString());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    plain.save(&buffer, "PNG", 0); // 0: smallest file, the level changes no pixel
    return bytes;
}

bool writeIfChanged(const QString& file, const QByteArray& bytes) {
    QFile existing(file);
    // A missing or unreadable file falls through to the write; an identical one is left untouched,
    // modification time included.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        qWarning("Cannot create the folder of %s", qPrintable(file));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qWarning("Cannot write %s", qPrintable(file));
        return false;
    }
    return true;
}

QByteArray resourceCollection(const QList<Picture>& table) {
    // prefix -> (alias -> file), both sorted so the file never reorders between runs
    QMap<QString, QMap<QString, QString>> prefixes;
    for (const Picture& picture : table) {
        const QString file = resourceFile(picture.path);
        // Each picture appears under its own prefix with its file as both alias and path, and each
        // alias maps under its own prefix to the same file; a repeated alias in one prefix keeps
        // the last file inserted.
        prefixes[resourcePrefix(picture.path)].insert(file, file);
        for (const QString& alias : picture.aliases)
            prefixes[resourcePrefix(alias)].insert(resourceFile(alias), file);
    }
    QByteArray out = "<!DOCTYPE RCC>\n<!-- Written by artwork/: edit the picture table there "
                     "and run the artwork target. -->\n<RCC version=\"1.0\">\n";
    for (auto prefix = prefixes.cbegin(); prefix != prefixes.cend(); ++prefix) {
        out += "    <qresource prefix=\"" + prefix.key().toUtf8() + "\">\n";
        for (auto entry = prefix->cbegin(); entry != prefix->cend(); ++entry)
            out += "        <file alias=\"" + entry.key().toUtf8() + "\">" +
                   entry.value().toUtf8() + "</file>\n";
        out += "    </qresource>\n";
    }
    out += "</RCC>\n";
    return out;
}

QStringList strayPictures(const QString& root, const QList<Picture>& table) {
    QSet<QString> produced;
    for (const Picture& picture : table)
        produced.insert(QDir::cleanPath(root + QLatin1Char('/') + resourceFile(picture.path)));
    QStringList strays;
    QDirIterator it(root + QStringLiteral("/Pictures"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir::cleanPath(it.next());
        if (!produced.contains(file))
            strays += file;
    }
    strays.sort();
    return strays;
}

QImage contactSheet(const QList<Picture>& table, const QList<QImage>& images) {
    constexpr int width = 1400;
    constexpr int gap = 12;
    // Lay out in rows: pictures under 48 pixels are shown four times larger.
    QList<QRect> places;
    int x = gap, y = gap, rowHeight = 0;
    for (const QImage& image : images) {
        // Images under 48 pixels on their longer side are drawn four times larger: a 24-pixel icon
        // takes 96 by 96 on the sheet, a 48-pixel one stays at 48.
        const int scale = qMax(image.width(), image.height()) < 48 ? 4 : 1;
        const QSize size = image.size() * scale;
        if (x + size.width() + gap > width) {
            x = gap;
            // A picture that would cross the 1400-pixel width starts a new row, 14 pixels lower
            // than the gap alone to leave room for the file name.
            y += rowHeight + gap + 14;
            rowHeight = 0;
        }
        places += QRect(QPoint(x, y), size);
        x += size.width() + gap;
        rowHeight = qMax(rowHeight, size.height());
    }
    QImage sheet(width, y + rowHeight + gap + 14, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xc8, 0xcc, 0xce));
    QPainter p(&sheet);
    for (int i = 0; i < images.size(); ++i) {
        p.drawImage(places[i], images[i]);
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        // Each name is written about 11 pixels below the picture's bottom-left corner.
        p.drawText(places[i].bottomLeft() + QPoint(0, 11), QFileInfo(table[i].path).fileName());
    }
    return sheet;
}

} // namespace artwork
