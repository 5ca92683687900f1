#pragma once

#include "types.h"

#include <QList>
#include <QStringList>

// Console accounts, mailboxes and proxy settings, kept in the settings file with every password
// transformed by scramble(). No state in memory: each call reads the file afresh.

OrvaneAccount currentIdentity();
ProxySettings proxySettings();

int findOrvaneAccount(const QString& userName);
QStringList orvaneAccountNames();
QList<OrvaneAccount> orvaneAccounts();
void selectOrvaneAccount(const QString& userName);
void removeOrvaneAccount(const QString& userName);

int findMailAccount(const QString& userName);
QStringList mailAccountNames();
QList<MailAccount> mailAccounts();
void saveMailAccount(const QString& userName, const QString& password, const QString& server);
void removeMailAccount(const QString& userName);

// The stored form of a password; applying it twice gives the input back. No protection.
QString scramble(const QString& text);
