#pragma once

#include <QString>

namespace platform {

// The desktop's start-at-login entry: ~/.config/autostart/Kivano.desktop (or under
// $XDG_CONFIG_HOME). The entry is always removed first and written again when enabled.
QString autostartEntryPath();
void setAutostartEntry(bool enabled, const QString& executablePath);

// Quotes one argument for the Exec key of a desktop entry.
QString desktopExecArgument(const QString& argument);

} // namespace platform
