/*
 * Counts new voicemail messages by cutting the page down to its content block, flattening it to
 * single spaces and examining the table span found in it.
 */
#include "voicemailcount.h"

#include "htmlhelpers.h"
#include "patternscan.h"

#include <QJsonValue>

namespace {

const QString kContentStart = QStringLiteral("<div  id=\"content\" class=\"telephone\">");
const QString kContentEnd = QStringLiteral("<div class=\"clearer\">");

} // namespace

std::optional<int> readVoicemailCount(const QByteArray& page) {
    QString text = QString::fromLatin1(page);
    const qsizetype start = text.indexOf(kContentStart);
    // Either marker may be missing; the text then runs from the page start or to its end.
    if (start >= 0)
        text = text.mid(start);
    const qsizetype end = text.indexOf(kContentEnd);
    if (end >= 0)
        text.truncate(end);
    // Joining all lines with single spaces lets the pattern match a table spread over several
    // lines.
    text = text.simplified();

    PatternScanner table(QStringLiteral("<table.*>.*</table>"), true);
    if (table.indexIn(text) < 0)
        return std::nullopt;
    const QString found = table.cap(0).simplified();
    if (found.contains(QLatin1String("Pas de nouveau message")))
        return 0;
    return int(parseTable(found, false).size());
}

QJsonObject voicemailCountView(const std::optional<int>& count) {
    return {{QStringLiteral("newMessages"), count ? QJsonValue(*count) : QJsonValue()}};
}
