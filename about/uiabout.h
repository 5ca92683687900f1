#pragma once

#include "kvdialog.h"

#include <memory>

namespace Ui {
class UIAbout;
}

// The credits window: the credits are painted in its picture, and each of them is a hot spot
// whose tooltip is the link it opens.
class UIAbout : public kvDialog {
    Q_OBJECT
public:
    explicit UIAbout(QWidget* parent = nullptr);
    ~UIAbout() override;

private slots:
    void kvLabel_clicked();

private:
    std::unique_ptr<Ui::UIAbout> ui;
};
