/*
 * Lets rich text load only the program's Qt resources and local files allowed one by one, each
 * read up to kMaxResourceSize. SafeTextBrowser sends its own loadResource through the document, so
 * both apply the same rules.
 */
#include "safetextbrowser.h"

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray readBounded(const QString& path) {
    QFile file(path);
    // isFile refuses folders and devices such as /dev/zero, whose reported size could pass the
    // size check.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > SafeTextDocument::kMaxResourceSize)
        return {};
    return file.read(SafeTextDocument::kMaxResourceSize);
}

} // namespace

QVariant SafeTextDocument::loadResource(int type, const QUrl& name) {
    Q_UNUSED(type);
    QString path;
    // A "qrc:/x" name maps to the resource path ":/x".
    if (name.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + name.path();
    else if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        path = name.path();
    else if (name.isLocalFile() && allowedFiles.contains(name.toLocalFile()))
        path = name.toLocalFile();
    if (path.isEmpty())
        return {};
    const QByteArray bytes = readBounded(path);
    // An empty or unreadable file loads nothing, the same as a refused name.
    if (bytes.isEmpty())
        return {};
    return bytes;
}

SafeTextBrowser::SafeTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
    , safe(new SafeTextDocument(this)) {
    setDocument(safe);
    // The browser never follows a link itself; links reach the owner through anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFocusPolicy(Qt::NoFocus);
}

QVariant SafeTextBrowser::loadResource(int type, const QUrl& name) {
    return safe->loadResource(type, name);
}
