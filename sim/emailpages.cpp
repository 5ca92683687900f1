/*
 * Simulates the console's mailbox creation page and the maker's webmail, and reads back from the
 * simulator's request log what they received. registerPages creates one shared set of taken names
 * that the creation handler checks and grows, so a name created once is refused as taken on later
 * requests. The webmail handler keeps no state and only picks one of three pages from the method
 * and the form or query. webmailLogins, webmailLogouts and creationRequests work by scanning
 * simulator.received().
 */
#include "emailpages.h"

#include "simrequest.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace sim::email {

namespace {

using Received = ConsoleSimulator::Received;
using Reply = ConsoleSimulator::Reply;

constexpr char kUtf8Html[] = "text/html; charset=utf-8";

// Decodes the bytes as UTF-8 and escapes them for HTML, so a '<' or '&' in a name echoed into an
// answer shows as text.
QString escaped(const QByteArray& utf8) {
    return QString::fromUtf8(utf8).toHtmlEscaped();
}

// The console's answer to one creation request.
QString creationAnswer(QSet<QByteArray>& mailboxes, const Received& request) {
    const QByteArray name = request.query.value("boite");
    const QByteArray password = request.query.value("boitepass");
    // The pattern is compiled once for all calls. The anchors require the whole name to be made of
    // these characters, and '+' makes an empty name fail this first check.
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9._-]+$"));
    if (!allowed.match(QString::fromUtf8(name)).hasMatch())
        return QStringLiteral("Vous ne pouvez utiliser que des lettres minuscules, des "
                              "chiffres, le point, le tiret et le souligné dans le nom de votre "
                              "boîte");
    // This is checked after the character rule, so a "panne" name must still be valid. No mailbox
    // is recorded for it.
    if (name.startsWith("panne"))
        return QStringLiteral("Le service de création de boîtes est momentanément "
                              "indisponible, réessayez plus tard");
    // Taken names are refused before the password is looked at, so a taken name with a bad
    // password gets the "existe déjà" answer.
    if (mailboxes.contains(name))
        return QStringLiteral("La boite aux lettres %1 existe déjà").arg(escaped(name));
    // The length counts UTF-16 code units of the decoded password, so "motdepasse" (10) is
    // refused, "abcdef" (6) passes, and an accented letter counts as one.
    const qsizetype length = QString::fromUtf8(password).size();
    if (length < 6 || length > 8)
        return QStringLiteral("Le mot de passe doit contenir de 6 à 8 caractères");
    if (password != request.query.value("boitepass2"))
        return QStringLiteral("Le mot de passe et sa confirmation ne sont pas identiques");
    // Only a request that passes every check gets here, so a failed attempt never reserves the
    // name.
    mailboxes.insert(name);
    return QStringLiteral("La nouvelle boite aux lettres %1 a été créée.<br>Vous pouvez la "
                          "consulter dès maintenant dans le webmail")
        .arg(escaped(name));
}

QByteArray webmailPage(const QString& title, const QString& text) {
    return (QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + title +
            QStringLiteral("</title></head>\n<body><h1>Webmail Orvane</h1>\n<p id=\"etat\">") +
            text + QStringLiteral("</p>\n</body></html>\n"))
        .toUtf8();
}

Reply webmailAnswer(const Received& request) {
    if (request.method == "POST") {
        QByteArray action;
        QByteArray user;
        // Only the first _action and the first _user count. isNull marks "not seen yet", so a
        // repeated field does not overwrite the first one.
        for (const auto& [name, value] : formFields(request.body)) {
            if (name == "_action" && action.isNull())
                action = value;
            else if (name == "_user" && user.isNull())
                user = value;
        }
        // The password is never read, so any password is accepted. A POST with another action
        // falls through to the log-in form.
        if (action == "login")
            return {200, kUtf8Html,
                    webmailPage(QStringLiteral("Webmail"),
                                QStringLiteral("Connecté : ") + escaped(user))};
    } else if (request.query.value("_action") == "logout") {
        return {200, kUtf8Html,
                webmailPage(QStringLiteral("Webmail"), QStringLiteral("Vous êtes déconnecté."))};
    }
    return {200, kUtf8Html,
            webmailPage(QStringLiteral("Webmail"),
                        QStringLiteral("Identifiez-vous pour consulter vos e-mails."))};
}

bool isWebmailLogin(const Received& request) {
    return request.path == kWebmailLoginPath && request.method == "POST";
}

} // namespace

QByteArray creationPage(const QString& answerHtml) {
    return (QStringLiteral(
                "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>\n"
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
                "<title>Orvane - Création de boîte aux lettres</title>\n</head>\n<body>\n"
                "<div id=\"header\"><img src=\"/img/logo-orvane.gif\" alt=\"Orvane\"></div>\n"
                "<div  id=\"content\" class=\"internet\">\n<h2>Création de votre boîte aux "
                "lettres</h2>\n<p>") +
            answerHtml +
            QStringLiteral("</p>\n<p><a href=\"/accueil.pl\">Retour</a></p>\n"
                           "<div class=\"clearer\"></div>\n</div>\n"
                           "<div id=\"footer\">Orvane - Assistance : 3245</div>\n</body></html>\n"))
        .toLatin1();
}

// Splits on '&' and skips empty items, such as the one after a trailing '&'. '+' becomes a space
// before percent-decoding, so an encoded %2B stays a plus. An item without '=' gets a null value:
// "a=1&b" gives (a, 1) and (b, null).
QList<QPair<QByteArray, QByteArray>> formFields(const QByteArray& body) {
    QList<QPair<QByteArray, QByteArray>> fields;
    for (QByteArray item : body.split('&')) {
        if (item.isEmpty())
            continue;
        item.replace('+', ' ');
        const qsizetype equals = item.indexOf('=');
        fields.append({percentDecode(equals < 0 ? item : item.left(equals)),
                       equals < 0 ? QByteArray() : percentDecode(item.mid(equals + 1))});
    }
    return fields;
}

void registerPages(ConsoleSimulator& simulator) {
    // The set is shared by pointer so that it outlives this call and every run of the stored
    // handler sees the same set. "postmaster" is also taken from the start.
    auto mailboxes = std::make_shared<QSet<QByteArray>>(
        QSet<QByteArray>{"camille.demo", "famille.demo", "postmaster"});
    ConsoleSimulator* owner = &simulator; // the handlers live in the simulator
    simulator.setConsoleHandler(kCreationPath, [mailboxes, owner](const Received& request) {
        // The submission is announced before the answer is worked out, so refused and successful
        // attempts alike reach formSubmitted.
        owner->announceFormSubmission(request);
        return creationPage(creationAnswer(*mailboxes, request));
    });
    simulator.setMakerHandler(kWebmailLoginPath, webmailAnswer);
}

QUrl webmailBase(const ConsoleSimulator& simulator) {
    return simulator.makerBase().resolved(QUrl(QStringLiteral("webmail/")));
}

QList<WebmailLogin> webmailLogins(const ConsoleSimulator& simulator) {
    QList<WebmailLogin> logins;
    const QList<Received> received = simulator.received();
    for (const Received& request : received) {
        if (!isWebmailLogin(request))
            continue;
        WebmailLogin login;
        for (const auto& [name, value] : formFields(request.body)) {
            // Maps each known field name to the slot it fills. Fields with other names get nullptr
            // and are ignored.
            QByteArray* field = name == "_action" ? &login.action
                                : name == "_user" ? &login.user
                                : name == "_pass" ? &login.password
                                                  : nullptr;
            // The first occurrence of a field wins. A field sent without '=' is stored as an
            // empty, non-null array, so the result still shows it was sent.
            if (field && field->isNull())
                *field = value.isNull() ? QByteArray("") : value;
        }
        logins.append(login);
    }
    return logins;
}

int webmailLogouts(const ConsoleSimulator& simulator) {
    const QList<Received> received = simulator.received();
    // Only GET requests are counted. A POST to the same path is not counted, whatever its query
    // holds.
    return int(std::count_if(received.cbegin(), received.cend(), [](const Received& request) {
        return request.path == kWebmailLoginPath && request.method == "GET" &&
               request.query.value("_action") == "logout";
    }));
}

QList<ConsoleSimulator::Received> creationRequests(const ConsoleSimulator& simulator) {
    QList<Received> requests;
    const QList<Received> received = simulator.received();
    for (const Received& request : received) {
        if (request.path == kCreationPath)
            requests.append(request);
    }
    return requests;
}

} // namespace sim::email
