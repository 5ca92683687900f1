#include "popuplinks.h"

#include "uiphone.h"

// Wire the webmail launch (email/) here once it exists.
PopupLinkTargets PopupLinkTargets::program() {
    PopupLinkTargets targets;
    targets.openWebmail = [](const QString& userName) {
        Q_UNUSED(userName);
    };
    targets.openVoicemail = [](QWidget* parent) {
        UIPhone::openOnVoicemail(parent);
    };
    return targets;
}
