// Spending limits: the consumption every budget posting passes (`inlim`) and the investment-limit check of an
// article (`inlimin`), plain routines over the tables `limit`, `limst`, `limin` and a quarter budget table.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace dbf {
class Table;
}

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace contracts {

// The classification of a booking the limit masks look at.
struct LimitKeys {
    QString article;  // budget article code
    QString zfo;      // ЦФО
    QString proekt;   // project
    QString viddt;    // kind of activity
};

// True when a mask row counts a booking: each non-empty mask stands at the start of its value; empty masks pass.
bool masksMatch(const LimitKeys& masks, const LimitKeys& booking);

// The limits a booking consumes: for every mask row of `limst` (in table order) that matches, the first
// `limit` row with its IDL. A limit matched by several mask rows is consumed once per row; a mask row whose
// limit has no row changes nothing. The direction DK takes no part.
class LimitConsumption {
public:
    // Reads `limst` and `limit` of the database folder. Throws dbf::Error when one is missing or damaged.
    static LimitConsumption find(const QString& dbPath, const LimitKeys& booking);

    LimitConsumption(LimitConsumption&&) noexcept;
    LimitConsumption& operator=(LimitConsumption&&) noexcept;
    ~LimitConsumption();

    bool isEmpty() const { return steps_.empty(); }
    // Locks and reads again every limit row it changes (each in Edit, inside the caller's dbf::Transaction,
    // which keeps the locks). Throws dbf::Error.
    void lock();
    // Writes the rows apply() changed; the caller's transaction commits them with its other records.
    void post();
    // Adds `amount` (roubles: positive for receipts, negative for payments) to STEK of the locked rows, once per
    // matching mask row, and returns the warnings of remainders that fell below zero, in that order, for the
    // caller to show once the batch is written.
    QStringList apply(double amount);

private:
    LimitConsumption() = default;
    std::vector<std::unique_ptr<dbf::Table>> rows_;   // one cursor per limit row changed
    std::vector<size_t> steps_;                        // per matching mask row: its limit's cursor
    QString dbPath_;
};

// "Внимание ! ЛИМИТ <name>" CR LF "Превышен на сумму <|remainder| as #.00>".
QString limitExceededText(const QString& name, double remainder);

// Limit consumption of one booking on its own: every matching limit changed, or none (dbf::Error) when a
// limit row cannot be locked or written; the warnings are then shown.
void inlim(const QString& dbPath, ui::Dialogs& dialogs, const LimitKeys& booking, double amount);

// What the investment-limit check found: whether the request article is linked to a main investment article,
// the plan and prepared totals (roubles) of the articles that main article covers, and the composition text.
struct InvestmentLimit {
    bool found = false;
    double plan = 0;
    double prepared = 0;
    QString message;
};

// The investment-limit check of a request article in the quarter table `table` (central reading of the year).
// Reads `limin` and the quarter table; throws dbf::Error when one is missing or damaged.
InvestmentLimit investmentLimit(const QString& dbPath, const QString& table, const LimitKeys& request,
                                int budgetScale);

// The check as the posting runs it: inv_limit_found, inv_limit_plan and inv_limit_prepared of the shared
// state are set (zero when nothing is found) and, with `show`, a found composition is shown.
void inlimin(ui::WorkingState& state, ui::Dialogs& dialogs, bool show, const QString& table,
             const LimitKeys& request);

} // namespace contracts
