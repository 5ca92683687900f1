#pragma once

#include <QString>

// The window picture and, for invoices, the pages to load (see the page windows' changeMode).
enum DialogMode { DialogMode0 = 0, DialogMode1 = 1, DialogMode2 = 2 };

// One subscriber-console account; the password is held in clear text.
struct OrvaneAccount {
    QString userName;
    QString password;
    qint32 connexion = 0;
};

// One mailbox; the password is held in clear text.
struct MailAccount {
    QString userName;
    QString password;
    QString server;

    bool operator==(const MailAccount&) const = default;
};

struct ProxySettings {
    bool enabled = false;
    QString host;
    qint32 port = 3128;
    QString login;
    QString password;
};
