#include "bulletinbrowser.h"

#include <QFile>
#include <QImage>
#include <QTextDocument>
#include <QUrl>

namespace {

// The document asks its owner for what the text names and, when the owner gives nothing,
// reads local files itself; this one answers everything, from our resources only.
class ResourceOnlyDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("qrc")) {
            QFile resource(QLatin1Char(':') + name.path());
            if (resource.open(QIODevice::ReadOnly))
                return resource.readAll();
        }
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QByteArray("");
    }
};

} // namespace

BulletinBrowser::BulletinBrowser(QWidget* parent)
    : QTextBrowser(parent) {
    setDocument(new ResourceOnlyDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}
