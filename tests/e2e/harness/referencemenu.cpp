/*
 * Builds a QMenu inside the test process from a list of entries, so that its layout and rendering
 * can be compared with the program's menu. entryRect gives each action's geometry, picture renders
 * the menu at its size hint, and difference scores two images by the share of unequal pixels.
 */
#include "referencemenu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace e2e {

ReferenceMenu::ReferenceMenu(const QList<Entry>& entries)
    : menu(std::make_unique<QMenu>()) {
    for (const Entry& entry : entries) {
        // An empty text makes a separator. A submenu gets one "-" action, so it is not empty.
        if (entry.text.isEmpty())
            menu->addSeparator();
        else if (entry.submenu)
            menu->addMenu(QIcon(entry.icon), entry.text)->addAction(QStringLiteral("-"));
        else
            menu->addAction(QIcon(entry.icon), entry.text);
    }
    // Applies the style and sizes the menu before any geometry or picture is asked for.
    menu->ensurePolished();
    menu->adjustSize();
}

ReferenceMenu::~ReferenceMenu() = default;

QSize ReferenceMenu::size() const {
    return menu->sizeHint();
}

QRect ReferenceMenu::entryRect(const QString& text) const {
    for (QAction* action : menu->actions()) {
        // The text is compared as given, mnemonic ampersands included, and the first matching
        // action wins.
        if (action->text() == text)
            return menu->actionGeometry(action);
    }
    return {};
}

QImage ReferenceMenu::picture() const {
    menu->resize(size());
    return menu->grab().toImage();
}

double ReferenceMenu::difference(const QImage& left, const QImage& right) {
    // Different sizes, or a null left image, give 1. Both images are converted to RGB32 so that
    // pixels compare in one format. Three differing pixels in a 10x10 picture give 0.03.
    if (left.size() != right.size() || left.isNull())
        return 1;
    const QImage first = left.convertToFormat(QImage::Format_RGB32);
    const QImage second = right.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            differing += a[x] != b[x];
    }
    return double(differing) / (double(first.width()) * first.height());
}

} // namespace e2e
