#pragma once

#include <QString>

// Where the user's files live, and keeping the private ones private (the settings file holds
// passwords under a reversible transformation).

// The user's home folder: $HOME when it is set to an absolute path, otherwise the one the
// password database gives; empty when neither does. Never the root folder by accident.
QString userHomePath();

// Creates the folder (and missing parents) mode 0700 unless it is there; false when it cannot.
bool makePrivateFolder(const QString& path);
// Creates the file, empty and 0600, unless it is there.
void createPrivateFile(const QString& path);

// A folder or file we own loses every group and other permission; for one owned by someone
// else that others may read, a warning says so. A missing path is left alone.
void keepPrivate(const QString& path);
