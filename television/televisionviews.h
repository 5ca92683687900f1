#pragma once

#include "channels.h"
#include "extractkind.h"
#include "recordtexts.h"

#include <QJsonObject>

// What the television window shows, keyed by widget object names, for the window and for
// `kivano --extract channels FILE` and `--extract recordings FOLDER`.

// "channels": every entry with its service number; "kvList": rows [logo, name, star] (no
// favourites here, so the star column is empty); "kvChooseBox": the names.
QJsonObject channelsView(const QList<ChannelEntry>& channels);
// "kvFinishedTree": rows [icon, text].
QJsonObject finishedFilesView(const QList<FinishedFile>& files);

ExtractKinds televisionExtractKinds();
