#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// One row of the activation list: a step (with its picture) or an un-numbered remark.
struct SubscribeLine {
    QString text;         // rich text as the page gives it (links kept)
    QString picture;      // resource path of the step picture, empty for a remark
    bool current = false; // the current step: red and bold

    bool operator==(const SubscribeLine&) const = default;
};

// The rows of the activation tracking page ("suivi/suivi.pl"), in page order. Steps before
// the first one marked "selected" are "bleu", that one "red", every later one "gris".
QList<SubscribeLine> extractSubscribeLines(const QByteArray& page);

// ":/suivi/Pictures/suivi/<step><state>.png"
QString stepPicture(int step, const QString& state);

// Where a link of the tracking page leads: a relative link is taken inside the console's
// tracking folder (consoleBase + "suivi/"). Only web addresses (http, https) are opened from a
// page; anything else gives an empty URL.
QUrl trackingLinkTarget(const QString& consoleBase, const QString& link);
