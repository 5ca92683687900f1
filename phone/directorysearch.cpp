/*
 * Builds the directory's queries and reads its answers. directorySearch turns typed criteria into
 * either a reverse lookup by a ten-digit number or a search by name and place. readDirectoryAnswer
 * parses the INI answer line by line through iniLines and unquoted, collecting numbered ANNUAIRE
 * entries and any ERROR. directoryResultHtml and directoryView then render that answer as an
 * escaped HTML table or as JSON rows.
 */
#include "directorysearch.h"

#include "formquery.h"

#include <QJsonArray>
#include <QMap>
#include <QStringList>

namespace {

const QString kArray = QStringLiteral("ANNUAIRE");

// A value as QSettings would give it for a plain string: quotes removed and their escapes read,
// but commas and semicolons kept as written.
QString unquoted(const QString& value) {
    // Only a value wrapped in double quotes at both ends is unquoted; anything else, including a
    // lone quote, comes back as written.
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return value;
    QString text;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        QChar c = value.at(i);
        // A backslash just before the closing quote has nothing to escape and is kept. Otherwise n
        // and t after a backslash become a newline and a tab, and any other escaped character
        // stands for itself, so a\"b in quotes reads as a"b.
        if (c == u'\\' && i + 2 < value.size()) {
            const QChar next = value.at(++i);
            c = next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        }
        text += c;
    }
    return text;
}

struct Line {
    QString key; // "section/key" with "\" read as "/"; top-level keys alone
    QString value;
};

QList<Line> iniLines(const QByteArray& ini) {
    QByteArray bytes = ini;
    // A UTF-8 byte order mark would otherwise stick to the first key.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<Line> lines;
    QString section;
    for (const QByteArray& raw : bytes.split('\n')) {
        // trimmed also drops the carriage return of lines ending in CRLF.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            // QSettings writes top-level keys under [General], so keys in that section get no
            // prefix.
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no "=", or one starting with it, has no key and is skipped; only the first
        // "=" splits, so later ones stay in the value.
        if (equals <= 0)
            continue;
        QString key = line.left(equals).trimmed().replace(u'\\', u'/');
        if (!section.isEmpty())
            key = section + u'/' + key;
        lines.append({key, unquoted(line.mid(equals + 1).trimmed())});
    }
    return lines;
}

void setField(DirectoryEntry& entry, const QString& field, const QString& value) {
    if (field == QLatin1String("NOM"))
        entry.name = value;
    else if (field == QLatin1String("NUMERO"))
        entry.number = value;
    else if (field == QLatin1String("ADRESSE"))
        entry.address = value;
    else if (field == QLatin1String("VILLE"))
        entry.town = value;
}

QString cell(const QString& value) {
    return QStringLiteral("<td>") + value.toHtmlEscaped() + QStringLiteral("</td>");
}

} // namespace

QString directoryNumber(const QString& text) {
    QString digits = text;
    digits.remove(u' ').remove(u'.').remove(u'-');
    if (digits.size() != 10)
        return QString();
    for (const QChar c : std::as_const(digits)) {
        if (c < u'0' || c > u'9')
            return QString();
    }
    return digits;
}

std::optional<FormQuery> directorySearch(const DirectoryCriteria& typed) {
    const QString number = directoryNumber(typed.number.trimmed());
    if (!number.isEmpty())
        return FormQuery(QStringLiteral("annu/inverse.php5")).add(QStringLiteral("tel"), number);
    // Blanks around a criterion are no criterion.
    const DirectoryCriteria c{typed.lastName.trimmed(),   typed.firstName.trimmed(),
                              typed.department.trimmed(), typed.postcode.trimmed(),
                              typed.town.trimmed(),       QString()};
    if (c.lastName.isEmpty() ||
        (c.department.isEmpty() && c.postcode.isEmpty() && c.town.isEmpty()))
        return std::nullopt;
    FormQuery query(QStringLiteral("annu/annuaire.php5"));
    query.add(QStringLiteral("lname"), c.lastName)
        .add(QStringLiteral("fname"), c.firstName)
        .add(QStringLiteral("dep"), c.department)
        .add(QStringLiteral("cp"), c.postcode)
        .add(QStringLiteral("town"), c.town);
    return query;
}

DirectoryAnswer readDirectoryAnswer(const QByteArray& ini) {
    DirectoryAnswer answer;
    qint64 size = 0;
    QMap<qint64, DirectoryEntry> numbered;
    for (const Line& line : iniLines(ini)) {
        if (line.key == QLatin1String("ERROR")) {
            answer.error = line.value;
            continue;
        }
        const QStringList parts = line.key.split(u'/');
        // split always yields at least one part, so first() is defined; keys outside ANNUAIRE,
        // other than ERROR, are ignored.
        if (parts.first() != kArray)
            continue;
        if (parts.size() == 2 && parts.at(1) == QLatin1String("size")) {
            // A negative size counts as zero; a repeated size keeps the last one.
            size = qMax<qint64>(0, line.value.toLongLong());
        } else if (parts.size() == 3) {
            bool ok = false;
            const qint64 index = parts.at(1).toLongLong(&ok);
            // Indexes start at 1. The map keeps entries in index order and merges fields given on
            // separate lines, a later value for the same field replacing the earlier one.
            if (ok && index >= 1)
                setField(numbered[index], parts.at(2), line.value);
        }
    }
    // Entries beyond size are dropped and gaps are not filled: size 3 with entries 1 and 3 gives
    // two entries, and size 2 with entries 1, 2 and 5 gives the first two.
    for (auto it = numbered.cbegin(); it != numbered.cend() && it.key() <= size; ++it)
        answer.entries.append(it.value());
    return answer;
}

QString directoryResultHtml(const DirectoryAnswer& answer) {
    if (answer.entries.isEmpty())
        return QStringLiteral("<center>") + answer.error.toHtmlEscaped() +
               QStringLiteral("</center>");
    QString html = QStringLiteral("<table align=\"center\" cellpadding=\"0\" border=\"0\" "
                                  "cellspacing=\"0\" width=\"100%\">");
    for (const DirectoryEntry& entry : answer.entries) {
        // Each entry takes three rows: name and number, address and town, then a separator.
        html += QStringLiteral("<tr>") + cell(entry.name) + cell(entry.number) +
                QStringLiteral("</tr><tr>") + cell(entry.address) + cell(entry.town) +
                QStringLiteral("</tr><tr><hr /></tr>");
    }
    return html + QStringLiteral("</table>");
}

QJsonObject directoryView(const DirectoryAnswer& answer) {
    QJsonArray rows;
    for (const DirectoryEntry& entry : answer.entries) {
        rows.append(QJsonArray{entry.name, entry.number});
        rows.append(QJsonArray{entry.address, entry.town});
    }
    // With no entry the rows hold only the error, which is "" when the answer had none.
    if (answer.entries.isEmpty())
        rows.append(QJsonArray{answer.error});
    return QJsonObject{{QStringLiteral("teResultat"), rows}, {QStringLiteral("pAnnuaire"), true}};
}
