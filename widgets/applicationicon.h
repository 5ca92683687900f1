#pragma once

#include <QIcon>

// The program's icon, for its windows and its tray icon: "kivano" of the desktop's icon theme
// (installed with the package, so an icon theme may replace it) or, where no theme has it (a
// build folder), the tray picture built into the program.
QIcon applicationIcon();
