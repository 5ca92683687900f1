/*
 * Turns the console's voicemail page into a VoicemailPage and the notification widgets back into a
 * submission. readVoicemailPage decodes the bytes, keeps the telephone content block and reads the
 * notification fields first; it reads the message table only when those fields were found, so a
 * login or error page yields no rows. Table rows become VoicemailRow values with shortened words
 * and their links. keptMessageFileName builds a file name from a row's date and caller, and
 * voicemailView gives a JSON picture of what the window shows.
 */
#include "voicemailpage.h"

#include "directorysearch.h"
#include "formquery.h"
#include "formreader.h"
#include "htmlhelpers.h"
#include "htmltag.h"
#include "pagetext.h"
#include "patternscan.h"

#include <QJsonArray>

namespace {

const QString kTelephoneContent = QStringLiteral("<div  id=\"content\" class=\"telephone\">");
constexpr int kSlots = 4;

QString typeWidget(int slot) {
    return QStringLiteral("cbNotification%1").arg(slot);
}

QString emailWidget(int slot) {
    return QStringLiteral("leNotification%1").arg(slot);
}

// "type1".."type4" or "email1".."email4" -> 1..4; 0 for any other name.
int slotOf(const QString& name, const QString& prefix) {
    // Example: "email3" with prefix "email" is one character longer and ends in 3, so slot 3;
    // "email5" gives 0 and "type10" fails the length test.
    if (name.size() != prefix.size() + 1 || !name.startsWith(prefix))
        return 0;
    const int slot = name.back().digitValue();
    return slot >= 1 && slot <= kSlots ? slot : 0;
}

// The href of the first link of an action, decoded as a browser reads it.
QString linkOf(const QString& action) {
    // Without a link the folder alone comes back, the marker addMessageRow compares against to
    // hide a button. Example: an href of "ecoute.pl?id=7" gives "admin/tel/ecoute.pl?id=7".
    const qsizetype at = findTag(action, u"a", 0);
    if (at < 0)
        return kVoicemailLinkFolder;
    return kVoicemailLinkFolder + readHtmlTag(action, at).attributes.value(QStringLiteral("href"));
}

VoicemailRow messageRow(const QStringList& cells) {
    // A row shorter than five cells gets empty strings for the missing ones.
    const auto cell = [&cells](int column) {
        return column < cells.size() ? cells.at(column) : QString();
    };
    VoicemailRow row;
    row.type = htmlToPlainText(cell(0))
                   .replace(QStringLiteral("Nouveau message"), QStringLiteral("Nouveau"))
                   .replace(QStringLiteral("Message déjà écouté"), QStringLiteral("Archivé"));
    row.origin = htmlToPlainText(cell(1));
    row.receivedAsWritten = htmlToPlainText(cell(2));
    // Drops the three characters from position 5: "12/03/24 14:32" becomes "12/03 14:32", assuming
    // the console writes dd/MM/yy.
    row.received = QString(row.receivedAsWritten).remove(5, 3);
    row.duration =
        htmlToPlainText(cell(3)).replace(QStringLiteral("seconde(s)"), QStringLiteral("s"));
    // The action cell holds the play link, then " / ", then the delete link; a missing part gives
    // an empty string, which linkOf turns into the no-link marker.
    const QStringList actions = cell(4).split(QStringLiteral(" / "));
    row.playLink = linkOf(actions.value(0));
    row.deleteLink = linkOf(actions.value(1));
    return row;
}

void readMessages(const QString& text, VoicemailPage& page) {
    PatternScanner table(QStringLiteral("<table.*>.*</table>"), true);
    if (table.indexIn(text) < 0)
        return;
    const QString tableText = table.cap(0).simplified();
    // The empty box is recognised by its text alone, and no rows are parsed then.
    if (tableText.contains(kNoMessage)) {
        page.noMessage = true;
        return;
    }
    for (const QStringList& cells : parseTable(tableText, false))
        page.messages.append(messageRow(cells));
}

// Copies a select's options into combo entries. Example: three options with none selected give
// current 0; a select without options gives -1.
ComboContent comboOf(const FormSelect& select) {
    ComboContent combo;
    for (const FormOption& option : select.options)
        combo.entries.append({option.text, option.value});
    // A list filled with none marked selected shows its first entry.
    combo.current = select.selected >= 0 ? select.selected : (combo.entries.isEmpty() ? -1 : 0);
    return combo;
}

void readNotifications(const QString& text, VoicemailPage& page) {
    const ConsoleForm fields = readFormFields(text);
    for (const FormSelect& select : fields.selects) {
        if (const int slot = slotOf(select.name, QStringLiteral("type")))
            page.widgets.combos.insert(typeWidget(slot), comboOf(select));
    }
    for (const FormInput& input : fields.inputs) {
        if (const int slot = slotOf(input.name, QStringLiteral("email")))
            page.widgets.texts.insert(emailWidget(slot), input.value);
    }
    // A page is readable once any notification list or address was found.
    page.readable = !page.widgets.combos.isEmpty() || !page.widgets.texts.isEmpty();
}

// Letters and digits of `text` without their accents; anything else becomes one "_".
QString fileNamePart(const QString& text) {
    QString part;
    // Decomposing first splits an accented letter into its base and a combining mark; the base is
    // kept and the mark dropped, so "é" gives "e". Each run of other characters becomes one "_":
    // "+33 1 45" gives "_33_1_45", trimmed to "33_1_45".
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            part += c;
        else if (!c.isMark() && !part.endsWith(u'_'))
            part += u'_';
    }
    while (part.startsWith(u'_'))
        part.remove(0, 1);
    while (part.endsWith(u'_'))
        part.chop(1);
    return part;
}

// "12/03/24 14:32" -> "2024-03-12_14h32"; another text as a file name part.
QString datePart(const QString& written) {
    const QStringList dateAndTime = written.simplified().split(u' ');
    const QStringList date = dateAndTime.value(0).split(u'/');
    const QStringList time = dateAndTime.value(1).split(u':');
    // Each of the five fields must be exactly two digits; the year then gets "20" before it.
    bool ok = date.size() == 3 && time.size() == 2;
    for (const QString& number : date + time)
        ok = ok && number.size() == 2 && number.at(0).isDigit() && number.at(1).isDigit();
    if (!ok)
        return fileNamePart(written);
    return QStringLiteral("20%1-%2-%3_%4h%5")
        .arg(date.at(2), date.at(1), date.at(0), time.at(0), time.at(1));
}

QJsonArray rowsView(const VoicemailPage& page) {
    // An empty box is one row holding only the no-message text.
    if (page.noMessage)
        return {QJsonArray{kNoMessage}};
    QJsonArray rows{QJsonArray::fromStringList(voicemailCaptions())};
    for (const VoicemailRow& row : page.messages) {
        rows.append(QJsonArray{row.type, row.origin, row.received, row.duration,
                               QJsonObject{{QStringLiteral("play"), row.playLink},
                                           {QStringLiteral("delete"), row.deleteLink}}});
    }
    return rows;
}

} // namespace

VoicemailPage readVoicemailPage(const QByteArray& bytes) {
    VoicemailPage page;
    // The page is cut to the telephone content block and its whitespace runs are made single
    // before both readers scan it.
    const QString text = cutContent(decodePage(bytes), kTelephoneContent).simplified();
    readNotifications(text, page);
    if (page.readable)
        readMessages(text, page);
    return page;
}

FormWidgetNames notificationWidgetNames() {
    FormWidgetNames names;
    for (int slot = 1; slot <= kSlots; ++slot) {
        names.combos.append(typeWidget(slot));
        names.texts.append(emailWidget(slot));
    }
    return names;
}

FormQuery notificationSubmission(const FormWidgets& widgets) {
    FormQuery query(QStringLiteral("admin/tel/notification_tel_valid.pl"));
    // Types are sent as the positions of the current entries, not their values, and then the four
    // addresses as typed.
    for (int slot = 1; slot <= kSlots; ++slot)
        query.add(QStringLiteral("type%1").arg(slot),
                  widgets.combos.value(typeWidget(slot)).current);
    for (int slot = 1; slot <= kSlots; ++slot)
        query.add(QStringLiteral("email%1").arg(slot), widgets.texts.value(emailWidget(slot)));
    query.add(QStringLiteral("notel"), 0);
    query.add(QStringLiteral("submit"), QStringLiteral("Valider"));
    return query;
}

QStringList voicemailCaptions() {
    return {QStringLiteral("Type"), QStringLiteral("Provenance"), QStringLiteral("Réception"),
            QStringLiteral("Durée"), QStringLiteral("Action")};
}

QString keptMessageFileName(const VoicemailRow& row) {
    const QString caller = directoryNumber(row.origin);
    QStringList parts{datePart(row.receivedAsWritten),
                      caller.isEmpty() ? fileNamePart(row.origin) : caller};
    // Empty parts are dropped so no leading or doubled "_" appears; with both parts empty the name
    // is "message.wav".
    parts.removeAll(QString());
    const QString name = parts.isEmpty() ? QStringLiteral("message") : parts.join(u'_');
    return name + QStringLiteral(".wav");
}

QJsonObject voicemailView(const VoicemailPage& page) {
    QJsonObject view = formWidgetsView(page.widgets, notificationWidgetNames());
    // An unreadable page shows no rows and ends disabled, as readFailed leaves the window.
    view.insert(QStringLiteral("twMessages"), page.readable ? rowsView(page) : QJsonArray());
    view.insert(QStringLiteral("pMessagerie"), page.readable);
    return view;
}
