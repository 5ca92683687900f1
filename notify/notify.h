#pragma once

#include "popuplinks.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

class Clock;
class ProgramUpdater;
class QScreen;
class UINotify;

// Turns the background threads' signals into pop-ups, one per event, stacked near the
// bottom-right corner of the primary screen. Every background thread connects its signals to
// the slots of the same names (see ThreadRegistry). It lives for the whole run.
class Notify : public QObject {
    Q_OBJECT
public:
    static Notify* instance(QObject* parent = nullptr);
    ~Notify() override;

    // The window pop-ups and alerts belong to (the main window).
    void setWindow(QWidget* window);
    QWidget* window() const { return owner; }
    void setClock(Clock* clock);
    void setLinkTargets(PopupLinkTargets targets) { links = std::move(targets); }
    // Where pop-ups go; the primary screen's available area unless set (tests).
    void setScreenArea(const QRect& area) { fixedArea = area; }

    ProgramUpdater* updater() const { return programUpdater; }

    // The most recent pop-up, while it is open.
    UINotify* lastPopup() const;

signals:
    // The advertisement window has been seen (or could not be shown): regular polling starts.
    void advertisementFinished();
    void popupShown(UINotify* popup);

public slots:
    void alert(const QString& text); // shown as plain text
    void newEmails(const QString& userName, int count);
    void programUpdate(int validity, const QDateTime& date, const QString& message);
    void programUpdating(int validity, const QDateTime& date, const QString& address);
    void orvaboxUpdate(int validity, const QDateTime& date, const QString& text);
    void orvaneActualityUpdate(int validity, const QDateTime& date, const QString& text);
    void teamMessageUpdate(int validity, const QDateTime& date, const QString& text);
    void kivanoAnnonce(int validity, const QDateTime& date, const QString& address,
                       const QString& size);
    void newMessages(int count);
    void programVersionAnnounced(const QString& version);

    // Follows a link of a pop-up (or of a recent notice) of the given kind.
    void openLink(unsigned kind, const QUrl& url);

private:
    explicit Notify(QObject* parent);

    UINotify* showPopup(unsigned kind, const QString& content, bool remembered = true);
    QRect screenArea() const;
    void popupDismissed(unsigned kind);

    QPointer<QWidget> owner;
    Clock* clock;
    PopupLinkTargets links;
    QPointer<UINotify> latest;
    QPoint latestPlacedAt;
    QRect fixedArea;
    QString announcedVersion;
    ProgramUpdater* programUpdater;
};

class ThreadKivanoInformations;

// Connects every signal of the information poller to the dispatcher's slot of the same name,
// and the end of the advertisement back to the poller.
void connectToNotify(ThreadKivanoInformations* poller, Notify* notify);
