/*
 * Shows the saved notice history in one frameless window and sends clicks on its links back to the
 * notice they came from. refresh reloads the history and rebuilds the browser's text, with a bold
 * French date above each notice. It also records each notice's kind in kinds at that notice's
 * index. listedContent rewrites every link of a notice into a kivano-notice link: the path holds
 * that index and the fragment holds the original address. On a click, readListLink undoes this and
 * the kind at that index decides how Notify opens the link, so kinds and the links must come from
 * the same refresh.
 */
#include "uirecentnotifications.h"

#include "kvlabel.h"
#include "notificationhistory.h"
#include "notify.h"
#include "safetextbrowser.h"

#include <QLocale>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

// Marks a link as rewritten by listLink; readListLink rejects every other scheme, so such clicks
// are ignored.
constexpr char kListScheme[] = "kivano-notice";

// The notice's content with every link turned into a list link carrying the notice's index.
QTextDocumentFragment listedContent(int index, const QString& html) {
    // The notice is parsed into a scratch document so its anchors can be rewritten before the
    // whole document is copied into the list.
    SafeTextDocument content;
    content.setNetworkHtml(html);
    for (QTextBlock block = content.begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            QTextCharFormat format = fragment.charFormat();
            // Only fragments carrying a non-empty href are rewritten; plain text and empty anchors
            // keep their format.
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            format.setAnchorHref(UIRecentNotifications::listLink(
                                     index, QUrl(format.anchorHref(), QUrl::TolerantMode))
                                     .toString(QUrl::FullyEncoded));
            // Applying the changed format over exactly the fragment's span replaces the href and
            // keeps the fragment's other character properties.
            QTextCursor cursor(&content);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return QTextDocumentFragment(&content);
}

} // namespace

// The QPointer resets to null if the window is destroyed, so a later call builds a new one; parent
// is used only at that creation, and every call refreshes the content.
UIRecentNotifications* UIRecentNotifications::instance(QWidget* parent) {
    static QPointer<UIRecentNotifications> window;
    if (!window)
        window = new UIRecentNotifications(parent);
    window->refresh();
    return window;
}

UIRecentNotifications::UIRecentNotifications(QWidget* parent)
    : kvDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , tbNotifications(new SafeTextBrowser(this))
    , kvClose(new kvLabel(this)) {
    setObjectName(QStringLiteral("UIRecentNotifications"));
    setWindowTitle(QStringLiteral("Notifications récentes"));
    setBackgroundPixmap(picture(":/notify/Pictures/notify/recentes.png"));
    tbNotifications->setObjectName(QStringLiteral("tbNotifications"));
    tbNotifications->setGeometry(14, 52, 352, 374);
    tbNotifications->setFrameShape(QFrame::NoFrame);
    tbNotifications->setFocusPolicy(Qt::NoFocus);
    kvClose->setObjectName(QStringLiteral("kvClose"));
    kvClose->setButtonNormalPixmap(picture(":/boutons/Pictures/boutons/btn-fermer01.png"));
    kvClose->setButtonPushedPixmap(picture(":/boutons/Pictures/boutons/btn-fermer02.png"));
    // The close button sits 12 pixels in from the top-right corner, leaving 16 pixels for its
    // width, measured from the dialog's width at this point.
    kvClose->move(width() - 16 - 12, 12);
    kvClose->setCursor(Qt::PointingHandCursor);
    connect(kvClose, qOverload<>(&kvLabel::clicked), this, &QDialog::reject);
    connect(tbNotifications, &QTextBrowser::anchorClicked, this,
            &UIRecentNotifications::on_tbNotifications_anchorClicked);
}

// kinds is cleared together with the browser so link indices always match the notices shown.
void UIRecentNotifications::refresh() {
    const QList<PastNotification> notices = NotificationHistory::load();
    kinds.clear();
    tbNotifications->clear();
    QTextCursor cursor(tbNotifications->document());
    // With no history, only a message is shown and kinds stays empty, so any click is ignored.
    if (notices.isEmpty()) {
        cursor.insertText(QStringLiteral("Aucune notification reçue pour le moment."));
        return;
    }
    QTextCharFormat dateFormat;
    dateFormat.setFontWeight(QFont::Bold);
    const QLocale french(QLocale::French, QLocale::France);
    // index is both the notice's position in kinds and the number its links carry.
    for (int index = 0; index < notices.size(); ++index) {
        const PastNotification& notice = notices.at(index);
        kinds.append(notice.kind);
        // Only notices after the first open a new block, so the text starts without an empty line.
        if (index > 0)
            cursor.insertBlock();
        cursor.insertText(french.toString(notice.date, QStringLiteral("dddd d MMMM yyyy, HH:mm")),
                          dateFormat);
        cursor.insertBlock();
        cursor.insertFragment(listedContent(index, notice.html));
        // The trailing empty block separates this notice from the next date.
        cursor.insertBlock();
    }
    tbNotifications->moveCursor(QTextCursor::Start);
}

QUrl UIRecentNotifications::listLink(int index, const QUrl& link) {
    QUrl listed;
    listed.setScheme(QLatin1String(kListScheme));
    listed.setPath(QString::number(index));
    // The encoded link is stored in decoded mode, so readListLink's fully decoded read gives back
    // the same encoded text.
    listed.setFragment(QString::fromLatin1(link.toEncoded()), QUrl::DecodedMode);
    return listed;
}

bool UIRecentNotifications::readListLink(const QUrl& listed, int* index, QUrl* link) {
    if (listed.scheme() != QLatin1String(kListScheme))
        return false;
    // index and link are written even when the path is not a number; the result only reports
    // whether it parsed.
    bool number = false;
    *index = listed.path().toInt(&number);
    *link = QUrl::fromEncoded(listed.fragment(QUrl::FullyDecoded).toLatin1(), QUrl::TolerantMode);
    return number;
}

void UIRecentNotifications::on_tbNotifications_anchorClicked(const QUrl& url) {
    int index = -1;
    QUrl link;
    // Links not made by listLink, or whose index is outside the current kinds, are not opened.
    if (!readListLink(url, &index, &link) || index < 0 || index >= kinds.size())
        return;
    Notify::instance()->openLink(kinds.at(index), link);
}
