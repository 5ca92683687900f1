/*
 * Lists the three `--extract` kinds of background information. Each pairs a name and French help
 * text with a function that turns a downloaded file's bytes into a JSON view, built by that file's
 * own reader.
 */
#include "notifyextract.h"

#include "advertisementpage.h"
#include "noticefile.h"
#include "voicemailcount.h"

ExtractKinds notifyExtractKinds() {
    // The help text is read as UTF-8 because it holds accented letters; the names are plain ASCII.
    const auto file = [](const char* name, const char* help, auto view) {
        ExtractKind kind;
        kind.name = QString::fromLatin1(name);
        kind.help = QString::fromUtf8(help);
        kind.viewOfFile = view;
        return kind;
    };
    return {
        file("voicemailcount", "nouveaux messages du répondeur (admin/tel/notification_tel.pl)",
             [](const QByteArray& page) { return voicemailCountView(readVoicemailCount(page)); }),
        file("notices", "fichier d'informations de Kivano (notif/index.php)",
             [](const QByteArray& bytes) { return parseNoticeFile(bytes).toJson(); }),
        file("promova", "page d'annonce : balises d'images et images téléchargées",
             [](const QByteArray& page) { return advertisementView(readAdvertisementPage(page)); }),
    };
}
