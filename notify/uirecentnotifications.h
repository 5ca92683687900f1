#pragma once

#include "kvdialog.h"

#include <QList>
#include <QUrl>

class SafeTextBrowser;
class kvLabel;
struct PastNotification;

// "Notifications récentes": the last notices shown as pop-ups, newest first, each dated, with
// their links leading where the pop-up's would.
class UIRecentNotifications : public kvDialog {
    Q_OBJECT
public:
    static UIRecentNotifications* instance(QWidget* parent);

    SafeTextBrowser* browser() const { return tbNotifications; }
    // Reads the notices again.
    void refresh();

    // A link of notice `index` as the list holds it, and back.
    static QUrl listLink(int index, const QUrl& link);
    static bool readListLink(const QUrl& listed, int* index, QUrl* link);

private slots:
    void on_tbNotifications_anchorClicked(const QUrl& url);

private:
    explicit UIRecentNotifications(QWidget* parent);

    SafeTextBrowser* tbNotifications;
    kvLabel* kvClose;
    QList<unsigned> kinds; // of the notices shown, by index
};
