#pragma once

#include "extractkind.h"

#include <QCommandLineOption>
#include <QString>

// `kivano --extract KIND PATH`: reads a saved page (or a folder, for the kinds that read one)
// and prints, as one JSON object on standard output, what the matching window would show.
// Needs no display and touches no settings.

// Every kind of every subsystem, in the order `--help` lists them.
ExtractKinds allExtractKinds();

// True when the command line asks for an extraction (it is then handled before anything else).
bool isExtractCommand(int argc, char** argv);
// Runs the extraction on its own offscreen application. Exit status: 0 done, 1 the path cannot
// be read, 2 wrong usage (unknown KIND, missing argument).
int runExtractCommand(int argc, char** argv);

// The same with an application already running.
int runExtract(const QString& kind, const QString& path);

// The option as `--help` lists it, kinds included (handled by isExtractCommand, never parsed).
QCommandLineOption extractHelpOption();

// Saved pages larger than this are refused: no console page comes near it.
inline constexpr qint64 kMaxExtractFileSize = 64 * 1024 * 1024;
