#pragma once

#include "extractkind.h"

struct CreationAnswer;

// What the e-mail window makes of a creation answer: {"answer", "outcome"}.
QJsonObject creationView(const CreationAnswer& answer);

// The e-mail kind of `kivano --extract`: mailbox (the provider's creation answer).
ExtractKinds emailExtractKinds();
