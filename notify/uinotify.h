#pragma once

#include "kvdialog.h"
#include "safetextbrowser.h" // informations() is one, for whoever reads a pop-up

#include <QPointer>
#include <QString>
#include <QUrl>

class Clock;
class kvLabel;

// Pop-up kinds; each has its background picture under ":/notify/Pictures/notify/".
namespace PopupKind {
inline constexpr unsigned Alert = 0;
inline constexpr unsigned Email = 1;
inline constexpr unsigned ProgramUpdate = 2;
inline constexpr unsigned OrvaBox = 4;
inline constexpr unsigned Actuality = 5;
inline constexpr unsigned TeamMessage = 6;
inline constexpr unsigned Voicemail = 8;
} // namespace PopupKind

// One notification pop-up: a small skinned window near the bottom-right corner that closes by
// itself after 15 seconds (later if the pointer rests on it). It never takes the keyboard focus
// and has no taskbar entry. A click on a link reports it and closes the pop-up.
class UINotify : public kvDialog {
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 15000;
    // Once the pointer leaves a pop-up that outlived its lifetime under it.
    static constexpr int kLingerMs = 3000;

    UINotify(unsigned kind, QWidget* parent, Clock* clock = nullptr);

    unsigned kind() const { return popupKind; }
    SafeTextBrowser* informations() const;
    kvLabel* closeButton() const { return kvClose; }

    // The 15-second life, on the given clock.
    void startLifetime();

    // The pop-up's picture for a kind; kinds without one give the folder alone.
    static QString backgroundFor(unsigned kind);

signals:
    void linkActivated(unsigned kind, const QUrl& url);
    // Closed with its close button, without following a link.
    void dismissed(unsigned kind);

public slots:
    void setPixmaps(const QString& background, const QString& closeNormal,
                    const QString& closePushed);
    void on_tbInformations_anchorClicked(const QUrl& url);

protected:
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void lifetimeOver();

    unsigned popupKind;
    Clock* clock;
    SafeTextBrowser* tbInformations;
    kvLabel* kvClose;
    bool pointerInside = false;
    bool expired = false;
};
