#pragma once

#include "routersettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading the console's router and Wi-Fi pages, and its answers to their submissions. Pure
// functions of the page bytes (decoded as Latin-1, like every console page).

// The router form of a page; nothing when the page does not hold it (an expired session, the
// login page, an error page): such a page must never be taken for an empty form.
// Table rows are paired by the number in their field names; "_new" fields are the console's
// blanks for a new entry and make no row.
std::optional<RouterSettings> readRouterPage(const QByteArray& page);

// The Wi-Fi form of a page; nothing when the page does not hold it. Network name and key are
// read exactly as the page holds them (references decoded, blanks kept).
std::optional<WifiSettings> readWifiPage(const QByteArray& page);

// What the console answered to a submission.
struct SubmissionAnswer {
    bool accepted = false;
    // The console's explanation of a refusal, as plain text; empty when it gives none.
    QString explanation;
};
// An empty answer counts as accepted: the form is read again, which shows what was kept.
SubmissionAnswer readSubmissionAnswer(const QByteArray& reply);

inline constexpr char kSubmissionAccepted[] = "Valeurs mises &agrave; jour avec succ&egrave;s";
