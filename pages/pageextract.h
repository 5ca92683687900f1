#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QJsonObject>
#include <QString>

#include <optional>

// `kivano --extract KIND FILE`: reads a saved console page and prints, as one JSON object on
// standard output, what the matching window would show. KIND is one of line, subscribe,
// invoices, telephony, television. Needs no display and touches no settings.

// True when the command line asks for an extraction (it is then handled before anything else).
bool isExtractCommand(int argc, char** argv);
// Runs the extraction on its own offscreen application. Exit status: 0 done, 1 the file cannot
// be read, 2 wrong usage (unknown KIND, missing argument).
int runExtractCommand(int argc, char** argv);

// The same with an application already running.
int runExtract(const QString& kind, const QString& file);

// What the window for `kind` shows for `page`; nothing for an unknown kind.
std::optional<QJsonObject> pageView(const QString& kind, const QByteArray& page);

// The option as `--help` lists it (handled by isExtractCommand, never parsed).
QCommandLineOption extractHelpOption();
