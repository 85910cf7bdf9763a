// dbf::TableWriter: a new table written whole in one pass, beside its final name, and put in place by one
// rename, so a reader sees the previous table or the finished new one and never a half-written one. For work
// tables rebuilt from larger sources (a period's collection of documents), where appending record by record
// under the header lock would cost more than the reading. Records are built in RecordBuffers, which several
// threads may fill at once; the writer writes each buffer handed to it on a thread of its own.
#pragma once

#include "platform/dbf/field_def.h"
#include "platform/dbf/layout.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace dbf {

class RecordView;

// Records of one layout built in memory. Setters write into the record begun last; text is cut to the
// field's width, as dBase does. Errors name the file given, the record (counted from `firstRecord`) and field.
class RecordBuffer {
public:
    RecordBuffer(const Layout& layout, const QString& file, qint64 firstRecord = 1);

    // Room for `records` records, so that a buffer filled with many is not moved as it grows.
    void reserve(qint64 records) { bytes_.reserve(qsizetype(records) * layout_.recordSize()); }
    void beginRecord();   // a blank record
    void setText(int field, QStringView value);
    void setText1251(int field, std::string_view cp1251);   // already in the table's code page (1251)
    void setNumber(int field, double value);                // Error naming the field when it does not fit
    // The field's bytes as a field of the same type, width and decimals stores them (copied from another table).
    void setStored(int field, std::string_view stored);
    void setDate(int field, const QDate& value);            // a null date stays blank
    // Field `from` of `source` as setting its decoded value would store it (a text, number or date field; a
    // blank value stays blank, a damaged one is the source's Error), copied as stored wherever those bytes are
    // already what would be written: a table copied into another costs little more than its bytes.
    void copyField(int field, const RecordView& source, int from);
    void endRecord();

    qint64 count() const { return count_; }
    QByteArray takeBytes();   // the records written so far; the buffer is empty afterwards

private:
    friend class TableWriter;
    char* at(const FieldInfo& f) { return bytes_.data() + current_ + f.offset; }
    [[noreturn]] void fail(const QString& fault, const QString& field) const;

    const Layout& layout_;
    QString file_;
    qint64 firstRecord_;
    QByteArray bytes_;
    qsizetype current_ = 0;   // where the record being built starts
    qint64 count_ = 0;
};

class TableWriter {
public:
    // A work table built again and again may keep the file it replaces as its spare, a hidden file beside it
    // (".docot.dbf.spare"), and write its next build over that file: bytes written over pages the system still
    // holds cost a fraction of a new file's, whose every page must first be given memory (on a virtual machine
    // that hands freed memory back to its host, twenty times as much). The spare takes the disk space of the
    // previous table.
    enum class Spare { None, Keep };

    // Starts table `name` of `fields` (no memo fields) in `folder`; nothing appears under `name` until commit().
    // Throws Error when the file cannot be made or the field list is bad.
    TableWriter(const QString& folder, const QString& name, const FieldList& fields, Spare spare = Spare::None);
    // Without commit() the new file is removed and a table already under `name` stays as it was.
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    const Layout& layout() const { return layout_; }
    const QString& path() const { return path_; }
    int fieldIndex(QStringView name) const { return layout_.indexOf(name); }   // -1 when absent
    // An empty buffer for the records that follow those appended so far, with the memory of one written before
    // when there is one (memory used again is not faulted in page by page). Callable from any thread.
    RecordBuffer records() const;

    // Adds the buffer's records after those appended before; it is written while the caller goes on. The
    // buffer is left empty for the records that follow, with the memory of one written before.
    void append(RecordBuffer& records);
    // The same for a buffer the caller is done with: its memory serves a later records().
    void append(RecordBuffer&& records);
    qint64 recordCount() const { return count_; }
    // Throws `failure` again, in the turn of `records`, a buffer of this writer filled ahead of it while the
    // buffers before it were still being filled (on other threads): a fault of that buffer then names its record
    // as counted after the records appended so far. Called before anything after the buffer is appended.
    [[noreturn]] void rethrowInTurn(const std::exception_ptr& failure, const RecordBuffer& records) const;

    // Writes the record count and replaces a table of that name (refused with tableInUseText while another
    // copy has it open, which then keeps it). The file is not synced: a work table is made again on demand.
    void commit();

private:
    QString path_;       // the final name
    QString scratch_;    // the file written
    QString spare_;      // empty without a spare
    bool overwriting_ = false; // the scratch is the spare, written over
    Layout layout_;
    int fd_ = -1;
    struct Background;
    std::unique_ptr<Background> background_;
    std::atomic<qint64> count_ = 0;
    mutable std::mutex poolMutex_;
    mutable std::vector<QByteArray> pool_; // memory of buffers written, for records()
    bool committed_ = false;
};

} // namespace dbf
