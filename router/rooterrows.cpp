/*
 * Builds the three kinds of router table row as horizontal strips of widgets. The base class makes
 * the shared pieces: four address octets of which only the last is editable, port spin boxes, a
 * udp/tcp list, and two hidden buttons whose clicks become addLineRequested and
 * removeLineRequested. Each subclass lays these out in its own order and maps them to and from its
 * field list, so its datas(), fieldWidget() and setDatas() must use the same field order.
 * isValid() and isBlank() pass kind() and datas() to rowfields, and createRooterRow picks the
 * subclass by kind number.
 */
#include "rooterrows.h"

#include "kvdialog.h"
#include "kvlabel.h"
#include "rowfields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace {

constexpr int kOctetWidth = 30;
constexpr int kPortWidth = 65;

const QString kRemovePicture = QStringLiteral(":/telephonie/Pictures/telephonie/off.png");
const QString kAddPicture = QStringLiteral(":/rooterwifi/Pictures/rooterwifi/add.png");

// The normal and pushed pictures are the same, so the button keeps its look when pressed.
kvLabel* rowButton(QWidget* parent, const QString& name, const QString& picture,
                   const QString& tip) {
    auto* button = new kvLabel(parent);
    button->setObjectName(name);
    button->setButtonNormalPixmap(kvDialog::picture(picture));
    button->setButtonPushedPixmap(kvDialog::picture(picture));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Stored protocol numbers are one above the list index, 1 for udp and 2 for tcp; "0" or a
// non-number gives index -1, which leaves nothing selected.
void setProtocol(QComboBox* list, const QString& field) {
    list->setCurrentIndex(field.toInt() - 1);
}

// With nothing selected the index is -1, so the field reads "0", which routerchecks treats as a
// missing protocol.
QString protocolField(const QComboBox* list) {
    return QString::number(list->currentIndex() + 1);
}

} // namespace

AbstractRooterWidget::AbstractRooterWidget(QWidget* parent)
    : QWidget(parent) {}

// index is 1-based; octet() gives null outside 1 to 4, and that case gives an empty string.
QString AbstractRooterWidget::ip(int index) const {
    const QLineEdit* edit = octet(index);
    return edit ? edit->text() : QString();
}

void AbstractRooterWidget::setAddLineVisible(bool visible) {
    addButton->setVisible(visible);
}

void AbstractRooterWidget::setRemoveLineVisible(bool visible) {
    removeButton->setVisible(visible);
}

void AbstractRooterWidget::setIp(const QString& value, int index) {
    if (QLineEdit* edit = octet(index))
        edit->setText(value);
}

bool AbstractRooterWidget::isValid() const {
    return rowfields::isValidRow(kind(), datas());
}

bool AbstractRooterWidget::isBlank() const {
    return rowfields::isBlankRow(kind(), datas());
}

void AbstractRooterWidget::addAddress(QHBoxLayout* layout, const QString& baseName) {
    // Octets 3 and 4 start empty, and only octet 4 is enabled, so the row's address field is that
    // one octet.
    const QString preset[] = {QStringLiteral("192"), QStringLiteral("168"), QString(), QString()};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(preset[i], this);
        // Object names run from baseName1 to baseName4; for example, leDestination4 is the
        // editable octet.
        edit->setObjectName(baseName + QString::number(i + 1));
        edit->setFixedWidth(kOctetWidth);
        edit->setAlignment(Qt::AlignCenter);
        edit->setEnabled(i == 3);
        layout->addWidget(edit);
        octets.append(edit);
    }
}

QSpinBox* AbstractRooterWidget::addPort(QHBoxLayout* layout, const QString& name) {
    auto* port = new QSpinBox(this);
    port->setObjectName(name);
    // A new spin box shows 0, the bottom of the range; the top is rowfields::kMaxPort.
    port->setRange(0, rowfields::kMaxPort);
    port->setFixedWidth(kPortWidth);
    layout->addWidget(port);
    return port;
}

QComboBox* AbstractRooterWidget::addProtocol(QHBoxLayout* layout, const QString& name) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->addItems({QStringLiteral("udp"), QStringLiteral("tcp")});
    // Starts with nothing selected, so a fresh row reads protocol "0" until the user picks one.
    list->setCurrentIndex(-1);
    layout->addWidget(list);
    return list;
}

void AbstractRooterWidget::addButtons(QHBoxLayout* layout) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("wButtons"));
    auto* buttons = new QHBoxLayout(box);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    removeButton = rowButton(box, QStringLiteral("kvRemove"), kRemovePicture,
                             QStringLiteral("Enlever cette ligne"));
    addButton = rowButton(box, QStringLiteral("kvAdd"), kAddPicture,
                          QStringLiteral("Ajouter une nouvelle ligne"));
    buttons->addWidget(removeButton);
    buttons->addWidget(addButton);
    buttons->addStretch();
    removeButton->hide();
    addButton->hide();
    connect(removeButton, qOverload<>(&kvLabel::clicked), this,
            &AbstractRooterWidget::removeLineRequested);
    connect(addButton, qOverload<>(&kvLabel::clicked), this,
            &AbstractRooterWidget::addLineRequested);
    // Stretch factor 1 gives the spare width to the button box, leaving the fixed-width fields at
    // their sizes.
    layout->addWidget(box, 1);
}

UIPortsRedirection::UIPortsRedirection(QWidget* parent)
    : AbstractRooterWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sbPortLeft = addPort(layout, QStringLiteral("sbPortLeft"));
    cbProtocole = addProtocol(layout, QStringLiteral("cbProtocole"));
    addAddress(layout, QStringLiteral("leDestination"));
    sbPortRight = addPort(layout, QStringLiteral("sbPortRight"));
    addButtons(layout);
}

// Fields: outside port, protocol number, last octet of the destination, destination port.
// fieldWidget() lists its widgets in the same order.
QStringList UIPortsRedirection::datas() const {
    return {QString::number(sbPortLeft->value()), protocolField(cbProtocole), ip(4),
            QString::number(sbPortRight->value())};
}

QWidget* UIPortsRedirection::fieldWidget(int field) const {
    // QList::value gives null for a field outside 0 to 3.
    const QList<QWidget*> widgets = {sbPortLeft, cbProtocole, octet(4), sbPortRight};
    return widgets.value(field);
}

void UIPortsRedirection::setDatas(const QStringList& fields) {
    // The at() calls below need portRow to return at least four entries.
    const QStringList shown = rowfields::portRow(fields);
    sbPortLeft->setValue(shown.at(0).toInt());
    setProtocol(cbProtocole, shown.at(1));
    setIp(shown.at(2), 4);
    sbPortRight->setValue(shown.at(3).toInt());
}

UIPlagesRedirection::UIPlagesRedirection(QWidget* parent)
    : AbstractRooterWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sbPlagesDebut = addPort(layout, QStringLiteral("sbPlagesDebut"));
    sbPlagesFin = addPort(layout, QStringLiteral("sbPlagesFin"));
    cbPlagesProtocole = addProtocol(layout, QStringLiteral("cbPlagesProtocole"));
    addAddress(layout, QStringLiteral("lePlagesDestination"));
    addButtons(layout);
}

// Fields: first port, last port, protocol number, last octet of the destination.
QStringList UIPlagesRedirection::datas() const {
    return {QString::number(sbPlagesDebut->value()), QString::number(sbPlagesFin->value()),
            protocolField(cbPlagesProtocole), ip(4)};
}

QWidget* UIPlagesRedirection::fieldWidget(int field) const {
    const QList<QWidget*> widgets = {sbPlagesDebut, sbPlagesFin, cbPlagesProtocole, octet(4)};
    return widgets.value(field);
}

void UIPlagesRedirection::setDatas(const QStringList& fields) {
    // The at() calls below need rangeRow to return at least four entries.
    const QStringList shown = rowfields::rangeRow(fields);
    sbPlagesDebut->setValue(shown.at(0).toInt());
    sbPlagesFin->setValue(shown.at(1).toInt());
    setProtocol(cbPlagesProtocole, shown.at(2));
    setIp(shown.at(3), 4);
}

UIPermanentsDHCP::UIPermanentsDHCP(QWidget* parent)
    : AbstractRooterWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The lease's IP address, despite the names.
    addAddress(layout, QStringLiteral("leMAC"));
    leAddressMAC = new QLineEdit(this);
    leAddressMAC->setObjectName(QStringLiteral("leAddressMAC"));
    // The mask shapes what is typed, but leaseProblems still requires six complete hex pairs.
    leAddressMAC->setInputMask(rowfields::kMacInputMask);
    leAddressMAC->setFixedWidth(130);
    layout->addSpacing(10);
    layout->addWidget(leAddressMAC);
    addButtons(layout);
}

// Fields: the lease's last octet and the MAC text, including the mask's separators.
QStringList UIPermanentsDHCP::datas() const {
    return {ip(4), leAddressMAC->text()};
}

QWidget* UIPermanentsDHCP::fieldWidget(int field) const {
    const QList<QWidget*> widgets = {octet(4), leAddressMAC};
    return widgets.value(field);
}

void UIPermanentsDHCP::setDatas(const QStringList& fields) {
    // value() gives an empty string for a missing field, so a short list clears the rest of the
    // row.
    setIp(fields.value(0), 4);
    leAddressMAC->setText(fields.value(1));
}

// The kind numbers match each subclass's kind().
AbstractRooterWidget* createRooterRow(int kind, QWidget* parent) {
    switch (kind) {
    case 0:
        return new UIPortsRedirection(parent);
    case 1:
        return new UIPlagesRedirection(parent);
    case 2:
        return new UIPermanentsDHCP(parent);
    default:
        return nullptr;
    }
}
