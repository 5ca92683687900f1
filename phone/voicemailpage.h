#pragma once

#include "phoneform.h"

#include <QByteArray>
#include <QList>
#include <QString>

class FormQuery;

// The voicemail page of the console ("admin/tel/notification_tel.pl"): the messages, each with
// its play and delete links, and the four notification settings (a type and an address each).

struct VoicemailRow {
    QString type;              // "Nouveau", "Archivé" or the console's own word
    QString origin;            // the caller as the console writes it
    QString received;          // "dd/MM hh:mm" as shown (the console's year removed)
    QString duration;          // "23 s"
    QString receivedAsWritten; // the console's date, year included
    // Links relative to the console base ("admin/tel/ecoute.pl?..."), entities decoded;
    // "admin/tel/" alone when the row has no such link.
    QString playLink;
    QString deleteLink;

    bool operator==(const VoicemailRow&) const = default;
};

inline const QString kVoicemailLinkFolder = QStringLiteral("admin/tel/");

struct VoicemailPage {
    // The page holds at least one notification field (type1-4, email1-4): a page without them
    // (expired session, login form, error page) is neither shown nor saved back.
    bool readable = false;
    bool noMessage = false; // the list says "Pas de nouveau message"
    QList<VoicemailRow> messages;
    FormWidgets widgets; // cbNotification1-4 and leNotification1-4 the page fills
};

VoicemailPage readVoicemailPage(const QByteArray& page);

// The widgets of the notification settings.
FormWidgetNames notificationWidgetNames();

// "admin/tel/notification_tel_valid.pl": type1-4 as the positions of the current entries,
// email1-4 as typed, then "notel=0" and "submit=Valider".
FormQuery notificationSubmission(const FormWidgets& widgets);

// The captions of the list's first row.
QStringList voicemailCaptions();
inline const QString kNoMessage = QStringLiteral("Pas de nouveau message");

// A file name for a kept message, from its date and caller: "2024-03-12_14h32_0145678912.wav".
QString keptMessageFileName(const VoicemailRow& row);

// What the voicemail page shows: "twMessages" rows as shown (captions first; the message of an
// empty box as a one-text row; the action column {"play", "delete"}), the notification
// widgets, and "pMessagerie" telling whether the page ends enabled.
QJsonObject voicemailView(const VoicemailPage& page);
