#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The character set of a console page. The console has always sent Latin-1 without saying
// so; a page that says otherwise is read as it says, in a browser's order: a byte-order mark,
// then the charset of the reply's Content-Type, then a <meta> tag among the page's first
// 1024 bytes. Without any of them, or with a charset no decoder here knows, it is Latin-1.

// The page's text as its byte-order mark or <meta> tag declares.
QString decodeDeclaredPage(const QByteArray& bytes);

// The body of a reply whose Content-Type names a charset, made to declare it itself: decoded as
// named and given back as UTF-8 behind a byte-order mark, which comes before anything the page
// says. A body with a mark of its own, or whose reply names no charset (or one no decoder
// knows), comes back as it is. The page readers see only bytes; this carries the reply's word
// to them.
QByteArray withReplyCharset(const QByteArray& body, const QString& contentType);

// The charset named by "charset=" in a Content-Type value or a <meta> tag, in lower case; empty
// when none.
QByteArray declaredCharset(QByteArrayView text);
