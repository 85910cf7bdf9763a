// The load of the budgeting system's amounts files into a quarter budget: the file name and its checks, the
// correspondence table, the comparison and change of articles computed in memory, and the write of the result.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace dbf {
class Table;
}

namespace budget_reports {

// What the stem of an amounts file <K><yyyy><q><M> says (K: R expenses, P receipts; M: P plan, D dofinancing,
// E execution fact).
struct AmountsFileName {
    bool receipts = false;
    int dataKind = 0; // 0 plan, 1 dofinancing, 2 execution fact
    QString quarter;  // yyyyq
    QString table() const { return (receipts ? QStringLiteral("BP") : QStringLiteral("B")) + quarter; }
};

// The stem, upper-cased, read as an amounts file name; nothing for any other name.
std::optional<AmountsFileName> parseAmountsFileName(const QString& stem);

// The twelve monthly plan amounts of a file row, in the file's order of measures.
enum PlanMonth { P1TD, P2TD, P3TD, P1TZ, P2TZ, P3TZ, P1ZD, P2ZD, P3ZD, P1ZZ, P2ZZ, P3ZZ, kPlanMonths };

// One row of an amounts file, roubles.
struct AmountsRow {
    qint64 record = 0;
    int t = 0;
    QString tpb, be, nmb;
    QString unit;       // BE as a decimal number without leading zeros, empty when BE is blank
    int unitNumber = 0; // the same as a number, 0 when blank
    std::array<double, kPlanMonths> plan{};
    double pkd = 0, ektd = 0, ektv = 0, ekzd = 0, ekzv = 0;
};

// The rows of the amounts file `stem` in `folder`, in file order, all checked before any is used: the fields the
// load reads present with their types, T a number, a 17-digit TPB on rows of type 0 and 9, BE a number up to 20
// (up to 11 on a row carried into the correspondence table, whose TPB is in `sources`). `used` says which rows
// the caller works on; others are checked for their type only. Throws dbf::Error naming file, record and field.
std::vector<AmountsRow> readAmountsFile(const QString& folder, const QString& stem, const QSet<QString>& sources,
                                        bool fact, const std::function<bool(int t)>& used);

// A row of the correspondence table t_bnew with its 96 accumulators (unit u, amount k at 8u + k).
struct CorrespondenceRow {
    qint64 rec = 0;
    QString t, nbal, nbalf;
    std::array<double, 96> b{};
    bool operator==(const CorrespondenceRow&) const = default;
};

// t_bnew of the database folder in NBAL order (ties in file order). Throws dbf::Error.
std::vector<CorrespondenceRow> readCorrespondence(const QString& db);

// The correspondence rows that a row of type 0 or 9 of the file feeds must name a 17-digit treasury article.
// Throws dbf::Error naming t_bnew, the record and NBAL.
void checkCorrespondence(const QString& db, const std::vector<CorrespondenceRow>& rows,
                         const std::vector<AmountsRow>& file);

// The amounts of a budget row the load reads or writes.
enum LoadAmount { SO, SM1T, SM2T, SM3T, SM1Z, SM2Z, SM3Z, ZPD, ZPT, ZPZ, SB, SB1, kLoadAmounts };

struct LoadRow {
    qint64 rec = 0; // 0: appended by the load
    int t = 0;
    QString tpb, nmb, dep;
    int tipp = 0;
    std::array<double, kLoadAmounts> a{};
    bool operator==(const LoadRow&) const = default;
};

// The rows of a quarter table in file order. Throws dbf::Error.
std::vector<LoadRow> readLoadRows(const QString& db, const QString& table);

struct LoadSettings {
    bool change = false;      // "Изм.бюд."
    bool listSources = false; // "Инф по своду"
    bool askEach = false;     // "запрос на изм."
    bool receipts = false;
    int dataKind = 0; // 0 plan, 1 dofinancing
    int scale = 1000;
    QString quarterDigit; // KV of new rows
    QString description;  // the chosen file's description line
    std::array<QString, 21> unitTitles;
};

// One pass of the load computed in memory: the protocol, the budget rows as they are to be (appended rows
// after the read ones) and the correspondence rows as they are to be. Questions go through `ask`.
struct LoadResult {
    QStringList protocol;
    std::vector<LoadRow> rows;
    std::vector<CorrespondenceRow> correspondence;
};
LoadResult computeLoad(const LoadSettings& settings, std::vector<LoadRow> rows,
                       std::vector<CorrespondenceRow> correspondence, const std::vector<AmountsRow>& file,
                       const std::function<bool(const QString&)>& ask);

// Writes what the load changed, one transaction: new rows of `table` appended under the header lock (a row another
// copy appended meanwhile for the same article is changed instead), changed rows rewritten under their locks, then
// t_bnew. A failure leaves both tables as they were and throws the engine's error.
void writeLoad(const QString& db, const QString& table, const std::vector<LoadRow>& before, const LoadResult& after,
               const std::vector<CorrespondenceRow>& correspondenceBefore, const QString& quarterDigit);

// Marks the records `appended` of the table deleted: what a failed write had appended.
void removeAppended(dbf::Table& table, const std::vector<qint64>& appended);

// Saves protocol lines (1251, CR LF) as <db>/log/<prefix><yymmddhhnnss>.txt, "_1", "_2" … added when the name is
// taken; returns the path written. Throws files::Error naming the folder or the file and the cause when either cannot
// be written (nothing is left under the name then).
QString saveProtocol(const QString& db, const QString& prefix, const QStringList& lines);

} // namespace budget_reports
