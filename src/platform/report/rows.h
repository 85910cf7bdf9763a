// Rows a report runs over: the row-source interface that cursors adapt to, an in-memory source, and the
// snapshot of one row that bands read while the report is laid out.
#pragma once

#include "platform/message_error.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

// Every failure of the report layer: an unknown field, a missing font, a file that cannot be written.
// The message is Russian and names what failed, so the window layer can show it as it is.
class Error : public platform::MessageError {
public:
    using MessageError::MessageError;
};

// A forward-only dataset. A dBase cursor or a query adapts to it; field names match whatever their letter case.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList fieldNames() const = 0;
    // Moves to the next row; the first call moves to the first row. False when there is none.
    virtual bool next() = 0;
    // Value of a field of the current row; an invalid QVariant stands for a blank value.
    virtual QVariant value(const QString& field) const = 0;
};

// Rows the caller gives: each row holds one value per field, in the order of the field names.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource(QStringList fields, std::vector<QVariantList> rows);
    QStringList fieldNames() const override { return fields_; }
    bool next() override;
    QVariant value(const QString& field) const override;

private:
    QStringList fields_;
    std::shared_ptr<const QHash<QString, int>> index_;
    std::vector<QVariantList> rows_;
    qsizetype current_ = -1;
};

// One row read from a source, kept while the report is laid out (group footers read the last row of their
// group after the source has moved on).
class Row {
public:
    Row() = default;
    // A row with every field blank: what bands read before the first row and over an empty dataset.
    explicit Row(std::shared_ptr<const QHash<QString, int>> index) : index_(std::move(index)) {}
    // Reads the current row of the source; the field list and its index are shared by every row of one report.
    Row(const RowSource& source, const QStringList& fields, std::shared_ptr<const QHash<QString, int>> index);
    // Throws Error for a field the dataset does not have; a blank value of a known field is an invalid QVariant.
    QVariant value(const QString& field) const;
    bool isEmpty() const { return values_.isEmpty(); }

    // Position of each field by its case-folded name.
    static std::shared_ptr<const QHash<QString, int>> indexOf(const QStringList& fields);

private:
    std::shared_ptr<const QHash<QString, int>> index_;
    QVariantList values_;
};

} // namespace report
