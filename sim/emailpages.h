#pragma once

#include "consolesimulator.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The provider's mailbox creation page (on the console, session tokens checked) and the maker's
// webmail. Creation is stateful: a created mailbox is taken for the next request. Its answers:
//   created            "La nouvelle boite aux lettres NAME a été créée.<br>..."
//   name taken         "La boite aux lettres NAME existe déjà" (camille.demo and famille.demo
//                      exist from the start)
//   refused characters "Vous ne pouvez utiliser que des lettres minuscules, ..." for a name
//                      outside [a-z0-9._-] (an empty one included)
//   bad password       "Le mot de passe doit contenir de 6 à 8 caractères" / "... ne sont pas
//                      identiques" when the confirmation differs
//   other              a name starting with "panne": the service is unavailable
// The webmail's index.php answers a posted log-in with "Connecté : USER" (any password is
// taken), a GET with ?_action=logout with a log-out page, anything else with its log-in form.
// Both are recorded by the simulator like every request (the posted form in Received::body).
namespace sim::email {

inline constexpr char kCreationPath[] = "accesgratuit/acces/newaccount.pl"; // console host
inline constexpr char kWebmailLoginPath[] = "webmail/index.php";            // maker's host

// One log-in form the webmail received, its values as the browser sent them (UTF-8 bytes).
struct WebmailLogin {
    QByteArray action;
    QByteArray user;
    QByteArray password;
};

// A creation answer page holding `answerHtml` as its paragraph, as the console writes it.
QByteArray creationPage(const QString& answerHtml);

// Fields of an application/x-www-form-urlencoded body ('+' is a space), in order.
QList<QPair<QByteArray, QByteArray>> formFields(const QByteArray& body);

void registerPages(ConsoleSimulator& simulator);

// The webmail's base address on this simulator (ends in "/").
QUrl webmailBase(const ConsoleSimulator& simulator);
// What the webmail received so far: log-in posts and log-outs, in order.
QList<WebmailLogin> webmailLogins(const ConsoleSimulator& simulator);
int webmailLogouts(const ConsoleSimulator& simulator);
// The creation requests received so far, in order.
QList<ConsoleSimulator::Received> creationRequests(const ConsoleSimulator& simulator);

} // namespace sim::email
