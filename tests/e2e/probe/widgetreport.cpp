/*
 * Builds the JSON answer the probe sends. reportWindows walks the application's visible top-level
 * widgets, and reportWindow describes one window with each widget that belongs to it. reportWidget
 * adds what a widget displays, chosen by the first Qt class it matches. Rectangles are global
 * screen coordinates as [x, y, width, height], so the harness can compare them with what the X
 * server reports and click into them. Separate helpers flatten rich text, model rows, text links
 * and menu entries into strings with their places.
 */
#include "widgetreport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace probe {

namespace {

QJsonArray rectOf(const QRect& rect) {
    // For example, QRect(10, 20, 30, 40) becomes [10, 20, 30, 40].
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QJsonArray screenRect(const QWidget* widget) {
    // The origin is mapped through every parent to the screen and the widget's own size is kept. A
    // widget at (5, 7) in a window whose content starts at (100, 200) gives [105, 207, width,
    // height].
    return rectOf(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// A label's rich text is reported as the words it shows.
QString shownText(const QString& text, Qt::TextFormat format) {
    // AutoText counts as plain when Qt's heuristic finds no markup, so "Hello" comes back
    // unchanged. Anything else is parsed as HTML and flattened, so "<b>3</b> messages" gives "3
    // messages".
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Rows of a list, table or tree (the children of a tree's rows indented by two spaces), each
// row's columns joined by " | ".
void addRows(const QAbstractItemModel* model, const QModelIndex& parent, const QString& indent,
             QJsonArray& rows) {
    // The recursion shares `rows`, so the cap of 500 applies to all levels together; further rows
    // are dropped without a marker.
    constexpr int kMaxRows = 500;
    for (int row = 0; row < model->rowCount(parent) && rows.size() < kMaxRows; ++row) {
        QStringList columns;
        for (int column = 0; column < model->columnCount(parent); ++column)
            columns.append(model->index(row, column, parent).data(Qt::DisplayRole).toString());
        // A second-level row with columns "a" and "b" becomes "  a | b".
        rows.append(QString(indent + columns.join(QStringLiteral(" | "))));
        const QModelIndex child = model->index(row, 0, parent);
        // Children hang off column 0. Recursion stops once the indent reaches 8 characters, so
        // five levels are listed at most (indents 0, 2, 4, 6 and 8).
        if (model->hasChildren(child) && indent.size() < 8)
            addRows(model, child, indent + QStringLiteral("  "), rows);
    }
}

// Each link of a text view with the middle of its text on the screen.
QJsonArray anchorsOf(QTextEdit* edit) {
    QJsonArray anchors;
    const QTextDocument* document = edit->document();
    // Each anchor fragment is one entry, so a link split into differently formatted fragments is
    // reported once per fragment.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(edit->document());
            cursor.setPosition(fragment.position());
            // cursorRect gives, in viewport coordinates, the caret before the link's first
            // character and after its last, which bound the link horizontally.
            const QRect first = edit->cursorRect(cursor);
            cursor.setPosition(fragment.position() + fragment.length());
            QRect last = edit->cursorRect(cursor);
            // A caret before the link at x 10 then gives a span from x 10 to x 14, which lies on
            // the first line's part.
            if (last.top() != first.top()) // wrapped: the part on the first line
                last = first.translated(4, 0);
            // The span runs from the start caret's top-left to the end caret's left edge, at the
            // first line's bottom; it is mapped from the viewport to the screen below.
            const QRect span(first.topLeft(), QPoint(last.left(), first.bottom()));
            anchors.append(QJsonObject{
                {QStringLiteral("href"), fragment.charFormat().anchorHref()},
                {QStringLiteral("text"), fragment.text()},
                {QStringLiteral("rect"),
                 rectOf(QRect(edit->viewport()->mapToGlobal(span.topLeft()), span.size()))},
            });
        }
    }
    return anchors;
}

QJsonObject reportWidget(QWidget* widget) {
    // Every widget gets these five fields, and the branch below that matches its class adds at
    // most one set of content fields.
    QJsonObject report{
        {QStringLiteral("name"), widget->objectName()},
        {QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
        {QStringLiteral("visible"), widget->isVisible()},
        {QStringLiteral("enabled"), widget->isEnabled()},
        {QStringLiteral("rect"), screenRect(widget)},
    };
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
        report.insert(QStringLiteral("text"), shownText(label->text(), label->textFormat()));
    } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
        report.insert(QStringLiteral("text"), button->text());
        report.insert(QStringLiteral("checked"), button->isChecked());
    } else if (const auto* line = qobject_cast<QLineEdit*>(widget)) {
        report.insert(QStringLiteral("text"), line->text());
    } else if (const auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        report.insert(QStringLiteral("text"), spin->text());
    } else if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
        report.insert(QStringLiteral("text"), combo->currentText());
        QJsonArray items;
        // A combo box reports all its item texts, without the 500-row cap used for item views.
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        report.insert(QStringLiteral("rows"), items);
    } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        report.insert(QStringLiteral("text"), edit->toPlainText());
        report.insert(QStringLiteral("anchors"), anchorsOf(edit));
    } else if (const auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        QJsonArray rows;
        // A view without a model reports an empty array. Rows start at the view's root index, so a
        // view showing a subtree lists only that subtree.
        if (view->model())
            addRows(view->model(), view->rootIndex(), QString(), rows);
        report.insert(QStringLiteral("rows"), rows);
    } else if (const auto* stack = qobject_cast<QStackedWidget*>(widget)) {
        report.insert(QStringLiteral("current"), stack->currentIndex());
        if (stack->currentWidget())
            report.insert(QStringLiteral("page"), stack->currentWidget()->objectName());
    } else if (const auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        report.insert(QStringLiteral("current"), tabs->currentIndex());
        // With no tabs, the current index is -1 and the reported text is empty.
        report.insert(QStringLiteral("text"), tabs->tabText(tabs->currentIndex()));
    } else if (const auto* bar = qobject_cast<QProgressBar*>(widget)) {
        report.insert(QStringLiteral("text"), bar->text());
    }
    return report;
}

// The entries of a pop-up menu with their place on the screen (separators left out).
QJsonArray actionsOf(const QMenu* menu) {
    QJsonArray actions;
    for (QAction* action : menu->actions()) {
        // Hidden entries are skipped as well; disabled ones are kept.
        if (action->isSeparator() || !action->isVisible())
            continue;
        // actionGeometry is in the menu's coordinates; mapping it to the screen lets a click hit
        // the entry.
        const QRect place = menu->actionGeometry(action);
        actions.append(QJsonObject{
            {QStringLiteral("text"), action->text()},
            {QStringLiteral("submenu"), action->menu() != nullptr},
            {QStringLiteral("rect"),
             rectOf(QRect(menu->mapToGlobal(place.topLeft()), place.size()))},
        });
    }
    return actions;
}

} // namespace

QJsonObject reportWindow(QWidget* window) {
    QJsonArray widgets;
    // findChildren searches recursively, so nested widgets land in one flat list rather than a
    // tree.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->window() == window) // a window's own windows are reported on their own
            widgets.append(reportWidget(child));
    }
    QJsonObject report{
        {QStringLiteral("title"), window->windowTitle()},
        {QStringLiteral("name"), window->objectName()},
        {QStringLiteral("class"), QString::fromLatin1(window->metaObject()->className())},
        {QStringLiteral("active"), window->isActiveWindow()},
        {QStringLiteral("minimised"), window->isMinimized()},
        {QStringLiteral("rect"), screenRect(window)},
        {QStringLiteral("toolTip"), window->toolTip()},
        {QStringLiteral("widgets"), widgets},
    };
    // A menu is known by its title ("E-mails" for a submenu); it has entries, not widgets.
    if (const auto* menu = qobject_cast<QMenu*>(window)) {
        // Only an empty window title is replaced; the menu title is the text shown for the menu's
        // own action.
        if (window->windowTitle().isEmpty())
            report.insert(QStringLiteral("title"), menu->title());
        report.insert(QStringLiteral("actions"), actionsOf(menu));
    }
    return report;
}

QJsonArray reportWindows() {
    QJsonArray windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden top-level widgets are skipped, so dialogs that are closed but still exist are not
        // reported.
        if (window->isVisible())
            windows.append(reportWindow(window));
    }
    return windows;
}

} // namespace probe
