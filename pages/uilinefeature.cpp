/*
 * Runs the line characteristics window: it picks a background from the identity's connexion kind,
 * requests the line-tracking page once login succeeds, and on reply fills its labels from
 * lineFeatureView and adds one list row per measure. Column widths and scroll bars are set on each
 * show, when the list has its real width.
 */
#include "uilinefeature.h"

#include "ui_uilinefeature.h"

#include "accounts.h"
#include "lineextract.h"
#include "pageviews.h"
#include "pagewindow.h"
#include "plaintext.h"

#include <QScrollBar>

UILineFeature::UILineFeature(QWidget* parent)
    : ConsoleWindow(parent)
    , ui(std::make_unique<Ui::UILineFeature>()) {
    setupForm(*ui);
    // Connexion 0 gives DialogMode1's picture and 1 to 3 DialogMode0's; any other value calls no
    // changeMode.
    switch (currentIdentity().connexion) {
    case 0:
        changeMode(DialogMode1);
        break;
    case 1:
    case 2:
    case 3:
        changeMode(DialogMode0);
        break;
    default:
        break; // the form's own picture stays
    }
}

UILineFeature::~UILineFeature() = default;

UILineFeature* UILineFeature::instance(QWidget* parent) {
    return sharedInstance<UILineFeature>(parent);
}

void UILineFeature::changeMode(DialogMode mode) {
    // A mode other than these two keeps the current background, but the close button and the
    // list's transparency are still redone.
    if (mode == DialogMode0)
        setBackgroundPixmap(
            picture(":/caracteristiques/Pictures/caracteristiques/caracteristiques01.png"));
    else if (mode == DialogMode1)
        setBackgroundPixmap(
            picture(":/caracteristiques/Pictures/caracteristiques/caracteristiques02.png"));
    ui->kvClose->move(width() - ui->kvClose->width() - 5, 4);
    setWidgetTransparent(ui->twLineFeature, backgroundPixmap(), true, QPalette::Base);
}

void UILineFeature::showEvent(QShowEvent* event) {
    kvDialog::showEvent(event);
    QTreeWidget* list = ui->twLineFeature;
    list->setHeaderHidden(true);
    list->setColumnWidth(0, 120);
    // The width left after the first 120 pixels is split in two: for a 301-pixel list the middle
    // gets 90 and the value column 91, so the three columns fill the list exactly.
    const int middle = (list->width() - 120) / 2;
    list->setColumnWidth(1, middle);
    list->setColumnWidth(2, list->width() - 120 - middle);
    // Scroll bars are off in both directions, so a row too long or too many rows are cut off
    // rather than scrolled.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void UILineFeature::readLogin(QSettings*, bool error) {
    loginFinished(error);
}

void UILineFeature::loginSucceeded() {
    requestPage(QStringLiteral("suivi/suivi_techgrrr.pl"), "readLineFeature");
}

void UILineFeature::readLineFeature(const QByteArray& buffer, bool error) {
    if (error) {
        alertUser(QStringLiteral("Impossible de telecharger le fichier suivi_techgrrr.pl"));
        // On error the labels and list keep whatever they showed before.
        return;
    }
    showLineFeatures(extractLineFeatures(buffer));
}

void UILineFeature::showLineFeatures(const LineFeatures& line) {
    // Labels come from the view, while list rows are built here from the measures, because only
    // these carry the tooltip.
    applyLabelTexts(this, lineFeatureView(line));
    const Qt::Alignment valueAlignment = Qt::AlignRight | Qt::AlignVCenter;
    for (const LineMeasure& measure : line.measures) {
        auto* item = new QTreeWidgetItem(ui->twLineFeature);
        item->setText(0, measure.name);
        item->setToolTip(0, plainToolTip(measure.tooltip));
        item->setText(1, measure.middle);
        item->setText(2, measure.value);
        item->setTextAlignment(1, valueAlignment);
        item->setTextAlignment(2, valueAlignment);
    }
}
