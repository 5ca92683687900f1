#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Console forms read as data: what each input and each list of a form holds, as the page
// writes it. Pure functions of the page text; a window dispatches the fields to its widgets.

// One <input>: attribute values with their character references decoded ("&amp;" -> "&").
struct FormInput {
    QString name;
    QString value; // "" when the tag has none
    QString type;  // lower case; "" when the tag has none
    bool checked = false;
    QHash<QString, QString> attributes; // every attribute, names in lower case, first one wins

    bool operator==(const FormInput&) const = default;
};

struct FormOption {
    QString value; // the "value" attribute, or the option's text when it has none
    QString text;  // plain text, white space simplified
    bool selected = false;

    bool operator==(const FormOption&) const = default;
};

// One <select> and its options, in page order.
struct FormSelect {
    QString name;
    QList<FormOption> options;
    int selected = -1; // the last option marked selected, as a browser shows it; -1 for none

    bool operator==(const FormSelect&) const = default;
};

struct ConsoleForm {
    bool found = false; // the page had a "<form"
    QList<FormInput> inputs;
    QList<FormSelect> selects;

    // The last input of that name (later inputs win, as the windows fill their widgets), or
    // null.
    const FormInput* input(const QString& name) const;
    // The first list of that name, or null.
    const FormSelect* select(const QString& name) const;

    bool operator==(const ConsoleForm&) const = default;
};

// How a console page writes its inputs, which differs between the console's pages.
struct FormSyntax {
    // Case-sensitive, minimal QRegExp finding the input tags; every "<input" tag inside a match
    // is read (so a tag the pattern runs past is not lost).
    QString inputPattern = QStringLiteral("<input.*/>");
    // Input types whose "checked" attribute counts (compared ignoring letter case).
    QStringList checkedTypes = {QStringLiteral("checkbox")};
};
// The router and Wi-Fi pages: tags without "/>", and radio buttons.
FormSyntax routerFormSyntax();

// The form of a page: from the first "<form" to the first "</form>" after it (included), white
// space simplified. The whole page, simplified, when it has no "<form"; everything from it when
// the form is not closed.
QString cutForm(const QString& page);

// The inputs and lists of `text` (a form cut from its page, or any part of a page).
ConsoleForm readFormFields(const QString& text, const FormSyntax& syntax = {});
// The first form of a decoded page.
ConsoleForm readConsoleForm(const QString& page, const FormSyntax& syntax = {});
// The same for the page's bytes, decoded as the console pages are.
ConsoleForm readConsoleForm(const QByteArray& page, const FormSyntax& syntax = {});
