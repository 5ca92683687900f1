/*
 * Lets a console window send GET requests through the shared console session once it has logged
 * in. Requests made while the login is in flight are queued and sent when it succeeds, or dropped
 * if it fails. Replies go either straight to the window's named slot or through a ReplyRelay. The
 * relay re-enables the widgets disabled for the request, applies the reply's character set to page
 * bytes, calls the window's slot by name and then deletes itself. The login state moves from
 * NotAsked to InFlight, then to Succeeded or Failed.
 */
#include "consolewindow.h"

#include "kvlabel.h"
#include "pagecharset.h"
#include "pagewindow.h"
#include "replyrelay.h"

#include <QMetaObject>
#include <QSettings>

namespace {

const QString kGet = QStringLiteral("GET");

} // namespace

ReplyRelay::ReplyRelay(QObject* window, pHttpRequest* session, const QByteArray& slot,
                       const QList<QPointer<QWidget>>& busy)
    : QObject(window)
    , session(session)
    , slot(slot)
    , busy(busy) {}

// Maps a reply kind to the relay slot with the matching signature; a value outside the enum gives
// null.
const char* ReplyRelay::slotFor(int kind) {
    switch (ReplyKind(kind)) {
    case ReplyKind::Settings:
        return "settingsReply";
    case ReplyKind::FileName:
        return "fileReply";
    case ReplyKind::Bytes:
        return "bytesReply";
    }
    return nullptr;
}

template <typename Value>
void ReplyRelay::forward(const char* typeName, const Value& value, bool error) {
    // After an error the widgets stay disabled.
    if (!error) {
        for (const QPointer<QWidget>& widget : std::as_const(busy)) {
            if (widget)
                widget->setEnabled(true);
        }
    }
    // The window's slot is called directly with the converted value and the error flag; with an
    // empty slot the relay only re-enables widgets.
    if (!slot.isEmpty())
        QMetaObject::invokeMethod(parent(), slot.constData(), Qt::DirectConnection,
                                  QArgument<Value>(typeName, value), Q_ARG(bool, error));
    // A relay serves one reply, then goes.
    deleteLater();
}

void ReplyRelay::settingsReply(QSettings* settings, bool error) {
    forward("QSettings*", settings, error);
}

void ReplyRelay::fileReply(const QString& fileName, bool error) {
    forward("QString", fileName, error);
}

void ReplyRelay::bytesReply(const QByteArray& bytes, bool error) {
    // If the session is gone, withReplyCharset gets an empty content type.
    const QString contentType = session ? session->lastResponse().contentType() : QString();
    forward("QByteArray", withReplyCharset(bytes, contentType), error);
}

ConsoleWindow::ConsoleWindow(QWidget* parent)
    : ConsoleWindow(parent, LoginTime::AtOnce) {}

ConsoleWindow::ConsoleWindow(QWidget* parent, LoginTime when)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , loginTime(when) {
    // With any other login time, login waits for an explicit logIn(); until then requests are
    // refused.
    if (when == LoginTime::AtOnce)
        logIn();
}

void ConsoleWindow::logIn() {
    login = Login::InFlight;
    session()->login(this, "readLogin");
}

ConsoleWindow::~ConsoleWindow() = default;

pHttpRequest* ConsoleWindow::session() const {
    return consoleSession(this);
}

QString ConsoleWindow::consoleAddress(const QString& path) const {
    return session()->consoleBase + path;
}

void ConsoleWindow::closeWith(kvLabel* button) {
    connect(button, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
}

void ConsoleWindow::readLogin(QSettings*, bool error) {
    loginFinished(error);
}

void ConsoleWindow::loginFinished(bool error) {
    if (login != Login::InFlight)
        return; // a window logs in once
    if (error) {
        login = Login::Failed;
        waiting.clear();
        // A window that logged in on construction closes after the alert; a later login only
        // alerts.
        if (loginTime == LoginTime::AtOnce)
            alertUserAndClose(this, kLoginFailedMessage);
        else
            alertUser(kLoginFailedMessage);
        return;
    }
    login = Login::Succeeded;
    // The queue is swapped out before sending, and login is already Succeeded, so requests made
    // during send or loginSucceeded go out directly rather than into the list being walked.
    const QList<WaitingRequest> queued = std::exchange(waiting, {});
    for (const WaitingRequest& request : queued)
        send(request);
    loginSucceeded();
}

bool ConsoleWindow::requestPage(const QString& path, const char* slot, ReplyKind kind,
                                const QList<QWidget*>& busy) {
    return requestUrl(QUrl(consoleAddress(path)), slot, kind, busy);
}

bool ConsoleWindow::requestUrl(const QUrl& url, const char* slot, ReplyKind kind,
                               const QList<QWidget*>& busy) {
    // Checked before the login state, so a wrong slot name is reported even before any login.
    if (!pHttpRequest::canDeliver(this, slot, kind)) {
        qWarning("Request for %s refused: %s has no slot %s for its reply",
                 qPrintable(url.toDisplayString()), metaObject()->className(), slot);
        return false;
    }
    if (login == Login::Failed || login == Login::NotAsked)
        return false;
    WaitingRequest request{url, QByteArray(slot), kind, {}};
    // Widgets are disabled at once, even for a queued request, and kept as QPointers so that one
    // deleted meanwhile is skipped on re-enable.
    for (QWidget* widget : busy) {
        widget->setEnabled(false);
        request.busy.append(widget);
    }
    if (login == Login::InFlight)
        waiting.append(request);
    else
        send(request);
    return true;
}

void ConsoleWindow::send(const WaitingRequest& request) {
    QObject* receiver = request.slot.isEmpty() ? nullptr : this;
    const char* slot = request.slot.isEmpty() ? nullptr : request.slot.constData();
    // Page bytes with a slot need the relay for their character set, and busy widgets need it to
    // be re-enabled; otherwise the window's own slot takes the reply.
    const bool page = request.kind == ReplyKind::Bytes && !request.slot.isEmpty();
    if (page || !request.busy.isEmpty()) {
        receiver = new ReplyRelay(this, session(), request.slot, request.busy);
        slot = ReplyRelay::slotFor(int(request.kind));
    }
    session()->request(receiver, slot, request.url, kGet, request.kind);
}
