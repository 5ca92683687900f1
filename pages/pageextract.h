#pragma once

#include "extractkind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The account pages' kinds of `kivano --extract`: line, subscribe, invoices, telephony,
// television.
ExtractKinds accountPageExtractKinds();

// What the account window for `kind` shows for `page`; nothing for an unknown kind.
std::optional<QJsonObject> pageView(const QString& kind, const QByteArray& page);
