#pragma once

#include "extractkind.h"

// The background information's kinds of `kivano --extract`: voicemailcount, notices, promova.
ExtractKinds notifyExtractKinds();
