#pragma once

#include <QDate>
#include <QString>

class QIODevice;

// Putting a downloaded program in place of the running one. The new file is written beside the
// executable (mode 0755, synced), the old one kept as a hard link under its backup name, then
// one rename puts the new file in place: the running process keeps its own file, and at no
// moment is there no program at the executable's path. Any failure before the rename leaves
// the old program untouched.
namespace UpdateInstaller {

// What %1 of the notice's address becomes on this machine: "_linux-" + CPU architecture.
QString platformSuffix();

// <executable>.bak.<today as "dddd dd MMMM yyyy" in the system's language>
QString backupPath(const QString& executable, const QDate& today);

// False when the executable's folder is not ours to write, or is a system folder (/usr, /bin,
// /sbin): a package install, which the package manager updates.
bool canReplace(const QString& executable);

// Downloads larger than this are not programs of ours.
inline constexpr qint64 kMaxProgramSize = 512LL * 1024 * 1024;

// Copies `source` into a new file beside `executable`, 0755 and synced; returns its path, or
// an empty string (with the reason in English on the debug output).
QString stage(QIODevice& source, const QString& executable);

struct Outcome {
    bool installed = false;
    QString message; // the alert's text
};
// Backs up and replaces; the staged file is gone afterwards in every case.
Outcome install(const QString& staged, const QString& executable, const QDate& today);

} // namespace UpdateInstaller
