/*
 * Builds a JSON picture of what the window currently shows, one entry per key of `like`, by
 * looking each key up as an object name among the window's children and reading whatever widget
 * carries it; only the keys of `like` are used, never its values.
 */
#include "routerwindow.h"

#include "kvlabel.h"
#include "uirooterwidget.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>

QJsonObject shownRouterView(QWidget* window, const QJsonObject& like) {
    QJsonObject shown;
    for (auto it = like.constBegin(); it != like.constEnd(); ++it) {
        const QString name = it.key();
        // A name that matches no child keeps this marker, so a missing widget is told apart from
        // false, zero or empty text.
        QJsonValue value = QStringLiteral("(absent)");
        if (auto* table = window->findChild<UIRooterWidget*>(name)) {
            QJsonArray rows;
            for (const QStringList& row : table->rowFields())
                rows.append(QJsonArray::fromStringList(row));
            value = rows;
        } else if (auto* toggle = window->findChild<kvLabel*>(name)) {
            value = toggle->toggled();
        } else if (auto* radio = window->findChild<QRadioButton*>(name)) {
            value = radio->isChecked();
        } else if (auto* edit = window->findChild<QLineEdit*>(name)) {
            value = edit->text();
        } else if (auto* list = window->findChild<QComboBox*>(name)) {
            QJsonArray entries;
            for (int i = 0; i < list->count(); ++i)
                entries.append(
                    QJsonArray{list->itemText(i), QJsonValue::fromVariant(list->itemData(i))});
            value = QJsonObject{{QStringLiteral("entries"), entries},
                                {QStringLiteral("current"), list->currentIndex()}};
        } else if (auto* page = window->findChild<QWidget*>(name)) {
            value = page->isEnabled();
        }
        shown.insert(name, value);
    }
    return shown;
}
