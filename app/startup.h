#pragma once

class UIMain;

// Start-up once the application object is named: the first-launch notice, then the main window
// titled and shown as the user chose ("/Kivano/Options/AutoStartMode"). Returns the main window.
UIMain* startKivano();

// The end of every run, whichever way the user left (tray menu, close button, a termination
// signal, the end of the desktop session): once the event loop has returned, the background work
// stops, every window goes (the main window last, with the tray icon and the console session),
// and the settings reach the disk.
void finishKivano(UIMain* window);
// The notification dispatcher, then the background threads registered, connected to it and
// started. Requests go through the main window's session.
void startBackgroundWork(UIMain* window);
