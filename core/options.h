#pragma once

#include <QPointer>
#include <QSettings>

// The one settings file of the program, <home>/.Kivano/Kivano.ini, in INI format.
// Every reader and writer goes through Options::instance().
class Options : public QSettings {
    Q_OBJECT
public:
    explicit Options(QObject* parent = nullptr);

    static Options* instance();
    // Deletes the shared object (if any); the next instance() reads the file again.
    static void releaseInstance();

private:
    static QPointer<Options>& shared();
};

// <home>/.Kivano, created on demand; the bare home folder when it cannot be created.
QString userDataPath();

// Replaces the user data folder for this run (the demo's throw-away profile); an empty path
// restores the normal folder. Call it before the first Options::instance().
void setUserDataPathOverride(const QString& path);

// Keeps the desktop's start-at-login entry in step with the user's choice.
void setAutoStart(bool enabled);

// Opens a web address in the user's default browser.
bool openUrl(const QString& url);
