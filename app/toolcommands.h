#pragma once

#include <QCommandLineOption>
#include <QList>

// Command-line tools run by the windows' own code on an offscreen application, printing JSON:
//   kivano --speed-test [URL]    one speed test against URL (default Servers/SpeedTestServer):
//       {"lResult", "lComment", "download": {"bytes", "ms"}, "upload": {"bytes", "ms"}}
//   kivano --monitor-rates N     N samples of the bandwidth monitor, one a second:
//       {"lDLRate", "lUPRate", "lDLJauge", "lUPJauge", "rxBytes", "txBytes"} per line

// True when the command line asks for one of them (it is then handled before anything else).
bool isToolCommand(int argc, char** argv);
// Exit status: 0 done, 1 the tool failed (no download, no counters), 2 wrong usage.
int runToolCommand(int argc, char** argv);

// The options as `--help` lists them (handled by isToolCommand, never parsed).
QList<QCommandLineOption> toolHelpOptions();
