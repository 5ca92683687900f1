/*
 * Builds the console's telephone pages, the services form and the voicemail page with its message
 * list and notification form, and answers their submissions, playback and deletion. registerPages
 * creates one PhoneState behind a shared pointer and captures it in every handler, so a form
 * submitted through one handler changes what the page handlers render next. Pages are built as
 * QString and encoded to Latin-1 to match their declared charset, while submitted values are read
 * back as UTF-8. Playback returns a short generated WAV tone for each message.
 */
#include "phonepages.h"

#include "consolesimulator.h"
#include "simpages.h"

#include <QtEndian>
#include <QtMath>

#include <memory>

// The pages keep the console's own markup: the content block between
// `<div  id="content" class="telephone">` and `<div class="clearer">`, one form per page written
// with "/>"-closed inputs, and links relative to "admin/tel/" that carry the session tokens.

namespace sim::phone {

namespace {

using Received = ConsoleSimulator::Received;

// Characters outside Latin-1 become '?' in the result, and every page is encoded through here.
QByteArray latin1(const QString& text) {
    return text.toLatin1();
}

QString utf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// A value as the console writes it inside a double-quoted attribute.
QString attribute(const QString& value) {
    // Escapes &, <, > and the double quote, so a value cannot end the attribute early.
    return value.toHtmlEscaped();
}

QByteArray telephonePage(const QString& title, const QString& content) {
    // The content lands between the content div and the clearer div, the two markers named in the
    // file's leading comment, so a reader that cuts the page at them gets exactly the content
    // argument.
    return latin1(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                       "<html><head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=iso-8859-1\">\n<title>") +
        title +
        QStringLiteral(
            "</title>\n<link rel=\"stylesheet\" href=\"/css/abonne.css\">\n</head>\n<body>\n"
            "<div id=\"header\"><a href=\"/accueil.pl\"><img src=\"/img/logo-orvane.gif\" "
            "alt=\"Orvane\"></a></div>\n"
            "<div id=\"menu\"><ul><li><a href=\"/accueil.pl\">Accueil</a></li>"
            "<li><a href=\"adminservice.pl\">Services</a></li>"
            "<li><a href=\"notification_tel.pl\">Messagerie</a></li></ul></div>\n"
            "<div  id=\"content\" class=\"telephone\">\n") +
        content +
        QStringLiteral("\n<div class=\"clearer\"></div>\n</div>\n"
                       "<div id=\"footer\">Orvane - Assistance : 3245</div>\n</body></html>\n"));
}

QString checkboxRow(const QString& caption, const char* name, bool on) {
    const QString field = QLatin1String(name);
    // Name and value are both the field name, so a checked box submits name=name, which is what
    // checked() tests for.
    return QStringLiteral("<tr><td class=\"titre\">%1</td><td><input type=\"checkbox\" "
                          "name=\"%2\" value=\"%2\"%3 /></td></tr>\n")
        .arg(caption, field, on ? QStringLiteral(" checked=\"checked\"") : QString());
}

QString textInput(const char* name, const QString& value, int size) {
    return QStringLiteral("<input type=\"text\" name=\"%1\" value=\"%2\" size=\"%3\" />")
        .arg(QLatin1String(name), attribute(value), QString::number(size));
}

QString textRow(const QString& caption, const char* name, const QString& value) {
    return QStringLiteral("<tr><td class=\"titre\">%1</td><td>%2</td></tr>\n")
        .arg(caption, textInput(name, value, 20));
}

// The services list writes "selected" before "value", the voicemail page after it.
QString modeSelect(int current) {
    QString select = QStringLiteral("<select name=\"mevo_mode\">");
    const QStringList modes = voicemailModes();
    // Option values are the list indices, with "selected " placed before value. For current 1 the
    // option reads <option selected value="1">Sur non-réponse</option>.
    for (int i = 0; i < modes.size(); ++i)
        select += QStringLiteral("<option %1value=\"%2\">%3</option>")
                      .arg(i == current ? QStringLiteral("selected ") : QString(),
                           QString::number(i), modes.at(i));
    return select + QStringLiteral("</select>");
}

QString typeSelect(int slot, int current) {
    QString select = QStringLiteral("<select name=\"type%1\">").arg(slot);
    const QStringList types = notificationTypes();
    // Here " selected" follows the value. For slot 2 and current 1, the select is named type2 and
    // holds <option value="1" selected>E-mail</option>.
    for (int i = 0; i < types.size(); ++i)
        select += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                      .arg(QString::number(i),
                           i == current ? QStringLiteral(" selected") : QString(), types.at(i));
    return select + QStringLiteral("</select>");
}

QString messageRow(const VoicemailMessage& message, const QByteArray& id, const QByteArray& idt) {
    // Links relative to admin/tel/, tokens included, "&" written as an entity.
    const QString tokens =
        QStringLiteral("&amp;id=%1&amp;idt=%2").arg(QLatin1String(id), QLatin1String(idt));
    const QString number = QString::number(message.id);
    // Both links end in msg=<id> plus the tokens; for message 3 that gives
    // ecoute.pl?msg=3&amp;id=A&amp;idt=B. The origin is HTML-escaped, but the received date is
    // inserted as it stands.
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4 seconde(s)</td>"
                          "<td><a href=\"ecoute.pl?msg=%5%6\">Ecouter</a> / "
                          "<a href=\"efface.pl?msg=%5%6\">Effacer</a></td></tr>\n")
        .arg(message.heard ? QStringLiteral("Message déjà écouté")
                           : QStringLiteral("Nouveau message"),
             message.origin.toHtmlEscaped(), message.received, QString::number(message.seconds),
             number, tokens);
}

QString messagesTable(const PhoneState& state, const QByteArray& id, const QByteArray& idt) {
    // An empty list still yields a messages table, holding one five-column row with the no-message
    // text.
    if (state.messages.isEmpty())
        return QStringLiteral("<table class=\"messages\" cellspacing=\"0\">\n"
                              "<tr><td colspan=\"5\">Pas de nouveau message</td></tr>\n"
                              "</table>\n");
    QString table = QStringLiteral(
        "<table class=\"messages\" cellspacing=\"0\">\n"
        "<tr><th>Type</th><th>Provenance</th><th>Date</th><th>Durée</th><th>Action</th></tr>\n");
    for (const VoicemailMessage& message : state.messages)
        table += messageRow(message, id, idt);
    return table + QStringLiteral("</table>\n");
}

QString notificationForm(const PhoneState& state) {
    QString form = QStringLiteral(
        "<h3>Notification de vos messages</h3>\n"
        "<form method=\"get\" action=\"notification_tel_valid.pl\">\n"
        "<table class=\"notification\" cellspacing=\"0\">\n"
        "<tr><th>&nbsp;</th><th>Type de notification</th><th>Adresse e-mail</th></tr>\n");
    // One row per slot, numbered from 1, with the fields typeN and emailN that applyNotifications
    // reads back under the same names. The email box is 30 characters wide.
    for (int slot = 1; slot <= state.notifications.size(); ++slot) {
        const NotificationSlot& entry = state.notifications.at(slot - 1);
        const QByteArray name = "email" + QByteArray::number(slot);
        form += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(QString::number(slot), typeSelect(slot, entry.type),
                         textInput(name.constData(), entry.email, 30));
    }
    return form + QStringLiteral("</table>\n<input type=\"hidden\" name=\"notel\" value=\"0\" />\n"
                                 "<input type=\"submit\" name=\"submit\" value=\"Valider\" />\n"
                                 "</form>");
}

// What the console keeps from a submitted form: the items as decoded, UTF-8.
QString item(const Received& request, const char* name) {
    // The query value is decoded as UTF-8 even though the page was sent as Latin-1.
    return utf8(request.query.value(name));
}

bool checked(const Received& request, const char* name) {
    // True only when the submitted value equals the field name, as checkboxRow writes it; any
    // other value counts as unchecked.
    return request.query.value(name) == name;
}

void position(const Received& request, const char* name, int count, int& kept) {
    bool ok = false;
    const int value = request.query.value(name).toInt(&ok);
    // A non-number or a value outside 0 to count-1 leaves kept unchanged. With five modes, both
    // mevo_mode=7 and mevo_mode=x keep the previous mode.
    if (ok && value >= 0 && value < count)
        kept = value;
}

void applyServices(ServicesState& services, const Received& request) {
    // Every field is overwritten from the request. Each checkbox becomes false unless its own name
    // came back as its value, and each text field takes whatever item() reads. Only the mode can
    // keep its old value.
    services.absent = checked(request, "absent");
    services.derange = checked(request, "derange");
    services.appsort = item(request, "appsort");
    services.identite = checked(request, "identite");
    services.renvoi = checked(request, "renvoi");
    services.anonymes = checked(request, "anonymes");
    services.transoccup = checked(request, "transoccup");
    services.occup = item(request, "occup");
    services.instance = checked(request, "instance");
    services.transinc = checked(request, "transinc");
    services.incon = item(request, "incon");
    services.transrep = checked(request, "transrep");
    services.nonrep = item(request, "nonrep");
    services.delai = item(request, "delai");
    position(request, "mevo_mode", int(voicemailModes().size()), services.mevoMode);
    services.mevoDelai = item(request, "mevo_delai");
}

void applyNotifications(QList<NotificationSlot>& notifications, const Received& request) {
    // The number of slots comes from the state, so only the type and email fields of the existing
    // slots are read; higher slot numbers in the request are ignored.
    for (int slot = 1; slot <= notifications.size(); ++slot) {
        NotificationSlot& entry = notifications[slot - 1];
        const QByteArray type = "type" + QByteArray::number(slot);
        const QByteArray email = "email" + QByteArray::number(slot);
        position(request, type.constData(), int(notificationTypes().size()), entry.type);
        entry.email = item(request, email.constData());
    }
}

int messageIndex(const PhoneState& state, const Received& request) {
    // Returns a position in the list, not the message id: after message 2 is deleted, msg=3 gives
    // index 1. A msg that is not a number, or that matches no message, gives -1.
    bool ok = false;
    const int id = request.query.value("msg").toInt(&ok);
    for (int i = 0; ok && i < state.messages.size(); ++i) {
        if (state.messages.at(i).id == id)
            return i;
    }
    return -1;
}

QByteArray confirmation(const QString& text) {
    // The back link points to the services page whichever form was submitted.
    return telephonePage(QStringLiteral("Orvane - Téléphonie"),
                         QStringLiteral("<p class=\"confirmation\">%1</p>\n"
                                        "<p><a href=\"adminservice.pl\">Retour</a></p>")
                             .arg(text));
}

void appendLittleEndian(QByteArray& out, quint32 value, int bytes) {
    // Low byte first: the value 10000 (0x2710) written with 4 bytes gives 10 27 00 00.
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

QStringList voicemailModes() {
    // The order sets the indices that modeSelect writes as option values and that position()
    // accepts for mevo_mode.
    return {QStringLiteral("Désactivé"), QStringLiteral("Sur non-réponse"),
            QStringLiteral("Sur occupation"), QStringLiteral("Sur non-réponse et occupation"),
            QStringLiteral("Systématique")};
}

QStringList notificationTypes() {
    // The ampersand is already an entity because typeSelect inserts these labels into the HTML
    // unescaped.
    return {QStringLiteral("Aucune"), QStringLiteral("E-mail"),
            QStringLiteral("E-mail &amp; message joint"), QStringLiteral("E-mail court (SMS)")};
}

PhoneState initialState(Variant variant) {
    // The transrep, anonymes and instance boxes start on and the other boxes off. A lock code, a
    // forwarding number with a 15-second delay and voicemail mode 1 are preset.
    PhoneState state;
    ServicesState& services = state.services;
    services.appsort = QStringLiteral("2580");
    services.transrep = true;
    services.nonrep = QStringLiteral("0612345678");
    services.delai = QStringLiteral("15");
    services.mevoMode = 1;
    services.mevoDelai = QStringLiteral("20");
    services.anonymes = true;
    services.instance = true;
    if (variant != Variant::NoMessage) {
        // Four messages with ids 1 to 4, of which the last two are already heard; the NoMessage
        // variant keeps the list empty.
        state.messages = {
            {1, false, QStringLiteral("0145678912"), QStringLiteral("12/03/24 14:32"), 23},
            {2, false, QStringLiteral("0678123456"), QStringLiteral("12/03/24 09:05"), 8},
            {3, true, QStringLiteral("Numéro masqué"), QStringLiteral("10/03/24 18:47"), 41},
            {4, true, QStringLiteral("0388451230"), QStringLiteral("08/03/24 11:20"), 15},
        };
    }
    // Four slots, of which only the first two are filled, each with type 1.
    state.notifications = {
        {1, QStringLiteral("camille.demo@orvane.example")},
        // Longer than the 30 characters the window lets one type.
        {2, QStringLiteral("secretariat.cabinet-dupont@orvane.example")},
        {0, QString()},
        {0, QString()},
    };
    return state;
}

QByteArray servicesPage(const PhoneState& state) {
    const ServicesState& s = state.services;
    QString form = QStringLiteral("<h2>Gestion de vos services téléphoniques</h2>\n"
                                  "<form method=\"get\" action=\"adminservice_valid.pl\">\n"
                                  "<table class=\"services\" cellspacing=\"0\">\n");
    // Each row's field name is the key applyServices reads back, so renaming a field here needs
    // the same change there.
    form += checkboxRow(QStringLiteral("Restriction des appels sortants"), "derange", s.derange);
    form +=
        textRow(QStringLiteral("Code de verrouillage (de 4 à 32 chiffres)"), "appsort", s.appsort);
    form += checkboxRow(QStringLiteral("Transfert sur non-réponse"), "transrep", s.transrep);
    form += textRow(QStringLiteral("Numéro"), "nonrep", s.nonrep);
    form += textRow(QStringLiteral("Délai (de 5 à 20 sec)"), "delai", s.delai);
    form += checkboxRow(QStringLiteral("Transfert sur occupation"), "transoccup", s.transoccup);
    form += textRow(QStringLiteral("Numéro"), "occup", s.occup);
    form += checkboxRow(QStringLiteral("Transfert inconditionnel"), "transinc", s.transinc);
    form += textRow(QStringLiteral("Numéro"), "incon", s.incon);
    form += QStringLiteral("<tr><td class=\"titre\">Renvoi sur messagerie</td><td>%1 délai %2"
                           "</td></tr>\n")
                .arg(modeSelect(s.mevoMode), textInput("mevo_delai", s.mevoDelai, 4));
    form += checkboxRow(QStringLiteral("Protection contre tous les renvois"), "renvoi", s.renvoi);
    form += checkboxRow(QStringLiteral("Rejet des appels anonymes"), "anonymes", s.anonymes);
    form += checkboxRow(QStringLiteral("Restriction de présentation d'identité"), "identite",
                        s.identite);
    form += checkboxRow(QStringLiteral("Abonné absent"), "absent", s.absent);
    form += checkboxRow(QStringLiteral("Appel en instance"), "instance", s.instance);
    form += QStringLiteral("</table>\n<input type=\"submit\" value=\"Valider\" />\n</form>");
    return telephonePage(QStringLiteral("Orvane - Gestion de vos services"), form);
}

QByteArray voicemailPage(const PhoneState& state, const QByteArray& id, const QByteArray& idt) {
    // id and idt are taken from the request and echoed into every message link, so the links carry
    // the tokens the page was requested with.
    return telephonePage(QStringLiteral("Orvane - Messagerie vocale"),
                         QStringLiteral("<h2>Votre messagerie vocale</h2>\n") +
                             messagesTable(state, id, idt) + notificationForm(state));
}

QByteArray messageAudio(int id) {
    constexpr int rate = 8000;
    // Each clip lasts 0.6 s at 8000 samples per second, which gives 4800 16-bit mono samples. The
    // pitch is 330 + 110 × (id % 8) Hz, so message 1 plays 440 Hz and ids that differ by 8 share a
    // pitch.
    constexpr int samples = rate * 6 / 10;
    const double frequency = 330.0 + 110.0 * (id % 8);
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // fade rises from 0 over the first 400 samples (50 ms) and falls over the last 400, which
        // keeps the clip from starting or ending on a jump. In between, the amplitude is 6000 out
        // of a 16-bit range.
        const double fade = qMin(1.0, qMin(i, samples - i) / 400.0);
        const auto sample = qint16(6000.0 * fade * qSin(2.0 * M_PI * frequency * i / double(rate)));
        // The signed sample goes through quint16 so that its two's-complement bits are written low
        // byte first, as 16-bit PCM expects.
        appendLittleEndian(data, quint16(sample), 2);
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data, so 36
    // + 9600 = 9636 for a 4800-sample clip.
    appendLittleEndian(wav, 36 + quint32(data.size()), 4);
    wav += "WAVEfmt ";
    appendLittleEndian(wav, 16, 4);       // format chunk size
    appendLittleEndian(wav, 1, 2);        // PCM
    appendLittleEndian(wav, 1, 2);        // mono
    appendLittleEndian(wav, rate, 4);     // sample rate
    appendLittleEndian(wav, rate * 2, 4); // byte rate
    appendLittleEndian(wav, 2, 2);        // block align
    appendLittleEndian(wav, 16, 2);       // bits per sample
    wav += "data";
    appendLittleEndian(wav, quint32(data.size()), 4);
    return wav + data;
}

void registerPages(ConsoleSimulator& simulator, Variant variant) {
    // One state is created per registration and shared by all handlers of this call; it lives as
    // long as any handler holding it.
    auto state = std::make_shared<PhoneState>(initialState(variant));
    ConsoleSimulator* owner = &simulator; // the handlers live in the simulator
    using Reply = ConsoleSimulator::Reply;
    // In this variant every path answers the session-expired page and no state is touched, but the
    // two submissions are still announced to the simulator.
    if (variant == Variant::SessionExpired) {
        for (const char* path : {kServicesPath, kVoicemailPath, kPlayPath, kDeletePath})
            simulator.setConsoleHandler(
                path, [](const Received&) { return sim::pages::sessionExpired(); });
        for (const char* path : {kServicesSubmitPath, kVoicemailSubmitPath})
            simulator.setConsoleHandler(path, [owner](const Received& request) {
                owner->announceFormSubmission(request);
                return sim::pages::sessionExpired();
            });
        return;
    }
    simulator.setConsoleHandler(kServicesPath,
                                [state](const Received&) { return servicesPage(*state); });
    simulator.setConsoleHandler(kVoicemailPath, [state](const Received& request) {
        return voicemailPage(*state, request.query.value("id"), request.query.value("idt"));
    });
    // The submission is announced before it is applied, and the state then changes so that the
    // next services page shows the new values.
    simulator.setConsoleHandler(kServicesSubmitPath, [state, owner](const Received& request) {
        owner->announceFormSubmission(request);
        applyServices(state->services, request);
        return confirmation(QStringLiteral("Vos services ont été mis à jour."));
    });
    simulator.setConsoleHandler(kVoicemailSubmitPath, [state, owner](const Received& request) {
        owner->announceFormSubmission(request);
        applyNotifications(state->notifications, request);
        return confirmation(QStringLiteral("Vos notifications ont été mises à jour."));
    });
    simulator.setConsoleReplyHandler(kPlayPath, [state](const Received& request) {
        // Playing a message marks it heard, so the voicemail page then lists it as already
        // listened to. An unknown msg gets a 404 with the not-found page instead of audio.
        const int index = messageIndex(*state, request);
        if (index < 0)
            return Reply{404, "text/html; charset=iso-8859-1", sim::pages::notFound()};
        state->messages[index].heard = true;
        return Reply{200, "audio/x-wav", messageAudio(state->messages.at(index).id)};
    });
    simulator.setConsoleHandler(kDeletePath, [state](const Received& request) {
        // Unlike playback, deleting an unknown message still answers with a confirmation page,
        // which says the message no longer exists.
        const int index = messageIndex(*state, request);
        if (index < 0)
            return confirmation(QStringLiteral("Ce message n'existe plus."));
        state->messages.removeAt(index);
        return confirmation(QStringLiteral("Le message a été effacé."));
    });
}

} // namespace sim::phone
