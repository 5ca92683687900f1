#pragma once

#include "clock.h"
#include "record.h"
#include "recorder.h"
#include "testhome.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// A recorder on a manual clock in a private home, its player set to `player`, recording into a
// folder that any user may write (the real player runs as nobody).
struct RecorderFixture {
    explicit RecorderFixture(const QString& player, const QDateTime& start);

    Record single(const QString& channel, const QString& url, QTime from, QTime to,
                  QDate date = {}) const;
    Record weekly(const QString& channel, const QString& url, const QString& days, QTime from,
                  QTime to) const;
    // Moves the clock to `wall` one tick at a time, so the recorder sees every tick.
    void runUntil(const QDateTime& wall);

    TestHome home;
    QTemporaryDir folder;
    ManualClock clock;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> states;
};

// Lines of the fake player's argument log.
QList<QJsonArray> fakePlayerRuns(const QString& log);
