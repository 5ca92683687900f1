#pragma once

#include "consolesimulator.h"
#include "testhome.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

class pHttpRequest;
class QWidget;

// A private HOME, a running simulator that the server addresses point at for this run, the
// demo identity with the given connection kind, and a fresh console session.
class AccountFixture {
public:
    explicit AccountFixture(int connexion = 1, const QString& password = QStringLiteral("demo"));
    ~AccountFixture();
    AccountFixture(const AccountFixture&) = delete;
    AccountFixture& operator=(const AccountFixture&) = delete;

    bool isReady() const { return ready; }
    ConsoleSimulator& simulator() { return *sim; }
    pHttpRequest* session() const;
    QString consoleBase() const { return sim->consoleBase().toString(); }

    // Waits until every request queued so far has been answered (the session serves them in
    // order, so a last one marks the end).
    bool drainRequests();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<ConsoleSimulator> sim;
    QObject* sessionOwner = nullptr;
    bool ready = false;
};

// The messages of the alert windows open now; those windows are closed.
QStringList takeAlerts();
// The messages of the alerts that open within `timeoutMs` (at least one, unless none came).
QStringList waitForAlerts(int timeoutMs = 5000);

// What `window` shows for the keys of `like` (a page view): label texts ("(caché)" when the
// label is hidden), a button's value, list rows, and the activation rows of "vlLayout".
QJsonObject shownView(QWidget* window, const QJsonObject& like);

// Every key of both objects, for comparing what several pages give to one window.
QJsonObject merged(const QList<QJsonObject>& objects);

// Records the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList& schemes = {QStringLiteral("http"),
                                                      QStringLiteral("https"),
                                                      QStringLiteral("file")});
    ~UrlCatcher() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList handled;
};
