#pragma once

#include "record.h"

#include <QList>

// Records kept in the settings store, group "Recorder", one sub-group "Rec_<n>" each.

// Sub-groups are read in the order of their numbers (Rec_2 before Rec_10). A group whose times
// do not parse, whose start equals its stop, a single one without a valid date or a weekly one
// without a valid day is left out, with a warning.
QList<Record> loadStoredRecords();
// Rewrites the group from `records`, numbered from 0 in order.
void saveStoredRecords(const QList<const Record*>& records);
