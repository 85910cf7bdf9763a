// Plan loads of the central budget: the finance department's plan file findep (with the year's dictionaries and the
// total articles of the tree), a budgeting-system plan, the finance department's structure file, the structure table
// s1, and the conversion of a quarter table into the central layout. Every file is read and checked whole and every
// change computed before anything is written.
#pragma once

#include "budget/execution.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace budget {

// One row of findep or of a budgeting-system plan.
struct PlanFileRow {
    qint64 record = 0;
    QString statia, name, zfo, zfoName, proekt, proektName, viddt;
    int kv = 0;
    int kind = -1; // TIPPLAN: 0 plan, 1..3 corrections, 9 annual dofinancing
    double summa = 0;
};

// What a row of findep is, tested in this order.
enum class FindepRowKind { Centre, Project, Activity, Total, Amount };
FindepRowKind findepRowKind(const PlanFileRow& row);

// Every row of findep (path of the .dbf). A missing field, a text where a number belongs or a quarter outside 1..4
// throws dbf::Error naming file, record and field.
std::vector<PlanFileRow> readFindep(const QString& path);
// The rows of a budgeting-system plan of the budget's section: receipts "01…", expenses "02" to "99".
std::vector<PlanFileRow> readBudgetingPlan(const QString& path, bool receipts);

// "ПЛАН 1 КВАРТАЛА ": the kind of the first row and its quarter, as the load's question names them.
QString planKindText(const PlanFileRow& first);
// The budget column a plan kind is written to (SO, SM1T, SM2T, SM3T, SB); empty for another kind.
QString planKindColumn(int kind);
// The 17-digit budget code of an article of the budgeting system: `statia` without its first character, followed by
// `zeros`; anything else throws dbf::Error naming `file`, `record` and `field`.
QString planArticleKey(const QString& statia, const QString& zeros, const QString& file, qint64 record,
                       const QString& field);
// Type of a total article: 2 + the "00" pairs that end the code after the first character.
int totalArticleType(const QString& statia);
// Whether an article of the budgeting system belongs to the budget on view (second character "1" receipts).
bool inBudgetSection(const QString& statia, bool receipts);

// The central view's rows as a load changes them: existing rows (by their row on view) and rows appended.
class CentralPlanMerge {
public:
    explicit CentralPlanMerge(std::vector<BudgetValues> rows);

    // Some row's code begins with `key`.
    bool hasArticle(const QString& key) const;
    void append(BudgetValues row);
    // Every row's `column` set to 0.
    void zero(const QString& column);
    // The amount of a plan row onto the row of its code and classification, or a new row when there is none (counted in
    // added()). False when the row the search stops on is of another quarter: the load must stop.
    bool putAmount(const PlanFileRow& row, const QString& key, const QString& column);

    int added() const { return added_; }
    const std::map<int, BudgetValues>& writes() const { return writes_; }
    std::vector<BudgetValues> appended() const;

private:
    void set(size_t row, const QString& field, const QVariant& value);
    size_t lowerBound(const QString& key) const;

    std::vector<BudgetValues> rows_;
    size_t existing_;
    std::vector<size_t> order_; // rows by code, ties in order of arrival
    std::map<int, BudgetValues> writes_;
    int added_ = 0;
};

// One entry of a budget dictionary (ЦФО_Казн, Проекты_Казн, VIDDT_Казн): code and name.
struct DictionaryEntry {
    QString code, name;
};

// The whole effect of a findep load, computed before anything is written.
struct FindepLoad {
    std::optional<std::vector<DictionaryEntry>> centres, projects,
        activities; // set: rebuilt from these
    std::map<int, BudgetValues> writes;
    std::vector<BudgetValues> appended;
    int totals = 0, amounts = 0;
    QString mismatch; // STATIA of a plan row of another quarter: nothing may be
                      // written
};
FindepLoad mergeFindep(const std::vector<PlanFileRow>& file, std::vector<BudgetValues> view, bool receipts);

// Replaces the dictionary table `name` of `folder` by `entries` (made beside it and renamed in).
void rebuildDictionary(const QString& folder, const QString& name, const std::vector<DictionaryEntry>& entries);

// Rows of a structure file or s1: article, name and (structure file) level; read by position.
struct StructureFileRow {
    qint64 record = 0;
    QString article, name;
    int level = 0;
};
// The finance department's structure file: the section's rows, the third field a whole number.
std::vector<StructureFileRow> readFinanceStructure(const QString& path, bool receipts);
// s1 of the database folder: the section's rows.
std::vector<StructureFileRow> readStructureTable(const QString& dbPath, bool receipts);
// The code s1 gives an article: its digits after the first character with pairs "00" appended until longer than 16 (17
// characters kept), and the number of pairs; throws dbf::Error when the article has no digits.
std::pair<QString, int> structureCode(const StructureFileRow& row, const QString& file);

// "стар-новый ДОРН": every row of `source` copied by position into a new table `target` of the template's layout; for
// expenses the prepared amounts gathered in S1T and the paid ones in S2TR.
void convertToCentral(const QString& dbPath, const QString& source, const QString& target, bool receipts);

} // namespace budget
