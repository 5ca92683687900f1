/*
 * A scrolling table of row widgets used for the router window's port, range and lease tables.
 * setKind rebuilds the caption bar and ten fresh rows for one kind. After that, rows grow through
 * their add buttons or setRows, and shrink through their remove buttons, but never below one. The
 * table is read back either as field lists for every row (rowFields) or as '|'-joined texts of the
 * valid rows only (datas), which setDatas splits again. setIp3 pushes the third octet to every
 * row, and each new row copies it from the first row.
 */
#include "uirooterwidget.h"

#include "rooterrows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kFreshRows = 10;

} // namespace

UIRooterWidget::UIRooterWidget(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The captions sit in this layout above the scroll area, so they stay in place while the rows
    // scroll.
    hlayout = new QHBoxLayout;
    hlayout->setObjectName(QStringLiteral("hlayout"));
    hlayout->setContentsMargins(5, 0, 5, 0);
    layout->addLayout(hlayout);

    saArea = new QScrollArea(this);
    saArea->setObjectName(QStringLiteral("saArea"));
    saArea->setWidgetResizable(true);
    saArea->setFrameShape(QFrame::NoFrame);
    wContents = new QWidget;
    wContents->setObjectName(QStringLiteral("wContents"));
    rowsLayout = new QVBoxLayout(wContents);
    rowsLayout->setContentsMargins(5, 5, 5, 5);
    rowsLayout->setSpacing(3);
    // The stretch stays last so the rows pack at the top; addLine inserts each row before it.
    rowsLayout->addStretch();
    saArea->setWidget(wContents);
    // The page's picture shows through: neither the area nor its rows paint a ground of their own.
    saArea->viewport()->setAutoFillBackground(false);
    wContents->setAutoFillBackground(false);
    layout->addWidget(saArea, 1);
}

void UIRooterWidget::setKind(int kind) {
    // Clearing first means a second setKind never doubles captions or rows. tableKind must be set
    // before addLine, which creates rows of that kind.
    clearTable();
    tableKind = kind;
    switch (kind) {
    case 0:
        addCaption(QStringLiteral("Port"), 65);
        addCaption(QStringLiteral("Protocole"), 75);
        addCaption(QStringLiteral("Destination"), 140);
        addCaption(QStringLiteral("Port"), -1, 30);
        break;
    case 1:
        addCaption(QStringLiteral("Début"), 65);
        addCaption(QStringLiteral("Fin"), 75);
        addCaption(QStringLiteral("Protocole"), 73);
        addCaption(QStringLiteral("Destination"), -1, 45);
        break;
    case 2:
        addCaption(QStringLiteral("IP"), 145);
        addCaption(QStringLiteral("Adresse MAC"), -1, 85);
        break;
    default:
        break;
    }
    for (int i = 0; i < kFreshRows; ++i)
        addLine();
    updateButtonsVisibility();
}

void UIRooterWidget::clearTable() {
    qDeleteAll(captions);
    captions.clear();
    // These rows are deleted at once, whereas removeRow defers deletion.
    for (AbstractRooterWidget* row : std::as_const(rowWidgets)) {
        rowsLayout->removeWidget(row);
        delete row;
    }
    rowWidgets.clear();
}

// A caption of fixed width, or (width -1) the last one, which takes the rest after an indent.
void UIRooterWidget::addCaption(const QString& text, int width, int indent) {
    auto* caption = new QLabel(text, this);
    caption->setAlignment(Qt::AlignCenter);
    if (width >= 0) {
        caption->setFixedWidth(width);
    } else {
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setIndent(indent);
    }
    hlayout->addWidget(caption, width >= 0 ? 0 : 1);
    captions.append(caption);
}

QStringList UIRooterWidget::datas() const {
    QStringList texts;
    for (const AbstractRooterWidget* row : rowWidgets) {
        // Only rows that pass isValid are joined, so the list can be shorter than the table.
        // rowFields keeps every row, blank ones included.
        if (row->isValid())
            texts.append(joinRow(row->datas()));
    }
    return texts;
}

QList<QStringList> UIRooterWidget::rowFields() const {
    QList<QStringList> fields;
    for (const AbstractRooterWidget* row : rowWidgets)
        fields.append(row->datas());
    return fields;
}

QString UIRooterWidget::joinRow(const QStringList& fields) {
    // For example, {"80", "2", "10", "8080"} becomes "80|2|10|8080".
    return fields.join(QLatin1Char('|'));
}

QStringList UIRooterWidget::splitRow(const QString& text) {
    // KeepEmptyParts keeps the field positions: "80||10|" gives four fields, the second and fourth
    // empty.
    return text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

void UIRooterWidget::setIp3(const QString& value) {
    for (AbstractRooterWidget* row : std::as_const(rowWidgets))
        row->setIp(value, 3);
}

void UIRooterWidget::setDatas(const QStringList& list) {
    QList<QStringList> rows;
    for (const QString& text : list)
        rows.append(splitRow(text));
    setRows(rows);
}

void UIRooterWidget::setRows(const QList<QStringList>& rows) {
    // Only tables of kind 0 to 2 grow. Given twelve rows, a ten-row table first gains two rows.
    while (rowWidgets.size() < rows.size() && tableKind >= 0 && tableKind <= 2)
        addLine();
    for (int i = 0; i < rowWidgets.size(); ++i) {
        // Rows beyond the list are emptied, never removed.
        rowWidgets.at(i)->setDatas(rows.value(i));
    }
}

QString UIRooterWidget::ip3() const {
    // An empty table yields an empty octet. Otherwise the first row's octet is returned, which
    // setIp3 keeps equal across all rows.
    return rowWidgets.isEmpty() ? QString() : rowWidgets.first()->ip(3);
}

void UIRooterWidget::updateButtonsVisibility() {
    const int count = rowWidgets.size();
    for (int i = 0; i < count; ++i) {
        // With three rows, every row shows its remove button and only the third shows its add
        // button. With a single row, its remove button is hidden.
        rowWidgets.at(i)->setRemoveLineVisible(count > 1);
        rowWidgets.at(i)->setAddLineVisible(i == count - 1);
    }
}

void UIRooterWidget::addLine() {
    AbstractRooterWidget* row = createRooterRow(tableKind, wContents);
    if (!row)
        return;
    // The new row copies the table's octet. The first row of an empty table gets an empty one.
    row->setIp(ip3(), 3);
    rowsLayout->insertWidget(rowWidgets.size(), row); // before the closing stretch
    rowWidgets.append(row);
    connect(row, &AbstractRooterWidget::addLineRequested, this, &UIRooterWidget::addLine);
    connect(row, &AbstractRooterWidget::removeLineRequested, this, &UIRooterWidget::removeLine);
    updateButtonsVisibility();
}

void UIRooterWidget::removeLine() {
    // sender() is the row that emitted removeLineRequested. When the sender is not a row,
    // qobject_cast yields null, which removeRow ignores.
    removeRow(qobject_cast<AbstractRooterWidget*>(sender()));
}

void UIRooterWidget::removeRow(AbstractRooterWidget* row) {
    // The last row stays: a table never empties itself.
    if (!row || !rowWidgets.contains(row) || rowWidgets.size() < 2)
        return;
    rowWidgets.removeOne(row);
    rowsLayout->removeWidget(row);
    // Hiding the row takes it off screen at once, while the deferred deletion waits.
    row->hide();
    // The row's own button is still delivering the click that got us here.
    row->deleteLater();
    updateButtonsVisibility();
}
