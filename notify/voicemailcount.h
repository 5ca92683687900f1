#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// The number of new voicemail messages on the console page admin/tel/notification_tel.pl:
// 0 when its table says "Pas de nouveau message", else the number of table rows; nothing when
// the page has no table (nothing is announced then).
std::optional<int> readVoicemailCount(const QByteArray& page);

// {"newMessages": n}, or {"newMessages": null} without a table.
QJsonObject voicemailCountView(const std::optional<int>& count);
