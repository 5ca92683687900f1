// The table of every picture of the program. Add a row here and run the `artwork` target:
// the picture, its resource entry and its check in tst_pictures follow from the row.

#include "picture.h"

namespace artwork {
namespace {

// Each folder string is a full resource path up to the file name, ":/<prefix>/Pictures/<folder>/",
// so a row's path is a folder plus a file name. resourcePrefix and resourceFile later split such a
// path at the slash that closes the prefix.
const QString principale = QStringLiteral(":/principale/Pictures/principale/");
// This prefix differs from principale's, but its folder sits inside principale's folder, so these
// files share a directory tree with the main window while being served under their own prefix.
const QString icones = QStringLiteral(":/icones/Pictures/principale/icones/");
const QString boutons = QStringLiteral(":/boutons/Pictures/boutons/");
const QString systray = QStringLiteral(":/systray/Pictures/systray/");
const QString alerte = QStringLiteral(":/alerte/Pictures/alerte/");
const QString caracteristiques = QStringLiteral(":/caracteristiques/Pictures/caracteristiques/");
const QString suivi = QStringLiteral(":/suivi/Pictures/suivi/");
const QString facture = QStringLiteral(":/facture/Pictures/facture/");
const QString configure = QStringLiteral(":/configure/Pictures/configure/");
const QString about = QStringLiteral(":/about/Pictures/about/");
const QString telephonie = QStringLiteral(":/telephonie/Pictures/telephonie/");
const QString rooterwifi = QStringLiteral(":/rooterwifi/Pictures/rooterwifi/");
const QString testdebit = QStringLiteral(":/testdebit/Pictures/testdebit/");
const QString monitor = QStringLiteral(":/monitor/Pictures/monitor/");
const QString network = QStringLiteral(":/network/Pictures/network/");
const QString notify = QStringLiteral(":/notify/Pictures/notify/");
const QString annonce = QStringLiteral(":/annonce/Pictures/annonce/");
const QString television = QStringLiteral(":/television/Pictures/television/");
const QString email = QStringLiteral(":/email/Pictures/email/");

// A button's resting picture and its pushed twin, drawn from the same row.
QList<Picture> pair(const QString& resting, const QString& pushed, Picture row) {
    // `row` is taken by value, so the caller's braced temporary is copied into both twins. The two
    // rows differ only in path, state and restingPath; every other field, including any aliases,
    // is the same in both.
    Picture up = row;
    up.path = resting;
    up.state = State::Normal;
    // The pushed twin records the resting path so the pushed picture can be tied back to its
    // normal picture; the resting twin leaves restingPath empty.
    Picture down = row;
    down.path = pushed;
    down.state = State::Pushed;
    down.restingPath = resting;
    // The order is resting first, pushed second. Callers that index the result, such as the
    // `expand` aliases below, depend on this order.
    return {up, down};
}

// A text button with an optional pictogram, by its file name without the "01"/"02" ending.
struct PillRow {
    // The file stem without its ending. pillButtons appends "01.png" for the resting picture and
    // "02.png" for the pushed one.
    const char* name;
    QSize size;
    const char* text;
    const char* pictogram;
    Tone tone;
};

// N is deduced from the array argument, so each caller passes a local array of any length and the
// range-for visits every element without a separate count.
template <std::size_t N>
QList<Picture> pillButtons(const QString& folder, const PillRow (&buttons)[N]) {
    QList<Picture> rows;
    for (const PillRow& b : buttons) {
        // For example, configure + "btn-comptes" gives
        // ":/configure/Pictures/configure/btn-comptes01.png" as the resting path and
        // "...btn-comptes02.png" as the pushed path.
        const QString base = folder + QLatin1String(b.name);
        // Each PillRow becomes two table rows through pair(). The row's tone is carried into both
        // twins, and pair() sets the state.
        rows += pair(base + "01.png", base + "02.png",
                     {.look = Look::PillButton,
                      .size = b.size,
                      .text = QString::fromUtf8(b.text),
                      .pictogram = QLatin1String(b.pictogram),
                      .tone = b.tone});
    }
    return rows;
}

// Main window: normal (two columns of labelled buttons) and compact (one row of squares).
QList<Picture> mainWindow() {
    // Both main window backgrounds share this inset strip and the version badge. Only the Glass
    // panel below differs, sized to each window's height.
    const QList<Panel> accountsStrip = {{{8, 33, 357, 45}, PanelStyle::Inset}};
    const QList<Spot> version = {{{114, 9}, "4", SpotStyle::Badge}};
    // There are two backgrounds of the same width, the full 373 × 255 and the reduced 373 × 135,
    // both with a 32-pixel title band. The caption, separator and button rows follow them.
    QList<Picture> rows = {
        {.path = principale + "kivanoV4.png",
         .look = Look::Window,
         .size = {373, 255},
         .band = 32,
         .panels = accountsStrip + QList<Panel>{{{19, 83, 335, 164}, PanelStyle::Glass}},
         .spots = version},
        {.path = principale + "kivanoV4-reduit.png",
         .look = Look::Window,
         .size = {373, 135},
         .band = 32,
         .panels = accountsStrip + QList<Panel>{{{12, 80, 349, 50}, PanelStyle::Glass}},
         .spots = version},
        {.path = principale + "compteorvane.png",
         .look = Look::Caption,
         .size = {81, 16},
         .text = "Compte Orvane"},
        {.path = principale + "comptemail.png",
         .look = Look::Caption,
         .size = {81, 16},
         .text = "Compte e-mail"},
        {.path = principale + "separateur.png", .look = Look::Separator, .size = {4, 37}},
    };
    // This is a local row type: file stem, label and glyph. Labels are UTF-8 literals, hence
    // QString::fromUtf8 when the rows are built.
    struct Feature {
        const char* name;
        const char* label;
        const char* pictogram;
    };
    const Feature features[] = {
        {"btn-factures", "Factures", "invoice"},
        {"btn-caracteristiques", "Caractéristiques", "line"},
        {"btn-suivi", "Suivi de ligne", "checklist"},
        {"btn-telephonie", "Téléphonie", "phone"},
        {"btn-testdebit", "Test de débit", "gauge"},
        {"btn-email", "E-mail", "mail"},
        {"btn-routeurwifi", "Routeur / Wifi", "router"},
        {"btn-television", "Télévision", "tv"},
        {"btn-infos", "Infos réseau", "info"},
    };
    // The nine feature buttons follow another naming rule than pill buttons: the resting file has
    // no number ("btn-factures.png") and the pushed one ends in "02.png". All of them share one
    // 159 × 37 size.
    for (const Feature& f : features) {
        const QString base = principale + QLatin1String(f.name);
        rows += pair(base + ".png", base + "02.png",
                     {.look = Look::FeatureButton,
                      .size = {159, 37},
                      .text = QString::fromUtf8(f.label),
                      .pictogram = QLatin1String(f.pictogram)});
    }
    // This is the template that each title-band button copies. Only the pictogram and the paths
    // change per button.
    const Picture title = {.look = Look::TitleButton, .size = {16, 16}};
    // The lambda captures `title` by reference. That works because it is called only within this
    // function, while `title` is alive. It returns the pair for <folder><name>01.png / 02.png.
    auto titleButton = [&](const QString& folder, const char* name, const char* glyph) {
        Picture row = title;
        row.pictogram = QLatin1String(glyph);
        const QString base = folder + QLatin1String(name);
        return pair(base + "01.png", base + "02.png", row);
    };
    rows += titleButton(principale, "btn-normal", "collapse");
    rows += titleButton(principale, "btn-systray", "tray");
    rows += titleButton(principale, "btn-reduire", "minimize");
    rows += titleButton(principale, "btn-fermer", "close");
    // The wordmark also has a pushed twin, so the logo acts as a clickable button in the title
    // band.
    rows += pair(principale + "btn-logokivano01.png", principale + "btn-logokivano02.png",
                 {.look = Look::Wordmark, .size = {103, 24}, .text = "Kivano"});
    // This 29 × 12 pill carries only a pictogram and no text. The same size appears for the "keep"
    // button of the telephony window.
    rows += pair(principale + "btn-fleche01.png", principale + "btn-fleche02.png",
                 {.look = Look::PillButton, .size = {29, 12}, .pictogram = "arrow"});
    rows += pair(principale + "btn-moniteurdebit01.png", principale + "btn-moniteurdebit02.png",
                 {.look = Look::SquareButton, .size = {30, 28}, .pictogram = "updown"});
    rows += pair(principale + "btn-configurer01.png", principale + "btn-configurer02.png",
                 {.look = Look::SquareButton, .size = {30, 28}, .pictogram = "gear"});

    // Compact layout: numbered as the form's table numbers them (07 is not used).
    const char* compact[] = {"router", "phone", "tv",   "invoice", "line",
                             "gauge",  nullptr, "mail", "info"};
    // The loop visits nine slots, and slot i is numbered i + 1. The null entry at i = 6 is
    // skipped, so no "07" files are produced. For example, i = 0 gives icones + "btn_01.png" at
    // rest and "btn-over_01.png" pushed, with the router glyph.
    for (int i = 0; i < 9; ++i) {
        if (!compact[i])
            continue;
        // rightJustified pads to two characters, turning "1" into "01". The loop ends at 9, so
        // every number here comes out as two digits.
        const QString number = QString::number(i + 1).rightJustified(2, QLatin1Char('0'));
        rows += pair(
            icones + "btn_" + number + ".png", icones + "btn-over_" + number + ".png",
            {.look = Look::SquareButton, .size = {40, 40}, .pictogram = QLatin1String(compact[i])});
    }
    // The layout toggle of the compact layout; also reachable beside its twin btn-normal.
    QList<Picture> expand = titleButton(icones, "btn-mini", "expand");
    // expand[0] is the resting twin and expand[1] the pushed one, as pair() returns them. Each
    // twin's picture is therefore also served at the matching btn-mini file of the principale
    // folder.
    expand[0].aliases = {principale + "btn-mini01.png"};
    expand[1].aliases = {principale + "btn-mini02.png"};
    rows += expand;
    return rows;
}

QList<Picture> tray() {
    QList<Picture> rows = {
        {.path = systray + "icon.png", .look = Look::TrayIcon, .size = {64, 64}}};
    struct Entry {
        const char* name;
        const char* pictogram;
        Tone tone;
    };
    const Entry entries[] = {
        {"invoices", "invoice", Tone::Brand}, {"mailbox", "mail", Tone::Brand},
        {"rate", "gauge", Tone::Brand},       {"monitor", "updown", Tone::Brand},
        {"subscribe", "line", Tone::Brand},   {"rooter", "router", Tone::Brand},
        {"telephony", "phone", Tone::Brand},  {"networkinformations", "info", Tone::Brand},
        {"parental", "tv", Tone::Brand},      {"notifications", "checklist", Tone::Brand},
        {"checknow", "search", Tone::Brand},  {"exit", "power", Tone::Alert},
    };
    // The loop builds twelve 16 × 16 menu badges, one per entry, each named after the entry, for
    // example systray + "exit.png". Only the exit entry uses the Alert tone.
    for (const Entry& e : entries)
        rows += {.path = systray + QLatin1String(e.name) + ".png",
                 .look = Look::MenuIcon,
                 .size = {16, 16},
                 .pictogram = QLatin1String(e.pictogram),
                 .tone = e.tone};
    return rows;
}

QList<Picture> alertWindow() {
    // The panel gives only a rectangle, so its style falls back to Panel's default, Paper, with no
    // heading. The 42-pixel band is taller than the 40 used by most windows.
    QList<Picture> rows = {{.path = alerte + "alerte.png",
                            .look = Look::Window,
                            .size = {302, 151},
                            .text = "Alerte",
                            .pictogram = "warning",
                            .band = 42,
                            .panels = {{{5, 47, 292, 70}}}}};
    rows += pair(alerte + "ok01.png", alerte + "ok02.png",
                 {.look = Look::PillButton, .size = {77, 27}, .text = "OK"});
    // This close button lives in the boutons folder, not the alerte folder, so its paths carry the
    // ":/boutons" prefix.
    rows += pair(boutons + "btn-fermer01.png", boutons + "btn-fermer02.png",
                 {.look = Look::TitleButton, .size = {16, 16}, .pictogram = "close"});
    return rows;
}

QList<Picture> accountPages() {
    QList<Picture> rows;
    // Both line-characteristics windows share these two paper panels. The first ends at y 244 (48
    // + 196), and the second starts 8 pixels lower at 252.
    const QList<Panel> lineFeature = {{{10, 48, 420, 196}, PanelStyle::Paper, "Votre ligne"},
                                      {{10, 252, 420, 118}, PanelStyle::Paper, "Mesures"}};
    const char* lineKinds[] = {"ADSL", "Dégroupé"};
    // The loop builds two windows that differ only in file number and badge text. i = 0 gives
    // "caracteristiques01.png" with the first badge and i = 1 gives "…02.png" with the second. The
    // "0" literal works only because i + 1 stays below 10.
    for (int i = 0; i < 2; ++i)
        rows += {.path = caracteristiques + "caracteristiques0" + QString::number(i + 1) + ".png",
                 .look = Look::Window,
                 .size = {440, 380},
                 .text = "Caractéristiques de votre ligne",
                 .pictogram = "line",
                 .band = 40,
                 .panels = lineFeature,
                 .spots = {{{350, 12}, QString::fromUtf8(lineKinds[i]), SpotStyle::Badge}}};

    // This window has a single paper panel that fills the area below the 40-pixel band, 10 pixels
    // in from each side (10 + 440 + 10 = 460).
    rows += {.path = suivi + "suivi.png",
             .look = Look::Window,
             .size = {460, 400},
             .text = "Suivi d'activation de votre ligne",
             .pictogram = "checklist",
             .band = 40,
             .panels = {{{10, 48, 440, 342}, PanelStyle::Paper, "Étapes de l'activation"}}};
    // Every picture ":/suivi/Pictures/suivi/%1%2.png" can name: steps are one digit.
    const QPair<const char*, Tone> states[] = {
        {"bleu", Tone::Brand}, {"red", Tone::Alert}, {"gris", Tone::Muted}};
    // The loop makes 9 steps × 3 colour words = 27 badges. For example, step 3 with "red" gives
    // suivi + "3red.png", text "3" and the Alert tone. Single digits keep each file name to the
    // "<digit><word>.png" form.
    for (int step = 1; step <= 9; ++step)
        for (const auto& [word, tone] : states)
            rows += {.path = suivi + QString::number(step) + QLatin1String(word) + ".png",
                     .look = Look::StepBadge,
                     .size = {26, 26},
                     .text = QString::number(step),
                     .tone = tone};

    // One history panel is shared by all three invoice windows, so it stays in the same place
    // whichever window is shown.
    const Panel invoices = {{10, 48, 270, 302}, PanelStyle::Paper, "Historique"};
    const QString title = QStringLiteral("Vos factures");
    // The narrow invoice window is only the history panel plus 10-pixel margins (10 + 270 + 10 =
    // 290).
    rows += {.path = facture + "invoice01.png",
             .look = Look::Window,
             .size = {290, 360},
             .text = title,
             .pictogram = "invoice",
             .band = 40,
             .panels = {invoices}};
    // The wider window adds a consumption panel starting at x 290, which is 10 pixels after the
    // history panel's right edge at 280.
    rows += {.path = facture + "invoice02.png",
             .look = Look::Window,
             .size = {600, 360},
             .text = title,
             .pictogram = "invoice",
             .band = 40,
             .panels = {invoices, {{290, 48, 300, 302}, PanelStyle::Paper, "Votre consommation"}}};
    // The right column is split in two: 48 + 170 = 218, then an 8-pixel gap to 226, and 226 + 124
    // = 350. This matches the history panel's bottom at 48 + 302 = 350.
    rows += {.path = facture + "invoice03.png",
             .look = Look::Window,
             .size = {600, 360},
             .text = title,
             .pictogram = "invoice",
             .band = 40,
             .panels = {invoices,
                        {{290, 48, 300, 170}, PanelStyle::Paper, "Votre consommation"},
                        {{290, 226, 300, 124}, PanelStyle::Paper, "Télévision"}}};
    rows += pair(facture + "btn-consultez01.png", facture + "btn-consultez02.png",
                 {.look = Look::PillButton,
                  .size = {150, 24},
                  .text = "Consultez le détail",
                  .pictogram = "search"});
    return rows;
}

QList<Picture> configuration() {
    // The left panel is an inset menu column. The right one gives only a rectangle, so it is a
    // Paper panel with no heading.
    QList<Picture> rows = {
        {.path = configure + "configure.png",
         .look = Look::Window,
         .size = {480, 370},
         .text = "Configuration de Kivano",
         .pictogram = "gear",
         .band = 40,
         .panels = {{{10, 50, 128, 270}, PanelStyle::Inset}, {{148, 50, 322, 270}}}}};
    // The ten buttons are expanded into twenty rows by pillButtons. Entries with an empty glyph
    // name pass it on unchanged as the row's pictogram.
    const PillRow buttons[] = {
        {"btn-comptes", {118, 30}, "Comptes", "user", Tone::Brand},
        {"btn-options", {118, 30}, "Options", "sliders", Tone::Brand},
        {"btn-proxy", {118, 30}, "Proxy", "globe", Tone::Brand},
        {"btn-secours", {118, 30}, "Secours", "lifebuoy", Tone::Brand},
        {"btn-enregistrer", {100, 28}, "Enregistrer", "", Tone::Brand},
        {"btn-annuler", {100, 28}, "Annuler", "", Tone::Muted},
        {"btn-ajouter", {100, 24}, "Ajouter", "plus", Tone::Brand},
        {"btn-supprimer", {100, 24}, "Supprimer", "minus", Tone::Muted},
        {"btn-seconnecter", {150, 30}, "Se connecter", "plug", Tone::Brand},
        {"btn-deconnecter", {150, 30}, "Se déconnecter", "unplug", Tone::Alert},
    };
    rows += pillButtons(configure, buttons);
    // The toggle's resting picture is "off.png" and its pushed twin is "ok.png", whose restingPath
    // points back to "off.png".
    rows +=
        pair(configure + "off.png", configure + "ok.png", {.look = Look::Toggle, .size = {16, 16}});
    return rows;
}

QList<Picture> aboutWindow() {
    // Line, Note and Heading spots are centred on x 200, half the 400-pixel width, with y as their
    // top. Credit spots use their point as the top-left of a box whose width defaults to 90, while
    // the first footnote narrows its box to 72.
    const QList<Spot> credits = {
        {{200, 122}, "Conçu par l'équipe Dovrel", SpotStyle::Line},
        {{200, 140}, "Version 4.0 — le compagnon des abonnés Orvane", SpotStyle::Note},
        {{200, 161}, "L'ÉQUIPE", SpotStyle::Heading},
        {{32, 177}, "Camille Roussel", SpotStyle::Credit},
        {{142, 177}, "Yanis Belkacem", SpotStyle::Credit},
        {{276, 177}, "Inès Marchand", SpotStyle::Credit},
        {{57, 218}, "Théo Vasseur", SpotStyle::Credit},
        {{232, 218}, "Lina Perrot", SpotStyle::Credit},
        {{320, 243}, "dovrel.example", SpotStyle::Footnote, 72},
        {{7, 237}, "Fait avec Qt", SpotStyle::Footnote},
    };
    // This window sets no pictogram. Its title band is 24 pixels high, thinner than the 40 of most
    // windows.
    QList<Picture> rows = {{.path = about + "about.png",
                            .look = Look::Window,
                            .size = {400, 267},
                            .text = "À propos",
                            .band = 24,
                            .panels = {{{12, 156, 376, 80}, PanelStyle::Glass}},
                            .spots = credits}};
    // This close button is 12 × 12, smaller than the 16 × 16 title buttons elsewhere.
    rows += pair(about + "btn-fermer01.png", about + "btn-fermer02.png",
                 {.look = Look::TitleButton, .size = {12, 12}, .pictogram = "close"});
    rows += pair(about + "btn-logo01.png", about + "btn-logo02.png",
                 {.look = Look::Wordmark, .size = {240, 86}, .text = "Kivano"});
    return rows;
}

// Shared by the telephony and router windows: on/off toggles, the save button, the row remover.
QList<Picture> telephonyShared() {
    // These rows sit in the telephonie folder but are listed on their own. The table places them
    // before both the router and the telephony windows.
    QList<Picture> rows = pair(telephonie + "off.png", telephonie + "ok.png",
                               {.look = Look::Toggle, .size = {16, 16}});
    rows += pair(telephonie + "enregistrer01.png", telephonie + "enregistrer02.png",
                 {.look = Look::PillButton, .size = {110, 28}, .text = "Enregistrer"});
    return rows;
}

// Router and Wi-Fi window: a menu column of six pages, each page a paper card.
QList<Picture> routerWindow() {
    // Only the menu column is drawn on the window. The page pictures built below are 428 × 376,
    // matching this column's height of 376.
    QList<Picture> rows = {{.path = rooterwifi + "routeur-wifi.png",
                            .look = Look::Window,
                            .size = {620, 432},
                            .text = "Routeur - WiFi",
                            .pictogram = "router",
                            .band = 40,
                            .panels = {{{8, 48, 168, 376}, PanelStyle::Inset}}}};
    struct Page {
        const char* button;
        const char* label;
        const char* pictogram;
        const char* background;
        const char* heading;
    };
    const Page pages[] = {
        {"btn-configrouteur", "Routeur", "router", "configuerouteur", "Configuration du routeur"},
        {"btn-redirports", "Ports", "arrow", "redirports", "Redirections de ports"},
        {"btn-plagesports", "Plages de ports", "updown", "plagesports",
         "Redirections de plages de ports"},
        {"btn-bauxdhcp", "Baux DHCP", "checklist", "bauxdhcp", "Baux DHCP permanents"},
        {"btn-configwifi", "WiFi", "wifi", "configuewifi", "Configuration WiFi"},
        {"btn-securitewifi", "Sécurité WiFi", "lock", "securitewifi", "Sécurité WiFi"},
    };
    // Each page adds three rows: a resting and a pushed menu button, then the page background, so
    // the six pages add eighteen rows.
    for (const Page& page : pages) {
        const QString base = rooterwifi + QLatin1String(page.button);
        rows += pair(base + "01.png", base + "02.png",
                     {.look = Look::PillButton,
                      .size = {156, 30},
                      .text = QString::fromUtf8(page.label),
                      .pictogram = QLatin1String(page.pictogram)});
        // A page background has no band and no title. Its one paper panel covers the whole picture
        // and carries the page heading in its top edge.
        rows +=
            {.path = rooterwifi + QLatin1String(page.background) + ".png",
             .look = Look::Window,
             .size = {428, 376},
             .panels = {{{0, 0, 428, 376}, PanelStyle::Paper, QString::fromUtf8(page.heading)}}};
    }
    rows += pair(rooterwifi + "btn-generer01.png", rooterwifi + "btn-generer02.png",
                 {.look = Look::PillButton,
                  .size = {150, 26},
                  .text = "Générer une clef",
                  .pictogram = "key"});
    rows += pair(rooterwifi + "btn-partager01.png", rooterwifi + "btn-partager02.png",
                 {.look = Look::PillButton,
                  .size = {150, 26},
                  .text = "Partager (QR code)",
                  .pictogram = "qrcode"});
    // This is a lone 16 × 16 badge with no pushed twin, drawn with the plus glyph.
    rows += {.path = rooterwifi + "add.png",
             .look = Look::MenuIcon,
             .size = {16, 16},
             .pictogram = "plus"};
    rows += {.path = rooterwifi + "partage.png",
             .look = Look::Window,
             .size = {360, 440},
             .text = "Partager le WiFi",
             .pictogram = "qrcode",
             .band = 40,
             .panels = {{{10, 48, 340, 340}}}};
    // This close button is a text pill reading "Fermer", unlike the glyph-only title buttons of
    // other windows.
    rows += pair(rooterwifi + "btn-fermer01.png", rooterwifi + "btn-fermer02.png",
                 {.look = Look::PillButton, .size = {100, 28}, .text = "Fermer"});
    return rows;
}

// Telephony window: a menu column on the left, pages of 450 x 400 on the right (toggles and
// save button above).
QList<Picture> telephony() {
    // After the main window come four page pictures with no band or title. Each holds paper panels
    // with a 4-pixel margin; for example, the directory page is 196 high and its panel 188 (4 +
    // 188 + 4).
    QList<Picture> rows = {
        {.path = telephonie + "telephonie.png",
         .look = Look::Window,
         .size = {620, 460},
         .text = "Téléphonie",
         .pictogram = "phone",
         .band = 40,
         .panels = {{{8, 50, 146, 400}, PanelStyle::Inset}}},
        {.path = telephonie + "gestionservices.png",
         .look = Look::Window,
         .size = {450, 400},
         .panels = {{{4, 4, 442, 392}, PanelStyle::Paper, "Vos services téléphoniques"}}},
        {.path = telephonie + "messagerie.png",
         .look = Look::Window,
         .size = {450, 400},
         .panels = {{{4, 4, 442, 206}, PanelStyle::Paper, "Vos messages"},
                    {{4, 216, 442, 180}, PanelStyle::Paper, "Notification des messages"}}},
        {.path = telephonie + "annuaireobx.png",
         .look = Look::Window,
         .size = {450, 196},
         .panels = {{{4, 4, 442, 188}, PanelStyle::Paper, "Recherche dans l'annuaire"}}},
        {.path = telephonie + "resultatrecherche.png",
         .look = Look::Window,
         .size = {450, 198},
         .panels = {{{4, 4, 442, 190}, PanelStyle::Paper, "Résultat"}}},
    };
    struct Page {
        const char* name;
        const char* label;
        const char* pictogram;
    };
    const Page pages[] = {{"btn-gestionservices", "Services", "phone"},
                          {"btn-messagerie", "Messagerie", "voicemail"},
                          {"btn-annuaire", "Annuaire", "book"}};
    // The three menu entries reuse the FeatureButton look at 134 × 37, which is narrower than the
    // main window's 159.
    for (const Page& page : pages) {
        const QString base = telephonie + QLatin1String(page.name);
        rows += pair(base + "01.png", base + "02.png",
                     {.look = Look::FeatureButton,
                      .size = {134, 37},
                      .text = QString::fromUtf8(page.label),
                      .pictogram = QLatin1String(page.pictogram)});
    }
    rows += pair(
        telephonie + "rechercher01.png", telephonie + "rechercher02.png",
        {.look = Look::PillButton, .size = {110, 26}, .text = "Rechercher", .pictogram = "search"});
    // This glyph-only pill has the same 29 × 12 size as the main window's arrow button.
    rows += pair(telephonie + "btn-conserver01.png", telephonie + "btn-conserver02.png",
                 {.look = Look::PillButton, .size = {29, 12}, .pictogram = "keep"});
    return rows;
}

// Speed test, bandwidth monitor and network information.
QList<Picture> tools() {
    // The speed-test window has two Paper panels around an inset groove 344 pixels wide, which is
    // 8 more than the 336-pixel progress bar row that follows.
    QList<Picture> rows = {
        {.path = testdebit + "testdebit.png",
         .look = Look::Window,
         .size = {420, 256},
         .text = "Test de débit",
         .pictogram = "gauge",
         .band = 40,
         .panels = {{{10, 46, 400, 52}},
                    {{38, 102, 344, 24}, PanelStyle::Inset},
                    {{10, 130, 400, 90}}}},
        {.path = testdebit + "progressbar.png",
         .look = Look::Bar,
         .size = {336, 16},
         .tone = Tone::Accent},
    };
    // The launch button reuses the gauge glyph of the window's own title.
    rows += pair(testdebit + "btn-lancer01.png", testdebit + "btn-lancer02.png",
                 {.look = Look::PillButton,
                  .size = {130, 26},
                  .text = "Lancer le test",
                  .pictogram = "gauge"});
    // The monitor has two inset grooves of 151 × 20 and two small paper panels beside them. The
    // arrow spots are Line texts centred on x 14, with tops at 33 and 59, one pixel under each
    // groove's top.
    rows += {.path = monitor + "monitor.png",
             .look = Look::Window,
             .size = {264, 86},
             .text = "Moniteur de débit",
             .band = 26,
             .panels = {{{26, 32, 151, 20}, PanelStyle::Inset},
                        {{26, 58, 151, 20}, PanelStyle::Inset},
                        {{178, 32, 80, 20}},
                        {{178, 58, 80, 20}}},
             .spots = {{{14, 33}, "↓", SpotStyle::Line}, {{14, 59}, "↑", SpotStyle::Line}}};
    // This is the download bar fill, 143 × 12, which is 8 narrower and 8 lower than its 151 × 20
    // groove. It is painted in the Brand tone.
    rows +=
        {.path = monitor + "down.png", .look = Look::Bar, .size = {143, 12}, .tone = Tone::Brand};
    // The upload bar has the download bar's size and takes the Accent tone, so the two read apart.
    rows +=
        {.path = monitor + "up.png", .look = Look::Bar, .size = {143, 12}, .tone = Tone::Accent};
    // The three panels stack with 6-pixel gaps: 46 + 136 = 182, then 188; 188 + 136 = 324, then
    // 330; 330 + 130 = 460, leaving 10 pixels above the 470 bottom.
    rows += {.path = network + "Infos-reseaux.png",
             .look = Look::Window,
             .size = {564, 470},
             .text = "Informations Réseaux Orvane",
             .pictogram = "info",
             .band = 40,
             .panels = {{{10, 46, 544, 136}, PanelStyle::Paper, "État du réseau Orvane"},
                        {{10, 188, 544, 136}, PanelStyle::Paper, "Nouveautés Orvane"},
                        {{10, 330, 544, 130}, PanelStyle::Paper, "Mises à jour Orvabox"}}};
    return rows;
}

// Notification pop-ups (181 x 116, the text browser at 6, 29, 169 x 81), the recent notices
// and the advertisement window (its browser at 18, 58, 400 x 400).
QList<Picture> notifications() {
    struct Popup {
        const char* name;
        const char* title;
        const char* pictogram;
        Tone tone;
    };
    const Popup popups[] = {
        {"team", "Kivano", "info", Tone::Brand},
        {"emails", "E-mails", "mail", Tone::Brand},
        {"orvabox", "Orvabox", "router", Tone::Accent},
        {"actuality", "Actualité Orvane", "globe", Tone::Accent},
        {"message", "Répondeur", "phone", Tone::Brand},
    };
    QList<Picture> rows;
    // Five pop-ups of 181 × 116 share one layout. The panel at (4, 27) of 173 × 85 leaves 4 pixels
    // to the right (4 + 173 + 4 = 181) and to the bottom (27 + 85 + 4 = 116).
    for (const Popup& p : popups)
        rows += {.path = notify + QLatin1String(p.name) + ".png",
                 .look = Look::Window,
                 .size = {181, 116},
                 .text = QString::fromUtf8(p.title),
                 .pictogram = QLatin1String(p.pictogram),
                 .tone = p.tone,
                 .band = 24,
                 .panels = {{{4, 27, 173, 85}}}};
    rows += {.path = notify + "recentes.png",
             .look = Look::Window,
             .size = {380, 440},
             .text = "Notifications récentes",
             .pictogram = "checklist",
             .band = 40,
             .panels = {{{10, 48, 360, 382}}}};
    // The panel is a 408 × 408 square with 14-pixel margins on the sides and bottom (14 + 408 + 14
    // = 436, 54 + 408 + 14 = 476), under a 50-pixel band.
    rows += {.path = annonce + "promova-400x400.png",
             .look = Look::Window,
             .size = {436, 476},
             .text = "Promova!",
             .pictogram = "info",
             .band = 50,
             .panels = {{{14, 54, 408, 408}}}};
    return rows;
}

QList<Picture> televisionWindow() {
    QList<Picture> rows = {
        {.path = television + "television.png",
         .look = Look::Window,
         .size = {560, 430},
         .text = "Télévision",
         .pictogram = "tv",
         .band = 40,
         .panels = {{{8, 46, 136, 376}, PanelStyle::Inset}, {{148, 46, 404, 376}}}}};
    // The eighteen entries become 36 rows. Two stems, btn-enregistrer and btn-supprimer, also
    // appear in the configuration window but under the television folder, so their paths differ.
    const PillRow buttons[] = {
        {"menu-chaines", {126, 36}, "Chaînes", "tv", Tone::Brand},
        {"menu-favoris", {126, 36}, "Favoris", "star", Tone::Brand},
        {"menu-programmer", {126, 36}, "Programmer", "plus", Tone::Brand},
        {"menu-programmes", {126, 36}, "Programmes", "checklist", Tone::Brand},
        {"menu-enregistrements", {126, 36}, "Enregistrés", "play", Tone::Brand},
        {"menu-options", {126, 36}, "Options", "sliders", Tone::Brand},
        {"btn-regarder", {120, 28}, "Regarder", "play", Tone::Brand},
        {"btn-enregistrer", {120, 28}, "Enregistrer", "record", Tone::Alert},
        {"btn-retirer", {120, 28}, "Retirer", "minus", Tone::Muted},
        {"btn-supprimer", {120, 28}, "Supprimer", "minus", Tone::Muted},
        {"btn-modifier", {120, 28}, "Modifier", "sliders", Tone::Brand},
        {"btn-lire", {120, 28}, "Lire", "play", Tone::Brand},
        {"btn-programmer", {120, 28}, "Programmer", "plus", Tone::Brand},
        {"btn-appliquer", {120, 28}, "Appliquer", "", Tone::Brand},
        {"btn-reessayer", {120, 28}, "Réessayer", "arrow", Tone::Brand},
        {"btn-fichier", {104, 28}, "Fichier", "", Tone::Brand},
        {"btn-parcourir", {104, 28}, "Parcourir", "search", Tone::Brand},
        {"btn-verifier", {104, 28}, "Vérifier", "", Tone::Brand},
    };
    rows += pillButtons(television, buttons);
    // The television toggle's pushed picture is "on.png", where the other folders' toggles use
    // "ok.png".
    rows += pair(television + "off.png", television + "on.png",
                 {.look = Look::Toggle, .size = {16, 16}});
    rows += {.path = television + "star.png",
             .look = Look::MenuIcon,
             .size = {24, 24},
             .pictogram = "star",
             .tone = Tone::Accent};
    // Row states of the schedules, reached as ":/television/<name>.png".
    const QPair<const char*, Tone> states[] = {
        {"rec", Tone::Alert}, {"stop", Tone::Muted}, {"pause", Tone::Brand}};
    // `glyphs` runs parallel to `states` by index, so entry i of each describes the same picture.
    const char* glyphs[] = {"record", "stop", "pause"};
    for (int i = 0; i < 3; ++i) {
        // For i = 0 the path is television + "rec.png", with the alias ":/television/rec.png".
        // resourcePrefix splits that alias into "/television" and "rec.png".
        const QString file = QLatin1String(states[i].first) + QStringLiteral(".png");
        rows += {.path = television + file,
                 .look = Look::MenuIcon,
                 .size = {24, 24},
                 .pictogram = QLatin1String(glyphs[i]),
                 .tone = states[i].second,
                 .aliases = {QStringLiteral(":/television/") + file}};
    }
    // Logos of the demo's channels by service number; files naming no channel get "nologo".
    const QPair<const char*, Tone> logos[] = {{"201", Tone::Brand},
                                              {"202", Tone::Accent},
                                              {"203", Tone::Alert},
                                              {"412", Tone::Accent},
                                              {"617", Tone::Brand}};
    // `names` runs parallel to `logos`. For example, i = 2 gives television + "logos/203.png" with
    // the text at index 2 and the Alert tone.
    const char* names[] = {"O1", "CH", "MI", "PS", "ML"};
    for (int i = 0; i < 5; ++i)
        rows += {.path = television + "logos/" + QLatin1String(logos[i].first) + ".png",
                 .look = Look::ChannelLogo,
                 .size = {41, 31},
                 .text = QLatin1String(names[i]),
                 .tone = logos[i].second};
    // This tile carries the tv glyph in place of a short name, with the Muted tone.
    rows += {.path = television + "logos/nologo.png",
             .look = Look::ChannelLogo,
             .size = {41, 31},
             .pictogram = "tv",
             .tone = Tone::Muted};
    return rows;
}

// E-mail window: the stored mailboxes, adding one, creating one; and the picture the browser
// shows while the webmail log-in page waits to post itself.
QList<Picture> emailWindow() {
    // The e-mail window's three paper panels stack with 6-pixel gaps and end at 392, 8 pixels
    // above the 400 bottom.
    QList<Picture> rows = {
        {.path = email + "email01.png",
         .look = Look::Window,
         .size = {420, 400},
         .text = "Gestion de vos e-mails",
         .pictogram = "mail",
         .band = 40,
         .panels = {{{10, 48, 400, 140}, PanelStyle::Paper, "Vos boîtes e-mail"},
                    {{10, 194, 400, 84}, PanelStyle::Paper, "Ajouter une boîte existante"},
                    {{10, 284, 400, 108}, PanelStyle::Paper, "Créer une nouvelle boîte"}}},
        {.path = email + "btn-goemail01.png",
         .look = Look::MenuIcon,
         .size = {16, 16},
         .pictogram = "globe"},
        {.path = email + "webmail.png",
         .look = Look::Window,
         .size = {360, 150},
         .text = "Kivano",
         .pictogram = "mail",
         .band = 40,
         .panels = {{{10, 48, 340, 92}, PanelStyle::Glass}},
         .spots = {{{180, 70}, "Chargement de votre boîte mail", SpotStyle::Line},
                   {{180, 96}, "Veuillez patienter...", SpotStyle::Note}}},
    };
    const PillRow buttons[] = {
        {"btn-ajouteremail", {96, 26}, "Ajouter", "plus", Tone::Brand},
        {"btn-creationemail", {96, 26}, "Créer", "mail", Tone::Brand},
    };
    rows += pillButtons(email, buttons);
    return rows;
}

} // namespace

// The table is a function-local static. It is built on the first call, with initialisation
// thread-safe since C++11, and every later call returns the same list. The order of the sums fixes
// the row order.
const QList<Picture>& pictureTable() {
    static const QList<Picture> table = mainWindow() + tray() + alertWindow() + accountPages() +
                                        configuration() + aboutWindow() + telephonyShared() +
                                        routerWindow() + telephony() + tools() + notifications() +
                                        televisionWindow() + emailWindow();
    return table;
}

// The search starts at index 2 to skip the ":/" opening, so it finds the slash that ends the
// prefix. For ":/boutons/Pictures/boutons/x.png" that slash is at 9, and mid(1, 8) gives
// "/boutons".
QString resourcePrefix(const QString& path) {
    const int slash = path.indexOf(QLatin1Char('/'), 2);
    return path.mid(1, slash - 1);
}

// This uses the same slash as resourcePrefix and keeps everything after it, so the example yields
// "Pictures/boutons/x.png". When no slash is found, indexOf gives -1 and mid(0) returns the whole
// path.
QString resourceFile(const QString& path) {
    const int slash = path.indexOf(QLatin1Char('/'), 2);
    return path.mid(slash + 1);
}

} // namespace artwork
