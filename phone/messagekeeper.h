#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Keeps one voicemail message as a file: receives the message's audio from the console session
// and writes it, whole or not at all, into the chosen folder. Every outcome is told to the user.
// It deletes itself once done; made a child of the window, it goes with it.
class MessageKeeper : public QObject {
    Q_OBJECT
public:
    MessageKeeper(const QString& folder, const QString& fileName, QObject* parent);

    // The path written to, once the message is kept.
    QString keptPath() const { return path; }

    // A free name in `folder`: `fileName`, else "name (2).ext", "name (3).ext"...
    static QString freePath(const QString& folder, const QString& fileName);

public slots:
    // The session's reply to the message's address.
    void readMessage(const QByteArray& audio, bool error);

signals:
    void finished(bool kept);

private:
    bool write(const QByteArray& audio);

    QString folder;
    QString fileName;
    QString path;
};
