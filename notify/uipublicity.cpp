/*
 * Shows an advertisement page in a frameless dialog. One shared window, sized from a "WxH" mode,
 * loads a page over HTTP, downloads every picture it names into temporary files, and shows the
 * page with those pictures substituted. Downloads go through the shared session with no receiver,
 * so pictureFinished matches replies by request id through the downloads connection, and
 * pixmapsDone renders once the last reply is back. A wait cursor is pushed once while loading and
 * popped when the page shows, fails or the window goes. dropPictures stops tracking downloads and
 * deletes the files whenever a page is replaced or the window closes.
 */
#include "uipublicity.h"

#include "advertisementpage.h"
#include "kvlabel.h"
#include "phttprequest.h"
#include "safetextbrowser.h"
#include "ui_uipublicity.h"
#include "uialert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryFile>

namespace {

// No advertisement page or picture comes near these sizes.
constexpr qint64 kMaxPictureSize = 8 * 1024 * 1024;

// Only these schemes are handed to the desktop; any other link produces an alert.
bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the size falls back to 1024x768.
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

} // namespace

UIPublicity* UIPublicity::instance(const QString& mode, const QUrl& page, QWidget* parent) {
    static QPointer<UIPublicity> window;
    // One window while it lives; each call, whether it creates or reuses the window, resets the
    // size and loads the page again.
    if (!window)
        window = new UIPublicity(parent);
    window->setMode(mode);
    window->openUrl(page);
    return window;
}

UIPublicity::UIPublicity(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::UIPublicity>()) {
    ui->setupUi(this);
    fixMacWidgets();
    connect(ui->kvClose, qOverload<>(&kvLabel::clicked), this, &UIPublicity::reject);
    connect(ui->tbSource, &QTextBrowser::anchorClicked, this,
            &UIPublicity::on_tbSource_anchorClicked);
}

UIPublicity::~UIPublicity() {
    // Destroying the window mid-load still pops the override cursor and removes the temporary
    // pictures.
    restoreCursor();
    dropPictures();
}

QStringList UIPublicity::pictureFiles() const {
    QStringList files;
    for (const QTemporaryFile* file : images)
        files.append(file->fileName());
    return files;
}

// The pictures go with the window, and so does the wait cursor of a page still loading.
void UIPublicity::reject() {
    restoreCursor();
    dropPictures();
    kvDialog::reject();
}

void UIPublicity::dropPictures() {
    // Disconnecting first means a picture still in flight is ignored. qDeleteAll removes the
    // temporary files, since a QTemporaryFile deletes its file when destroyed.
    disconnect(downloads);
    pendingImages.clear();
    qDeleteAll(images);
    images.clear();
}

void UIPublicity::restoreCursor() {
    // waitCursor pairs each set with one restore; QApplication stacks override cursors, so an
    // extra restore would pop a cursor pushed elsewhere.
    if (!waitCursor)
        return;
    waitCursor = false;
    QApplication::restoreOverrideCursor();
}

void UIPublicity::on_tbSource_anchorClicked(const QUrl& url) {
    if (isWebLink(url) && QDesktopServices::openUrl(url))
        return;
    UIAlert::alert(
        this,
        QStringLiteral("Impossible d'ouvrir cette url: %1").arg(url.toString().toHtmlEscaped()));
}

// "400x400": the window picture of that format and a browser of that size, kept on screen.
void UIPublicity::setMode(const QString& mode) {
    static const QRegularExpression format(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = format.match(mode.trimmed());
    const QSize screen = screenSize();
    // Without a match the captures are empty and give 0. For example, "400x400" on a 1024x768
    // screen gives 400x400, while "2000x2000" gives 988x692.
    const int width = qBound(0, match.captured(1).toInt(), qMax(0, screen.width() - 36));
    const int height = qBound(0, match.captured(2).toInt(), qMax(0, screen.height() - 76));
    if (match.hasMatch())
        setBackgroundPixmap(picture(
            QStringLiteral(":/annonce/Pictures/annonce/promova-%1.png").arg(mode.trimmed())));
    else
        setBackgroundPixmap(QPixmap());
    // When there is no picture, the window is sized around the browser with an 18-pixel margin;
    // with a picture, it is not resized here.
    if (backgroundPixmap().isNull())
        resize(ui->tbSource->x() + width + 18, ui->tbSource->y() + height + 18);
    ui->tbSource->resize(width, height);
    // Keeps the close label 4 px from the top-right corner, whichever way the width was set.
    ui->kvClose->move(this->width() - ui->kvClose->width() - 4, 4);
}

void UIPublicity::openUrl(const QUrl& address) {
    // Guarded, so repeated openUrl calls push only one cursor.
    if (!waitCursor) {
        waitCursor = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The previous page's pictures are dropped before the new request.
    dropPictures();
    pageAddress = address;
    pHttpRequest::instance(parentWidget())
        ->request(this, "readPage", address, QStringLiteral("GET"), ReplyKind::Bytes);
}

void UIPublicity::readPage(const QByteArray& bytes, bool error) {
    // An empty page counts as a failure: the cursor is popped, an alert goes to the parent and the
    // window closes.
    if (error || bytes.isEmpty()) {
        restoreCursor();
        UIAlert::alert(parentWidget(), QStringLiteral("Impossible d'ouvrir la source."));
        close();
        return;
    }
    page = bytes;
    const AdvertisementPage read = readAdvertisementPage(bytes);
    pageText = read.html;
    tags = read.imageTags;

    pHttpRequest* session = pHttpRequest::instance(parentWidget());
    // Connected before any request is sent, so no reply can finish before it is listened for.
    downloads =
        connect(session, &pHttpRequest::customRequestFinished, this, &UIPublicity::pictureFinished);
    for (const QString& src : read.pictures) {
        const QUrl address = pageAddress.resolved(QUrl(src, QUrl::TolerantMode));
        // Sources are resolved against the page address; invalid results and local files are
        // skipped.
        if (!address.isValid() || address.isLocalFile())
            continue;
        const int id =
            session->request(nullptr, nullptr, address, QStringLiteral("GET"), ReplyKind::Bytes);
        pendingImages.insert(id, src);
    }
    // With nothing to download, the page is shown at once.
    if (pendingImages.isEmpty())
        pixmapsDone(false);
}

void UIPublicity::pictureFinished(int id, bool error, QIODevice* device) {
    const auto pending = pendingImages.constFind(id);
    // The session also carries other requests; ids not in pendingImages are ignored.
    if (pending == pendingImages.constEnd())
        return;
    const QString src = *pending;
    pendingImages.erase(pending);
    // Only a non-empty reply of at most 8 MiB is kept; any other counts as done but gets no file.
    if (!error && device && device->size() > 0 && device->size() <= kMaxPictureSize) {
        auto* file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/KivanoImagesXXXXXX.") +
                                        pictureSuffix(src));
        // A file that cannot be opened, written or flushed is deleted, which leaves that picture
        // out.
        if (file->open() && file->write(device->readAll()) > 0 && file->flush())
            images.insert(src, file);
        else
            delete file;
    }
    // The last reply, good or bad, triggers the rendering.
    if (pendingImages.isEmpty())
        pixmapsDone(false);
}

void UIPublicity::pixmapsDone(bool error) {
    Q_UNUSED(error);
    disconnect(downloads);
    QHash<QString, QString> files;
    for (auto image = images.cbegin(); image != images.cend(); ++image) {
        files.insert(image.key(), image.value()->fileName());
        // Each temporary file is allowed in the browser's document, so the page can load it.
        ui->tbSource->safeDocument()->allowFile(image.value()->fileName());
    }
    const QString shown = withLocalPictures(pageText, files);
    // page now holds the HTML as shown, with the local picture names.
    page = shown.toUtf8();
    ui->tbSource->setNetworkHtml(shown);
    restoreCursor();
}

void UIPublicity::hideEvent(QHideEvent* event) {
    kvDialog::hideEvent(event);
    // hidden is emitted however the window was hidden: rejected, closed after a failure, or hidden
    // by a caller.
    emit hidden();
}
