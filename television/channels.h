#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class HttpClient;

// One channel of the maker's channel list.
struct ChannelEntry {
    QString head;  // first field of the description line, trimmed
    QString name;  // second field, trimmed: the display name
    QString extra; // third field as it stands, empty without one
    QString url;   // the line after the description, trimmed: the stream address

    bool operator==(const ChannelEntry&) const = default;
};

// The channel list: pairs of lines, a description "head*name[*extra]" then the address.
// Bytes that are not valid UTF-8 are read as Latin-1. A description without a name is skipped
// alone (the next line may start a pair of its own, so a stray blank line loses no channel), and
// so is a pair whose address is empty.
QList<ChannelEntry> parseChannelList(const QByteArray& body);

// The part of an address after its last "=" (the whole address without one).
QString channelServiceId(const QString& url);
// ":/television/Pictures/television/logos/<service number>.png"; may name no picture.
QString channelLogoPath(const QString& url);
// The logo of files that name no channel.
QString noLogoPath();

// Downloads the channel list from the channel server (Servers/ChannelServer) once, as it is
// constructed; retry() asks again. completed() follows every attempt, also a failed one.
class ChannelsGrabber : public QObject {
    Q_OBJECT
public:
    explicit ChannelsGrabber(QObject* parent = nullptr);
    ~ChannelsGrabber() override;

    QList<ChannelEntry> channels() const { return entries; }
    // The last attempt got no list: no answer, or a status other than 2xx.
    bool failed() const { return lastFailed; }

public slots:
    void retry();
    void processChannels(bool error);

signals:
    void completed();

private:
    void download();

    HttpClient* http = nullptr;
    QList<ChannelEntry> entries;
    bool lastFailed = false;
};
