/*
 * Turns the channel list's bytes into ChannelEntry values and fetches that list. ChannelsGrabber
 * builds the address from the ChannelServer setting, and its HttpClient's done signal runs
 * processChannels(), which parses a successful body and emits completed(). The path helpers derive
 * a logo resource from the text after an address's last '='.
 */
#include "channels.h"

#include "httpclient.h"
#include "settings.h"

#include <QStringConverter>
#include <QUrl>

namespace {

QString decodeList(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    // One stateless UTF-8 pass decides for the whole body: any invalid sequence makes all of it
    // Latin-1, so a lone byte 0xE9 reads as 'é'.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

} // namespace

QList<ChannelEntry> parseChannelList(const QByteArray& body) {
    const QStringList lines = decodeList(body).split(u'\n');
    QList<ChannelEntry> entries;
    qsizetype i = 0;
    // Only a line that has a following line can start a pair, so a description on the last line is
    // ignored.
    while (i + 1 < lines.size()) {
        const QStringList fields = lines.at(i).split(u'*');
        if (fields.size() < 2) {
            ++i; // not a description: the next line may be one
            continue;
        }
        ChannelEntry entry;
        entry.head = fields.at(0).trimmed();
        entry.name = fields.at(1).trimmed();
        // extra is not trimmed, so it keeps its spaces and the '\r' of a CRLF line.
        if (fields.size() > 2)
            entry.extra = fields.at(2);
        entry.url = lines.at(i + 1).trimmed();
        if (!entry.url.isEmpty())
            entries.append(entry);
        i += 2;
    }
    return entries;
}

QString channelServiceId(const QString& url) {
    // lastIndexOf gives -1 when there is no '=', and mid(0) then returns the whole address.
    return url.mid(url.lastIndexOf(u'=') + 1);
}

QString channelLogoPath(const QString& url) {
    return QStringLiteral(":/television/Pictures/television/logos/%1.png")
        .arg(channelServiceId(url));
}

QString noLogoPath() {
    return QStringLiteral(":/television/Pictures/television/logos/nologo.png");
}

ChannelsGrabber::ChannelsGrabber(QObject* parent)
    : QObject(parent)
    , http(new HttpClient(this)) {
    connect(http, &HttpClient::done, this, &ChannelsGrabber::processChannels);
    download();
}

ChannelsGrabber::~ChannelsGrabber() = default;

void ChannelsGrabber::download() {
    const QUrl base(readSetting(Setting::ChannelServer).toString());
    const bool https = base.scheme() == QLatin1String("https");
    http->setHost(base.host(),
                  https ? HttpClient::ConnectionModeHttps : HttpClient::ConnectionModeHttp,
                  quint16(base.port(0)));
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    http->get(path + QStringLiteral("listemenutest.php"));
}

void ChannelsGrabber::retry() {
    if (http->currentId() != 0 || http->hasPendingRequests())
        return; // an attempt is under way
    download();
}

void ChannelsGrabber::processChannels(bool error) {
    const int status = http->lastResponse().statusCode();
    const QByteArray body = http->readAll();
    // A status outside 2xx counts as a failure even when the transfer itself reported no error,
    // and it empties the list.
    lastFailed = error || status < 200 || status > 299;
    entries = lastFailed ? QList<ChannelEntry>() : parseChannelList(body);
    emit completed();
}
