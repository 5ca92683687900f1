/*
 * Builds the JSON views of the television window, keyed by widget names, from a parsed channel
 * list or from a folder's finished files. It also registers both as extract kinds: the channels
 * kind parses a file's bytes, while the recordings kind reads a folder path.
 */
#include "televisionviews.h"

#include <QJsonArray>

QJsonObject channelsView(const QList<ChannelEntry>& channels) {
    QJsonArray entries;
    QJsonArray rows;
    QJsonArray names;
    for (const ChannelEntry& channel : channels) {
        // Next to the parsed fields, each entry carries the service number derived from its
        // address.
        entries.append(QJsonObject{
            {QStringLiteral("head"), channel.head},
            {QStringLiteral("name"), channel.name},
            {QStringLiteral("extra"), channel.extra},
            {QStringLiteral("url"), channel.url},
            {QStringLiteral("serviceId"), channelServiceId(channel.url)},
        });
        // Row cells follow kvList's columns: logo resource path, name, and an empty star cell.
        rows.append(QJsonArray{channelLogoPath(channel.url), channel.name, QString()});
        names.append(channel.name);
    }
    return QJsonObject{{QStringLiteral("channels"), entries},
                       {QStringLiteral("kvList"), rows},
                       {QStringLiteral("kvChooseBox"), names}};
}

QJsonObject finishedFilesView(const QList<FinishedFile>& files) {
    QJsonArray rows;
    for (const FinishedFile& file : files)
        rows.append(QJsonArray{file.icon, file.text});
    return QJsonObject{{QStringLiteral("kvFinishedTree"), rows}};
}

ExtractKinds televisionExtractKinds() {
    ExtractKind channels;
    channels.name = QStringLiteral("channels");
    channels.help = QStringLiteral("liste des chaînes de télévision (listemenutest.php)");
    // Only viewOfFile is set for channels, so this kind works from the bytes of a channel list;
    // recordings sets Folder and gets a path.
    channels.viewOfFile = [](const QByteArray& body) {
        return channelsView(parseChannelList(body));
    };
    ExtractKind recordings;
    recordings.name = QStringLiteral("recordings");
    recordings.help = QStringLiteral("enregistrements terminés d'un dossier");
    recordings.reads = ExtractKind::Reads::Folder;
    recordings.viewOfFolder = [](const QString& folder) {
        return finishedFilesView(finishedFiles(folder));
    };
    return {channels, recordings};
}
