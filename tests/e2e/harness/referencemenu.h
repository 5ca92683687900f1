#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;

namespace e2e {

// A pop-up menu rebuilt in the test program with the entries, icons and style the program uses:
// it tells where each entry lies in the program's menu on screen, and what that menu must look
// like, entry by entry.
class ReferenceMenu {
public:
    struct Entry {
        QString text; // empty for a separator
        QString icon; // resource path
        bool submenu = false;
    };

    explicit ReferenceMenu(const QList<Entry>& entries);
    ~ReferenceMenu();

    QSize size() const;
    // The entry's rectangle in the menu's own coordinates; null if there is no such entry.
    QRect entryRect(const QString& text) const;
    QImage picture() const;

    // The share of pixels that differ between two pictures of the same size (1 when the sizes
    // differ).
    static double difference(const QImage& left, const QImage& right);

private:
    std::unique_ptr<QMenu> menu;
};

} // namespace e2e
