#pragma once

#include <QString>

class Clock;
class OneShotPageServer;

// Opens the stored mailbox `userName` in the webmail, in the user's browser: the webmail's
// log-out address first (a previous session ends), then, a moment later, a page that shows a
// waiting picture and posts the mailbox's log-in form. The page, password included, is served once
// from this machine's loopback address and never written to disk. An unknown mailbox posts empty
// fields.
void openWebmail(const QString& userName);

// What tests and the demo may change.
namespace WebmailLaunch {
inline constexpr int kSubmitDelayMs = 5000;
inline constexpr qint64 kPageLifetimeMs = 60000;
inline constexpr int kPageAfterLogoutMs = 2000;

void setSubmitDelayMs(int ms);
// Between handing the log-out address and the log-in page to the browser.
void setPageDelayMs(int ms);
// The clock of the page's lifetime (the system clock unless set).
void setClock(Clock* clock);
// The server of the latest launch while it still listens, else null.
OneShotPageServer* latestServer();
} // namespace WebmailLaunch
