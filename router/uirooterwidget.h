#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AbstractRooterWidget;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// One table of the router window: column captions over a scrollable column of editable rows.
// Rows are exchanged as texts whose fields are joined with "|".
class UIRooterWidget : public QWidget {
    Q_OBJECT
public:
    explicit UIRooterWidget(QWidget* parent = nullptr);

    // 0 port redirections, 1 port ranges, 2 DHCP leases; -1 until set. Setting it replaces the
    // captions and rows with the kind's captions and 10 empty rows.
    int kind() const { return tableKind; }
    void setKind(int kind);

    // Texts of the rows worth sending, in order.
    QStringList datas() const;
    // Every row the table holds, each the list of its fields.
    QList<QStringList> rowFields() const;
    const QList<AbstractRooterWidget*>& rows() const { return rowWidgets; }

    // Loads the rows from their fields, as setDatas does from row texts.
    void setRows(const QList<QStringList>& rows);

    // A row's fields joined with "|".
    static QString joinRow(const QStringList& fields);
    // A row text split into its fields; empty fields are kept in their place.
    static QStringList splitRow(const QString& text);

public slots:
    void setIp3(const QString& value);
    void setDatas(const QStringList& list);
    QString ip3() const;
    void updateButtonsVisibility();
    void addLine();
    void removeLine();

private:
    void clearTable();
    void addCaption(const QString& text, int width, int indent = -1);
    void removeRow(AbstractRooterWidget* row);

    int tableKind = -1;
    QHBoxLayout* hlayout;
    QScrollArea* saArea;
    QWidget* wContents;
    QVBoxLayout* rowsLayout;
    QList<QLabel*> captions;
    QList<AbstractRooterWidget*> rowWidgets;
};
