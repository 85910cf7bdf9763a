// libFuzzer target: arbitrary query and filter text over a small table must end in rows or an sql::Error /
// dbf::Error, never a crash. First byte: even runs a query, odd a filter (bits 1 and 2 pick its options).
#include "platform/dbf/table.h"
#include "platform/sql/error.h"
#include "platform/sql/filter.h"
#include "platform/sql/query.h"

#include <QDate>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

// Runs one fuzz input through the SQL layer, as a query or as a filter, over a table of three
// rows. The table is built once in a temporary directory and reused by later inputs. Both paths
// read field values back as text, so decoding is exercised along with parsing and evaluation.
QString folder()
{
    static QTemporaryDir dir;
    // The initializer of a local static runs once, on the first call. It uses dir, so dir has to
    // be declared before it.
    static const bool made = [] {
        namespace ty = dbf::types;
        dbf::Table::create(dir.path(), "t",
            {ty::text("KVIT", 1), ty::text("NBAL", 17), ty::numeric("SUMZ", 15, 2), ty::date("D3"),
                ty::smallInt("T"), ty::logical("L"), ty::floating("F")});
        dbf::Table t = dbf::Table::open(dir.path(), "t");
        // Values are set by position, so each list must follow the column order passed to create.
        const QVariantList rows[] = {{"S", ":101", 100.5, QDate(2026, 3, 1), 0, true, 1.25},
            {"O", "~201", QVariant(), QVariant(), 9, QVariant(), QVariant()},
            {"", QString::fromUtf8("ёлка'%_*"), -3.0, QDate(1999, 12, 31), QVariant(), false, 0.0}};
        for (const auto& r : rows) {
            t.append();
            for (int f = 0; f < r.size(); ++f)
                t.field(f).set(r[f]);
            t.post();
        }
        return true;
    }();
    (void)made;
    return dir.path();
}

void runQuery(const QString& text)
{
    sql::Query q(folder(), text, sql::Params().set("p", "S").set("n", 1));
    for (q.last(); !q.bof(); q.prior())
        for (int c = 0; c < int(q.columns().size()); ++c)
            (void)q.field(c).asString();
}

void runFilter(const QString& text, uint8_t mode)
{
    dbf::Table t = dbf::Table::open(folder(), "t");
    // Bit 0 has already chosen the filter path. A first byte of 3, for example, gives
    // caseInsensitive on (3 & 2) and partialCompare off (3 & 4 is 0).
    sql::setFilter(t, text, {(mode & 2) != 0, (mode & 4) != 0});
    (void)t.recordCount();
    for (t.first(); !t.eof(); t.next())
        (void)t.field(0).asString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The input has no terminating zero, so the length is passed explicitly. A one-byte input
    // gives empty text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        if (data[0] & 1)
            runFilter(text, data[0]);
        else
            runQuery(text);
    } catch (const sql::Error&) {
    } catch (const dbf::Error&) {
    }
    return 0;
}
