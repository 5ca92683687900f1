#pragma once

#include "extractkind.h"
#include "routersettings.h"

#include <QJsonObject>

#include <optional>

// What the router window shows after reading a page, keyed by the object names of its widgets:
// a toggle or radio button is true/false, a line edit its text, a combo box
// {"entries": [[text, data], ...], "current": n}, a page true when it is enabled, a table the
// array of every row it holds (each the array of the row's fields). A page without the form
// leaves the window as it was built: pages disabled.
// The window fills itself from the same settings, so the two cannot disagree.

QJsonObject routerView(const std::optional<RouterSettings>& settings);
QJsonObject wifiView(const std::optional<WifiSettings>& settings);

// The rows a table of `kind` holds once loaded with `rows`: at least ten (a fresh table's), the
// ones beyond the loaded rows empty.
QList<QStringList> tableRowsShown(int kind, const QList<QStringList>& rows);

// Entries of the channel list: "Canal 1" … "Canal 13", with the channel number as data.
QStringList channelEntries();

// `kivano --extract router|wifi`.
ExtractKinds routerExtractKinds();

// A line edit's text once set: cut at its maximum length.
inline constexpr int kNetworkNameLength = 32;
inline constexpr int kKeyLength = 64;
