#pragma once

#include "clock.h"
#include "consolesimulator.h"
#include "testhome.h"

#include <QObject>
#include <QStringList>

#include <memory>

class pHttpRequest;

// A private HOME, a running simulator that the server addresses point at, the demo identity,
// a fresh console session and a manual clock standing at `now()`.
class NotifyFixture {
public:
    NotifyFixture();
    ~NotifyFixture();
    NotifyFixture(const NotifyFixture&) = delete;
    NotifyFixture& operator=(const NotifyFixture&) = delete;

    bool isReady() const { return ready; }
    ConsoleSimulator& simulator() { return *sim; }
    QObject* sessionOwner() const { return owner; }
    pHttpRequest* session() const;
    ManualClock* clock() const { return manual.get(); }
    static QDateTime now() { return QDateTime(QDate(2024, 5, 10), QTime(12, 0)); }

    void setNotices(const QByteArray& file);
    // Pops up alerts (UIAlert windows) open now, closing them.
    static QStringList takeAlerts();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<ConsoleSimulator> sim;
    std::unique_ptr<ManualClock> manual;
    QObject* owner = nullptr;
    bool ready = false;
};
