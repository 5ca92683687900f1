/*
 * Shows outside text in labels and tooltips literally, escaping tooltip text that looks like
 * markup.
 */
#include "plaintext.h"

#include <QLabel>
#include <QTextDocument>

void showPlainText(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}
