#pragma once

#include "kvdialog.h"
#include "ui_uiabout.h"

#include <QPointer>

// The credits window: the credits are painted in its picture, and each of them is a hot spot
// whose tooltip is the link it opens.
class UIAbout : public kvDialog, private Ui::UIAbout {
    Q_OBJECT
public:
    explicit UIAbout(QWidget* parent = nullptr);

private slots:
    void kvLabel_clicked();
};
