#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The telephone consumption page ("conso/suivi_conso_tel.pl").
struct TelephonyConsumption {
    bool available = false; // false: the page says "Pas de consommation disponible."
    QStringList dates;      // in page order
    QString number;         // the line's telephone number, last one found
    // Amounts as shown (formatted); absent when no row gave them, empty when the row had none.
    std::optional<QString> international;
    std::optional<QString> mobiles;
    std::optional<QString> special;
    std::optional<QString> total;

    bool operator==(const TelephonyConsumption&) const = default;
};

// One active television subscription.
struct TelevisionSubscription {
    QString name;    // first cell of its row
    QString price;   // formatted last cell of its row
    QString tooltip; // its name, or the first cell of the detail line that follows it

    bool operator==(const TelevisionSubscription&) const = default;
};

inline const QString kNoConsumption = QStringLiteral("Pas de consommation disponible.");

TelephonyConsumption extractTelephony(const QByteArray& page);

// The television subscriptions page ("conso/suivi_conso_tv.pl"), in page order.
QList<TelevisionSubscription> extractTelevision(const QByteArray& page);
