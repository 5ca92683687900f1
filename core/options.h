#pragma once

#include <QPointer>
#include <QSettings>

#include <functional>

// The one settings file of the program, <home>/.Kivano/Kivano.ini, in INI format.
// Every reader and writer goes through Options::instance().
class Options : public QSettings {
    Q_OBJECT
public:
    explicit Options(QObject* parent = nullptr);
    ~Options() override;

    static Options* instance();
    // Deletes the shared object (if any); the next instance() reads the file again.
    static void releaseInstance();

    // Writes pending changes now (QSettings::sync), keeping the file private.
    void sync();

protected:
    bool event(QEvent* event) override;

private:
    static QPointer<Options>& shared();
    // A file removed meanwhile is created again 0600 before QSettings writes it (it would
    // make it 0644); the folder too.
    void prepareWrite();
    void reportWriteFailure();

    bool writeFailureSeen = false;
};

// <home>/.Kivano, created on demand; the bare home folder when it cannot be created; empty
// when there is no home at all (settings then cannot be kept).
QString userDataPath();

// Replaces the user data folder for this run (the demo's throw-away profile: <root>/.Kivano);
// an empty path restores the normal folder. Call it before the first Options::instance().
void setUserDataPathOverride(const QString& path);
// The root of the throw-away profile (the folder holding the replaced data folder), or empty
// in a normal run. Nothing may be written outside it then: what would go to the user's
// desktop or system folders (start-at-login entry, dial-up peers) goes inside.
QString throwAwayProfileRoot();

// Called once per run (counted from this call), with a French message for the user, the first
// time the settings file cannot be written. Set by the application (core has no windows); a
// warning is logged in any case.
void setSettingsFailureReporter(std::function<void(const QString& message)> reporter);

// Keeps the desktop's start-at-login entry in step with the user's choice.
void setAutoStart(bool enabled);
// At start-up: an entry left starting a program that is gone (a build folder removed once the
// package was installed, a package removed) is written again for this program, if the user
// asked to start at login.
void repairAutoStart();

// Opens a web address in the user's default browser.
bool openUrl(const QString& url);
