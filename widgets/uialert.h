#pragma once

#include "kvdialog.h"

#include <QString>

#include <memory>

namespace Ui {
class UIAlert;
}

// The program's message box: a small skinned window with one French message and an OK button.
// It does not block, and each message gets a window of its own.
class UIAlert : public kvDialog {
    Q_OBJECT
public:
    explicit UIAlert(QWidget* parent = nullptr);
    ~UIAlert() override;

    // Opens a new alert showing `text` (rich text is rendered) and returns it. Without a parent
    // it belongs to the window the user is working in.
    static UIAlert* alert(QWidget* parent, const QString& text);
    // The same for text that comes from elsewhere (a server's sentence, what the user typed):
    // shown as it is, never read as markup, which could make the label load files.
    static UIAlert* alertPlainText(QWidget* parent, const QString& text);

    // The open alerts of a window that is going away pass to that window's parent.
    static void handOver(kvDialog* leaving);

private:
    static UIAlert* open(QWidget* parent, const QString& text, Qt::TextFormat format);

    std::unique_ptr<Ui::UIAlert> ui;
};
