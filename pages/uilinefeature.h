#pragma once

#include "consolewindow.h"
#include "types.h"

#include <QByteArray>

#include <memory>

class QSettings;
class QShowEvent;
struct LineFeatures;

namespace Ui {
class UILineFeature;
}

// The technical characteristics of the subscriber's line, read from the console's
// line-tracking page: logs in when built, then downloads and shows the page once.
class UILineFeature : public ConsoleWindow {
    Q_OBJECT
public:
    explicit UILineFeature(QWidget* parent = nullptr);
    ~UILineFeature() override;

    // The open window, or a new one with that parent.
    static UILineFeature* instance(QWidget* parent);

public slots:
    void changeMode(DialogMode mode);
    void readLogin(QSettings* settings, bool error);
    void readLineFeature(const QByteArray& buffer, bool error);

protected:
    void showEvent(QShowEvent* event) override;
    void loginSucceeded() override;

private:
    void showLineFeatures(const LineFeatures& line);

    std::unique_ptr<Ui::UILineFeature> ui;
};
