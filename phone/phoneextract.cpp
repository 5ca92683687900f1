/*
 * Lists the telephony kinds for the extract command. Each has a name, a description naming the
 * console page or answer it reads, and a function that parses those bytes and returns the JSON
 * view the window would show.
 */
#include "phoneextract.h"

#include "directorysearch.h"
#include "servicesform.h"
#include "voicemailpage.h"

ExtractKinds phoneExtractKinds() {
    return {
        fileExtractKind(
            "phoneservices", "services téléphoniques (admin/tel/adminservice.pl)",
            [](const QByteArray& page) { return servicesView(readServicesPage(page)); }),
        fileExtractKind(
            "voicemail", "messagerie vocale et notifications (admin/tel/notification_tel.pl)",
            [](const QByteArray& page) { return voicemailView(readVoicemailPage(page)); }),
        fileExtractKind(
            "directory", "réponse de l'annuaire (annu/annuaire.php5, annu/inverse.php5)",
            [](const QByteArray& answer) { return directoryView(readDirectoryAnswer(answer)); }),
    };
}
