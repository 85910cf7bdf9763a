// Data preparation for the accounting system's migration: payee requisites checked and listed in a workbook,
// the contract registers assembled into one table, its repeated codes and orphaned stages, its workbook, and
// the authors of the requests of a run of monthly archives.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace planning {

// --- payees ---

struct Payee {
    QString inn, kpp, account, bic, name;
};

// What the rules say of one payee row.
struct PayeeFlaws {
    bool incomplete = false;        // no 20-digit account, or no real INN
    bool individualAccount = false; // a legal entity's INN with an account of individuals (423..., 40817...)
    bool withoutKpp = false;        // a legal entity's INN without KPP
};
PayeeFlaws payeeFlaws(const Payee& p);

struct PayeeCounts {
    int read = 0, individualAccounts = 0, withoutKpp = 0, incomplete = 0, written = 0;
};
// The rows to write, in order: incomplete rows dropped when `dropIncomplete` ("очистка"), rows with a flaw of a
// legal entity dropped when `dropFlawed` ("без кпп и банков"); every row counted by its flaws either way.
QList<Payee> selectPayees(const QList<Payee>& rows, bool dropIncomplete, bool dropFlawed, PayeeCounts& counts);
// The message of the counts, one line each.
QString payeeCountsText(const PayeeCounts& counts);
// The distinct payees of doc_sap in `folder`, ordered by INN and KPP. Throws sql::Error or dbf::Error.
QList<Payee> readPayees(const QString& folder);
// Fills the requisites sheet: A1 the title of the period, then from row 10 name (D), INN (T), KPP (V), BIC (Y),
// account (Z).
void fillPayeeSheet(sheet::Workbook& book, const QList<Payee>& rows, const QDate& first, const QDate& last);

// --- contract registers ---

inline constexpr int kRegisterCount = 10;
// Head register n (0 to 9): "dgvr", "dgvr1" ... "dgvr9"; its stages "edgvr", "edgvr1" ...
QString headRegisterName(int n);
QString stageRegisterName(int n);
inline const QString kAssembledContracts = QStringLiteral("dgvr_sap");

// A Russian message naming the first register (or the assembled table, when it exists) that is missing or
// whose fields differ from the contract record's names and types; empty when the assembly can run.
QString registersFault(const QString& folder, bool stages);

struct AssemblyResult {
    int heads = 0, stages = 0;
    QStringList pelsValues; // PELS values the registers held (each is shown to the user)
};
// Appends every row of the head registers (and of the stage registers with `stages`) to dgvr_sap, made when
// missing and never emptied, with PELS := the register's number. Check registersFault first. Throws dbf::Error.
AssemblyResult assembleContracts(const QString& folder, bool stages);

struct RepeatedCode {
    int count = 0;
    QString code;
};
// Every contract code of dgvr_sap that occurs other than exactly once, in code order.
QList<RepeatedCode> repeatedCodes(const QString& folder);
// From row `from` of rows given as (COD, ET) in COD, ET order: the first row whose code differs from the row
// before it and whose stage is not 0 (a stage without its head), or rows.size() when there is none.
int firstOrphanStage(const QList<std::pair<QString, int>>& rows, int from);
// Fills the contracts sheet: row 10 the field names, from row 13 one row per record of dgvr_sap in COD, ET order.
void fillContractSheet(sheet::Workbook& book, const QString& folder);

// --- authors ---

// Whether `stem` may name monthly archives: digits only, not empty.
bool validArchiveStem(const QString& stem);
// For n = 1 to 7 the authors of doc<stem><n> with their counts, "<count>  <FIOKV>"; a missing archive adds
// nothing. Throws sql::Error or dbf::Error on a damaged table.
QStringList authorStatistics(const QString& dbPath, const QString& stem);

} // namespace planning
