#pragma once

#include "types.h"

#include <QList>

// Writes the console account list as the configuration dialog stores it (passwords scrambled),
// replacing what was there.
void storeOrvaneAccounts(const QList<OrvaneAccount>& accounts);
