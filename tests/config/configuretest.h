/*
 * Small helpers for the configuration dialog's tests: building and storing accounts, finding named
 * children with a warning when absent, clicking, and listing alerts.
 */
#pragma once

#include "accounts.h"
#include "kvlabel.h"
#include "options.h"
#include "settings.h"
#include "types.h"
#include "uialert.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>

// Small helpers shared by the configuration dialog's tests.
namespace configure_test {

inline void storeAccounts(const QList<OrvaneAccount>& accounts) {
    storeOrvaneAccounts(accounts);
}

inline OrvaneAccount account(const char* name, int connexion = 1) {
    // The password is derived from the name, so account("x") has the password "pw-x"; connexion
    // defaults to 1.
    return {QString::fromLatin1(name), QStringLiteral("pw-") + QLatin1String(name), connexion};
}

// Returns null after logging a warning, so the caller's next check fails with the missing name in
// the log.
template <typename T> T* child(QWidget* window, const char* name) {
    auto* widget = window->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
}

inline QList<UIAlert*> alertsOf(QWidget* parent) {
    // Direct children only, so alerts nested deeper are not counted.
    return parent->findChildren<UIAlert*>(Qt::FindDirectChildrenOnly);
}

} // namespace configure_test
