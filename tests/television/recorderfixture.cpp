/*
 * Wraps a Recorder on a ManualClock, writes the player path to settings, and attaches signal spies
 * to the recorder's messages and state changes. single and weekly build records whose output goes
 * into the fixture's temporary folder. runUntil advances the clock toward a target time, and
 * fakePlayerRuns reads back the fake player's argument log.
 */
#include "recorderfixture.h"

#include "settings.h"

#include <QFile>
#include <QJsonDocument>

RecorderFixture::RecorderFixture(const QString& player, const QDateTime& start)
    : clock(start) {
    // 0x7777 sets every read, write and execute flag for owner, user, group and others, so a
    // player running as another user can write into the folder.
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    writeSetting(Setting::VlcPath, player);
    recorder = std::make_unique<Recorder>(&clock);
    recorder->setStopGraceMs(300);
    // The spies are attached after the recorder exists, so they miss any signal emitted inside its
    // constructor.
    messages = std::make_unique<QSignalSpy>(recorder.get(), &Recorder::message);
    states = std::make_unique<QSignalSpy>(recorder.get(), &Recorder::changeState);
}

Record RecorderFixture::single(const QString& channel, const QString& url, QTime from, QTime to,
                               QDate date) const {
    Record record;
    record.channel = channel;
    record.url = url;
    record.hstart = from;
    record.hstop = to;
    // An invalid date falls back to the clock's current day, so a record without a date runs on
    // the fixture's day.
    record.date = date.isValid() ? date : clock.now().date();
    record.path = folder.filePath(channel + QStringLiteral(".avi"));
    return record;
}

Record RecorderFixture::weekly(const QString& channel, const QString& url, const QString& days,
                               QTime from, QTime to) const {
    Record record = single(channel, url, from, to);
    record.date = QDate();
    record.weekly = 1;
    record.days = days;
    return record;
}

void RecorderFixture::runUntil(const QDateTime& wall) {
    while (clock.now() < wall)
        clock.advance(qMin<qint64>(Recorder::TickMs, clock.now().msecsTo(wall)));
}

QList<QJsonArray> fakePlayerRuns(const QString& log) {
    QFile file(log);
    QList<QJsonArray> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line that does not parse as a JSON array appends an empty array, and an unreadable log
        // returns an empty list.
        if (!line.isEmpty())
            runs.append(QJsonDocument::fromJson(line).array());
    }
    return runs;
}
