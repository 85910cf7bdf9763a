// The rows of a dBase cursor or a query as the report layer reads them: report::RowSource adapters, so a
// printed form runs over a work table or a query result as it stands.
#pragma once

#include "platform/report/rows.h"

namespace dbf {
class Table;
}
namespace sql {
class Query;
}

namespace ui {

// Walks the table from its first record in its current order, filter and range; the cursor stays the caller's
// (it is left at its end). Values as dbf::Field::value gives them: blank is an invalid QVariant, text without
// trailing blanks, numbers as double or qint64, dates as QDate. An unknown field throws dbf::Error naming it.
class TableRows : public report::RowSource {
public:
    explicit TableRows(dbf::Table& table) : table_(table) {}
    QStringList fieldNames() const override;
    bool next() override;
    QVariant value(const QString& field) const override;

private:
    dbf::Table& table_;
    bool started_ = false;
};

// Walks the query's result from its first row; values as sql::QueryField::value gives them.
class QueryRows : public report::RowSource {
public:
    explicit QueryRows(sql::Query& query) : query_(query) {}
    QStringList fieldNames() const override;
    bool next() override;
    QVariant value(const QString& field) const override;

private:
    sql::Query& query_;
    bool started_ = false;
};

} // namespace ui
