#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where the links of e-mail and voicemail pop-ups lead: the e-mail subsystem's webmail launch
// and the telephony window's voicemail page. Tests put their own targets in their place.
struct PopupLinkTargets {
    // A kind-1 link: the webmail of the mailbox named by the link (the text after "#").
    std::function<void(const QString& userName)> openWebmail;
    // A kind-8 link: the telephony window on its voicemail page, parent the main window.
    std::function<void(QWidget* parent)> openVoicemail;

    // The program's own targets.
    static PopupLinkTargets program();
};
