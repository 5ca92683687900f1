#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QSettings;
class pHttpRequest;

// Stands between the session and a window's slot for a page (bytes), or for a request that
// keeps widgets disabled. A page whose reply names its charset goes on made to declare it
// itself (withReplyCharset), so the page readers, which see only bytes, decode it as the reply
// says. A reply without error enables the busy widgets again, then goes on to the slot, which
// may disable them for a request of its own. Belongs to the window, so it goes with it.
class ReplyRelay : public QObject {
    Q_OBJECT
public:
    ReplyRelay(QObject* window, pHttpRequest* session, const QByteArray& slot,
               const QList<QPointer<QWidget>>& busy);

    // The relay's own slot for a reply of that kind.
    static const char* slotFor(int kind);

public slots:
    void settingsReply(QSettings* settings, bool error);
    void fileReply(const QString& fileName, bool error);
    void bytesReply(const QByteArray& bytes, bool error);

private:
    template <typename Value> void forward(const char* typeName, const Value& value, bool error);

    QPointer<pHttpRequest> session; // its last response is the one being delivered
    QByteArray slot;
    QList<QPointer<QWidget>> busy;
};
