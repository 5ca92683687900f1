/*
 * Reads a console page's form as plain data. cutForm narrows the page to its first form; inputs
 * are found through the syntax's pattern and read with readHtmlTag, while selects and their
 * options are found by tag name alone. readInputs keeps the position it has already read, so a tag
 * that runs past one match is not read again by the next. Option text has its tags removed and its
 * references decoded. The ConsoleForm lookups then give later inputs and earlier lists priority.
 */
#include "formreader.h"

#include "htmlentities.h"
#include "htmltag.h"
#include "pagetext.h"
#include "patternscan.h"

namespace {

FormInput inputOf(const HtmlTag& tag, const FormSyntax& syntax) {
    FormInput input;
    input.attributes = tag.attributes;
    input.name = tag.attributes.value(QStringLiteral("name"));
    input.value = tag.attributes.value(QStringLiteral("value"));
    input.type = tag.attributes.value(QStringLiteral("type")).toLower();
    input.checked = tag.attributes.contains(QStringLiteral("checked")) &&
                    syntax.checkedTypes.contains(input.type, Qt::CaseInsensitive);
    return input;
}

// Every "<input" tag that starts inside a match of the syntax's pattern. A tag is read once
// even when it runs past its match (a quoted ">"), so the walk stays linear.
QList<FormInput> readInputs(const QString& text, const FormSyntax& syntax) {
    QList<FormInput> inputs;
    PatternScanner tags(syntax.inputPattern, true);
    qsizetype readUpTo = 0;
    tags.forEachMatch(text, [&](const PatternScanner& match) {
        // An empty match still counts as one character, so each match covers at least its first
        // position and the walk moves forward.
        const qsizetype to = match.pos() + qMax(match.matchedLength(), 1);
        const QStringView inMatch = QStringView(text).first(qMin<qsizetype>(to, text.size()));
        // The search starts at the match or just past the last tag read, whichever is later, so a
        // tag already read by an earlier match is skipped.
        for (qsizetype at = findTag(inMatch, u"input", qMax<qsizetype>(match.pos(), readUpTo));
             at >= 0; at = findTag(inMatch, u"input", readUpTo)) {
            // The tag is read from the whole text, not just the match, so a quoted ">" that ends
            // the pattern early does not cut off its attributes. An input without a name is
            // dropped.
            const HtmlTag tag = readHtmlTag(text, at);
            if (tag.attributes.contains(QStringLiteral("name")))
                inputs.append(inputOf(tag, syntax));
            readUpTo = qMax(tag.end, at + 1);
        }
        // Later matches never restart inside this one, even when it held no input.
        readUpTo = qMax(readUpTo, to);
    });
    return inputs;
}

// Where the option list of a select that starts at `from` ends: its closing tag, the next
// select, or the end of the text.
qsizetype selectEnd(QStringView text, qsizetype from) {
    const qsizetype next = findTag(text, u"select", from);
    const qsizetype limit = next < 0 ? text.size() : next;
    // The closing tag is sought only before the next select, so an unclosed list stops where the
    // next one begins.
    const qsizetype close = findTag(text.first(limit), u"/select", from);
    return close < 0 ? limit : close;
}

// Text with its tags dropped and its character references decoded, white space simplified.
QString plainOptionText(QStringView html) {
    QString text;
    qsizetype copied = 0;
    // An unclosed "<" drops everything after it: "a<b" gives "a".
    for (qsizetype open = html.indexOf(u'<'); open >= 0; open = html.indexOf(u'<', copied)) {
        text += html.sliced(copied, open - copied);
        const qsizetype shut = html.indexOf(u'>', open);
        copied = shut < 0 ? html.size() : shut + 1;
    }
    text += html.sliced(copied);
    // References are decoded after the tags are removed, so "&lt;b&gt;" stays as the text "<b>".
    return decodeHtmlEntities(text).simplified();
}

// The options of text[from, to): an option's text runs to the next tag that ends it.
QList<FormOption> readOptions(QStringView text, qsizetype from, qsizetype to) {
    QList<FormOption> options;
    // Every search runs in text cut at `to`, so options of a later select are never read.
    QStringView list = text.first(to);
    qsizetype at = findTag(list, u"option", from);
    while (at >= 0) {
        const HtmlTag tag = readHtmlTag(list, at);
        const qsizetype next = findTag(list, u"option", tag.end);
        qsizetype textEnd = next < 0 ? list.size() : next;
        const qsizetype close = findTag(list.first(textEnd), u"/option", tag.end);
        if (close >= 0)
            textEnd = close;
        // The optgroup is sought in the already shortened range, so it ends the text only when it
        // comes before the option's closing tag. "<option>A</option><option>B" gives "A" and "B".
        const qsizetype group = findTag(list.first(textEnd), u"optgroup", tag.end);
        if (group >= 0)
            textEnd = group;
        FormOption option;
        option.text = plainOptionText(list.sliced(tag.end, qMax(textEnd, tag.end) - tag.end));
        const auto value = tag.attributes.constFind(QStringLiteral("value"));
        // "<option>Oui</option>" gets the value "Oui".
        option.value = value == tag.attributes.constEnd() ? option.text : *value;
        option.selected = tag.attributes.contains(QStringLiteral("selected"));
        options.append(option);
        at = next;
    }
    return options;
}

QList<FormSelect> readSelects(const QString& text) {
    QList<FormSelect> selects;
    for (qsizetype at = findTag(text, u"select", 0); at >= 0;) {
        const HtmlTag tag = readHtmlTag(text, at);
        // `end` is never before the tag's end, so the next search always moves past this select's
        // own tag.
        const qsizetype end = qMax(selectEnd(text, tag.end), tag.end);
        FormSelect select;
        select.name = tag.attributes.value(QStringLiteral("name"));
        select.options = readOptions(text, tag.end, end);
        // The last marked option wins: options 1 and 3 both selected gives 3.
        for (int i = 0; i < select.options.size(); ++i) {
            if (select.options.at(i).selected)
                select.selected = i;
        }
        selects.append(select);
        // When the list ended at the next select, `end` is that select's "<", so it is found here
        // rather than skipped.
        at = findTag(text, u"select", end);
    }
    return selects;
}

} // namespace

const FormInput* ConsoleForm::input(const QString& name) const {
    // The search runs backwards so that, of two inputs with one name, the later one is returned.
    for (auto it = inputs.crbegin(); it != inputs.crend(); ++it) {
        if (it->name == name)
            return &*it;
    }
    return nullptr;
}

const FormSelect* ConsoleForm::select(const QString& name) const {
    for (const FormSelect& list : selects) {
        if (list.name == name)
            return &list;
    }
    return nullptr;
}

FormSyntax routerFormSyntax() {
    // Router pages close their inputs with ">" only, and there radio buttons count as checked too.
    return {QStringLiteral("<input.*>"), {QStringLiteral("checkbox"), QStringLiteral("radio")}};
}

QString cutForm(const QString& page) {
    const qsizetype start = page.indexOf(QLatin1String("<form"));
    if (start < 0)
        return page.simplified();
    const QLatin1String close("</form>");
    const qsizetype end = page.indexOf(close, start);
    // The length runs through "</form>"; when no close is found, -1 keeps everything from "<form"
    // on.
    return page.mid(start, end < 0 ? -1 : end + close.size() - start).simplified();
}

ConsoleForm readFormFields(const QString& text, const FormSyntax& syntax) {
    ConsoleForm form;
    form.inputs = readInputs(text, syntax);
    form.selects = readSelects(text);
    return form;
}

ConsoleForm readConsoleForm(const QString& page, const FormSyntax& syntax) {
    ConsoleForm form = readFormFields(cutForm(page), syntax);
    // The whole page is checked, because cutForm returns the whole page when it has no form.
    form.found = page.contains(QLatin1String("<form"));
    return form;
}

ConsoleForm readConsoleForm(const QByteArray& page, const FormSyntax& syntax) {
    return readConsoleForm(decodePage(page), syntax);
}
