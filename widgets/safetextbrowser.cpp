/*
 * Stops rich text from the network from loading arbitrary files. SafeTextDocument turns a resource
 * name into a path only for "qrc:", ":/" or individually allowed local files, and reads at most
 * kMaxResourceSize bytes. It decodes pictures itself and gives a transparent pixel for any it
 * refuses. SafeTextBrowser installs such a document, sends its own loadResource calls to it and
 * turns link following off.
 */
#include "safetextbrowser.h"

#include "htmltags.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

QByteArray readBounded(const QString& path) {
    QFile file(path);
    // A missing, oversized or non-regular file (a device, a directory) gives empty bytes, which
    // are handled like a refused name.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > SafeTextDocument::kMaxResourceSize)
        return {};
    return file.read(SafeTextDocument::kMaxResourceSize);
}

QImage noPicture() {
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    return nothing;
}

} // namespace

void SafeTextDocument::setNetworkHtml(const QString& html) {
    setHtml(displaySafeHtml(html));
}

QVariant SafeTextDocument::loadResource(int type, const QUrl& name) {
    QString path;
    if (name.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + name.path();
    else if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        path = name.path();
    else if (name.isLocalFile() && allowedFiles.contains(name.toLocalFile()))
        path = name.toLocalFile();
    const QByteArray bytes = path.isEmpty() ? QByteArray() : readBounded(path);
    // A refused or empty resource that is not a picture still yields a value, an empty byte array,
    // rather than nothing.
    if (type != QTextDocument::ImageResource)
        return bytes.isEmpty() ? QByteArray("") : bytes;
    // Decoded here: bytes the layout cannot decode would also send it to the name.
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? noPicture() : image;
}

SafeTextBrowser::SafeTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
    , safe(new SafeTextDocument(this)) {
    setDocument(safe);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}

QVariant SafeTextBrowser::loadResource(int type, const QUrl& name) {
    return safe->loadResource(type, name);
}
