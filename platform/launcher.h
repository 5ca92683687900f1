#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The program an Exec value of a desktop entry starts: its first argument with the entry's
// escapes and quotes undone, looked up on PATH when it is a bare name. Empty when the value
// starts no program (empty, or an unclosed quote).
QString execProgram(const QString& exec);

// The Exec value of a desktop entry file's [Desktop Entry] group, as written; empty without one.
QString desktopEntryExec(const QString& entryPath);

// The Exec value without its field codes (%f, %U...: nothing to pass at login).
QString execWithoutFieldCodes(const QString& exec);

// The desktop launcher installed with the package, when it starts `executable` itself: a
// kivano.desktop in the applications folder of one of `dataFolders` (by default the system's,
// $XDG_DATA_DIRS) whose Exec resolves to the same file.
struct InstalledLauncher {
    QString path; // the launcher file
    QString exec; // its Exec value, as written in it
};
QStringList systemDataFolders();
std::optional<InstalledLauncher>
installedLauncher(const QString& executable, const QStringList& dataFolders = systemDataFolders());

} // namespace platform
