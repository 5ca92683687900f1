#include "noticefile.h"

#include <QJsonObject>
#include <QStringDecoder>
#include <QVersionNumber>

namespace {

QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// "\"a \\\"b\\\"\"" -> a "b"; anything that is not one quoted string stays as it is.
QString unquoted(const QString& value) {
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return value;
    QString result;
    for (qsizetype i = 1; i < value.size() - 1; ++i) {
        QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size() - 1) {
            c = value.at(++i);
        } else if (c == u'"') {
            return value; // a quote inside: not one quoted string
        }
        result += c;
    }
    return result;
}

template <typename List, typename Key> auto* findEntry(List& list, const Key& key) {
    for (auto& entry : list) {
        if (entry.first == key)
            return &entry;
    }
    return static_cast<decltype(&list.first())>(nullptr);
}

} // namespace

NoticeFile parseNoticeFile(const QByteArray& bytes) {
    NoticeFile file;
    if (bytes.size() > kMaxNoticeFileSize)
        return file;
    const QString text = decodeText(bytes);
    QString group;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0)
                group = line.mid(1, close - 1).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.first(equals).trimmed().toString();
        const QString value = unquoted(line.sliced(equals + 1).trimmed().toString());
        auto* entry = findEntry(file.groups, group);
        if (!entry) {
            file.groups.append({group, {}});
            entry = &file.groups.last();
        }
        if (auto* existing = findEntry(entry->second, key))
            existing->second = value;
        else
            entry->second.append({key, value});
    }
    return file;
}

QString NoticeFile::value(const QString& group, const QString& key) const {
    for (const auto& [name, keys] : groups) {
        if (name != group)
            continue;
        for (const auto& [keyName, value] : keys) {
            if (keyName == key)
                return value;
        }
    }
    return {};
}

bool NoticeFile::hasGroup(const QString& group) const {
    for (const auto& entry : groups) {
        if (entry.first == group)
            return true;
    }
    return false;
}

QJsonObject NoticeFile::toJson() const {
    QJsonObject json;
    for (const auto& [name, keys] : groups) {
        QJsonObject values;
        for (const auto& [key, value] : keys)
            values.insert(key, value);
        json.insert(name, values);
    }
    return json;
}

DatedNotice readDatedNotice(const NoticeFile& file, const QString& group) {
    DatedNotice notice;
    notice.validityDays = file.value(group, QStringLiteral("Validite")).toLongLong();
    notice.date = QDateTime::fromString(file.value(group, QStringLiteral("Version")),
                                        QLatin1String(kNoticeDateFormat));
    notice.message = file.value(group, QStringLiteral("Message"));
    return notice;
}

NoticeOutcome judgeDatedNotice(const DatedNotice& notice, const QDateTime& stored,
                               const QDateTime& now) {
    if (!notice.date.isValid())
        return NoticeOutcome::Invalid;
    if (stored.isValid() && stored >= notice.date)
        return NoticeOutcome::Seen;
    const qint64 age = notice.date.secsTo(now);
    if (age < 0)
        return NoticeOutcome::NotYet;
    // Validities beyond a century are as good as endless; the bound keeps the product exact.
    const qint64 days = qMin<qint64>(notice.validityDays, 36500);
    if (days < 0 || age > days * 86400)
        return NoticeOutcome::Expired;
    return NoticeOutcome::Announce;
}

bool isNewerProgramVersion(const QString& announced, const QString& stored, const QString& ours) {
    // "4.1" and "4.1.0" are one version.
    const auto read = [](const QString& text) {
        return QVersionNumber::fromString(text.trimmed()).normalized();
    };
    const QVersionNumber version = read(announced);
    if (version.isNull() || version <= read(ours))
        return false;
    const QVersionNumber handled = read(stored);
    return handled.isNull() || version > handled;
}
