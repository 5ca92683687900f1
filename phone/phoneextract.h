#pragma once

#include "extractkind.h"

// The telephony kinds of `kivano --extract`: phoneservices, voicemail, directory.
ExtractKinds phoneExtractKinds();
