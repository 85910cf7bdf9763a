// Columns of a data-aware grid: a field with its caption, width and display pattern, or a value calculated
// from the row, such as a lookup into another table.
#pragma once

#include "ui/data_source.h"

#include <QHash>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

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
    QString field{};                   // empty for a calculated column
    QString caption{};                 // the field name when empty
    int width = 0;                     // pixels; 0 sizes the column by its caption and its values
    int chars = 0;                     // characters the values take (0: the field's, a calculated one's short)
    QString format{};                  // display pattern ("#,#.00", "dd.mm.yyyy")
    bool visible = true;
    std::function<QVariant(const RowValues&)> calculate{};

    static Column calculated(const QString& caption, std::function<QVariant(const RowValues&)> calculate,
                             const QString& format = {});
    // Shows the value that `lookup` finds for this row's `keyField`.
    static Column lookup(const QString& caption, const QString& keyField, std::shared_ptr<Lookup> lookup);
};

// Plain columns of the named fields (Latin names, captions in UTF-8), in this order.
QList<Column> fieldColumns(std::initializer_list<std::pair<const char*, const char*>> fieldsAndCaptions);

} // namespace ui
