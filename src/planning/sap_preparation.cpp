// Payee rules and the payee sheet, the contract assembly with its checks, and the author statistics.
#include "planning/sap_preparation.h"

#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <algorithm>

namespace planning {

// Prepares payees and contracts for their workbook sheets and checks them on the way. Payee rows
// go from readPayees through selectPayees, which sorts out and counts them by the flaws found
// here, to fillPayeeSheet. For contracts, assembleContracts copies records by position and so
// relies on the layouts that registersFault compares; repeatedCodes and fillContractSheet then
// query dgvr_sap. authorStatistics stands apart and counts archive records per fiokv. The account
// and KPP flaws are raised only for a ten-character INN.
PayeeFlaws payeeFlaws(const Payee& p)
{
    static const QStringList noInn{QStringLiteral("0000000000"), QStringLiteral("000000000000"), QStringLiteral("0")};
    PayeeFlaws f;
    const bool account = p.account.size() == 20 && p.account != QString(20, u'0');
    f.incomplete = !account || p.inn.isEmpty() || noInn.contains(p.inn);
    const bool legal = p.inn.size() == 10;
    f.individualAccount = legal && (p.account.startsWith(u"423") || p.account.startsWith(u"40817"));
    f.withoutKpp = legal && p.kpp.isEmpty();
    return f;
}

// The counters are added to and not reset, so the caller passes fresh ones for a new run. A row
// dropped as incomplete never reaches the other two flaw counters, while one that is kept can
// raise them too.
QList<Payee> selectPayees(const QList<Payee>& rows, bool dropIncomplete, bool dropFlawed, PayeeCounts& counts)
{
    QList<Payee> out;
    for (const Payee& p : rows) {
        ++counts.read;
        const PayeeFlaws f = payeeFlaws(p);
        if (f.incomplete) {
            ++counts.incomplete;
            if (dropIncomplete)
                continue;
        }
        // A bool adds 0 or 1. One payee can raise both counters, so the flaw counts need not add
        // up to the rows dropped.
        counts.individualAccounts += f.individualAccount;
        counts.withoutKpp += f.withoutKpp;
        if ((f.individualAccount || f.withoutKpp) && dropFlawed)
            continue;
        out << p;
        ++counts.written;
    }
    return out;
}

QString payeeCountsText(const PayeeCounts& c)
{
    return QStringLiteral("ВСЕГО %1\nплох физ %2\nюр без кпп %3\nбез инн и рс %4\nВ файл %5\n")
        .arg(c.read)
        .arg(c.individualAccounts)
        .arg(c.withoutKpp)
        .arg(c.incomplete)
        .arg(c.written);
}

QList<Payee> readPayees(const QString& folder)
{
    // Rows are distinct over all five fields, so a payee with two accounts comes out twice.
    sql::Query q(folder,
                 QStringLiteral("select distinct innpol,kppl,accpol,bicbpol,nmpol from doc_sap  order by innpol,kppl"));
    QList<Payee> rows;
    for (q.first(); !q.eof(); q.next())
        rows << Payee{q.field("innpol").asString().trimmed(), q.field("kppl").asString().trimmed(),
                      q.field("accpol").asString().trimmed(), q.field("bicbpol").asString().trimmed(),
                      q.field("nmpol").asString().trimmed()};
    return rows;
}

void fillPayeeSheet(sheet::Workbook& book, const QList<Payee>& rows, const QDate& first, const QDate& last)
{
    sheet::Sheet& s = book.sheet(1);
    s.set(1, 1,
          QStringLiteral("Плат рекв за ") + text::formatDate(first, u"dd.mm.yy") + u' ' +
              text::formatDate(last, u"dd.mm.yy") + QStringLiteral(" упорядочено по возрастанию ИНН"));
    int row = 10;
    for (const Payee& p : rows) {
        s.set(row, 4, p.name);     // D
        s.set(row, 20, p.inn);     // T
        s.set(row, 22, p.kpp);     // V
        s.set(row, 25, p.bic);     // Y
        s.set(row, 26, p.account); // Z
        ++row;
    }
}

// Register 0 has no number in its name: the names run "dgvr", "dgvr1", "dgvr2", and the stage
// registers put "e" in front, as in "edgvr1".
QString headRegisterName(int n)
{
    return n == 0 ? QStringLiteral("dgvr") : QStringLiteral("dgvr%1").arg(n);
}
QString stageRegisterName(int n)
{
    return u'e' + headRegisterName(n);
}

namespace {

// Names and types of the contract record, in order; widths may differ between installations.
QString layoutFault(const QString& folder, const QString& name)
{
    const QString file = name + QStringLiteral(".dbf");
    if (!dbf::Table::exists(folder, name))
        return QStringLiteral("Нет реестра договоров %1 в папке %2").arg(file, folder);
    // The order matters because assembleContracts copies by position: two swapped fields would put
    // their values into each other's columns.
    return tables::fieldOrderFault(tables::fieldList(tables::contractRecord), dbf::Table::open(folder, name).fields(),
                                   QStringLiteral("Реестр ") + file);
}

} // namespace

// Returns the first fault found, or an empty text when there is none. Stage registers are looked
// at only when `stages` is set, so pass the same value as to assembleContracts.
QString registersFault(const QString& folder, bool stages)
{
    try {
        for (int n = 0; n < kRegisterCount; ++n) {
            QString fault = layoutFault(folder, headRegisterName(n));
            if (fault.isEmpty() && stages)
                fault = layoutFault(folder, stageRegisterName(n));
            if (!fault.isEmpty())
                return fault;
        }
        // The assembled table may be absent, since assembleContracts creates it; one that exists
        // must have the contract layout because records are appended to it.
        if (dbf::Table::exists(folder, kAssembledContracts))
            return layoutFault(folder, kAssembledContracts);
    } catch (const dbf::Error& e) {
        // A table that cannot be opened is reported as a fault text like a wrong layout, so
        // dbf::Error does not reach the caller.
        return e.message();
    }
    return {};
}

AssemblyResult assembleContracts(const QString& folder, bool stages)
{
    if (!dbf::Table::exists(folder, kAssembledContracts))
        tables::createTable(folder, kAssembledContracts, tables::contractRecord);
    // Records already in the table stay and the new ones go after them, so a repeated run on a
    // filled table adds the same contracts again.
    dbf::Table out = dbf::Table::open(folder, kAssembledContracts);
    AssemblyResult result;
    auto append = [&](const QString& name, int n, int& counter) {
        dbf::Table in = dbf::Table::open(folder, name);
        for (in.first(); !in.eof(); in.next()) {
            // The register's own PELS is collected here because the copy has it replaced by the
            // register number below.
            const QString pels = in.field("PELS").asString().trimmed();
            if (!pels.isEmpty())
                result.pelsValues << pels;
            out.append();
            out.copyRecordByPosition(in);
            // Has to follow the copy, which would otherwise overwrite it. A record from "dgvr2" or
            // "edgvr2" ends up with PELS "2".
            out.field("PELS").set(QString::number(n));
            out.post();
            ++counter;
        }
    };
    for (int n = 0; n < kRegisterCount; ++n) {
        append(headRegisterName(n), n, result.heads);
        if (stages)
            append(stageRegisterName(n), n, result.stages);
    }
    return result;
}

QList<RepeatedCode> repeatedCodes(const QString& folder)
{
    sql::Query q(folder, QStringLiteral("select count(*),cod  from dgvr_sap group by cod "));
    QList<RepeatedCode> out;
    // The query gives one row per code, so a count other than 1 marks a code that occurs
    // repeatedly.
    for (q.first(); !q.eof(); q.next())
        if (q.field(0).asInt() != 1)
            out << RepeatedCode{int(q.field(0).asInt()), q.field(1).asString()};
    return out;
}

// Expects the rows sorted by code and finds a code whose first row has a nonzero number. For
// ("A",0), ("A",1), ("B",2) it returns 2, as "B" starts with 2. The size of the list means none
// was found; passing the last result plus one continues the search.
int firstOrphanStage(const QList<std::pair<QString, int>>& rows, int from)
{
    // Starts at 1 at the earliest because each row is compared with the one before it.
    for (int i = std::max(from, 1); i < rows.size(); ++i)
        if (rows[i].first != rows[i - 1].first && rows[i].second != 0)
            return i;
    return int(rows.size());
}

void fillContractSheet(sheet::Workbook& book, const QString& folder)
{
    sheet::Sheet& s = book.sheet(1);
    sql::Query q(folder, QStringLiteral("select * from dgvr_sap order by cod,et"));
    const int columns = int(q.columns().size());
    // Field names go to row 10 and records start at row 13, with columns in the order of the
    // query's fields.
    for (int c = 0; c < columns; ++c)
        s.set(10, c + 1, q.field(c).name());
    int row = 13;
    for (q.first(); !q.eof(); q.next(), ++row)
        for (int c = 0; c < columns; ++c)
            s.set(row, c + 1, q.field(c).asString());
}

// Compares with '0' to '9' because QChar::isDigit() would also accept digits of other scripts. The
// stem becomes part of a table name in authorStatistics, where it is joined into the query text.
bool validArchiveStem(const QString& stem)
{
    return !stem.isEmpty() && std::all_of(stem.begin(), stem.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QStringList authorStatistics(const QString& dbPath, const QString& stem)
{
    QStringList lines;
    for (int n = 1; n <= 7; ++n) {
        // Stem "0109" and n 3 give "doc01093". A table that does not exist adds a line saying so,
        // and the loop goes on with the next number.
        const QString table = QStringLiteral("doc") + stem + QString::number(n);
        if (!dbf::Table::exists(dbPath, table)) {
            lines << QStringLiteral("Нет архива ") + table;
            continue;
        }
        sql::Query q(dbPath, QStringLiteral("select count(*),fiokv from ") + table + QStringLiteral(" group by fiokv"));
        for (q.first(); !q.eof(); q.next())
            lines << q.field(0).asString() + QStringLiteral("  ") + q.field(1).asString();
    }
    return lines;
}

} // namespace planning
