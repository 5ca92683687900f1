#pragma once

#include <QString>

namespace platform {

// The desktop's start-at-login entry: ~/.config/autostart/Kivano.desktop (or under
// $XDG_CONFIG_HOME). The entry at `entryPath` is always removed first and written again when
// enabled. It starts what the installed launcher starts when `executablePath` is the installed
// program (so it outlives a reinstallation elsewhere), the executable itself otherwise.
QString autostartEntryPath();
void setAutostartEntry(bool enabled, const QString& executablePath,
                       const QString& entryPath = autostartEntryPath());

// The Exec value an entry written now for `executablePath` gets.
QString autostartExec(const QString& executablePath);

// An entry is there but starts no program any more (its program was removed, for example a
// build folder deleted after the package was installed).
bool autostartEntryIsStale(const QString& entryPath = autostartEntryPath());

// Quotes one argument for the Exec key of a desktop entry; empty when it holds a control
// character a desktop entry cannot carry (all but line feed, tab and carriage return).
QString desktopExecArgument(const QString& argument);

} // namespace platform
