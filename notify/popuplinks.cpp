/*
 * Builds the program's default link targets; each lambda forwards to the webmail launch or to the
 * telephony window.
 */
#include "popuplinks.h"

#include "uiphone.h"
#include "webmail.h"

PopupLinkTargets PopupLinkTargets::program() {
    PopupLinkTargets targets;
    targets.openWebmail = [](const QString& userName) {
        ::openWebmail(userName);
    };
    targets.openVoicemail = [](QWidget* parent) {
        UIPhone::openOnVoicemail(parent);
    };
    return targets;
}
