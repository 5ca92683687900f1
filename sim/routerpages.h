#pragma once

#include <QByteArray>

class ConsoleSimulator;

// The Orvabox's router and Wi-Fi forms on the simulated console ("admin/obxcfg/obxcfg.pl",
// chosen by `tpl=router` or `tpl=wifi`), with their submissions (`action=update`). The forms
// keep what a valid submission sends; an invalid one is refused with the console's explanation
// and changes nothing.
namespace sim::router {

inline constexpr char kFormPath[] = "admin/obxcfg/obxcfg.pl";

enum class Variant {
    Normal,
    SessionExpired,     // every request of the forms gets the expired-session page
    UnselectedProtocol, // the first port redirection's protocol list marks no option selected
    Channel11,          // the Wi-Fi is on channel 11
};

// Registers the forms with fresh settings (replacing any registered before).
void registerPages(ConsoleSimulator& simulator, Variant variant = Variant::Normal);

// The answer's bytes that tell the client a submission was kept.
QByteArray successText();

} // namespace sim::router
