#include "popuplinks.h"

// Wire the webmail launch (email/) and UIPhone::openOnVoicemail (phone/) here once they exist.
PopupLinkTargets PopupLinkTargets::program() {
    PopupLinkTargets targets;
    targets.openWebmail = [](const QString& userName) {
        Q_UNUSED(userName);
    };
    targets.openVoicemail = [](QWidget* parent) {
        Q_UNUSED(parent);
    };
    return targets;
}
