/*
 * Registers one extract kind that reads a mailbox-creation answer page and turns it into a JSON
 * object holding the answer and its outcome name.
 */
#include "emailextract.h"

#include "mailboxcreation.h"

QJsonObject creationView(const CreationAnswer& answer) {
    return {{QStringLiteral("answer"), answer.answer},
            {QStringLiteral("outcome"), outcomeName(answer.outcome)}};
}

ExtractKinds emailExtractKinds() {
    return {fileExtractKind(
        "mailbox",
        "réponse à la création d'une boîte mail "
        "(accesgratuit/acces/newaccount.pl)",
        [](const QByteArray& page) { return creationView(readCreationAnswer(page)); })};
}
