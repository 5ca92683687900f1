#pragma once

#include <QByteArray>
#include <QString>

// Text steps shared by the account pages: decoding, cutting the content block, amounts.

// The page as the console sends it: Latin-1, up to the first zero byte.
QString decodePage(const QByteArray& bytes);

// The subscriber content block: from the first `<div  id="content" class="abonnement">` to the
// first `<div class="clearer">`, trimmed. A missing marker leaves that side uncut.
QString cutContent(const QString& page);

// Text after the first occurrence of `marker`, or the whole text when it does not occur.
QString textAfter(const QString& text, const QString& marker);
// Text before the first occurrence of `marker`, or the whole text when it does not occur.
QString textBefore(const QString& text, const QString& marker);

// Removes "&euro;", "Euros" and "Euro" (case-sensitive), in that order.
QString stripCurrency(QString text);

// "" -> "0,000"; a decimal number written with a point -> the same with a comma and " €";
// anything else (an amount already written with a comma, a word) unchanged.
QString formatAmount(const QString& text);
