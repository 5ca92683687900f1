#pragma once

#include <QString>

namespace platform {

// The desktop's start-at-login entry: ~/.config/autostart/Kivano.desktop (or under
// $XDG_CONFIG_HOME). The entry at `entryPath` is always removed first and written again when
// enabled.
QString autostartEntryPath();
void setAutostartEntry(bool enabled, const QString& executablePath,
                       const QString& entryPath = autostartEntryPath());

// Quotes one argument for the Exec key of a desktop entry; empty when it holds a control
// character a desktop entry cannot carry (all but line feed, tab and carriage return).
QString desktopExecArgument(const QString& argument);

} // namespace platform
