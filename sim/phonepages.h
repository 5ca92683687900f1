#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ConsoleSimulator;

// The subscriber's telephony pages on the simulated console: the services form, the voicemail
// page (messages with their play and delete links, the four notification settings), the
// messages' audio, and the two forms' submissions. The pages are stateful: a submission or a
// deletion changes what the next visit shows. Every submission is recorded by the simulator
// and announced by its formSubmitted signal, whatever it is answered.
namespace sim::phone {

enum class Variant {
    Normal,         // four messages, some services on, two notification addresses
    NoMessage,      // the same without messages: the list says "Pas de nouveau message"
    SessionExpired, // every telephony page answers the console's expired-session page
};

// Console paths, relative to the console base.
inline constexpr char kServicesPath[] = "admin/tel/adminservice.pl";
inline constexpr char kServicesSubmitPath[] = "admin/tel/adminservice_valid.pl";
inline constexpr char kVoicemailPath[] = "admin/tel/notification_tel.pl";
inline constexpr char kVoicemailSubmitPath[] = "admin/tel/notification_tel_valid.pl";
inline constexpr char kPlayPath[] = "admin/tel/ecoute.pl";   // ?msg=N: the message's audio
inline constexpr char kDeletePath[] = "admin/tel/efface.pl"; // ?msg=N

// What the console keeps for the subscriber.
struct ServicesState {
    bool derange = false;
    QString appsort;
    bool transrep = false;
    QString nonrep;
    QString delai;
    bool transoccup = false;
    QString occup;
    bool transinc = false;
    QString incon;
    int mevoMode = 0; // position in voicemailModes()
    QString mevoDelai;
    bool renvoi = false;
    bool anonymes = false;
    bool identite = false;
    bool absent = false;
    bool instance = false;
};

struct VoicemailMessage {
    int id = 0;
    bool heard = false;
    QString origin;   // a number, or "Numéro masqué"
    QString received; // "dd/MM/yy hh:mm"
    int seconds = 0;
};

struct NotificationSlot {
    int type = 0; // position in notificationTypes()
    QString email;
};

struct PhoneState {
    ServicesState services;
    QList<VoicemailMessage> messages;
    QList<NotificationSlot> notifications; // four
};

PhoneState initialState(Variant variant = Variant::Normal);

// Labels of the lists, as the console's <option>s show them (HTML, Latin-1 characters).
QStringList voicemailModes();
QStringList notificationTypes();

// Registers the telephony pages of `variant` with a fresh state.
void registerPages(ConsoleSimulator& simulator, Variant variant = Variant::Normal);

// The pages for a state; links carry the given session tokens, as the console's do.
QByteArray servicesPage(const PhoneState& state);
QByteArray voicemailPage(const PhoneState& state, const QByteArray& id = "ID",
                         const QByteArray& idt = "IDT");

// The audio of a message: a short WAV (8 kHz, 16-bit mono) whose tone depends on `id`.
QByteArray messageAudio(int id);

} // namespace sim::phone
