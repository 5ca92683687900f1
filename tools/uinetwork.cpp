/*
 * Fetches three bulletins from the maker's server when the window is built and shows each one in
 * its own pane. Each request is given a slot's name as text. Those slots take a file name and an
 * error flag, and they hand their pane and matching failure message to readBulletin. Links clicked
 * in any pane go to anchorClicked, which opens only browser links.
 */
#include "uinetwork.h"

#include "ui_uinetwork.h"

#include "bulletin.h"
#include "phttprequest.h"
#include "safetextbrowser.h"
#include "uialert.h"

#include <QDesktopServices>
#include <QFile>

namespace {

// One bulletin: its path, the name of the slot given to its request, and the alert text shown when
// it cannot be read.
struct Bulletin {
    const char* path; // relative to the maker's base
    const char* slot;
    const char* failure;
};

const Bulletin kNetworkState = {
    "icoreseauorvane/etatre.txt", "readNetwork",
    "Impossible de récupérer les informations de l'état du réseau Orvane auprès du serveur."};
const Bulletin kOrvaneNews = {
    "icoreseauorvane/nouvorvane.txt", "readOrvane",
    "Impossible de récupérer les informations des nouveautès Orvane auprès du serveur."};
const Bulletin kOrvaboxUpdates = {
    "icoreseauorvane/majobx.txt", "readOrvabox",
    "Impossible de récupérer les informations des mises à jour Orvabox auprès du serveur."};

} // namespace

QPointer<UINetwork> UINetwork::shared;

UINetwork::UINetwork(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UINetwork>()) {
    ui->setupUi(this);
    fixMacWidgets();
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
    for (SafeTextBrowser* pane : {ui->tbNetwork, ui->tbOrvane, ui->tbOrvabox}) {
        setWidgetTransparent(pane, backgroundPixmap(), true, QPalette::Base);
        connect(pane, &QTextBrowser::anchorClicked, this, &UINetwork::anchorClicked);
    }
    pHttpRequest* session = pHttpRequest::instance(parent);
    // All three requests are sent from the constructor. instance() builds the window only once, so
    // they are not repeated while it lives.
    for (const Bulletin& bulletin : {kNetworkState, kOrvaneNews, kOrvaboxUpdates})
        session->request(this, bulletin.slot,
                         QUrl(session->makerBase + QLatin1String(bulletin.path)),
                         QStringLiteral("GET"), ReplyKind::FileName);
}

UINetwork::~UINetwork() = default;

UINetwork* UINetwork::instance(QWidget* parent) {
    if (!shared)
        shared = new UINetwork(parent);
    return shared;
}

void UINetwork::readNetwork(const QString& fileName, bool error) {
    readBulletin(ui->tbNetwork, fileName, error, QString::fromUtf8(kNetworkState.failure));
}

void UINetwork::readOrvane(const QString& fileName, bool error) {
    readBulletin(ui->tbOrvane, fileName, error, QString::fromUtf8(kOrvaneNews.failure));
}

void UINetwork::readOrvabox(const QString& fileName, bool error) {
    readBulletin(ui->tbOrvabox, fileName, error, QString::fromUtf8(kOrvaboxUpdates.failure));
}

// Read as bytes, not in text mode: a carriage return before a line feed stays in the text.
void UINetwork::readBulletin(SafeTextBrowser* pane, const QString& fileName, bool error,
                             const QString& failure) {
    QFile file(fileName);
    // On an error or an unreadable file, the alert is shown and the pane keeps whatever it already
    // had.
    if (error || !file.open(QIODevice::ReadOnly)) {
        UIAlert::alert(nullptr, failure);
        return;
    }
    // At most kMaxBulletinSize bytes are read; anything past that is left out.
    pane->setNetworkHtml(bulletinHtml(file.read(kMaxBulletinSize)));
}

void UINetwork::anchorClicked(const QUrl& url) {
    // Links with any other scheme, file or javascript for example, are logged and dropped.
    if (!isBrowserLink(url)) {
        qWarning("Network information: link not opened: %s", qPrintable(url.toDisplayString()));
        return;
    }
    QDesktopServices::openUrl(url);
}
