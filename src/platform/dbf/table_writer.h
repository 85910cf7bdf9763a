// dbf::TableWriter: a new table written whole in one pass, beside its final name, and put in place by one
// rename, so a reader sees the previous table or the finished new one and never a half-written one. For work
// tables rebuilt from larger sources (a period's collection of documents), where appending record by record
// under the header lock would cost more than the reading.
#pragma once

#include "platform/dbf/field_def.h"
#include "platform/dbf/layout.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <string_view>

namespace dbf {

class TableWriter {
public:
    // Starts table `name` of `fields` (no memo fields) in `folder`; nothing appears under `name` until commit().
    // Throws Error when the file cannot be made or the field list is bad.
    TableWriter(const QString& folder, const QString& name, const FieldList& fields);
    // Without commit() the new file is removed and a table already under `name` stays as it was.
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    const Layout& layout() const { return layout_; }
    int fieldIndex(QStringView name) const { return layout_.indexOf(name); }   // -1 when absent

    // The record being built: blank until its fields are set; endRecord() adds it to the table.
    void beginRecord();
    // Text is cut to the field's width, as dBase does; `cp1251` is already in the table's code page (1251).
    void setText(int field, QStringView value);
    void setText1251(int field, std::string_view cp1251);
    // Throws Error naming the field when the number does not fit.
    void setNumber(int field, double value);
    void setDate(int field, const QDate& value);   // a null date stays blank
    void endRecord();
    qint64 recordCount() const { return count_; }

    // Writes the record count and replaces a table of that name (refused with tableInUseText while another
    // copy has it open, which then keeps it). The file is not synced: a work table is made again on demand.
    void commit();

private:
    void flush();
    [[noreturn]] void fail(const QString& fault, const QString& field = {}) const;

    QString path_;       // the final name
    QString scratch_;    // the file written
    Layout layout_;
    QByteArray record_;
    QByteArray buffer_;
    int fd_ = -1;
    qint64 count_ = 0;
    bool committed_ = false;
};

} // namespace dbf
