// The data-aware grid: a Qt table view over a data source, with captions, column order and widths, display
// formats, calculated and lookup columns. Its current row is the source's current row, both ways. Rows are
// read only as the view shows them, so a table of any size opens at once.
#pragma once

#include "ui/data_source.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <functional>
#include <memory>

namespace ui {

// One row of the source as calculated columns see it; fields are read as asked for.
class RowValues {
public:
    RowValues(const DataSource& source, int row) : source_(source), row_(row) {}
    // Invalid when blank or when the field is absent.
    QVariant operator[](const QString& field) const;
    int row() const { return row_; }

private:
    const DataSource& source_;
    int row_;
};

// Values of one field of another table found by key, read once and kept (reload() after it changes).
class Lookup {
public:
    Lookup(std::unique_ptr<Cursor> cursor, const QString& keyField, const QString& resultField);
    QVariant find(const QVariant& key);
    void reload();

private:
    std::unique_ptr<Cursor> cursor_;
    QString keyField_;
    QString resultField_;
    QHash<QString, QVariant> values_;
    bool loaded_ = false;
};

struct Column {
    QString field;                     // empty for a calculated column
    QString caption;                   // the field name when empty
    int width = 0;                     // pixels; 0 sizes the column by the field's width
    QString format;                    // display pattern ("#,#.00", "dd.mm.yyyy")
    bool visible = true;
    std::function<QVariant(const RowValues&)> calculate;

    static Column calculated(const QString& caption, std::function<QVariant(const RowValues&)> calculate,
                             const QString& format = {});
    // Shows the value that `lookup` finds for this row's `keyField`.
    static Column lookup(const QString& caption, const QString& keyField, std::shared_ptr<Lookup> lookup);
};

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
    QVariant valueAt(int row, const Column& column, int field) const;

    DataSource* source_ = nullptr;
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

private:
    void followSource();
    void applyWidths();

    GridModel* model_;
    bool following_ = false;
};

} // namespace ui
