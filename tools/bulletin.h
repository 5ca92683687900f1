#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The network-information bulletins: short texts from the maker's server, shown in rich-text
// panes (the server may write some HTML in them).

// The text of a bulletin file: the bytes up to the first zero byte, read as UTF-8 when they
// are valid UTF-8 and as Latin-1 otherwise.
QString bulletinText(const QByteArray& bytes);

// The HTML a pane is given for a bulletin: its text with every line feed made a "<BR>" (a
// carriage return before it stays). A text with more tags than the HTML helpers hand to a text
// document at once (a broken or hostile file) is reduced to its plain text first, so it cannot
// freeze the window.
QString bulletinHtml(const QByteArray& bytes);

// Links of a bulletin that open in the browser: http and https only.
bool isBrowserLink(const QUrl& url);

// A bulletin larger than this is cut: the real ones are a few lines.
inline constexpr qint64 kMaxBulletinSize = 8 * 1024 * 1024;
