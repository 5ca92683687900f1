#pragma once

#include <QString>

// Amounts as the invoice and consumption pages write them.

// Removes "&euro;", "€", "Euros" and "Euro" (case-sensitive), in that order.
QString stripCurrency(QString text);

// "" -> "0,000"; a decimal number written with a point -> the same with a comma and " €";
// anything else (an amount already written with a comma, a word) unchanged.
QString formatAmount(const QString& text);
