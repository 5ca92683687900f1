#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Small console pages for the tests, written in UTF-8 here and turned into Latin-1 bytes as the
// console sends them.

inline QByteArray latin1(const char* utf8) {
    return QString::fromUtf8(utf8).toLatin1();
}

// `body` inside the console's content block, with something outside it on both sides.
inline QByteArray inContent(const QByteArray& utf8Body) {
    return latin1("<html><body><div id=\"menu\"><span class=\"red\">menu</span></div>\n"
                  "<div  id=\"content\" class=\"abonnement\">\n") +
           QString::fromUtf8(utf8Body).toLatin1() +
           latin1("\n<div class=\"clearer\"></div></div>\n"
                  "<p><span class=\"red\">pied</span></p></body></html>");
}

inline QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The keys of `expected` taken from `actual` (null where `actual` lacks one), so a row can
// check only what it is about.
inline QJsonObject onlyKeysOf(const QJsonObject& expected, const QJsonObject& actual) {
    QJsonObject picked;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QJsonValue value = actual.value(it.key());
        picked.insert(it.key(), value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    }
    return picked;
}
