/*
 * Gives the account windows their shared steps: the console session through a window's parent,
 * alerts that outlive a closing window, and a view's strings shown as plain label text.
 */
#include "pagewindow.h"

#include "phttprequest.h"
#include "plaintext.h"
#include "uialert.h"

#include <QLabel>
#include <QWidget>

pHttpRequest* consoleSession(const QWidget* window) {
    return pHttpRequest::instance(window->parentWidget());
}

void alertUser(const QString& text) {
    UIAlert::alert(nullptr, text);
}

void alertUserAndClose(QWidget* window, const QString& text) {
    UIAlert* alert = UIAlert::alert(nullptr, text);
    if (alert->parentWidget() == window) {
        // setParent resets window flags, so the alert's own are passed again to keep it a separate
        // window; show is needed because a reparented widget is hidden.
        alert->setParent(window->parentWidget(), alert->windowFlags());
        alert->show();
    }
    window->deleteLater();
}

void applyLabelTexts(QWidget* window, const QJsonObject& view) {
    for (auto it = view.constBegin(); it != view.constEnd(); ++it) {
        if (!it.value().isString())
            continue;
        if (auto* label = window->findChild<QLabel*>(it.key()))
            showPlainText(label, it.value().toString());
        else
            qWarning("No label %s in %s", qPrintable(it.key()), window->metaObject()->className());
    }
}
