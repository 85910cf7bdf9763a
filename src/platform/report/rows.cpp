// Row sources and row snapshots of the report layer.
#include "platform/report/rows.h"

namespace report {

namespace {

// Building the index and looking a field up both go through this, so " Sum " and "SUM" meet at the
// same key "sum".
QString foldName(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// Position of `field` in a dataset; Error when the dataset has no such field.
int position(const QHash<QString, int>* index, const QString& field)
{
    // A null index, as in a default-constructed Row, ends in the same Error as an unknown field.
    if (index)
        if (const auto it = index->constFind(foldName(field)); it != index->constEnd())
            return *it;
    throw Error(QStringLiteral("В наборе данных отчета нет поля %1").arg(field));
}

} // namespace

MemoryRowSource::MemoryRowSource(QStringList fields, std::vector<QVariantList> rows)
    : fields_(std::move(fields)), index_(Row::indexOf(fields_)), rows_(std::move(rows))
{
    // Checking each row's length here lets value() use a field's position in any row without a
    // further check. The message counts rows from 1.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].size() != fields_.size())
            throw Error(QStringLiteral("Строка %1 набора данных отчета содержит %2 значений вместо %3")
                            .arg(i + 1).arg(rows_[i].size()).arg(fields_.size()));
}

bool MemoryRowSource::next()
{
    // Stops at one past the last row: with 2 rows the position goes 0, 1, 2 and then stays at 2,
    // so further calls keep returning false.
    if (current_ < qsizetype(rows_.size()))
        ++current_;
    return current_ < qsizetype(rows_.size());
}

QVariant MemoryRowSource::value(const QString& field) const
{
    if (current_ < 0 || current_ >= qsizetype(rows_.size()))
        throw Error(QStringLiteral("Набор данных отчета не стоит на строке (поле %1)").arg(field));
    return rows_[size_t(current_)][position(index_.get(), field)];
}

std::shared_ptr<const QHash<QString, int>> Row::indexOf(const QStringList& fields)
{
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < fields.size(); ++i)
        index->insert(foldName(fields[i]), i);
    return index;
}

Row::Row(const RowSource& source, const QStringList& fields, std::shared_ptr<const QHash<QString, int>> index)
    : index_(std::move(index))
{
    values_.reserve(fields.size());
    // Values are stored in the order of `fields`, so the index must have been built from the same
    // list.
    for (const QString& f : fields)
        values_.append(source.value(f));
}

QVariant Row::value(const QString& field) const
{
    // Looked up before the blank check, so a misspelt field throws even on a blank row.
    const int i = position(index_.get(), field);
    return values_.isEmpty() ? QVariant() : values_[i];
}

} // namespace report
