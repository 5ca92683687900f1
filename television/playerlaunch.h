#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class Clock;
class DetachedProcess;

// The player started for the user to watch (or record at once): detached, so that watching
// goes on when the program quits, and watched over its first seconds. A player that cannot be
// started, or stops with a failure within those seconds (it refuses to run, the configured path
// is not a player), is reported through failed(), never left unsaid. The object deletes itself
// once the player has ended.
class PlayerLaunch : public QObject {
    Q_OBJECT
public:
    // How long a player must keep running to count as started.
    static constexpr qint64 kWatchMs = 5000;

    explicit PlayerLaunch(Clock* clock, QObject* parent = nullptr);

    // False (after failed()) when the player could not be started.
    bool start(const QString& program, const QStringList& arguments);

    // The French texts of both failures, plain text. `reason`: what the system or the player
    // said, cut to a readable length; left out when empty.
    static QString notStartedText(const QString& reason);
    static QString stoppedText(const QString& reason);
    // The system's reason a program could not be run, in French.
    static QString startErrorText(int error);
    // A line the player wrote, fit for a message: one line, printable, cut to a readable length.
    static QString readableReason(const QString& reason);

signals:
    // The player could not be started or stopped with a failure at once: `text` for the user.
    void failed(const QString& text);
    // The verdict on the first seconds, once: false after failed().
    void checked(bool started);

private:
    void ended(int exitCode, bool crashed);
    void watchOver();

    QPointer<Clock> clock;
    DetachedProcess* process = nullptr;
    bool decided = false;
};
