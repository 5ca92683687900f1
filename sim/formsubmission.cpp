/*
 * Turns a recorded request into one readable line for the demo. orderedQuery splits the raw query
 * itself instead of using the decoded hash, so items keep the order they were sent in and repeated
 * names survive. describeFormSubmission then prints those items after the path.
 */
#include "formsubmission.h"

#include "simrequest.h"

namespace sim {

QList<QPair<QByteArray, QByteArray>> orderedQuery(const QByteArray& rawQuery) {
    QList<QPair<QByteArray, QByteArray>> values;
    // Unlike formFields, '+' is kept as is here; only percent escapes are decoded.
    for (const QByteArray& item : rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        values.append({percentDecode(name), percentDecode(value)});
    }
    return values;
}

QString describeFormSubmission(const ConsoleSimulator::Received& request) {
    auto oneLine = [](const QByteArray& bytes) {
        QString text = QString::fromUtf8(bytes);
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        return text;
    };
    QString line = oneLine(request.path);
    for (const auto& [name, value] : orderedQuery(request.rawQuery)) {
        if (name == "id" || name == "idt")
            continue; // the session's tokens, not the form's values
        line += QLatin1Char(' ') + oneLine(name) + QLatin1Char('=') + oneLine(value);
    }
    return line;
}

} // namespace sim
