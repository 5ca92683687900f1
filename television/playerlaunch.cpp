/*
 * Starts the player detached and judges its first kWatchMs milliseconds. Whichever comes first,
 * the process ending or the clock's single shot, sets `decided`, so checked() is emitted once. A
 * refused start, or an early exit with a failure, also emits failed() with a French message built
 * from the system error or the player's first error line. After a refused start, and whenever the
 * process ends, the object deletes itself.
 */
#include "playerlaunch.h"

#include "clock.h"
#include "detachedprocess.h"

#include <cerrno>

namespace {

// The player's own words: one line, without control characters, cut so the alert stays small.
constexpr qsizetype kReasonChars = 200;

const QString kCheckPath =
    QStringLiteral("Vérifiez l'emplacement de VLC dans les options de la télévision.");

} // namespace

// Each non-printable character becomes a space, and simplified() then collapses runs, so "a\n\tb"
// gives "a b". A line over 200 characters keeps 199 and gains an ellipsis, so it stays at 200.
QString PlayerLaunch::readableReason(const QString& reason) {
    QString line;
    for (const QChar c : reason)
        line += c.isPrint() ? c : QChar(u' ');
    line = line.simplified();
    if (line.size() > kReasonChars)
        line = line.left(kReasonChars - 1) + QChar(0x2026);
    return line;
}

PlayerLaunch::PlayerLaunch(Clock* clock, QObject* parent)
    : QObject(parent)
    , clock(clock ? clock : Clock::system())
    , process(new DetachedProcess(this)) {
    connect(process, &DetachedProcess::finished, this, &PlayerLaunch::ended);
}

bool PlayerLaunch::start(const QString& program, const QStringList& arguments) {
    if (!process->start(program, arguments)) {
        decided = true;
        emit failed(notStartedText(startErrorText(process->startError())));
        emit checked(false);
        deleteLater();
        return false;
    }
    // If the process ends before this fires, ended() has already decided and watchOver() returns
    // without emitting.
    clock->singleShot(kWatchMs, this, [this] { watchOver(); });
    return true;
}

void PlayerLaunch::ended(int exitCode, bool crashed) {
    if (!decided) {
        decided = true;
        // A crash or a nonzero exit code within the watch counts as failure. A clean exit with
        // code 0 counts as started.
        const bool failure = crashed || exitCode != 0;
        if (failure) {
            qWarning("PlayerLaunch: the player ended at once (exit code %d%s)", exitCode,
                     crashed ? ", crashed" : "");
            emit failed(stoppedText(process->firstErrorLine()));
        }
        emit checked(!failure);
    }
    // Runs even after watchOver() decided, so a player that outlived the watch keeps this object
    // until it ends.
    deleteLater();
}

void PlayerLaunch::watchOver() {
    if (decided)
        return;
    decided = true;
    emit checked(true);
}

QString PlayerLaunch::notStartedText(const QString& reason) {
    const QString why = readableReason(reason);
    return (why.isEmpty() ? QStringLiteral("Le lecteur VLC n'a pas pu démarrer.")
                          : QStringLiteral("Le lecteur VLC n'a pas pu démarrer : %1.").arg(why)) +
           u' ' + kCheckPath;
}

QString PlayerLaunch::stoppedText(const QString& reason) {
    const QString why = readableReason(reason);
    return (why.isEmpty()
                ? QStringLiteral("Le lecteur VLC s'est arrêté aussitôt après son lancement.")
                : QStringLiteral("Le lecteur VLC s'est arrêté aussitôt après son lancement : "
                                 "« %1 ».")
                      .arg(why)) +
           u' ' + kCheckPath;
}

QString PlayerLaunch::startErrorText(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("programme introuvable");
    case EACCES:
    case EPERM:
        return QStringLiteral("programme non exécutable");
    case ENOEXEC:
        return QStringLiteral("ce fichier n'est pas un programme");
    default:
        return QStringLiteral("erreur système %1").arg(error);
    }
}
