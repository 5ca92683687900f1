#pragma once

#include "phoneform.h"

#include <QByteArray>
#include <QString>

class FormQuery;

// The phone services form of the console ("admin/tel/adminservice.pl"): ten switches, six
// texts and the voicemail forwarding mode, each shown by one widget of the services page.

// Console field -> widget, in the order of the services table.
struct ServiceField {
    QString field;
    QString widget;
    enum class Kind { Toggle, Text } kind;
};
const QList<ServiceField>& serviceFields();
inline const QString kModeField = QStringLiteral("mevo_mode");
inline const QString kModeWidget = QStringLiteral("cbRenvoi");
FormWidgetNames servicesWidgetNames();

struct ServicesPage {
    // The page holds the services form: at least one of its fields. A page without them (the
    // console's expired-session page, the login form, an error page) is not a form to show or
    // to save back.
    bool readable = false;
    FormWidgets widgets; // only the fields the page holds
};

// Reads the first form of the page that holds a services field (a page may put another form,
// a search box say, before it).
ServicesPage readServicesPage(const QByteArray& page);

// "admin/tel/adminservice_valid.pl" with every field, in the console's order: a switch as its
// own name when on and empty when off, a text as typed, the mode as the 0-based position of
// the current entry. Widgets missing from `widgets` travel as off / empty / -1.
FormQuery servicesSubmission(const FormWidgets& widgets);

// What the services page shows for a page, "pServices" telling whether it ends enabled.
QJsonObject servicesView(const ServicesPage& page);
