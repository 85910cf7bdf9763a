// Execution of a quarter budget from the documents themselves: the selection period, the work table tmpdoc of the
// period's requests in work and paid documents (or receipts), the dofinancing paid in earlier months, and the
// work copy bartmp of the quarter table with the plan of the chosen months and the amounts summed per article.
// Every source table is read once as raw records; the sums are grouped in memory.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tables {
struct Layout;
}

namespace budget {

// tmpdoc: the documents of an execution run or an article statement, one row per document, amounts in roubles;
// po is the sort and group key (kind, source, payment date).
extern const tables::Layout executionDocuments;

struct SelectionPeriod {
    QDate start, end;   // whole days, both inclusive
};

// The period of type 1..5 ("1", "2", "3", "1+2", "1+2+3") of quarter `quarter` of `year`: types 1 to 3 the first,
// second or third month, 4 the first two, 5 the whole quarter.
SelectionPeriod selectionPeriod(int year, int quarter, int type);
// The report date fits the period when it lies from its start to the day after its end.
bool reportDateFits(const QDate& report, const SelectionPeriod& period);

// Spreadsheet column letters of a zero-based column number, lower case: 0 "a", 25 "z", 26 "aa", 52 "ba".
QString columnLetters(int column);

// Roubles of an amount at a rate: the amount to kopecks, the rate to four places, their product to kopecks.
// An empty amount is 0, an empty rate 1.
double roubles(std::optional<double> amount, std::optional<double> rate);

// The documents of one article (the article statement): the article, and where asked the business unit and the
// dimensions. Texts as stored (Windows Cyrillic), without trailing blanks.
struct ArticleFilter {
    std::string article;
    std::optional<std::string> unit;   // VAYN of payment documents (outside the central mode)
    struct Dimensions {
        std::string zfo, proekt, viddt;
        std::optional<std::string> unit;   // the branch mode: VAYN too
    };
    std::optional<Dimensions> dimensions;   // ZFO, PROEKT, VIDDT (the central mode with the dimensions right)
};

// What one execution run reads.
struct ExecutionSource {
    QString dbPath{};
    QString workFolder{};        // where tmpdoc is written (the local work-table folder)
    bool receipts = false;       // the receipts budget: receipt archives docp<yymm>
    bool workDocuments = true;   // requests in work (docz, doc) are read too (expenses only)
    SelectionPeriod period{};
    QStringList archives{}; // base names of the monthly archives to read, in order
    // Set for an article statement: only that article's documents, with the statement's columns (request number,
    // dates, basis, currencies, payee) and without the calculation's columns.
    std::optional<ArticleFilter> article{};
};

// A text of at most N bytes kept in place (a classification code of a document), compared with any text.
template <size_t N>
struct ShortText {
    char bytes[N] = {};
    unsigned char size = 0;
    ShortText() = default;
    explicit ShortText(std::string_view s) : size(static_cast<unsigned char>(std::min(s.size(), N)))
    {
        std::copy_n(s.data(), size, bytes);
    }
    std::string_view view() const { return {bytes, size}; }
    bool operator==(std::string_view s) const { return view() == s; }
};

// One tmpdoc row as the sums need it. Texts are the stored bytes without trailing blanks, cut to tmpdoc's widths.
// A document's sums go to one kind (TBUD, receipts TO, 0..2): `prepared` is its so column, `sp` its paid
// amount, in money (spr) or by bills (spv) for expenses.
struct ExecutionRow {
    ShortText<17> nbal;
    ShortText<4> vayn;
    ShortText<8> zfo;
    ShortText<10> proekt;
    ShortText<2> viddt;
    int d1 = 0, d5 = 0;          // julian days; 0 when blank
    int zz = 0;
    signed char kind = -1;       // the kind its sums go to; -1 none
    enum Paid : signed char { NotPaid, InMoney, ByBills } paid = NotPaid;
    double sp = 0;
    double prepared = 0;

    double so(int k) const { return k == kind ? prepared : 0.0; }
    double spr(int k) const { return k == kind && paid == InMoney ? sp : 0.0; }
    double spv(int k) const { return k == kind && paid == ByBills ? sp : 0.0; }
};

// Rows kept in blocks of a fixed size: a growing run is never moved.
class ExecutionRows {
public:
    void push_back(const ExecutionRow& row)
    {
        if (size_ % kBlock == 0)
            blocks_.push_back(std::make_unique<ExecutionRow[]>(kBlock));
        blocks_.back()[size_ % kBlock] = row;
        ++size_;
    }
    size_t size() const { return size_; }
    const ExecutionRow& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

private:
    static constexpr size_t kBlock = 4096;
    std::vector<std::unique_ptr<ExecutionRow[]>> blocks_;
    size_t size_ = 0;
};

// The documents of a run, in tmpdoc's order, indexed by article.
struct ExecutionDocuments {
    ExecutionRows rows;
    std::unordered_map<std::string, std::vector<size_t>> byArticle;

    const std::vector<size_t>& ofArticle(const std::string& nbal) const;
};

// Reads the period's documents and writes tmpdoc (executionDocuments) beside its old file; the new table
// replaces the old one only when every source was read. Requests in work: docz, then doc, rows with D5 in the
// period and KVIT filled. Archives: payment date D3 (receipts: D1) in the period. Throws dbf::Error naming table,
// record and field on a damaged record or a rate that is not a number; tables::WorkTableBusy when another copy
// holds tmpdoc. Either way the old tmpdoc stays.
ExecutionDocuments loadExecutionDocuments(const ExecutionSource& source);

// Dofinancing (TBUD 0) paid from `from` to `to` (inclusive) by article and business unit (VAYN), in roubles by the
// rounding of roubles(), read from the archives `archives` of the database folder (missing ones give nothing).
using UnitSums = std::map<std::pair<std::string, std::string>, double>;
UnitSums paidDofinancing(const QString& dbPath, const QStringList& archives, const QDate& from, const QDate& to);

// How the bartmp rows are computed.
struct ExecutionRules {
    bool receipts = false;
    bool central = false;        // dorn_mode
    bool branch = false;         // vayn_mode
    int type = 5;                // 1..5 the months chosen, 6 "с даты_"
    SelectionPeriod period;
    // The central mode's plan: the current quarter (its plan and corrections) when ticked, earlier quarters 1..3,
    // and the year's debt plan.
    int quarter = 0;
    bool quarters[4] = {false, false, false, false};
    bool debt = false;
};

// One row of the shown budget: field name (upper case) -> stored value; blanks absent.
using BudgetValues = std::map<QString, QVariant>;

// The bartmp row of a budget row: the values to store, by field name. Rows the rules do not compute keep the
// appended values (t, KV, TPB, NMB, DEP, SO).
BudgetValues executionRow(const BudgetValues& row, const ExecutionRules& rules, const ExecutionDocuments& docs,
                          const UnitSums& dofinancing);

// The central mode's plan of a row for the ticked quarters, in the table's unit.
double centralPlan(const BudgetValues& row, const ExecutionRules& rules);

// Writes quarter table `name` in `dbPath` from `rows` (budget_row layout, fields by name) beside its old file and
// puts it in place; another copy holding the old one gives tables::WorkTableBusy(busyText), the old one kept.
void writeBudgetTable(const QString& dbPath, const QString& name, const std::vector<BudgetValues>& rows,
                      const QString& busyText);

// Writes bartmp in `dbPath` from `rows` (budget_row layout) beside its old file and puts it in place. Throws
// tables::WorkTableBusy("Ошибка удаления временного файла .Операция отменяется") when another copy holds it, with
// the old table as it was.
void writeExecutionTable(const QString& dbPath, const std::vector<BudgetValues>& rows);

inline const QString kExecutionTable = QStringLiteral("bartmp");
inline const QString kExecutionDocuments = QStringLiteral("tmpdoc");
inline const QString kExecutionBusyText = QStringLiteral("Ошибка удаления временного файла .Операция отменяется");

} // namespace budget
