/*
 * Saves a downloaded voicemail message to disk. readMessage checks that the reply looks like audio
 * and has write pick a free name with freePath and store the bytes through QSaveFile. It then
 * tells the user the outcome, emits finished and schedules its own deletion, so each keeper
 * handles one reply.
 */
#include "messagekeeper.h"

#include "pagewindow.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The console answers an expired session or a missing message with an HTML page.
bool looksLikeAudio(const QByteArray& bytes) {
    const QByteArray start = bytes.left(64).trimmed().toLower();
    // Only the first 64 bytes are looked at: an empty reply, or one whose text opens with "<",
    // counts as a page rather than audio.
    return !bytes.isEmpty() && !start.startsWith('<');
}

} // namespace

MessageKeeper::MessageKeeper(const QString& folder, const QString& fileName, QObject* parent)
    : QObject(parent)
    , folder(folder)
    , fileName(fileName) {}

QString MessageKeeper::freePath(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    const QFileInfo name(fileName);
    QString candidate = dir.filePath(fileName);
    // With "msg.wav" and "msg (2).wav" taken, the loop returns "msg (3).wav".
    for (int n = 2; QFileInfo::exists(candidate) && n < 1000; ++n)
        candidate =
            dir.filePath(QStringLiteral("%1 (%2).%3")
                             .arg(name.completeBaseName(), QString::number(n), name.suffix()));
    return candidate;
}

void MessageKeeper::readMessage(const QByteArray& audio, bool error) {
    bool kept = false;
    if (error || !looksLikeAudio(audio)) {
        alertUser(QStringLiteral("Le message n'a pas pu être téléchargé depuis votre messagerie."));
    } else if (!write(audio)) {
        alertUser(QStringLiteral("Impossible d'enregistrer le message dans le dossier « %1 ».")
                      .arg(QDir::toNativeSeparators(folder)));
    } else {
        kept = true;
        alertUser(QStringLiteral("Le message a été enregistré dans le fichier « %1 ».")
                      .arg(QDir::toNativeSeparators(path)));
    }
    emit finished(kept);
    deleteLater();
}

bool MessageKeeper::write(const QByteArray& audio) {
    const QString target = freePath(folder, fileName);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Cannot write %s: %s", qPrintable(target), qPrintable(file.errorString()));
        return false;
    }
    file.write(audio);
    // commit replaces the target only when everything was written, so a failed save leaves no
    // partial file; path is set only after it succeeds.
    if (!file.commit()) {
        qWarning("Cannot write %s: %s", qPrintable(target), qPrintable(file.errorString()));
        return false;
    }
    path = target;
    return true;
}
