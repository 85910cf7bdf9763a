// The data-aware grid: a Qt table view over a data source, with captions, column order and widths, display
// formats, calculated and lookup columns. Its current row is the source's current row, both ways. Rows are
// read only as the view shows them, so a table of any size opens at once.
#pragma once

#include "ui/grid_columns.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

namespace ui {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    // No columns given: every field of the source, in field order.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return columns_; }
    void setColumnVisible(const QString& field, bool visible);
    void setReadOnly(bool on) { readOnly_ = on; }
    // Position among the shown columns of the column of `field`, or -1.
    int columnOf(const QString& field) const;
    const Column* columnAt(int shown) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void rebuild();
    QVariant cellData(const QModelIndex& index, int role) const;
    QVariant valueAt(int row, const Column& column, int field) const;

    QPointer<DataSource> source_;
    QList<Column> columns_;
    bool autoColumns_ = true;
    bool readOnly_ = false;
    QList<int> shown_;          // indexes into columns_ of the visible columns
    QList<int> fieldOfShown_;   // source field index of each shown column, -1 for calculated ones
};

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return model_->dataSource(); }
    void setColumns(const QList<Column>& columns);
    void setColumnVisible(const QString& field, bool visible);
    void setReadOnly(bool on);
    // The column the cursor sits in, as searches use it.
    void setCurrentField(const QString& field);
    QString currentField() const;
    GridModel* gridModel() const { return model_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Esc cancels the edit of the current record, as in every data-aware widget.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followSource();
    void applyWidths();

    GridModel* model_;
    bool following_ = false;
};

} // namespace ui
