/*
 * Shows how text from the network would look once Qt renders it. shownText parses markup into
 * plain text only when the format says it is rich. markupEffects counts the fragments that carry a
 * picture or a font size; its string overload parses into a document that is never laid out and
 * passes that on. pictureSizes reads back the size of each image resource.
 */
#include "shownmarkup.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

QString shownText(const QString& text, int format) {
    // Plain text is returned unchanged, entities included. Text that Qt takes for rich text is
    // parsed.
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

int markupEffects(const QString& html) {
    QTextDocument document; // never laid out: the test itself loads nothing the text names
    document.setHtml(html);
    return markupEffects(&document);
}

int markupEffects(const QTextDocument* document) {
    int effects = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Counts per fragment, so one font tag split into runs with different formats counts
            // more than once.
            if (format.isImageFormat() || format.hasProperty(QTextFormat::FontSizeAdjustment) ||
                format.hasProperty(QTextFormat::FontPointSize) ||
                format.hasProperty(QTextFormat::FontPixelSize))
                ++effects;
        }
    }
    return effects;
}

QList<QSize> pictureSizes(QTextDocument* document) {
    QList<QSize> sizes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            // Looks the resource up by the name the image format gives. A name with no resource
            // gives an empty size.
            const QVariant image = document->resource(QTextDocument::ImageResource,
                                                      QUrl(format.toImageFormat().name()));
            // The layout keeps a picture it loaded by itself as a pixmap.
            sizes << (image.userType() == QMetaType::QPixmap ? image.value<QPixmap>().size()
                                                             : image.value<QImage>().size());
        }
    }
    return sizes;
}
