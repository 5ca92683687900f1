#pragma once

// Writing what the painters drew: the PNG files, the resource collection file, and a
// contact sheet to look at everything at once.

#include "picture.h"

#include <QImage>

namespace artwork {

// PNG bytes without any chunk that changes from run to run.
QByteArray encodePng(const QImage& image);

// Writes `bytes` to `file` (creating folders) unless the file already holds exactly them.
// Returns false on an I/O failure.
bool writeIfChanged(const QString& file, const QByteArray& bytes);

// The resource collection file: one <qresource> per prefix, each file under its alias.
QByteArray resourceCollection(const QList<Picture>& table);

// PNG files under `root`/Pictures that no row of the table produces.
QStringList strayPictures(const QString& root, const QList<Picture>& table);

// Every picture on one sheet, small ones enlarged, on a neutral ground.
QImage contactSheet(const QList<Picture>& table, const QList<QImage>& images);

} // namespace artwork
