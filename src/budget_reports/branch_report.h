// The regional branch's budget reports: the work table ttt of the budget
// variant (plan of the quarter tables, facts of docot, totals along the article
// tree, one analytic spread over columns) and of the project variant (payments
// of projects or account groups by kind of activity), and their sheets.
#pragma once

#include "budget_reports/execution_report.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Sheet;
}

namespace budget_reports {

// The level of an article code read from its runs of zeros (t_st).
int codeLevel(const QString& tpb);

// The analytic spread over columns: 0 none, 1 ЦФО, 2 МВЗ, 3 kind of activity,
// 4 project.
enum class Spread { None, Cfo, Unit, Activity, Project };

struct BranchParams {
    // The value chosen in each analytic list; empty for "* все *" and for the
    // analytic spread over columns.
    QString cfo, unit, activity, project;
    Spread spread = Spread::None;
    QStringList columns;                             // the spread analytic's codes, in list order
    bool plan = false;                               // cb10
    bool facts = false;                              // cb11
    bool debt = false;                               // cb1
    bool quarters[4] = {false, false, false, false}; // cb2..cb5
    int ownQuarter = 0;                              // the quarter of the budget tables
    int scale = 1;                                   // budget_scale
};

// One row of ttt. `spreadPlan[0]`/`spreadFact[0]` are sp_/so_ (rows without a
// value of the spread analytic), `[i]` the column of `columns[i - 1]`.
struct BranchRow {
    int t = 0;
    QString tpb, zfo, mvz, proekt, viddt, nmb;
    double sp = 0, so = 0;
    std::vector<double> spreadPlan, spreadFact;
    int t_st = 0;
};

struct BranchResult {
    std::vector<BranchRow> rows;
    QStringList notes; // protocol lines: values without a column
};

// The rows of one quarter table the report reads (every total; leaves matching
// the chosen values), with their plan (getplan/abd), appended to `out`.
void addBranchPlan(const std::vector<WorkRow>& quarterRows, const BranchParams& p, BranchResult& out);
// The facts of every leaf from the documents of docot (getfakt).
void addBranchFacts(const Facts& facts, const BranchParams& p, BranchResult& out);
// Totals from level 7 down to 0 (summ), then the codes of totals cut to their
// level (dat); type 9 keeps its code.
void sumBranchTotals(std::vector<BranchRow>& rows);
void cutTotalCodes(std::vector<BranchRow>& rows);

// ttt's field names: sp_1/so_1... stand for the columns (a code can be longer
// than a field name allows, or share its first characters with another).
QString spreadField(const char* stem, int column);
// Writes ttt in `folder` (replacing it; refused while another copy has it
// open).
void writeBranchTable(const QString& folder, const std::vector<BranchRow>& rows, int columns);

struct BranchSheetParams {
    QString text;        // the parameter text, into B1
    QStringList columns; // the spread items as the list shows them
    bool nodesOnly = false;
    bool noZeros = false;
};
void writeBranchSheet(sheet::Sheet& s, const std::vector<BranchRow>& rows, const BranchSheetParams& p);

// --- the project variant ---

struct ProjectRow {
    QString tpb, nmb;
    double sp = 0;
    std::vector<double> kinds; // [0] sp_ (no kind), [i] kind i of the columns
};

struct ProjectParams {
    QString cfo, unit;     // chosen codes; empty for "* все *"
    QStringList kinds;     // codes of the kinds of activity, in list order
    bool accounts = false; // rows are account masks ("like" patterns)
};

// The payments of docot (expenses) of each row by kind of activity.
struct ProjectDocument {
    QString zfo, vayn, proekt, viddt, acc;
    double sumrur = 0;
};
std::vector<ProjectDocument> readProjectDocuments(const QString& folder);
void addProjectPayments(std::vector<ProjectRow>& rows, const std::vector<ProjectDocument>& docs,
                        const ProjectParams& p);
// An SQL like pattern ("%" any run, "_" one character) matched against text.
bool likeMatch(const QString& text, const QString& pattern);
void writeProjectTable(const QString& folder, const std::vector<ProjectRow>& rows, int kinds);
void writeProjectSheet(sheet::Sheet& s, const std::vector<ProjectRow>& rows, const QString& text,
                       const QStringList& kindItems, bool noZeros);

} // namespace budget_reports
