// sql::Query: a SELECT over one table of a folder. Without grouping, distinct, aggregates or computed columns
// the query is live: its rows are the table's records, and editing them edits the table. The rows are those
// found when the query ran, in its order, until it runs again.
#pragma once

#include "platform/dbf/table.h"
#include "platform/sql/expr.h"

#include <QDate>
#include <QVariant>
#include <memory>

namespace sql {

class Query;

// One column of the query's current row.
class QueryField {
public:
    QueryField(Query* query, int column) : query_(query), column_(column) {}

    QString name() const;
    bool isBlank() const;       // NULL (a blank number or date, an empty aggregate) or empty text
    QString asString() const;   // text without trailing blanks; numbers with a decimal comma; dates dd.mm.yyyy
    double asDouble() const;
    qint64 asInt() const;       // rounded to the nearest integer
    QDate asDate() const;
    bool asBool() const;
    QVariant value() const;     // invalid when NULL, else QString, double, QDate or bool
    // Live queries only, while editing or appending; otherwise sql::Error.
    void set(const QVariant& value);

private:
    Query* query_;
    int column_;
};

class Query {
public:
    // Runs `text` on the tables of `folder` (table names in any letter case, ".dbf" optional). Throws sql::Error
    // for malformed text, an unknown table, field or parameter; dbf::Error for a damaged file.
    Query(const QString& folder, const QString& text, const Params& params = {});
    ~Query();
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;

    const QString& text() const;
    bool isLive() const;
    const Columns& columns() const;   // names as given by the select list: alias, field name or "SUM(SUMZ)"
    int fieldIndex(QStringView name) const;   // -1 when absent

    // Navigation, as a table cursor: next past the last row sets eof, prior before the first sets bof.
    qint64 recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    qint64 position() const;   // 0-based row of the cursor
    // To any row at once (0-based; sql::Error outside the result); clears eof and bof. A live query reads that
    // record, posting a pending edit first, as any move does.
    void go(qint64 row);
    // Runs the same text with the same parameters again and goes to the first row: rows added, changed or removed
    // since are seen. A live query keeps its table open (a pending edit is posted first).
    void rerun();

    QueryField field(QStringView name);   // throws sql::Error naming the field when absent
    QueryField field(const char* name) { return field(QString::fromUtf8(name)); }
    QueryField field(int column) { return {this, column}; }

    // Live queries only (sql::Error otherwise). The table behind the rows; edits keep the row in the query
    // even when it no longer satisfies the where clause, until the query is run again.
    dbf::Table& table();
    void append();   // the new row is added at the end once posted
    void edit();
    void post();
    void cancel();
    void remove();   // the row leaves the query and the table

    // Live queries: the table's record behind a row (0 outside the result) and the table's field behind a column
    // (-1 when absent), so that rows can be read straight from the file without moving the query. A read-only
    // query answers 0 and -1.
    qint64 recNo(qint64 row) const;
    int tableField(int column) const;

private:
    friend class QueryField;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace sql
