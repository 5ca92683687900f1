#pragma once

#include "types.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// Console accounts, mailboxes and proxy settings, kept in the settings file with every password
// transformed by scramble(). No state in memory: each call reads the file afresh. The lists'
// element keys are known here only: everything else reads and writes accounts through these
// functions.

OrvaneAccount currentIdentity();
ProxySettings proxySettings();

// The identity the console session logs in with.
void setCurrentIdentity(const OrvaneAccount& account);

int findOrvaneAccount(const QString& userName);
QStringList orvaneAccountNames();
QList<OrvaneAccount> orvaneAccounts();
// Replaces the whole list with `accounts`, in that order; nothing of a removed account stays in
// the file.
void storeOrvaneAccounts(const QList<OrvaneAccount>& accounts);
void selectOrvaneAccount(const QString& userName);
void removeOrvaneAccount(const QString& userName);

int findMailAccount(const QString& userName);
QStringList mailAccountNames();
QList<MailAccount> mailAccounts();
void saveMailAccount(const QString& userName, const QString& password, const QString& server);
void removeMailAccount(const QString& userName);

// The password transformation; applying it twice gives the input back. No protection.
QString scramble(const QString& text);

// What a password key of the settings file holds. As a rule the scrambled text, a string. The
// file cannot carry every scrambled text (it stores UTF-8: unpaired surrogates, which scramble
// makes of U+2020 to U+281F, become U+FFFD; a byte-order mark opening a value is dropped): such
// a password is stored as a byte array instead, holding the scrambled text's UTF-16 code units
// little-endian, base64-encoded. The value's type tells the two forms apart.
QVariant storedPassword(const QString& password);
// The password back from either stored form.
QString passwordFromStore(const QVariant& stored);
