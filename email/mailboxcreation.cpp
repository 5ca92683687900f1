/*
 * Builds the provider's mailbox-creation request and reads the page it answers with.
 * readCreationAnswer keeps the first paragraph of the answer block, up to any line break, as plain
 * text, and sorts it into created, refused or ignored by its opening words. The other functions
 * shape the name, the resulting address and the request URL.
 */
#include "mailboxcreation.h"

#include "formquery.h"
#include "htmlhelpers.h"
#include "pagetext.h"
#include "patternscan.h"

#include <algorithm>

namespace {

// Sentences of the provider that refuse the creation; the window shows them as they are.
const QString kRefusals[] = {QStringLiteral("Vous ne pouvez utiliser que des"),
                             QStringLiteral("Le mot de passe"),
                             QStringLiteral("La boite aux lettres")};
// Checked before the refusals; any other sentence is shown but stays Ignored.
const QString kCreated = QStringLiteral("La nouvelle boite aux lettres");

// Where the first line break ("<br>", "<br/>", "<BR >"...) starts, or -1.
qsizetype lineBreakAt(const QString& html) {
    for (qsizetype at = html.indexOf(QLatin1String("<br"), 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(QLatin1String("<br"), at + 3, Qt::CaseInsensitive)) {
        // Only "<br" followed by ">", "/" or a blank counts, so "<brx>" or a trailing "<br" is no
        // break.
        const QChar next = at + 3 < html.size() ? html.at(at + 3) : QChar();
        if (next == u'>' || next == u'/' || next.isSpace())
            return at;
    }
    return -1;
}

// The sentence as the user reads it: with its final "." (not a second one), and not endless.
QString asSentence(QString answer) {
    // A cut answer ends with "…" and gets no ".", so 500 characters become at most 401.
    if (answer.size() > kLongestCreationAnswer)
        return answer.left(kLongestCreationAnswer).trimmed() + QChar(0x2026);
    if (!answer.endsWith(u'.') && !answer.endsWith(u'!'))
        answer += u'.';
    return answer;
}

} // namespace

CreationAnswer readCreationAnswer(const QByteArray& page) {
    CreationAnswer result;
    const QString text = decodePage(page);
    if (!text.contains(kCreationContentMarker))
        return result;
    const QString content = cutContent(text, kCreationContentMarker).simplified();
    PatternScanner paragraph(QStringLiteral("<p>((.*))</p>"), true);
    if (paragraph.indexIn(content) < 0)
        return result;
    QString answer = paragraph.cap(1).simplified();
    const qsizetype lineBreak = lineBreakAt(answer);
    if (lineBreak >= 0)
        answer = answer.left(lineBreak);
    answer = htmlToPlainText(answer).simplified();
    if (answer.isEmpty())
        return result;
    // The outcome is judged on the uncut text, so a long answer still matches its opening
    // sentence.
    result.answer = asSentence(answer);
    if (answer.startsWith(kCreated))
        result.outcome = CreationAnswer::Outcome::Created;
    else if (std::any_of(std::begin(kRefusals), std::end(kRefusals),
                         [&answer](const QString& start) { return answer.startsWith(start); }))
        result.outcome = CreationAnswer::Outcome::Refused;
    return result;
}

QString outcomeName(CreationAnswer::Outcome outcome) {
    switch (outcome) {
    case CreationAnswer::Outcome::Created:
        return QStringLiteral("created");
    case CreationAnswer::Outcome::Refused:
        return QStringLiteral("refused");
    case CreationAnswer::Outcome::Ignored:
        break;
    }
    // Reached for Ignored and for any value outside the enum.
    return QStringLiteral("ignored");
}

QString mailboxNameToCreate(const QString& typed) {
    const qsizetype at = typed.indexOf(u'@');
    // " bob@example " gives "bob"; "@x" gives an empty name.
    return (at < 0 ? typed : typed.left(at)).trimmed();
}

QString createdMailboxAddress(const QString& name, const QString& mailDomain) {
    return name + u'@' + mailDomain;
}

QUrl creationRequestUrl(const QString& creationUrl, const QString& name, const QString& password,
                        const QString& confirmation) {
    const QByteArray query = FormQuery(QString())
                                 .add(QStringLiteral("boite"), name)
                                 .add(QStringLiteral("boitepass"), password)
                                 .add(QStringLiteral("boitepass2"), confirmation)
                                 .encodedQuery();
    const QUrl base(creationUrl);
    QByteArray encoded = base.toEncoded(QUrl::RemoveFragment);
    // The query joins with "&" when the URL already has one, else "?"; the fragment is dropped
    // first so the query cannot land inside it.
    encoded += (base.hasQuery() ? '&' : '?') + query;
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
