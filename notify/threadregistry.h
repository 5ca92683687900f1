#pragma once

#include <QList>

class BackgroundThread;

// The process-wide set of background threads: start-up registers each thread once, starts them
// all, and stops them all before the main window and its session go.
namespace ThreadRegistry {

// Adds `thread` unless it is already there. The registry owns it from now on.
void registerThread(BackgroundThread* thread);
// Starts every registered thread that is not running, at the caller's priority.
void startAll();
// Wakes every thread from its current wait ("Vérifier maintenant").
void wakeAll();
// Asks every thread to stop, waits for each to finish (their waits are interruptible, so this
// is prompt), then deletes them and empties the registry. A thread that does not finish within
// `graceMs` is reported and left alive rather than killed or deleted while it runs.
void deleteAll(int graceMs = 10000);

QList<BackgroundThread*> threads();

} // namespace ThreadRegistry
