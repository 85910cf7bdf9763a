// The budget execution report's work table zbqel: the plan of a quarter table
// (or of the quarters of a year) beside the facts of the period collection
// docot, computed in memory and written whole.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tables {
struct Layout;
}

namespace budget_reports {

// The amount fields of a work row, in the order of the work table.
enum Amount : int {
    SO,
    S1D,
    S1T,
    S1Z,
    S2DR,
    S2DV,
    S2TR,
    S2TV,
    S2ZR,
    S2ZV,
    SM1T,
    SM1Z,
    SM2T,
    SM2Z,
    SM3T,
    SM3Z,
    SB,
    SB1,
    SB2,
    S11,
    zpd,
    zpt,
    zpz,
    zod,
    zot,
    zoz,
    zid,
    zit,
    ziz,
    SK1,
    SP1,
    SO1,
    SK2,
    SP2,
    SO2,
    SK3,
    SP3,
    SO3,
    AmountCount
};
// The field name of an amount ("SM1T").
QString amountName(int amount);

// One row of the work table.
struct WorkRow {
    double str0 = 0; // sheet row the record was written to, 0 when not written
    double str1 = 0; // last sheet row grouped under this total
    QString be;      // business unit: the budget row's DEP, trimmed
    QString nbal;    // article key (the TPB prefix of a total's level)
    int t = 0;       // article type: 1..8 totals, 0 and 9 leaves
    QString KV, TPB, NMB, P, RZ, R1, DEP, VAYN, ZFO, PROEKT, VIDDT, tipp;
    std::array<double, AmountCount> a{};
    QString nmbe; // name of the business unit be
    QString vd;   // kind of activity of the budget row

    bool leaf() const { return t == 0 || t == 9; }
    // Sum of the absolute values of the 21 amounts the zero rule counts.
    double sumn0() const;
};

// zbqel, the work table's file layout; `nmbe` and `sumn0` are stored for the
// grid.
const tables::Layout& workTableLayout();
inline const QString kWorkTable = QStringLiteral("zbqel");

// What a run reports on: the window's parameters.
struct ExecutionParams {
    bool receipts = false; // cb10: 1 receipts budget, 0 expenses
    int year = 0;          // edit2
    int quarter = 0;
    QString months;        // edit3's text: "1", "2", "3", "1+2", "1+2+3" or "год"
    bool annual = false;   // "год"
    bool dropZeros = true; // cb1
    // The indicator filters cb1000..cb1002: the whole item text (the annual plan
    // looks for a row's value in it) and the code before its first "/" (the
    // facts).
    QString cfoText, projectText, activityText;
    QString cfo() const;
    QString project() const;
    QString activity() const;
};

// edit2's year and quarter: five digits with a quarter 1 to 4, else nothing.
bool parsePeriod(const QString& text, int& year, int& quarter);

// The quarter table of a budget: "b" or "bp" + year + quarter.
QString quarterTableName(bool receipts, int year, int quarter);

// The periods edit2 offers: the four quarters (yyyyq) of every year that `dbFolder` has a quarter table of either
// budget for, oldest first; the quarters of `fallbackYear` when it has none.
QStringList budgetPeriods(const QString& dbFolder, int fallbackYear);

// The documents of docot as the facts read them. Their texts (trailing blanks
// cut) are kept once each and named by a code; the documents are looked up by
// article, the articles in order, each article's documents in docot's order.
class Facts {
public:
    struct Document {
        int nbal = -1, vayn = -1, zfo = -1, proekt = -1, viddt = -1; // codes
        double sumrur = 0;
        QDate d3;
        bool zzBlank = true;
        bool offset = false; // zz = 1
        bool bill = false;   // rvz 'V'
        QChar sign;          // pr
    };

    // The code of a text as the documents hold it; -1 when no document holds it.
    int code(const QString& text) const { return codes_.value(text, -1); }
    const QString& text(int code) const { return texts_[size_t(code)]; }
    // Every document, in docot's order.
    const std::vector<Document>& documents() const { return documents_; }
    // fn(document) for the documents whose article starts with `prefix`, in
    // the order above.
    template <class Fn> void forPrefix(const QString& prefix, Fn&& fn) const
    {
        auto it = std::lower_bound(articles_.begin(), articles_.end(), prefix,
                                   [](const Article& a, const QString& p) { return a.text < p; });
        for (; it != articles_.end() && it->text.startsWith(prefix); ++it)
            for (size_t i = it->first; i < it->last; ++i)
                fn(documents_[byArticle_[i]]);
    }

private:
    friend Facts readFacts(const QString& folder, const QString& table);
    struct Article {
        QString text;
        size_t first = 0, last = 0; // its documents in byArticle_
    };
    std::vector<QString> texts_;
    QHash<QString, int> codes_;
    std::vector<Document> documents_;
    std::vector<uint32_t> byArticle_; // documents_ positions, article by article
    std::vector<Article> articles_;
};

// The documents of `table` (docot) in `folder`. Throws dbf::Error naming
// table, record and field.
Facts readFacts(const QString& folder, const QString& table = QStringLiteral("docot"));

struct ExecutionResult {
    std::vector<WorkRow> rows; // in nbal order
    bool classified = false;   // bqel_classified after the run
    QStringList memo;          // Memo1's lines
    QStringList factErrors;    // "Ошибка определения факта по статье ..." (annual report)
    QString missingTable;      // a quarter table of the annual report that is not there
};

// The quarter table rows of `table` in `folder`, as work rows (copied by field
// name), in TPB order. Throws dbf::Error on a missing or damaged table.
std::vector<WorkRow> readQuarterRows(const QString& folder, const QString& table);

// The quarter report (tb) over the rows of one quarter table.
ExecutionResult quarterReport(const ExecutionParams& p, const std::vector<WorkRow>& quarterRows, const Facts& facts);

// The annual report (tb_g): `quarters[q-1]` holds the rows of quarter q, for q
// = 1..p.quarter.
ExecutionResult annualReport(const ExecutionParams& p, const std::vector<std::vector<WorkRow>>& quarters,
                             const Facts& facts);

// Names of the business units of bizp by their number, for nmbe.
void setUnitNames(std::vector<WorkRow>& rows, const std::function<QString(const QString&)>& nameOf);

// Writes the rows as zbqel in `folder` (replacing it; refused while another
// copy has it open).
void writeWorkTable(const QString& folder, const std::vector<WorkRow>& rows);

} // namespace budget_reports
