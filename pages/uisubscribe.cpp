/*
 * Builds the window that lists a new line's activation steps. Once built, the login result reaches
 * readLogin. On success, loginSucceeded requests the console's tracking page. Its reply comes to
 * readSubscribe, which turns each extracted line into a row of picture and text added below the
 * rows before it, with the current step in bold red. A link clicked in a row comes to
 * linkActivated, which either opens the shared line-characteristics window or hands a web address
 * to the browser.
 */
#include "uisubscribe.h"

#include "ui_uisubscribe.h"

#include "options.h"
#include "pagetext.h"
#include "pagewindow.h"
#include "subscribeextract.h"
#include "uilinefeature.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

UISubscribe::UISubscribe(QWidget* parent)
    : ConsoleWindow(parent)
    , ui(std::make_unique<Ui::UISubscribe>()) {
    setupForm(*ui);
    ui->vlLayout->setAlignment(Qt::AlignTop); // rows stack from the top, however few
}

UISubscribe::~UISubscribe() = default;

UISubscribe* UISubscribe::instance(QWidget* parent) {
    return sharedInstance<UISubscribe>(parent);
}

void UISubscribe::readLogin(QSettings*, bool error) {
    loginFinished(error);
}

void UISubscribe::loginSucceeded() {
    // The reply's handler is named by the string "readSubscribe", so renaming that slot means
    // changing this string as well.
    requestPage(QStringLiteral("suivi/suivi.pl"), "readSubscribe");
}

void UISubscribe::addLine(const QString& text, const QString& pixmap, Qt::GlobalColor color) {
    auto* pictureLabel = new QLabel;
    if (!pixmap.isEmpty())
        pictureLabel->setPixmap(picture(pixmap));
    pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Maximum keeps the picture column as narrow as its picture and leaves the rest of the width
    // to the text.
    pictureLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    auto* textLabel = new QLabel;
    textLabel->setTextFormat(Qt::RichText);
    textLabel->setWordWrap(true);
    textLabel->setText(linkedText(text)); // the page's text and links, nothing else of it
    // Without a picture the text is centred across the row; beside a picture it keeps to the left.
    textLabel->setAlignment(pixmap.isEmpty() ? Qt::AlignTop | Qt::AlignHCenter
                                             : Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = textLabel->palette();
    palette.setColor(textLabel->foregroundRole(), color);
    textLabel->setPalette(palette);
    QFont font = textLabel->font();
    // Red is the colour readSubscribe gives the current step, so that row is made bold as well.
    if (color == Qt::red)
        font.setBold(true);
    textLabel->setFont(font);
    connect(textLabel, &QLabel::linkActivated, this, &UISubscribe::linkActivated);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(pictureLabel);
    row->addWidget(textLabel);
    ui->vlLayout->addLayout(row);
}

void UISubscribe::addLine(const QString& text, const QString& pixmap) {
    addLine(text, pixmap, Qt::black);
}

void UISubscribe::addLine(const QString& text) {
    addLine(text, QString(), Qt::black);
}

void UISubscribe::readSubscribe(const QByteArray& buffer, bool error) {
    if (error) {
        alertUser(QStringLiteral("Impossible de telecharger le fichier suivi.pl"));
        return;
    }
    const QList<SubscribeLine> lines = extractSubscribeLines(buffer);
    for (const SubscribeLine& line : lines)
        addLine(line.text, line.picture, line.current ? Qt::red : Qt::black);
    fixMacWidgets();
}

void UISubscribe::linkActivated(const QString& url) {
    // Any link naming the line-characteristics script opens that window, shared and without a
    // parent, instead of the browser.
    if (url.contains(QLatin1String("suivi_techgrrr.pl"))) {
        UILineFeature::instance(nullptr)->show();
        return;
    }
    const QUrl target = trackingLinkTarget(session()->consoleBase, url);
    if (target.isEmpty()) {
        qWarning("Link not opened (only web addresses are): %s", qPrintable(url));
        return;
    }
    openUrl(target.toString());
}
