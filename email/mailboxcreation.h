#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Creating a mailbox on the provider's subscription site: the request the e-mail window sends
// and how it reads the answer. Pure functions.

// What the provider answered.
struct CreationAnswer {
    enum class Outcome { Created, Refused, Ignored };

    QString answer; // the provider's sentence as plain text, with its final "."; may be empty
    Outcome outcome = Outcome::Ignored;
};

// The answer block of the creation page.
inline const QString kCreationContentMarker =
    QStringLiteral("<div  id=\"content\" class=\"internet\">");

// An answer longer than this is cut (and ends with "…"): it is shown in an alert window.
inline constexpr qsizetype kLongestCreationAnswer = 400;

// Reads the creation page (Latin-1): the first paragraph of its answer block, up to any line
// break, is the answer. A page without its answer block (a login page, an error page) gives an
// empty, ignored answer.
CreationAnswer readCreationAnswer(const QByteArray& page);

// "created", "refused" or "ignored".
QString outcomeName(CreationAnswer::Outcome outcome);

// The name to ask the provider for: what was typed, cut before its first "@", without the
// blanks around it.
QString mailboxNameToCreate(const QString& typed);

// The mailbox the provider creates for `name`: name + "@" + the mail domain.
QString createdMailboxAddress(const QString& name, const QString& mailDomain);

// The creation request: `creationUrl` with "boite", "boitepass" and "boitepass2", each value
// percent-encoded once.
QUrl creationRequestUrl(const QString& creationUrl, const QString& name, const QString& password,
                        const QString& confirmation);
