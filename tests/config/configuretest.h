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
    QSettings* settings = Options::instance();
    settings->beginWriteArray(QLatin1String(SettingLists::OrvaneAccounts), int(accounts.size()));
    for (int i = 0; i < accounts.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("UserName"), accounts[i].userName);
        settings->setValue(QStringLiteral("Password"), scramble(accounts[i].password));
        settings->setValue(QStringLiteral("Connexion"), accounts[i].connexion);
    }
    settings->endArray();
}

inline OrvaneAccount account(const char* name, int connexion = 1) {
    return {QString::fromLatin1(name), QStringLiteral("pw-") + QLatin1String(name), connexion};
}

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
    return parent->findChildren<UIAlert*>(Qt::FindDirectChildrenOnly);
}

} // namespace configure_test
