#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QSettings;

// Stands between the session and a window's slot for a request that keeps widgets disabled: a
// reply without error enables them again, then goes on to the slot, which may disable them for
// a request of its own. Belongs to the window, so it goes with it.
class ReplyRelay : public QObject {
    Q_OBJECT
public:
    ReplyRelay(QObject* window, const QByteArray& slot, const QList<QPointer<QWidget>>& busy);

    // The relay's own slot for a reply of that kind.
    static const char* slotFor(int kind);

public slots:
    void settingsReply(QSettings* settings, bool error);
    void fileReply(const QString& fileName, bool error);
    void bytesReply(const QByteArray& bytes, bool error);

private:
    template <typename Value> void forward(const char* typeName, const Value& value, bool error);

    QByteArray slot;
    QList<QPointer<QWidget>> busy;
};
