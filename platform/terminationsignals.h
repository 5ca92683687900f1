#pragma once

class QCoreApplication;

namespace platform {

// SIGINT, SIGTERM and SIGHUP end the event loop normally, so that clean-up (the demo's
// throw-away profile, the settings file) runs instead of the process dying on the spot.
void quitOnTerminationSignals(QCoreApplication* app);

} // namespace platform
