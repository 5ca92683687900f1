#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QSpinBox;
class kvLabel;

// One editable row of a router table. It shows one table entry and gives it back as a short
// list of strings; its own small buttons ask the table to add a row after it or remove it.
class AbstractRooterWidget : public QWidget {
    Q_OBJECT
public:
    explicit AbstractRooterWidget(QWidget* parent = nullptr);

    // The row's fields, numbers in decimal.
    virtual QStringList datas() const = 0;
    // Octet `index` (1 to 4) of the row's address; empty for any other index.
    QString ip(int index) const;
    // The widget that shows field `field` of `datas()`, to point the user at it.
    virtual QWidget* fieldWidget(int field) const = 0;
    // Table kind of the row: 0 port, 1 port range, 2 lease.
    virtual int kind() const = 0;

signals:
    void addLineRequested();
    void removeLineRequested();

public slots:
    void setAddLineVisible(bool visible);
    void setRemoveLineVisible(bool visible);
    // Octet `index` (1 to 4) of the row's address; other indexes do nothing.
    void setIp(const QString& value, int index);
    // Fills the row from its fields; missing fields read as empty.
    virtual void setDatas(const QStringList& fields) = 0;
    // Whether the row holds an entry worth sending.
    bool isValid() const;
    // Whether nothing was entered in the row.
    bool isBlank() const;

protected:
    // The four octets of the row's address, octets 1 and 2 preset to 192.168, only octet 4
    // editable; `baseName` + 1 … 4 are their object names.
    void addAddress(QHBoxLayout* layout, const QString& baseName);
    QSpinBox* addPort(QHBoxLayout* layout, const QString& name);
    QComboBox* addProtocol(QHBoxLayout* layout, const QString& name);
    // The remove and add buttons, both hidden.
    void addButtons(QHBoxLayout* layout);
    QLineEdit* octet(int index) const { return octets.value(index - 1); }

private:
    QList<QLineEdit*> octets;
    kvLabel* removeButton = nullptr;
    kvLabel* addButton = nullptr;
};

// A port redirection: outside port, protocol, destination address and port.
class UIPortsRedirection : public AbstractRooterWidget {
    Q_OBJECT
public:
    explicit UIPortsRedirection(QWidget* parent = nullptr);
    QStringList datas() const override;
    QWidget* fieldWidget(int field) const override;
    int kind() const override { return 0; }

public slots:
    void setDatas(const QStringList& fields) override;

private:
    QSpinBox* sbPortLeft;
    QComboBox* cbProtocole;
    QSpinBox* sbPortRight;
};

// A port-range redirection: first and last port, protocol, destination address.
class UIPlagesRedirection : public AbstractRooterWidget {
    Q_OBJECT
public:
    explicit UIPlagesRedirection(QWidget* parent = nullptr);
    QStringList datas() const override;
    QWidget* fieldWidget(int field) const override;
    int kind() const override { return 1; }

public slots:
    void setDatas(const QStringList& fields) override;

private:
    QSpinBox* sbPlagesDebut;
    QSpinBox* sbPlagesFin;
    QComboBox* cbPlagesProtocole;
};

// A permanent DHCP lease: the address given and the MAC address it is given to.
class UIPermanentsDHCP : public AbstractRooterWidget {
    Q_OBJECT
public:
    explicit UIPermanentsDHCP(QWidget* parent = nullptr);
    QStringList datas() const override;
    QWidget* fieldWidget(int field) const override;
    int kind() const override { return 2; }

public slots:
    void setDatas(const QStringList& fields) override;

private:
    QLineEdit* leAddressMAC;
};

// A new row of table kind 0, 1 or 2; null for any other kind.
AbstractRooterWidget* createRooterRow(int kind, QWidget* parent);
