#pragma once

#include "consolewindow.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

namespace Ui {
class UISubscribe;
}

// The activation steps of a new subscriber's line, read from the console's tracking page:
// one row per step (picture and text) or remark. Logs in when built, reads the page once.
class UISubscribe : public ConsoleWindow {
    Q_OBJECT
public:
    explicit UISubscribe(QWidget* parent = nullptr);
    ~UISubscribe() override;

    // The open window, or a new one with that parent.
    static UISubscribe* instance(QWidget* parent);

protected slots:
    void readLogin(QSettings* settings, bool error);
    void addLine(const QString& text, const QString& pixmap, Qt::GlobalColor color);
    void addLine(const QString& text, const QString& pixmap);
    void addLine(const QString& text);
    void readSubscribe(const QByteArray& buffer, bool error);
    // A link of a row: the line characteristics, or the browser.
    void linkActivated(const QString& url);

protected:
    void loginSucceeded() override;

private:
    std::unique_ptr<Ui::UISubscribe> ui;
};
