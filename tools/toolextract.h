#pragma once

#include "extractkind.h"
#include "netcounters.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The tools' kinds of `kivano --extract`: netdev (a saved /proc/net/dev), netstate, netnews and
// boxnews (a saved bulletin of the network-information window).
ExtractKinds toolExtractKinds();

// {"interfaces": [{"name", "rx", "tx"}], "rxTotal", "txTotal"}: the totals are what the
// bandwidth monitor sums (loopback left out).
QJsonObject netDevView(const QList<platform::InterfaceCounters>& interfaces);

// {pane: the HTML the pane is given}.
QJsonObject bulletinView(const QString& pane, const QByteArray& bulletin);
