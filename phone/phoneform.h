#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// What a console page gives to the widgets of one of the telephony window's forms, or what the
// user has set in them, keyed by the widgets' object names: the readers produce it, the window
// shows it and reads it back, the query builders send it, and `kivano --extract` prints it.

struct ComboContent {
    QList<QPair<QString, QString>> entries; // text, data (the option's value)
    int current = -1;                       // as the combo box shows it; -1 with no entry

    bool operator==(const ComboContent&) const = default;
};

struct FormWidgets {
    QMap<QString, bool> toggles;        // kvLabel toggle buttons
    QMap<QString, QString> texts;       // line edits
    QMap<QString, ComboContent> combos; // combo boxes

    bool operator==(const FormWidgets&) const = default;
};

// The widgets of a form, by kind, as the window holds them.
struct FormWidgetNames {
    QStringList toggles;
    QStringList texts;
    QStringList combos;
};

// The view of `widgets` with every name of `names` present: a toggle true/false, a line edit
// its text, a combo {"entries": [[text, data], ...], "current": n}. A name the widgets lack
// shows as a fresh window shows it (false, "", no entry).
QJsonObject formWidgetsView(const FormWidgets& widgets, const FormWidgetNames& names);

// The JSON of one combo box.
QJsonObject comboView(const ComboContent& combo);
