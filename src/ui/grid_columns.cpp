// Grid columns: row values for calculations, and lookups read once from another cursor.
#include "ui/grid_columns.h"

#include "ui/display_format.h"

#include <stdexcept>

namespace ui {

namespace {

// Supplies the computed side of a grid's columns. A calculated column carries a function that
// receives a RowValues and reads the source's fields through it by name. A lookup column is such a
// function: it passes one field's value to Lookup::find, which fills a hash from the other table
// on the first call and answers from that hash afterwards. Stored and searched keys both pass
// through keyText, so they match as trimmed display text, not as typed values.
QString keyText(const QVariant& key)
{
    return displayText(key).trimmed();
}

} // namespace

QVariant RowValues::operator[](const QString& field) const
{
    const int index = source_.fieldIndex(field);
    return index < 0 ? QVariant() : source_.shownValue(row_, index);
}

Lookup::Lookup(std::unique_ptr<Cursor> cursor, const QString& keyField, const QString& resultField)
    : cursor_(std::move(cursor)), keyField_(keyField), resultField_(resultField)
{
}

void Lookup::reload()
{
    values_.clear();
    cursor_->reload();
    const QList<CursorField> fields = cursor_->fields();
    auto indexOf = [&](const QString& name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw std::runtime_error(QStringLiteral("Поле %1 не найдено").arg(name).toStdString());
    };
    // Both names are resolved before any row is read, so a wrong one throws while loaded_ is still
    // false on a first load, and the next find tries again.
    const int key = indexOf(keyField_);
    const int result = indexOf(resultField_);
    for (int row = 0, n = cursor_->rowCount(); row < n; ++row) {
        const QString k = keyText(cursor_->value(row, key));
        if (!values_.contains(k))   // the first record with the key, as a locate finds it
            values_.insert(k, cursor_->value(row, result));
    }
    loaded_ = true;
}

QVariant Lookup::find(const QVariant& key)
{
    if (!loaded_)
        reload();
    // A key the table lacks gives an invalid QVariant, not an error.
    return values_.value(keyText(key));
}

QList<Column> fieldColumns(std::initializer_list<std::pair<const char*, const char*>> fieldsAndCaptions)
{
    QList<Column> columns;
    for (const auto& [field, caption] : fieldsAndCaptions) {
        Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        columns << c;
    }
    return columns;
}

Column Column::calculated(const QString& caption, std::function<QVariant(const RowValues&)> calculate,
                          const QString& format)
{
    Column c;
    c.caption = caption;
    c.format = format;
    c.calculate = std::move(calculate);
    return c;
}

Column Column::lookup(const QString& caption, const QString& keyField, std::shared_ptr<Lookup> lookup)
{
    // The function shares ownership of the lookup, so copies of the column, or several columns,
    // can use one loaded table.
    return calculated(caption, [keyField, lookup](const RowValues& row) { return lookup->find(row[keyField]); });
}

} // namespace ui
