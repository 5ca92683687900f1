#pragma once

#include "routersettings.h"

#include "formquery.h"

// The submissions of the router and Wi-Fi forms, in the console's key order. Every value is
// percent-encoded once by FormQuery.

inline const QString kRouterFormPath = QStringLiteral("admin/obxcfg/obxcfg.pl?&tpl=router");
inline const QString kWifiFormPath = QStringLiteral("admin/obxcfg/obxcfg.pl?&tpl=wifi");

// Only the rows worth sending go out (see rowfields::isValidRow), numbered from 0 without gaps.
// The player's address is read as "ridevozarada" and written as "orvaneplayer": both names are
// the console's.
FormQuery routerSubmission(const RouterSettings& settings);
// Without a channel, channel 1 is sent (the list's first entry, as the window shows it).
FormQuery wifiSubmission(const WifiSettings& settings);
