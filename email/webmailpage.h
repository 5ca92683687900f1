#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The page that logs the browser into the webmail: a waiting picture and a hidden form that
// posts itself. Pure.

// The webmail's log-in form and log-out address under its base address (ending in "/").
QUrl webmailLoginAddress(const QString& webmailBase);
QUrl webmailLogoutAddress(const QString& webmailBase);

// The webmail log-in name of a mailbox: its user name cut before the first "@".
QString webmailLoginName(const QString& userName);

// The page as UTF-8 bytes. Every value is HTML-escaped, so a name or password holding quotes,
// "<" or "&" reaches the webmail exactly as stored; the form posts after `submitDelayMs`.
QByteArray webmailLoginPage(const QUrl& loginAddress, const QString& loginName,
                            const QString& password, const QByteArray& pictureAddress,
                            int submitDelayMs);

// A picture as a "data:" address, so the page needs no file of ours.
QByteArray pictureDataAddress(const QByteArray& pngBytes);
