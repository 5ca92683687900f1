#pragma once

#include "kvdialog.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class SafeTextBrowser;

namespace Ui {
class UINetwork;
}

// Three short bulletins from the maker's information server: the state of the provider's
// network, the provider's news and the Orvabox firmware updates, each in its own pane.
class UINetwork : public kvDialog {
    Q_OBJECT
public:
    explicit UINetwork(QWidget* parent = nullptr);
    ~UINetwork() override;

    static UINetwork* instance(QWidget* parent);

public slots:
    void readNetwork(const QString& fileName, bool error);
    void readOrvane(const QString& fileName, bool error);
    void readOrvabox(const QString& fileName, bool error);
    // A link of a bulletin: http and https links open in the browser; the pane keeps its text.
    void anchorClicked(const QUrl& url);

private:
    void readBulletin(SafeTextBrowser* pane, const QString& fileName, bool error,
                      const QString& failure);

    std::unique_ptr<Ui::UINetwork> ui;
    static QPointer<UINetwork> shared;
};
