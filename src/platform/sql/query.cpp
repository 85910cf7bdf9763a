// sql::Query: runs the statement with one raw scan of the table, then serves its rows (read-only cells, or the
// table's own records for a live query).
#include "platform/sql/query.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/values.h"
#include "platform/sql/engine.h"
#include "platform/sql/error.h"
#include "platform/sql/record_row.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <cmath>

namespace sql {

struct Query::Impl {
    QString folder;
    QString text;
    Params params;
    Columns columns;
    bool live = false;
    std::unique_ptr<dbf::Table> table;
    std::vector<int> tableField;   // live: column -> field of the table
    std::vector<qint64> recNos;    // live: the records, in the query's order
    std::vector<std::vector<Cell>> rows;
    qint64 pos = 0;
    bool eof = true;
    bool bof = true;

    void run();
    qint64 count() const { return live ? qint64(recNos.size()) : qint64(rows.size()); }
    [[noreturn]] void fail(const QString& what) const { throw Error(what, text, -1); }
    dbf::Table& liveTable() const
    {
        if (!live)
            fail(QStringLiteral("Результат запроса только для чтения"));
        return *table;
    }
    void sync()
    {
        if (live && pos < count())
            table->go(recNos[size_t(pos)]);
    }
    // A live column reads the table while the cursor is on a row of the query or a record being edited; with
    // no such row it reads as blank, like a read-only one.
    bool onRecord() const { return live && (pos < count() || table->state() != dbf::State::Browse); }
    dbf::Field field(int column) const { return table->field(tableField[size_t(column)]); }
    const Cell& cell(int column) const
    {
        static const Cell none;
        return pos < count() ? rows[size_t(pos)][size_t(column)] : none;
    }
};

// Runs the text over the table: a live query through its own open of the table, kept between runs.
void Query::Impl::run()
{
    Select s = parseSelect(text);
    QString path;   // looked up once: a folder of many tables is listed for each lookup
    if (!table) {
        path = dbf::Table::resolve(folder, s.table);
        if (path.isEmpty())
            throw Error(QStringLiteral("Таблица «%1» не найдена").arg(s.table), text, s.tablePos);
        live = sql::isLive(s);
        if (live)
            table = std::make_unique<dbf::Table>(dbf::Table::open(folder, s.table));
    }
    // The engine copies every value it keeps (cells, group keys), so the records are read in chunks.
    const dbf::Scan scan = live ? dbf::Scan(*table, dbf::Scan::Streamed{}) : dbf::Scan(path, dbf::Scan::Streamed{});
    TableSource source(scan);
    ResultSet rs = sql::run(s, source, params, text, live);
    columns = std::move(rs.columns);
    // The listed columns map to the same fields on every run of the same text over the same open table; fields
    // that field() added after them stay.
    if (live && tableField.empty()) {
        for (const SelectItem& it : s.items) {
            if (it.expr)
                tableField.push_back(it.expr->column);
            else
                for (int f = 0; f < scan.layout().fieldCount(); ++f)
                    tableField.push_back(f);
        }
    }
    recNos = std::move(rs.recNos);
    rows = std::move(rs.rows);
}

Query::Query(const QString& folder, const QString& text, const Params& params)
    : d_(std::make_unique<Impl>())
{
    d_->folder = folder;
    d_->text = text;
    d_->params = params;
    d_->run();
    first();
}

void Query::rerun()
{
    if (d_->live && d_->table->state() != dbf::State::Browse)
        d_->table->post();
    d_->run();
    first();
}

Query::~Query() = default;
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;

const QString& Query::text() const { return d_->text; }
bool Query::isLive() const { return d_->live; }
const Columns& Query::columns() const { return d_->columns; }
int Query::fieldIndex(QStringView name) const { return columnIndex(d_->columns, name); }
qint64 Query::recordCount() const { return d_->count(); }
bool Query::eof() const { return d_->eof; }
bool Query::bof() const { return d_->bof; }
qint64 Query::position() const { return d_->pos; }

void Query::first()
{
    d_->pos = 0;
    d_->bof = true;
    d_->eof = d_->count() == 0;
    d_->sync();
}

void Query::last()
{
    d_->pos = std::max<qint64>(d_->count() - 1, 0);
    d_->bof = d_->count() == 0;
    d_->eof = true;
    d_->sync();
}

void Query::next()
{
    d_->bof = false;
    if (d_->pos + 1 < d_->count()) {
        ++d_->pos;
        d_->sync();
    } else {
        d_->eof = true;
    }
}

void Query::prior()
{
    d_->eof = d_->count() == 0;
    if (d_->pos > 0) {
        --d_->pos;
        d_->sync();
    } else {
        d_->bof = true;
    }
}

void Query::go(qint64 row)
{
    if (row < 0 || row >= d_->count())
        d_->fail(QStringLiteral("Нет строки %1 в результате запроса").arg(row + 1));
    d_->pos = row;
    d_->eof = d_->bof = false;
    d_->sync();
}

qint64 Query::recNo(qint64 row) const
{
    return d_->live && row >= 0 && row < d_->count() ? d_->recNos[size_t(row)] : 0;
}

int Query::tableField(int column) const
{
    return d_->live && column >= 0 && size_t(column) < d_->tableField.size() ? d_->tableField[size_t(column)] : -1;
}

QueryField Query::field(QStringView name)
{
    int column = fieldIndex(name);
    if (column < 0 && d_->live) {
        const int f = d_->table->fieldIndex(name);
        if (f >= 0) {
            column = int(d_->tableField.size());
            d_->tableField.push_back(f);
        }
    }
    if (column < 0)
        throw Error(QStringLiteral("Нет поля «%1» в результате запроса").arg(name), d_->text, -1);
    return {this, column};
}

dbf::Table& Query::table() { return d_->liveTable(); }
void Query::append() { d_->liveTable().append(); }
void Query::edit() { d_->liveTable().edit(); }

void Query::post()
{
    dbf::Table& t = d_->liveTable();
    const bool inserting = t.state() == dbf::State::Insert;
    t.post();
    if (inserting) {
        d_->recNos.push_back(t.recNo());
        d_->pos = d_->count() - 1;
        d_->eof = d_->bof = false;
    }
}

void Query::cancel()
{
    d_->liveTable().cancel();
    d_->sync();
}

void Query::remove()
{
    dbf::Table& t = d_->liveTable();
    if (t.state() == dbf::State::Insert) {
        cancel();
        return;
    }
    if (d_->pos >= d_->count())
        return;
    t.remove();
    d_->recNos.erase(d_->recNos.begin() + d_->pos);
    if (d_->pos >= d_->count()) {
        d_->pos = std::max<qint64>(d_->count() - 1, 0);
        d_->eof = true;
    }
    d_->sync();
}

// --- QueryField: a live column reads the table's field; a read-only one its cell ---

QString QueryField::name() const
{
    auto& d = *query_->d_;
    if (size_t(column_) < d.columns.size())
        return d.columns[size_t(column_)].name;
    return d.field(column_).name();
}

bool QueryField::isBlank() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).isBlank();
    const Cell& c = d.cell(column_);
    return c.type == Type::Null || (c.type == Type::Text && trimRight(c.text).empty());
}

QString QueryField::asString() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).asString();
    const Cell& c = d.cell(column_);
    switch (c.type) {
    case Type::Null: return {};
    case Type::Text: return text::decode(trimRight(c.text));
    case Type::Number: return dbf::detail::numberText(c.number);   // as the table cursor shows it
    case Type::Date: return text::formatDate(QDate::fromJulianDay(qint64(c.number)));
    case Type::Bool: return c.flag ? QStringLiteral("T") : QStringLiteral("F");
    }
    return {};
}

double QueryField::asDouble() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).asDouble();
    const Cell& c = d.cell(column_);
    if (c.type == Type::Text)
        return parseNumber(c.text).value_or(0);
    return c.type == Type::Bool ? double(c.flag) : c.number;
}

qint64 QueryField::asInt() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).asInt();
    return qint64(std::llround(asDouble()));
}

QDate QueryField::asDate() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).asDate();
    const Cell& c = d.cell(column_);
    if (c.type == Type::Date)
        return QDate::fromJulianDay(qint64(c.number));
    if (c.type == Type::Text)
        if (const auto jd = parseDate(c.text))
            return QDate::fromJulianDay(*jd);
    return {};
}

bool QueryField::asBool() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).asBool();
    const Cell& c = d.cell(column_);
    return c.type == Type::Bool ? c.flag : asDouble() != 0;
}

QVariant QueryField::value() const
{
    auto& d = *query_->d_;
    if (d.onRecord())
        return d.field(column_).value();
    const Cell& c = d.cell(column_);
    switch (c.type) {
    case Type::Null: return {};
    case Type::Text: return asString();
    case Type::Number: return c.number;
    case Type::Date: return asDate();
    case Type::Bool: return c.flag;
    }
    return {};
}

void QueryField::set(const QVariant& value)
{
    auto& d = *query_->d_;
    d.liveTable();
    d.field(column_).set(value);
}

} // namespace sql
