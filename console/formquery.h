#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// What a console form sends back: the script's path, then its fields as key/value pairs in the
// order they are added. Each value is percent-encoded once, from UTF-8, so whatever the user
// typed ("&", "=", "+", "#", "%", accents) reaches the console as typed; digits, letters, ".",
// "-", "_", "~", ":" and "@" travel unchanged.
//
//     const QUrl url = FormQuery(QStringLiteral("admin/tel/notification_tel_valid.pl"))
//                          .add(QStringLiteral("type1"), 2)
//                          .add(QStringLiteral("email1"), ui->leNotification1->text())
//                          .url(session->consoleBase);
class FormQuery {
public:
    // `path` may carry a fixed head of the query ("obxcfg.pl?tpl=wifi&action=update&Envoyer"):
    // it is the program's own text and goes out as written.
    explicit FormQuery(const QString& path);

    FormQuery& add(const QString& key, const QString& value);
    FormQuery& add(const QString& key, int number);

    QList<QPair<QString, QString>> items() const { return fields; }
    // "key=value&key=value", encoded.
    QByteArray encodedQuery() const;
    // The path followed by the encoded fields.
    QByteArray encodedPathAndQuery() const;
    // `base` (an address ending in "/", such as the console base) followed by the path and the
    // fields.
    QUrl url(const QString& base) const;

    // One value as it goes on the wire.
    static QByteArray encodeValue(const QString& value);

private:
    QString path;
    QList<QPair<QString, QString>> fields;
};
