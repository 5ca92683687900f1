/*
 * Records signals of kvDialog and kvLabel as text, in the order they arrive, into one public list.
 * watch() connects every overload of a signal name through watchFamily(), whose four lambdas
 * format the bare, QVariant, QString and int forms; kvLabel's bool toggled is added on its own.
 * family() builds the entries a test should expect for one value, in the order bare, QVariant,
 * QString, int. It reuses variantEntry(), so recorded and expected QVariant entries are formatted
 * alike.
 */
#pragma once

#include "kvdialog.h"
#include "kvlabel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Writes down every signal of the skinned widgets' families as it comes, so a test can check
// their relative order (separate spies would lose it). Entries read like
// "clicked(QVariant int 7)", "clicked(QString 7)", "toggled(true)".
class SignalRecorder : public QObject {
public:
    // Every connected lambda appends to this list. Tests compare it whole, so any extra, missing
    // or reordered emission fails.
    QStringList events;

    // All four pointers name dataChanged; watchFamily's parameter types select the bare, QVariant,
    // QString and int overloads in turn.
    void watch(kvDialog* dialog) {
        watchFamily(dialog, QStringLiteral("dataChanged"), &kvDialog::dataChanged,
                    &kvDialog::dataChanged, &kvDialog::dataChanged, &kvDialog::dataChanged);
    }

    void watch(kvLabel* button) {
        watchFamily(button, QStringLiteral("clicked"), &kvLabel::clicked, &kvLabel::clicked,
                    &kvLabel::clicked, &kvLabel::clicked);
        watchFamily(button, QStringLiteral("mouseEnter"), &kvLabel::mouseEnter,
                    &kvLabel::mouseEnter, &kvLabel::mouseEnter, &kvLabel::mouseEnter);
        watchFamily(button, QStringLiteral("mouseLeave"), &kvLabel::mouseLeave,
                    &kvLabel::mouseLeave, &kvLabel::mouseLeave, &kvLabel::mouseLeave);
        // qOverload selects the bool form of toggled, and no other form of toggled is recorded.
        connect(button, qOverload<bool>(&kvLabel::toggled), this, [this](bool state) {
            events << (state ? QStringLiteral("toggled(true)") : QStringLiteral("toggled(false)"));
        });
    }

    // The four entries one family gives for `value`, in their order of emission.
    static QStringList family(const QString& name, const QVariant& value) {
        // The int entry uses value.toInt(), so text that is not a number gives 0. For example,
        // family("clicked", "abc") ends with "clicked(int 0)".
        return {name + QStringLiteral("()"), variantEntry(name, value),
                name + QStringLiteral("(QString ") + value.toString() + QLatin1Char(')'),
                name + QStringLiteral("(int ") + QString::number(value.toInt()) + QLatin1Char(')')};
    }

private:
    // typeName() puts the stored type, such as int or QString, before the value's text.
    static QString variantEntry(const QString& name, const QVariant& value) {
        return name + QStringLiteral("(QVariant ") + QString::fromLatin1(value.typeName()) +
               QLatin1Char(' ') + value.toString() + QLatin1Char(')');
    }

    template <typename Sender>
    void watchFamily(Sender* sender, const QString& name, void (Sender::*bare)(),
                     void (Sender::*asVariant)(const QVariant&),
                     void (Sender::*asText)(const QString&), void (Sender::*asInt)(int)) {
        connect(sender, bare, this, [this, name] { events << name + QStringLiteral("()"); });
        connect(sender, asVariant, this,
                [this, name](const QVariant& value) { events << variantEntry(name, value); });
        connect(sender, asText, this, [this, name](const QString& value) {
            events << name + QStringLiteral("(QString ") + value + QLatin1Char(')');
        });
        connect(sender, asInt, this, [this, name](int value) {
            events << name + QStringLiteral("(int ") + QString::number(value) + QLatin1Char(')');
        });
    }
};
