// The payments table of the sql tests.
#include "docs_fixture.h"

#include "platform/dbf/table.h"
#include "platform/sql/query.h"

#include <QDate>
#include <QVariant>

namespace sqltest {

void writeDocs(const QString& folder)
{
    namespace ty = dbf::types;
    // The order of the columns is a contract with the rows below, which are written by position
    // and not by name.
    dbf::Table::create(folder, "docs",
        {ty::text("KVIT", 1), ty::text("NBAL", 17), ty::numeric("SUMZ", 15, 2), ty::date("D3"), ty::text("NP", 6),
            ty::text("NMPOL", 40), ty::smallInt("T"), ty::text("ZR2", 10), ty::logical("FLAG")});
    dbf::Table t = dbf::Table::open(folder, "docs");
    // An invalid QVariant stands for a blank number, date or logical, unlike "" for empty text.
    const QVariant blank;
    // The March dates include the 1st and the 31st, with 28 February, 1 April and a blank date
    // around them, so an off-by-one in a month filter changes the rows found.
    const QVariantList rows[] = {
        {"S", ":101", 100.0, QDate(2026, 3, 1), "0015", "ООО \"Альфа\"", 0, "", true},
        {"S", "~201", 250.5, QDate(2026, 3, 15), "0016", "ИП Борисов", 9, "X", false},
        {"O", "~201", 50.0, blank, "0017", "Рога'и%копыта", 1, "", false},
        {"V", ":101", blank, QDate(2026, 3, 20), "0018", "ООО \"Альфа\"", 1, "", true},
        {"S", "~305", 1000.0, QDate(2026, 3, 31), "0019", "Рога и копыта", 0, "A1", false},
        {"S", ":101", 10.0, QDate(2026, 4, 1), "0020", "альфа", 9, "", false},
        {"S", ":101", 99999.0, QDate(2026, 4, 2), "0099", "удалена", 0, "", false},
        {"X", "", 0.0, QDate(2026, 2, 28), "0021", "ёлка", blank, "", blank},
    };
    for (const QVariantList& r : rows) {
        t.append();
        for (int f = 0; f < r.size(); ++f)
            t.field(f).set(r[f]);
        t.post();
    }
    // Records count from 1: the seventh is the one with 99999.0, a sum that stands out in a total
    // if the deleted record is read.
    t.go(7);
    t.remove();
}

QStringList rowsOf(sql::Query& q)
{
    QStringList out;
    // Rewinds first, so it does not matter where the query stood; afterwards the query is at its
    // end.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < int(q.columns().size()); ++c)
            cells << q.field(c).asString();
        out << cells.join(u'|');
    }
    return out;
}

QStringList rows(const QString& folder, const QString& query)
{
    sql::Query q(folder, query);
    return rowsOf(q);
}

} // namespace sqltest
