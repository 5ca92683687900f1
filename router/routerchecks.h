#pragma once

#include "routersettings.h"

#include <QString>

#include <optional>

// What must be right before a form is sent, with the field to point the user at.
struct FormProblem {
    QString widget; // object name of the field, or of the table holding it
    int row = -1;   // for a table: the row (from 0) and the field in it
    int field = -1;
    QString message; // French, naming the field
};

// The router form as the window holds it: every row of every table, blank ones included.
// Checks octets (0 to 255), the DHCP range, rows that are partly filled, port ranges, leases
// (complete MAC, distinct addresses, not the box's own) and ports redirected twice.
std::optional<FormProblem> checkRouterSettings(const RouterSettings& settings);

// The Wi-Fi form: a network name, then the key for its protection type.
std::optional<FormProblem> checkWifiSettings(const WifiSettings& settings);
