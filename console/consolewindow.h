#pragma once

#include "kvdialog.h"
#include "phttprequest.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

class kvLabel;
class QSettings;

// The base of every window that shows console pages. It holds what each of them does the same
// way:
//  - a frameless dialog whose form's `kvClose` button closes it (setupForm);
//  - a login with the current identity as soon as it is built (a window built with
//    LoginTime::OnDemand logs in only when it calls logIn()); the reply reaches the slot
//    "readLogin" by name. A window declares that slot (its name is fixed) and forwards it to
//    loginFinished(), which on failure tells the user "Impossible de vous identifiez sur
//    orvane, annulation" (the message outlives the window) and closes the window (an on-demand
//    window stays open), and on success sends the requests that waited and calls
//    loginSucceeded();
//  - page requests that form the console address themselves, that wait until the login has
//    succeeded (and are never sent after a failed one), and that keep the widgets given as
//    `busy` disabled until a reply without error comes back;
//  - pages (bytes) that reach their slot in the charset their reply names, if it names one
//    (see ReplyRelay and pagecharset.h).
//
//     UIPhone::UIPhone(QWidget* parent)
//         : ConsoleWindow(parent), ui(std::make_unique<Ui::UIPhone>()) {
//         setupForm(*ui);
//         requestPage(QStringLiteral("admin/tel/adminservice.pl"), "readService",
//                     ReplyKind::Bytes, {ui->pServices});
//     }
//     void UIPhone::readLogin(QSettings* settings, bool error) { loginFinished(error); }
class ConsoleWindow : public kvDialog {
    Q_OBJECT
public:
    ~ConsoleWindow() override;

    enum class Login { NotAsked, InFlight, Succeeded, Failed };
    Login loginState() const { return login; }

    // The program's one console session.
    pHttpRequest* session() const;
    // The console page base followed by `path` (which may carry a query).
    QString consoleAddress(const QString& path) const;

    // The open window of that class, or a new one with that parent. Windows delete themselves
    // when closed, so the next call after closing builds a fresh one.
    template <typename Window> static Window* sharedInstance(QWidget* parent) {
        static QPointer<Window> shared;
        if (!shared)
            shared = new Window(parent);
        return shared;
    }

protected:
    // When a window logs in: page windows as soon as they are built; a window that needs the
    // console for one action among others (creating a mailbox) only when it asks.
    enum class LoginTime { AtOnce, OnDemand };

    // A frameless dialog that logs in at once.
    explicit ConsoleWindow(QWidget* parent);
    ConsoleWindow(QWidget* parent, LoginTime when);

    // Logs in again with the current identity; requests made from now on wait for its outcome.
    // An on-demand window that fails to log in tells the user and stays open.
    void logIn();

    // Builds the window's form on it and makes the form's `kvClose` close the window.
    template <typename Form> void setupForm(Form& form) {
        form.setupUi(this);
        closeWith(form.kvClose);
        fixMacWidgets();
    }
    void closeWith(kvLabel* button);

    // The outcome of the login, from the window's readLogin slot.
    void loginFinished(bool error);
    // Called once, after a successful login and the requests that waited for it.
    virtual void loginSucceeded() {}

    // Asks for the console page at `path` (relative to the console base, query included); the
    // reply reaches the slot named `slot` of this window as `kind` says. A slot that cannot take
    // that reply is refused at once (false, with a debug line naming it). `slot` may be null:
    // the request is sent and its reply dropped.
    bool requestPage(const QString& path, const char* slot, ReplyKind kind = ReplyKind::Bytes,
                     const QList<QWidget*>& busy = {});
    // The same for a whole address (a form's submission, a link of a page, another host).
    bool requestUrl(const QUrl& url, const char* slot, ReplyKind kind = ReplyKind::Bytes,
                    const QList<QWidget*>& busy = {});

protected slots:
    // The login reply; windows declare their own, which forwards to loginFinished().
    void readLogin(QSettings* settings, bool error);

private:
    struct WaitingRequest {
        QUrl url;
        QByteArray slot;
        ReplyKind kind;
        QList<QPointer<QWidget>> busy;
    };

    void send(const WaitingRequest& request);

    LoginTime loginTime = LoginTime::AtOnce;
    Login login = Login::NotAsked;
    QList<WaitingRequest> waiting;
};
