/*
 * Reads the activation tracking page into SubscribeLine rows and resolves its links. Each list
 * item of the content block is matched against a step pattern; numbered steps get a picture whose
 * colour depends on where the first selected step falls, and other items become remarks with no
 * picture.
 */
#include "subscribeextract.h"

#include "pagetext.h"
#include "patternscan.h"

QString stepPicture(int step, const QString& state) {
    // e.g. step 3 in state "red" gives ":/suivi/Pictures/suivi/3red.png".
    return QStringLiteral(":/suivi/Pictures/suivi/%1%2.png").arg(QString::number(step), state);
}

QList<SubscribeLine> extractSubscribeLines(const QByteArray& page) {
    QList<SubscribeLine> lines;
    const QString content = cutContent(decodePage(page));
    PatternScanner items(QStringLiteral("(<li.*</li>)"), true);
    PatternScanner stepLine(
        QStringLiteral(
            R"re(<li(?: class="(\w+)")?>(?:<span class="bold">Etape (\d)</span> - )?((.*))</li>)re"),
        false);
    bool currentSeen = false;
    items.forEachMatch(content, [&](const PatternScanner& item) {
        // An item whose simplified text does not fit the step pattern is skipped.
        if (stepLine.indexIn(item.cap(0).simplified()) == -1)
            return;
        // Without an "Etape n" prefix capture 2 is empty and toInt gives 0, so the item becomes a
        // remark that still keeps capture 3 as its text.
        const int step = stepLine.cap(2).toInt();
        const QString text = stepLine.cap(3);
        if (step < 1) {
            lines.append(SubscribeLine{text, QString(), false});
            return;
        }
        QString state = QStringLiteral("bleu");
        bool current = false;
        // currentSeen is set by the first selected step only; any step after it, selected or not,
        // is "gris".
        if (currentSeen) {
            state = QStringLiteral("gris");
        } else if (stepLine.cap(1) == QLatin1String("selected")) {
            state = QStringLiteral("red");
            current = true;
            currentSeen = true;
        }
        lines.append(SubscribeLine{text, stepPicture(step, state), current});
    });
    return lines;
}

QUrl trackingLinkTarget(const QString& consoleBase, const QString& link) {
    const QUrl folder(consoleBase + QStringLiteral("suivi/"));
    // resolved keeps an absolute link as it is and takes a relative one inside the folder, e.g.
    // "etape.pl" becomes consoleBase + "suivi/etape.pl".
    const QUrl target = folder.resolved(QUrl(link.trimmed()));
    const QString scheme = target.scheme().toLower();
    // The scheme is lowered before the check, so "HTTP" passes too; an invalid result or any other
    // scheme gives an empty URL.
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return target;
}
