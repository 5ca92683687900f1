/*
 * Builds one notification pop-up: a frameless tool window that stays on top and shows without
 * activating, with a text browser and a close label at fixed positions. startLifetime arms a
 * 15-second timer on the injected clock. When it fires, the pop-up closes unless the pointer is
 * over it, in which case enterEvent and leaveEvent track the pointer and it closes 3 seconds after
 * the pointer leaves. The close button emits dismissed, a link emits linkActivated, and each move
 * stores the position.
 */
#include "uinotify.h"

#include "clock.h"
#include "kvlabel.h"
#include "safetextbrowser.h"
#include "settings.h"

#include <QEnterEvent>
#include <QFrame>

namespace {

// backgroundFor appends file names to this resource folder.
const QString kNotifyFolder = QStringLiteral(":/notify/Pictures/notify/");

} // namespace

UINotify::UINotify(unsigned kind, QWidget* parent, Clock* clock)
    : kvDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus)
    , popupKind(kind)
    , clock(clock ? clock : Clock::system())
    , tbInformations(new SafeTextBrowser(this))
    , kvClose(new kvLabel(this)) {
    setObjectName(QStringLiteral("UINotify"));
    setWindowTitle(QStringLiteral("Notification"));
    // Together with WindowDoesNotAcceptFocus and NoFocus, showing the pop-up does not take focus
    // from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(181, 116);

    tbInformations->setObjectName(QStringLiteral("tbInformations"));
    tbInformations->setGeometry(6, 29, 169, 81);
    tbInformations->setFrameShape(QFrame::NoFrame);
    tbInformations->setFrameShadow(QFrame::Plain);
    tbInformations->setLineWidth(0);
    tbInformations->setFocusPolicy(Qt::NoFocus);

    kvClose->setObjectName(QStringLiteral("kvClose"));
    kvClose->setGeometry(163, 4, 14, 14);
    kvClose->setCursor(Qt::PointingHandCursor);
    // dismissed is emitted before close, so listeners receive it while the pop-up still exists.
    connect(kvClose, qOverload<>(&kvLabel::clicked), this, [this] {
        emit dismissed(popupKind);
        close();
    });
    connect(tbInformations, &QTextBrowser::anchorClicked, this,
            &UINotify::on_tbInformations_anchorClicked);
}

SafeTextBrowser* UINotify::informations() const {
    return tbInformations;
}

QString UINotify::backgroundFor(unsigned kind) {
    switch (kind) {
    // Three kinds share team.png; values 3 and 7 have no case and fall to the default.
    case PopupKind::Alert:
    case PopupKind::ProgramUpdate:
    case PopupKind::TeamMessage:
        return kNotifyFolder + QStringLiteral("team.png");
    case PopupKind::Email:
        return kNotifyFolder + QStringLiteral("emails.png");
    case PopupKind::OrvaBox:
        return kNotifyFolder + QStringLiteral("orvabox.png");
    case PopupKind::Actuality:
        return kNotifyFolder + QStringLiteral("actuality.png");
    case PopupKind::Voicemail:
        return kNotifyFolder + QStringLiteral("message.png");
    default:
        return kNotifyFolder;
    }
}

void UINotify::setPixmaps(const QString& background, const QString& closeNormal,
                          const QString& closePushed) {
    const QPixmap ground(background);
    // Each picture is checked on its own: a missing one is warned about and skipped, leaving
    // whatever was set before, while the others are still applied.
    if (ground.isNull()) {
        qWarning("Background pixmap not found: %s", qUtf8Printable(background));
    } else {
        setBackgroundPixmap(ground);
        // The same background is passed for the browser's Base role, so the text appears over the
        // pop-up's picture.
        setWidgetTransparent(tbInformations, ground, true, QPalette::Base);
    }
    const QPixmap normal(closeNormal);
    if (normal.isNull())
        qWarning("Close pixmap not found: %s", qUtf8Printable(closeNormal));
    else
        kvClose->setButtonNormalPixmap(normal);
    const QPixmap pushed(closePushed);
    if (pushed.isNull())
        qWarning("Button pushed pixmap not found: %s", qUtf8Printable(closePushed));
    else
        kvClose->setButtonPushedPixmap(pushed);
}

// Closing from inside the browser's own signal is safe: a closed kvDialog is deleted later.
void UINotify::on_tbInformations_anchorClicked(const QUrl& url) {
    emit linkActivated(popupKind, url);
    close();
}

void UINotify::startLifetime() {
    // The timer is given this object as its context.
    clock->singleShot(kLifetimeMs, this, [this] { lifetimeOver(); });
}

void UINotify::lifetimeOver() {
    // expired tells leaveEvent the lifetime has passed; while the pointer is inside, closing is
    // deferred.
    expired = true;
    if (!pointerInside)
        close();
}

void UINotify::moveEvent(QMoveEvent* event) {
    kvDialog::moveEvent(event);
    // Written at every move, so the setting always holds the latest position.
    writeSetting(Setting::NotifyLastPosition, pos());
}

void UINotify::enterEvent(QEnterEvent* event) {
    kvDialog::enterEvent(event);
    pointerInside = true;
}

// A pop-up read to the end of its life goes a little after the pointer leaves it.
void UINotify::leaveEvent(QEvent* event) {
    kvDialog::leaveEvent(event);
    pointerInside = false;
    // Only after expiry does leaving schedule a close; before that, the 15-second timer still
    // decides.
    if (expired)
        clock->singleShot(kLingerMs, this, [this] {
            // Checked again when the 3 s pass, so re-entering in between keeps the pop-up open
            // until the next leave.
            if (!pointerInside)
                close();
        });
}
