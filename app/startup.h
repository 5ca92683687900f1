#pragma once

class UIMain;

// Start-up once the application object is named: the first-launch notice, then the main window
// titled and shown as the user chose ("/Kivano/Options/AutoStartMode"). Returns the main window.
UIMain* startKivano();
