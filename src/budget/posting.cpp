// The budget posting: find the article's row (and the contract and its stage), check, ask about overruns, then
// change every row it books into under their locks together. Values are never pasted into filter text.
#include "budget/posting.h"

#include "contracts/contract_registers.h"
#include "contracts/limits.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/filter.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "tables/budget_columns.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <array>
#include <span>

namespace budget {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kBudgetAccess =
    QStringLiteral("Ошибка доступа к базе данных бюджета . Данные не изменились. Повторите операцию");
const QString kContractsAccess =
    QStringLiteral("Ошибка доступа к базе данных договоров . Данные не изменились. Повторите операцию");
const QString kStagesAccess =
    QStringLiteral("Ошибка доступа к базе данных этапов договоров . Данные не изменились. Повторите операцию");
const QString kLimitsAccess =
    QStringLiteral("Ошибка доступа к базе данных лимитов . Данные не изменились. Повторите операцию");
// It starts with a full stop because it is glued onto a sentence that names the failed row, as in
// unique() and in the refusal after changedSinceAsked().
const QString kNothingChanged = QStringLiteral(". Данные не изменились. Операция отменяется");

// The columns of one kind of budget funds (TBUD): 0 additional financing, 1 current, 2 debt.
struct FundsColumns {
    const char* prepared;
    const char* paidMoney;
    const char* paidBills;
    const char* offsetPlan;
    const char* offsetPrepared;
    const char* offsetPaid;
    // A null entry means the kind has no plan for that month, so remainder() tests the second and
    // third entries before it uses them as field names.
    const char* monthPlan[3];   // additional financing has one plan for the quarter
};

// The position in the table is the funds number itself, so the order of the lines must not change.
// Funds 1 in month 2 without offset, for example, compares SM1T + SM2T with S1T.
constexpr FundsColumns kFunds[] = {
    {"S1D", "S2DR", "S2DV", "zpd", "zod", "zid", {"SO", nullptr, nullptr}},
    {"S1T", "S2TR", "S2TV", "zpt", "zot", "zit", {"SM1T", "SM2T", "SM3T"}},
    {"S1Z", "S2ZR", "S2ZV", "zpz", "zoz", "ziz", {"SM1Z", "SM2Z", "SM3Z"}},
};

const FundsColumns* fundsColumns(int funds)
{
    // A number outside 0 to 2 gives null. remainder() and bookBudgetRow() both test for it before
    // they read a column name.
    return funds >= 0 && funds < int(std::size(kFunds)) ? &kFunds[funds] : nullptr;
}

bool books(PostingKind kind, PostingKind part)
{
    // Callers pass Prepared or Paid as the part. Both therefore answers yes to each of the two
    // questions, and a single kind answers yes only to its own.
    return kind == PostingKind::Both || kind == part;
}

// Both loose ways of comparing are off, because unique() accepts a posting only when the filter
// leaves exactly one row.
const sql::FilterOptions kLiteral{.caseInsensitive = false, .partialCompare = false};

// Rows whose number field equals the code typed as text; a code that is not a number matches nothing.
void filterByNumber(dbf::Table& table, const QString& condition,
                    std::initializer_list<std::pair<const char*, QString>> codes)
{
    sql::Params params;
    for (const auto& [name, code] : codes) {
        const auto n = text::parseNumber(code.trimmed());
        if (!n) {
            // The filter that rejects every row leaves a record count of 0, so a mistyped contract
            // or stage code ends in the "not found" message of unique() and not in an access
            // error.
            table.setFilter([](const dbf::RecordView&) { return false; });
            return;
        }
        params.set(QString::fromLatin1(name), *n);
    }
    sql::setFilter(table, condition, kLiteral, params);
}

double sumOf(dbf::Table& t, std::span<const char* const> fields)
{
    double s = 0;
    for (const char* f : fields)
        s += t.field(f).asDouble();
    return s;
}

void add(dbf::Table& t, const char* field, double amount)
{
    // The old value has to be read after edit() has locked the row and read it again; an earlier
    // reading would overwrite what another user booked meanwhile. A negative amount takes a
    // booking back.
    t.field(field).set(t.field(field).asDouble() + amount);
}

// What the overrun checks saw of the rows, and whether they asked the user about it.
struct Seen {
    struct Sum {
        // In the document's currency and before this posting's amount is taken off, unlike the
        // article's remainder below, which is in roubles.
        double left = 0;
        bool asked = false;
    };
    double remainder = 0;
    // True only when the user was really asked about the article. changedSinceAsked() then demands
    // the same remainder to the kopeck, otherwise it looks only for a new overrun.
    bool article = false;
    Sum contract, stage;
};

// One posting from its start to its end.
class Run {
public:
    // The rouble sum is worked out once, so the check, the messages and the booking use the same
    // figure. The posting is kept by reference and must outlive the Run. Stage "-1" opens no stage
    // table and also switches off the contract check, see checksContract().
    Run(ui::WorkingState& state, ui::Dialogs& dialogs, const Posting& p)
        : st_(state), dialogs_(dialogs), p_(p), roubles_(roubles(p.amount, p.rate)),
          withContract_(!p.contract.trimmed().isEmpty()),
          withStage_(!p.stage.trimmed().isEmpty() && p.stage.trimmed() != u"-1")
    {
    }

    bool run()
    {
        if (!openTables())
            return false;
        // This way out is for corrections with neither contract nor stage, where skipping the
        // article leaves nothing half booked. With either of them named, a missing or doubled
        // article goes on to unique() and is refused there.
        if (p_.correction && !withContract_ && !withStage_ && budget_->recordCount() != 1)
            return notBooked();
        // The order matters: unique() places each table on its row, checkOverruns() reads those
        // rows and may wait for an answer with no lock held, and book() locks them and compares
        // again. The first false stops the rest.
        return unique() && checkOverruns() && book();
    }

private:
    bool refuse(const QString& text)
    {
        // The text is handed over for display after the locks, so no message box keeps other users
        // waiting on a row. The fixed false lets a caller refuse in one return statement.
        dialogs_.messageAfterLocks(text);
        return false;
    }

    // A correction whose article is missing or doubled: nothing booked, the operation goes on.
    bool notBooked()
    {
        // run() comes here only when the count is not 1, so anything but 0 means the article is
        // doubled.
        const qint64 articles = budget_->recordCount();
        dialogs_.messageAfterLocks(
            (articles == 0 ? QStringLiteral("Статья ") + p_.article + QStringLiteral(" в бюджете ") + p_.table +
                                 QStringLiteral(" не найдена")
                           : QStringLiteral("Обнаружено ") + QString::number(articles) + QStringLiteral(" cтатей ") +
                                 p_.article + QStringLiteral(" в бюджете ") + p_.table) +
            QStringLiteral(". Сумма ") + text::formatNumber(roubles_, u"0.00") +
            QStringLiteral(" руб. по бюджету не проведена"));
        return true;
    }

    // The contract's register from the journal's latest row of the code; an archived contract is refused.
    bool findRegister()
    {
        QString rg, oz;
        try {
            dbf::Table journal = dbf::Table::open(st_.db_path, QStringLiteral("aclog"));
            filterByNumber(journal, QStringLiteral("num = :code"), {{"code", p_.contract}});
            journal.last();
            // Record number 0 means the filter left no journal row. Both strings then stay empty
            // and the table name is derived from an empty register, as in the initial value of
            // heads_.
            if (journal.recNo() != 0) {
                rg = journal.field("RG").asString();
                oz = journal.field("OZ").asString().trimmed();
            }
        } catch (const platform::MessageError&) {
            return refuse(kContractsAccess);
        }
        if (oz == contracts::kArchivedMark)
            return refuse(QStringLiteral("Операция отменяется.Договор с кодом ") + p_.contract
                          + QStringLiteral(" уже в архиве "));
        // openTables() takes both the contract's table and the stage table's name from heads_, so
        // this has to run before either is opened.
        heads_ = contracts::headTableName(rg);
        return true;
    }

    bool openTables()
    {
        if (withContract_ && !findRegister())
            return false;
        try {
            budget_.emplace(dbf::Table::open(st_.db_path, p_.table));
            QString condition = QStringLiteral("tpb = :tpb");
            sql::Params params;
            params.set(QStringLiteral("tpb"), p_.article);
            if (st_.dorn_mode) {
                condition += QStringLiteral(" and zfo = :zfo and proekt = :proekt and viddt = :viddt");
                params.set(QStringLiteral("zfo"), p_.zfo)
                    .set(QStringLiteral("proekt"), p_.proekt)
                    .set(QStringLiteral("viddt"), p_.viddt);
            }
            // The department joins the filter outside the central mode, or inside it when
            // vayn_mode is on. With dorn_mode alone the row is found by tpb, zfo, proekt and
            // viddt; with neither flag by tpb and dep; with both by all five.
            if (!st_.dorn_mode || st_.vayn_mode) {
                condition += QStringLiteral(" and dep = :dep");
                params.set(QStringLiteral("dep"), p_.businessUnit);
            }
            sql::setFilter(*budget_, condition, kLiteral, params);
        } catch (const platform::MessageError&) {
            return refuse(kBudgetAccess);
        }
        if (withContract_) {
            // Each table has its own try block so that the refusal can name the database that
            // failed.
            try {
                contract_.emplace(dbf::Table::open(st_.db_path, heads_));
                filterByNumber(*contract_, QStringLiteral("cod = :cod"), {{"cod", p_.contract}});
            } catch (const platform::MessageError&) {
                return refuse(kContractsAccess);
            }
        }
        if (withStage_) {
            try {
                stage_.emplace(dbf::Table::open(st_.db_path, contracts::stageTableName(heads_)));
                // The stage number is matched together with the contract code, because the same
                // number can occur under several contracts.
                filterByNumber(*stage_, QStringLiteral("cod = :cod and et = :et"),
                               {{"cod", p_.contract}, {"et", p_.stage}});
            } catch (const platform::MessageError&) {
                return refuse(kStagesAccess);
            }
        }
        return true;
    }

    // Exactly one row each of the article, the contract and the stage; every failure is told before refusing.
    bool unique()
    {
        // A failure is noted instead of returned at once, so a posting with both a wrong article
        // and a wrong contract tells the user about both in one attempt.
        bool ok = true;
        const auto tell = [&](const QString& text) {
            dialogs_.messageAfterLocks(text);
            ok = false;
        };
        const qint64 articles = budget_->recordCount();
        if (articles == 0)
            tell(QStringLiteral("Статья ") + p_.article + QStringLiteral(" в бюджете ") + p_.table
                 + QStringLiteral(" не найдена ") + kNothingChanged);
        else if (articles > 1)
            tell(QStringLiteral("Обнаружено ") + QString::number(articles) + QStringLiteral(" cтатей ") + p_.article
                 + QStringLiteral(" в бюджете ") + p_.table + kNothingChanged);
        if (contract_) {
            const qint64 n = contract_->recordCount();
            if (n == 0)
                tell(QStringLiteral("Договор с кодом ") + p_.contract + QStringLiteral(" не найден") + kNothingChanged);
            else if (n > 1)
                tell(QStringLiteral("Обнаружено ") + QString::number(n) + QStringLiteral(" договоров с кодом ")
                     + p_.contract + kNothingChanged);
        }
        if (stage_) {
            const qint64 n = stage_->recordCount();
            if (n == 0)
                tell(QStringLiteral("Этап ") + p_.stage + QStringLiteral(" договора с кодом ") + p_.contract
                     + QStringLiteral(" не найден") + kNothingChanged);
            else if (n > 1)
                tell(QStringLiteral("Обнаружено ") + QString::number(n) + QStringLiteral(" этапов с номером ")
                     + p_.stage + QStringLiteral(" договора с кодом ") + p_.contract + kNothingChanged);
        }
        if (!ok)
            return false;
        // The remainder, the overrun checks and edit() all work on the current record. After the
        // counts above each open table has one row left, and first() lands on it; a table that was
        // not opened is skipped.
        for (auto* t : {&budget_, &contract_, &stage_})
            if (*t)
                (*t)->first();
        return true;
    }

    // What the article may still take, in roubles; `tell` lets the investment check show what it found.
    double remainder(bool tell = true)
    {
        dbf::Table& row = *budget_;
        // The scale is applied to the plan and not to what is used: with a scale of 0.5, a plan of
        // 1000 and 300 used, the remainder is 200.
        const double k = st_.budget_scale;
        if (st_.dorn_mode) {
            // This call fills the inv_limit fields of the state, so it must come before they are
            // read. A limit that was found replaces the row's own yearly figures.
            contracts::inlimin(st_, dialogs_, tell && p_.interactive, p_.table,
                               {p_.article, p_.zfo, p_.proekt, p_.viddt});
            if (st_.inv_limit_found)
                return st_.inv_limit_plan - st_.inv_limit_prepared;
            return sumOf(row, tables::yearPlanColumns) * k - sumOf(row, tables::yearPreparedColumns);
        }
        const FundsColumns* f = fundsColumns(p_.funds);
        if (!f)
            return 0;
        // Offsets have a single plan column, so the month plays no part here.
        if (p_.offset != 0)
            return row.field(f->offsetPlan).asDouble() * k - row.field(f->offsetPrepared).asDouble();
        // The corrections window passes its record-copy counter: from 3 on the paid amounts are what is used.
        const double used = st_.ar_copy_counter >= 3 ? sumOf(row, std::array{f->paidMoney, f->paidBills})
                                                     : row.field(f->prepared).asDouble();
        double plan = row.field(f->monthPlan[0]).asDouble();
        const int m = p_.month;
        // Months 4 to 6 repeat 1 to 3: month 2 or 5 adds the second plan to the first, month 3 or
        // 6 adds all three, and month 1 or 4 stays with the first. Additional financing has one
        // entry and ignores the month.
        if (f->monthPlan[1] && (m == 2 || m == 3 || m == 5 || m == 6))
            plan += row.field(f->monthPlan[1]).asDouble();
        if (f->monthPlan[2] && (m == 3 || m == 6))
            plan += row.field(f->monthPlan[2]).asDouble();
        return plan * k - used;
    }

    // An overrun: asked when the posting is interactive and books a positive amount (No refuses), else told.
    bool accept(const QString& overrun, bool asked)
    {
        // Any answer other than Yes refuses the posting. Without a question the overrun is
        // reported and the posting still goes through.
        if (asked)
            return dialogs_.ask(QStringLiteral("ПРИНИМАЕМ ? : ") + overrun) == ui::Answer::Yes;
        dialogs_.messageAfterLocks(overrun);
        return true;
    }

    bool checkOverruns()
    {
        // Cleared before the early returns, so a correction or a purely paid posting leaves 0 and
        // not the figure of the posting before it.
        st_.post_overrun = 0;
        if (p_.correction)
            return true;
        // Worked out even for a posting that books only payment, since in the central mode this
        // call also refreshes the limit figures in the state.
        const double r = remainder();
        if (!books(p_.kind, PostingKind::Prepared))
            return true;
        const bool asked = asks();
        // Thousands of roubles, negative when the article is overdrawn: a remainder of 1000 and a
        // request of 1500 give -0.5, while 2500 against 1000 gives 1.5. The state receives the
        // surplus as well as the shortage.
        const double overrun = text::roundHalfAway((r - roubles_) / 1000, 3);
        st_.post_overrun = overrun;
        seen_.remainder = r;
        seen_.article = asked && articleOverrun(r);
        if (articleOverrun(r)
            && !accept(QStringLiteral("ПЕРЕРАСХОД  ") + text::formatNumber(overrun, u"0.000")
                           + QStringLiteral("тыс.руб. по статье бюджета ") + p_.article + kCrLf
                           + QStringLiteral("Остаток,руб ") + text::formatNumber(r, u"0.00") + kCrLf
                           + QStringLiteral("Cумма заявки,руб ") + text::formatNumber(roubles_, u"0.00"),
                       asked))
            return false;
        // From here on sums are compared in the document's currency, p_.amount and not roubles_,
        // because the plans of contracts and stages are kept in it.
        if (checksContract()
            && !checkContractSum(*contract_, QStringLiteral(" по договору с кодом ") + p_.contract, asked,
                                 seen_.contract))
            return false;
        // Only a notice, which cannot stop the posting: it appears for a positive amount on a
        // contract whose VAL is neither empty nor "0" and whose SRUR is filled in.
        if (contract_ && p_.amount > 0) {
            const QString val = contract_->field("VAL").asString().trimmed();
            if (!val.isEmpty() && val != u"0" && !contract_->field("SRUR").isBlank())
                dialogs_.messageAfterLocks(QStringLiteral("Внимание ! Этот договор содержит ограничение по сумме "
                                                          "рублевого покрытия.\nПри оплате заявки или изменении "
                                                          "курса возможно превышение рублевого ограничения суммы "
                                                          "договора.\r\nОтчетом СПРАВКА по договору (в модуле Учет "
                                                          "Договоров) Вы можете получить подробную информацию"));
        }
        if (checksStage()
            && !checkContractSum(*stage_, QStringLiteral(" по этапу ") + p_.stage + QStringLiteral(" договора c кодом ")
                                              + p_.contract,
                                 asked, seen_.stage))
            return false;
        return true;
    }

    // Whether an overrun is asked about (an interactive posting of a positive prepared amount) or only told.
    bool asks() const { return p_.interactive && p_.amount > 0 && books(p_.kind, PostingKind::Prepared); }
    // Rounding thousands to three places means whole roubles, so a few kopecks are no overrun: a
    // remainder of 100.00 against 100.40 rounds to 0 and passes, against 100.60 it rounds to
    // -0.001 and counts. The right_simple_control flag turns the check off.
    bool articleOverrun(double remainder) const
    {
        return text::roundHalfAway((remainder - roubles_) / 1000, 3) <= -0.00001 && !st_.right_simple_control;
    }
    // Stage "-1" frees the contract from the overrun check, but book() still adds the amount to
    // the contract's row.
    bool checksContract() const { return contract_ && p_.stage.trimmed() != u"-1"; }
    // The simple control flag drops the stage check just as it drops the article's, while the
    // contract check does not depend on it.
    bool checksStage() const { return stage_ && !st_.right_simple_control; }
    static double leftOf(dbf::Table& row) { return row.field("SPLAN").asDouble() - row.field("SPOD").asDouble(); }
    // Finer than the article's check: 100.00 left against 100.01 is an overrun of one hundredth,
    // while 100.00 against 100.004 rounds to 0 and passes.
    bool contractOverrun(double left) const { return text::roundHalfAway(left - p_.amount, 2) <= -0.01; }

    // The plan of a contract or a stage less what is prepared on it and the amount, in the document's currency.
    // `seen` notes what the question was asked about.
    bool checkContractSum(dbf::Table& row, const QString& what, bool asked, Seen::Sum& seen)
    {
        const double left = leftOf(row);
        const double after = text::roundHalfAway(left - p_.amount, 2);
        // Noted before the early return, so that book() has a figure to compare with even when
        // there was no overrun here.
        seen = {left, asked && contractOverrun(left)};
        if (!contractOverrun(left))
            return true;
        return accept(QStringLiteral("ПЕРЕРАСХОД  ") + text::formatGeneral(after) + what + kCrLf
                          + QStringLiteral("Остаток ") + text::formatGeneral(left) + kCrLf
                          + QStringLiteral("Cумма заявки ") + text::formatGeneral(p_.amount),
                      asked);
    }

    // Every row locked and read again, the sums added, all written together in one transaction (a savepoint of
    // the operation's own when the posting is a step of a larger one).
    bool book()
    {
        // Opened before the first lock and committed only after the last write, so each refusal in
        // between leaves without a commit and nothing of the posting is kept.
        dbf::Transaction tx;
        // Contract, stage, budget and then the limits are locked in this fixed order, which keeps
        // two postings from each holding a row the other one waits for.
        const std::pair<std::optional<dbf::Table>*, const QString*> rows[] = {
            {&contract_, &kContractsAccess}, {&stage_, &kStagesAccess}, {&budget_, &kBudgetAccess}};
        for (const auto& [row, access] : rows) {
            if (!*row)
                continue;
            try {
                (*row)->edit();
            } catch (const platform::MessageError&) {
                return refuse(*access);
            }
        }
        // This must follow the locks, when the rows can no longer change under the comparison. A
        // posting that could not have asked anything has no answer to protect and skips it.
        if (asks()) {
            if (const QString changed = changedSinceAsked(); !changed.isEmpty())
                return refuse(changed + kNothingChanged);
        }
        // Limits are used up by prepared sums, so a posting that books only payment does not touch
        // them.
        const bool consumesLimits = st_.dorn_mode && books(p_.kind, PostingKind::Prepared);
        std::optional<contracts::LimitConsumption> limits;
        if (consumesLimits) {
            try {
                limits.emplace(contracts::LimitConsumption::find(st_.db_path,
                                                                 {p_.article, p_.zfo, p_.proekt, p_.viddt}));
                limits->lock();
            } catch (const platform::MessageError&) {
                return refuse(kLimitsAccess);
            }
        }
        // The contract and its stage take the amount in the document's currency, while the budget
        // row and the limits below take roubles. A posting of kind Both raises SPOD and SOPL by
        // the same amount.
        for (auto* t : {&contract_, &stage_}) {
            if (!*t)
                continue;
            if (books(p_.kind, PostingKind::Prepared))
                add(**t, "SPOD", p_.amount);
            if (books(p_.kind, PostingKind::Paid))
                add(**t, "SOPL", p_.amount);
        }
        bookBudgetRow(*budget_);
        // The sign is turned: booking 500 roubles passes -500, and reversing it passes 500. The
        // warnings are held back until the outcome is known.
        const QStringList warnings = limits ? limits->apply(-roubles_) : QStringList();
        try {
            for (auto* t : {&contract_, &stage_, &budget_})
                if (*t)
                    (*t)->post();
            if (limits)
                limits->post();
            // Commit comes after every row and the limits have been posted, so a failed write of
            // the last one also undoes the earlier ones.
            tx.commit();
        } catch (const dbf::Error& e) {
            return refuse(accessText(e.file()));
        }
        // The callback may run after this Run is gone, when an enclosing transaction ends, so it
        // captures the dialogs object itself and a copy of the warnings, and not this.
        dbf::Transaction::whenDone([&dialogs = dialogs_, warnings] {
            for (const QString& w : warnings)
                dialogs.message(w, ui::MessageKind::Warning);
        });
        return true;
    }

    // Under the rows' locks, read again by their edits: what the user answered about an overrun (or that there was none
    // to ask about) must still hold; another copy's booking since then refuses. What changed, or nothing.
    QString changedSinceAsked()
    {
        const auto changed = [](const Seen::Sum& seen, double now, bool overrunNow) {
            // A given answer covers one figure only, so asked at 100.00 and now 99.99 refuses.
            // Without a question a smaller sum is fine while it suffices: for an amount of 200, a
            // fall from 500 to 300 passes and a fall to 199 refuses.
            return seen.asked ? text::kopecks(now) != text::kopecks(seen.left) : overrunNow;
        };
        // False keeps the investment limit check from showing anything while the rows are locked.
        const double r = remainder(false);
        if (seen_.article ? text::kopecks(r) != text::kopecks(seen_.remainder) : articleOverrun(r))
            return QStringLiteral("Статья ") + p_.article + QStringLiteral(" в бюджете ") + p_.table
                   + QStringLiteral(" изменена другим пользователем");
        if (checksContract() && changed(seen_.contract, leftOf(*contract_), contractOverrun(leftOf(*contract_))))
            return QStringLiteral("Договор с кодом ") + p_.contract + QStringLiteral(" изменен другим пользователем");
        if (checksStage() && changed(seen_.stage, leftOf(*stage_), contractOverrun(leftOf(*stage_))))
            return QStringLiteral("Этап ") + p_.stage + QStringLiteral(" договора с кодом ") + p_.contract
                   + QStringLiteral(" изменен другим пользователем");
        return {};
    }

    // The refusal of a write that failed, by the table it names.
    const QString& accessText(const QString& file) const
    {
        // Contract and stage are tested first and only if open. An error without a file name is
        // put down to the budget, and a path that matches none of the three must belong to the
        // limits, the only other table written.
        if (contract_ && contract_->path() == file)
            return kContractsAccess;
        if (stage_ && stage_->path() == file)
            return kStagesAccess;
        if (budget_->path() == file || file.isEmpty())
            return kBudgetAccess;
        return kLimitsAccess;
    }

    void bookBudgetRow(dbf::Table& row)
    {
        // The central mode books into this one pair of columns whatever the funds, offset and bill
        // values are; they choose the column only in the branch below.
        if (st_.dorn_mode) {
            if (books(p_.kind, PostingKind::Prepared))
                add(row, "S1T", roubles_);
            if (books(p_.kind, PostingKind::Paid))
                add(row, "S2TR", roubles_);
            return;
        }
        const FundsColumns* f = fundsColumns(p_.funds);
        if (!f)
            return;
        const bool offset = p_.offset != 0;
        if (books(p_.kind, PostingKind::Prepared))
            add(row, offset ? f->offsetPrepared : f->prepared, roubles_);
        // Offset takes precedence over bills. For funds 2 a payment goes to ziz with an offset, to
        // S2ZV when paid by bill and to S2ZR otherwise.
        if (books(p_.kind, PostingKind::Paid))
            add(row, offset ? f->offsetPaid : p_.bills != 0 ? f->paidBills : f->paidMoney, roubles_);
    }

    ui::WorkingState& st_;
    ui::Dialogs& dialogs_;
    const Posting& p_;
    const double roubles_;
    const bool withContract_;
    const bool withStage_;
    // Keeps this value when the posting names no contract, since findRegister() is then not
    // called.
    QString heads_ = contracts::headTableName({});
    // Members and not locals, because the filter, the current row and the lock of each table must
    // last from openTables() to the commit. The contract and the stage stay empty when the posting
    // has none.
    std::optional<dbf::Table> budget_, contract_, stage_;
    Seen seen_;
};

} // namespace

std::optional<PostingKind> postingKindOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t == u"1")
        return PostingKind::Prepared;
    if (t == u"2")
        return PostingKind::Paid;
    if (t == u"3")
        return PostingKind::Both;
    return std::nullopt;
}

double roubles(double amount, double rate)
{
    // Example: 3 at a rate of 33.33333 is 3.00 * 33.3333 = 99.9999, which becomes 100.00. Halves
    // round away from zero, so the negative amount of a reversal gives exactly the opposite sum.
    return text::roundHalfAway(text::roundHalfAway(amount, 2) * text::roundHalfAway(rate, 4), 2);
}

bool addbddg(ui::WorkingState& state, ui::Dialogs& dialogs, const Posting& posting)
{
    // A new Run for each posting, so no table, lock or noted remainder carries over to the next
    // one.
    return Run(state, dialogs, posting).run();
}

bool createst(const QString& dbPath, ui::Dialogs& dialogs, const NewArticle& a)
{
    const double rur = roubles(a.amount, a.rate);
    dbf::Table t = dbf::Table::open(dbPath, a.table);
    // The check and the append under one hold of the table's appends: two copies never add the same row.
    t.holdAppends();
    sql::Params params;
    params.set(QStringLiteral("tpb"), a.article)
        .set(QStringLiteral("zfo"), a.zfo)
        .set(QStringLiteral("proekt"), a.proekt)
        .set(QStringLiteral("viddt"), a.viddt);
    sql::setFilter(t, QStringLiteral("tpb = :tpb and zfo = :zfo and proekt = :proekt and viddt = :viddt"),
                   kLiteral, params);
    // A single existing row is enough to refuse. The hold on appends is given up before the
    // message, so other users can add rows again.
    if (t.recordCount() > 0) {
        t.releaseAppends();
        dialogs.messageAfterLocks(QString::fromUtf16(kSeveralArticles));
        return false;
    }
    t.append();
    t.field("VAYN").set(QStringLiteral("0"));
    t.field("DEP").set(QStringLiteral("0"));
    // The same sum goes in as paid and as prepared, into the two columns bookBudgetRow() uses in
    // the central mode.
    t.field("S2TR").set(rur);
    t.field("S1T").set(rur);
    t.field("KV").set(a.quarter);
    t.field("t").set(0);
    t.field("TPB").set(a.article);
    t.field("ZFO").set(a.zfo);
    t.field("VIDDT").set(a.viddt);
    t.field("PROEKT").set(a.proekt);
    t.post();
    return true;
}

bool budluma(const ui::WorkingState& state, ui::Dialogs& dialogs, const QString& viddt, const QString& proekt)
{
    if (!state.right_budget_restrict)
        return true;
    const QString kind = viddt.trimmed();
    const QString project = proekt.trimmed();
    // The comparison uses the trimmed values, while the messages show the values as they were
    // passed in.
    const bool operating = project == u"0101100000" || project == u"0102000000";
    bool ok = true;
    const auto refuse = [&](const QString& text) {
        dialogs.message(text, ui::MessageKind::Warning);
        ok = false;
    };
    // The three tests exclude one another, so one call shows at most one message: kind "07" fails
    // here and is not tested against the project.
    if (kind != u"05" && kind != u"42")
        refuse(QStringLiteral("Неверный вид деятельности ") + viddt);
    if (kind == u"05" && !operating)
        refuse(QStringLiteral("Неверный проект ") + proekt + QStringLiteral(" для 05 вида деятельности"));
    if (kind == u"42" && operating)
        refuse(QStringLiteral("Неверный проект ") + proekt + QStringLiteral(" для 42 вида деятельности"));
    return ok;
}

} // namespace budget
