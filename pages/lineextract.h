#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of the measurement list: its three column texts and the tooltip of column 0.
struct LineMeasure {
    QString name;   // column 0
    QString middle; // column 1
    QString value;  // column 2
    QString tooltip;

    bool operator==(const LineMeasure&) const = default;
};

// What the line-tracking page ("suivi/suivi_techgrrr.pl") tells about the line. A field the
// page does not give stays empty, as the window's labels do.
struct LineFeatures {
    QString ftLine;              // lFTLine2
    QString offer;               // lOffer2
    QString boxNumber;           // lOrvaBoxLine2
    QString ip;                  // lIP2
    QString dns;                 // lDNS2
    QString dslam;               // lDSLAM2
    QString nra;                 // lNRA2
    QString length;              // lLonger2
    QString attenuation;         // lAffaiblissement2
    QList<LineMeasure> measures; // twLineFeature, in order

    bool operator==(const LineFeatures&) const = default;
};

LineFeatures extractLineFeatures(const QByteArray& page);
