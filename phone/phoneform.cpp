/*
 * Turns form widget contents into JSON, one key per named widget, walking the name lists so their
 * order and completeness come from the names.
 */
#include "phoneform.h"

#include <QJsonArray>

QJsonObject comboView(const ComboContent& combo) {
    QJsonArray entries;
    for (const auto& [text, data] : combo.entries)
        entries.append(QJsonArray{text, data});
    return QJsonObject{{QStringLiteral("entries"), entries},
                       {QStringLiteral("current"), combo.current}};
}

QJsonObject formWidgetsView(const FormWidgets& widgets, const FormWidgetNames& names) {
    QJsonObject view;
    for (const QString& name : names.toggles)
        view.insert(name, widgets.toggles.value(name, false));
    for (const QString& name : names.texts)
        view.insert(name, widgets.texts.value(name));
    // For a combo missing from the map, value gives a default ComboContent: no entries and current
    // -1.
    for (const QString& name : names.combos)
        view.insert(name, comboView(widgets.combos.value(name)));
    return view;
}
