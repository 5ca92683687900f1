#pragma once

#include <QByteArray>

// Default pages of the simulated console and maker's site, as Latin-1 bytes.
namespace sim::pages {

// The console's login form; `refused` adds the message for wrong credentials.
QByteArray loginForm(bool refused);
// Answer to a console page asked without valid session tokens.
QByteArray sessionExpired();
QByteArray notFound();
// Body of a redirection to `location` (an URL without characters to escape).
QByteArray moved(const QByteArray& location);
// The subscriber's home page, where a successful login lands.
QByteArray home();
// The maker's answer to the first-launch notice.
QByteArray firstLaunchNotice();

} // namespace sim::pages
