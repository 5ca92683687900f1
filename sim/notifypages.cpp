/*
 * Writes the maker's notice file as key=value lines under bracketed group headers, and provides
 * the advertisement page, its pictures and the voicemail pages as raw bytes. The builder appends
 * to one buffer in call order, so the groups appear in the file in the order the chained calls are
 * made. registerPages puts an empty notice file, the page and its pictures on the maker host.
 */
#include "notifypages.h"

#include "consolesimulator.h"

namespace sim::notify {

namespace {

// The key is written as given and the value is UTF-8 encoded, with nothing escaped or quoted.
QByteArray line(const char* key, const QString& value) {
    return QByteArray(key) + '=' + value.toUtf8() + '\n';
}

// A 2 x 2 PNG (blue and orange, smoothed when the page enlarges it) and a 1 x 1 GIF.
QByteArray png() {
    return QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000164944415478"
        "9c63e08eaaf8dfc5c0203461c3ff030e00238605b884e5e2b90000000049454e44ae426082");
}

QByteArray gif() {
    return QByteArray::fromHex(
        "47494638396101000100800000ff6600ffffff21f90400000000002c00000000010001000002024401003b");
}

} // namespace

NoticeFileBuilder& NoticeFileBuilder::program(const QString& version, const QString& url,
                                              const QString& message) {
    text +=
        "[MAJKIVANO]\n" + line("Version", version) + line("Url", url) + line("Message", message);
    return *this;
}

// The date goes in the Version key in the form yyyy-MM-dd HH:mm, and the validity is written as a
// plain decimal count of days.
NoticeFileBuilder& NoticeFileBuilder::dated(const char* group, qint64 validityDays,
                                            const QDateTime& date, const QString& message) {
    text += '[' + QByteArray(group) + "]\n" + line("Validite", QString::number(validityDays)) +
            line("Version", date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) +
            line("Message", message);
    return *this;
}

NoticeFileBuilder& NoticeFileBuilder::advertisement(qint64 validityDays, const QDateTime& date,
                                                    const QString& page, const QString& size) {
    // Taille is appended after dated() has written the Message line, so it stays inside the
    // ANNONCE group; the page name travels as that group's Message.
    dated("ANNONCE", validityDays, date, page);
    text += line("Taille", size);
    return *this;
}

// Appended verbatim, with no header and no trailing newline added, so callers can add malformed or
// extra content.
NoticeFileBuilder& NoticeFileBuilder::raw(const QByteArray& more) {
    text += more;
    return *this;
}

QString awkwardMessage() {
    return QStringLiteral("Bonjour, voici \"la\" nouvelle; elle coûte 0,5 € <b>seulement</b>");
}

QByteArray advertisementPage() {
    return "<html><body><h2>Promova : les offres du moment</h2>\n"
           "<p><img src=\"images/offre.png\" alt=\"offre\" width=\"360\" height=\"120\"></p>\n"
           "<p>La fibre Orvane à prix doux tout l'été, et le deuxième décodeur offert.</p>\n"
           "<p><a href=\"http://www.orvane.example/offres\">Voir les offres</a></p>\n"
           "<IMG SRC=\"images/bandeau.gif\" width=\"360\" height=\"6\">\n"
           "<p><img src=\"images/offre.png\" width=\"40\" height=\"40\"> Offre valable "
           "jusqu'au 31 août.</p>\n"
           "<img src=\"images/absente.png\" width=\"1\" height=\"1\">\n"
           "<img src=\"images/lent.gif\" width=\"360\" height=\"6\">\n"
           "</body></html>\n";
}

QList<QPair<QByteArray, QByteArray>> advertisementPictures() {
    // The paths carry the "promova/" prefix because the page's relative "images/..." sources
    // resolve against promova/index.html. absente.png has no entry here.
    return {{"promova/images/offre.png", png()},
            {"promova/images/bandeau.gif", gif()},
            {kSlowPicturePath, gif()}};
}

QByteArray voicemailPage(int count) {
    QByteArray rows;
    if (count == 0) {
        rows = "<tr><td>Pas de nouveau message</td></tr>";
    } else {
        // Numbers run 0600000001, 0600000002 and so on. The minute digit is i % 10, so the tenth
        // message shows 10:00. Only a count of exactly zero gets the empty-mailbox row; a negative
        // count leaves the table with no row at all.
        for (int i = 1; i <= count; ++i)
            rows += "<tr><td>0" + QByteArray::number(600000000 + i) + "</td><td>12/03/2024 " +
                    "10:0" + QByteArray::number(i % 10) + "</td></tr>";
    }
    return "<html><body><div  id=\"content\" class=\"telephone\">\n<h2>R\xe9pondeur</h2>\n"
           "<table class=\"messages\">\n" +
           rows + "\n</table>\n<div class=\"clearer\"></div></div></body></html>\n";
}

QByteArray voicemailPageWithoutTable() {
    return "<html><body><div  id=\"content\" class=\"telephone\">\n<h2>R\xe9pondeur</h2>\n"
           "<p>Service momentan\xe9ment indisponible.</p>\n"
           "<div class=\"clearer\"></div></div></body></html>\n";
}

void registerPages(ConsoleSimulator& simulator) {
    simulator.setMakerPage(kNoticePath, QByteArray());
    simulator.setMakerPage(kAdvertisementPath, advertisementPage(), "text/html; charset=utf-8");
    // The content type follows the extension: .png paths get image/png and every other path gets
    // image/gif.
    for (const auto& [path, bytes] : advertisementPictures())
        simulator.setMakerPage(path, bytes, path.endsWith(".png") ? "image/png" : "image/gif");
}

} // namespace sim::notify
