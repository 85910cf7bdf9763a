// dbf::Table: the cursor over one dBase table shared by several running copies (record locks, in-memory
// index orders, filters), and the operations on whole table files (create, copy, rename, remove, pack, zap).
#pragma once

#include "platform/dbf/error.h"
#include "platform/dbf/field.h"
#include "platform/dbf/field_def.h"
#include "platform/dbf/layout.h"
#include "platform/dbf/record_view.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace dbf {

enum class OpenMode { Shared, Exclusive };
enum class State { Browse, Edit, Insert };

// A predicate over the raw record: filters (the SQL layer compiles filter text into one) and ranges.
using Predicate = std::function<bool(const RecordView&)>;

// The key of an in-memory index: one or several fields, compared in this order; text optionally compared
// upper-cased (Cyrillic included). Blank numbers and dates sort before every value.
struct IndexKey {
    QStringList fields;
    bool upper = false;
};

class Table {
public:
    // Opens `name` (".dbf" added when missing; letter case ignored, Cyrillic included) in `folder`.
    // Exclusive fails with tableInUseText while another copy has the table open, and a shared open fails
    // while another copy holds it exclusively. Throws Error on a missing or malformed file.
    static Table open(const QString& folder, const QString& name, OpenMode mode = OpenMode::Shared);

    // --- whole tables (companion files .dbt .mdx .ndx go along) ---
    // Replacing, renaming or removing a table that another copy (or another cursor here) has open fails with
    // tableInUseText; nothing is changed then.
    // Makes an empty dBase IV table (code page 1251) with exactly these fields, replacing an existing one.
    static void create(const QString& folder, const QString& name, const FieldList& fields);
    static bool exists(const QString& folder, const QString& name);
    // Full path of the existing table file, or empty.
    static QString resolve(const QString& folder, const QString& name);
    // Whether the file at `path` is there but holds no table: its header fails the checks open makes (a file another
    // program made at a table's name). False when there is no file or it cannot be read.
    static bool holdsNoTable(const QString& path);
    // Whether the file at `path` is a table with memo fields whose memo file (.dbt) is not beside it, or is too short
    // to be one: open would fail for want of it. False when there is no file, it holds no table or has no memo field.
    static bool lacksItsMemoFile(const QString& path);
    // A new table made as a copy of another (a template): its layout and content, with the mode of a file made now,
    // so that a read-only template makes a table that is written into. A copy refused by the disk is an Error whose
    // reason() tells why.
    static void copy(const QString& fromFolder, const QString& fromName, const QString& toFolder,
                     const QString& toName);
    // A new table `name` as a copy of the template table (types and widths of the template kept).
    static void copyTemplate(const QString& folder, const QString& templateName, const QString& name);
    static void rename(const QString& folder, const QString& name, const QString& newName);
    static void remove(const QString& folder, const QString& name);   // no error when there is no such table

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();   // a pending edit is cancelled

    const QString& path() const;
    const Layout& layout() const;
    OpenMode mode() const;
    int fieldCount() const;
    FieldList fields() const;
    int fieldIndex(QStringView name) const;   // -1 when absent
    Field field(QStringView name);             // throws Error naming the field when absent
    Field field(const char* name) { return field(QString::fromUtf8(name)); }
    Field field(int index);
    Field operator[](QStringView name) { return field(name); }

    // --- navigation: deleted records, records the filter refuses and keys outside the range are skipped.
    // Moving (and setting an order, filter or range, or a key search) posts a pending edit first. ---
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty();
    qint64 recNo() const;            // physical record number, 1-based; 0 with no current record
    void go(qint64 recNo);           // any existing record, even a deleted one; throws Error beyond the count
    qint64 recordCount();            // records the cursor would visit
    qint64 physicalCount() const;    // records in the file, deleted ones included
    void refresh();                  // sees records other copies appended, re-reads the current record
    RecordView current() const;      // raw bytes of the current (or edited) record; all blank when none
    bool isDeleted() const;

    // --- editing ---
    State state() const;
    void append();    // Insert state with a blank record
    void edit();      // locks the current record (short wait, then Error recordLockedText) and re-reads it
    void post();      // writes the record (append: under the header lock, record first, then the count)
    void cancel();
    // Holds the header lock until releaseAppends() or the table closes: no other copy appends meanwhile, so a
    // check that a record is absent and the append of it cannot be split by another copy. Sees first what other
    // copies appended before (refresh). Throws Error recordLockedText when the lock is not had within the wait.
    void holdAppends();
    void releaseAppends();
    void remove();    // marks the current record deleted (under its lock) and moves to the next one
    // Writes every record posted so far (and their memos) through to the disk, so that a power cut cannot
    // take them back; throws Error when the disk refuses.
    void sync();
    void zap();       // every record gone; needs the table open exclusively
    // Deleted records gone, and the disk space of their memos freed (memos keep their block numbers); needs the
    // table open exclusively. Done in new files renamed into place: a crash leaves the table before or after.
    void pack();
    // Every record replaced by `records` (whole raw records of this table's layout, each with its deletion
    // byte), written to a new file beside the table and renamed into place as pack does: a stop at any moment
    // leaves the old records or the new ones, never a mix. Needs the table open exclusively and no memo field.
    void replaceRecords(const QByteArray& records);

    // Into the record being edited: every field of this table from the source field of the same name
    // (fields the source lacks are left alone), or field i from the source's field i for the positions both have.
    void copyRecordByName(const Table& source);
    void copyRecordByPosition(const Table& source);

    // --- filters, orders, ranges ---
    void setFilter(Predicate predicate);   // cursor goes to the first accepted record
    void clearFilter();
    bool hasFilter() const;
    void setOrder(const IndexKey& key);    // walks in key order from now on; ties in file order
    void clearOrder();
    bool hasOrder() const;
    // Key search in the current order, values given for the first key fields (a prefix of the key is enough).
    bool findKey(const QVariantList& values);    // exact; false leaves the cursor where it was
    void findNearest(const QVariantList& values);// first key at or after the values; eof when none
    void setRange(const QVariantList& low, const QVariantList& high);   // keys from low to high inclusive
    void cancelRange();

    // Record locks are tried for this long before giving up (default 2000 ms).
    void setLockWait(int milliseconds);

    struct Impl;   // opaque; defined inside the engine

private:
    friend struct FieldAccess;
    friend class Scan;
    explicit Table(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

} // namespace dbf
