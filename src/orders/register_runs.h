// Payment orders from tax and payroll registers: the orders each kind of register gives, row by row, and the runs
// that write them into doc together with the budget postings and the base request's reduction, all or nothing.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace orders {

// The four kinds of run: the accounting department's register (central treasury, `createpp`), the engineering
// subsidiary's tax register (`createppc`) and salary register (`createppz`), the parent company's (`createppcrs`).
enum class RegisterRun { Central, SubsidiaryTax, Salary, ParentTax };

// A row of a register table or of a request: field name (upper case) and value.
using RecordValues = QHash<QString, QVariant>;
// The fields of a new order, in writing order.
using OrderFields = QList<QPair<QString, QVariant>>;

// What the register window gives a run: the date of the orders, its edits by widget name ("Edit1", "esum"...)
// and the working state's modes.
struct RunSettings {
    QDate date;
    QHash<QString, QString> edits;
    QString userFio;
    bool lumaMode = false;
    bool orgKindSet = false;
    int orgKind = -1;

    QString edit(const char* name) const { return edits.value(QString::fromLatin1(name)).trimmed(); }
};

// The order one amount of a register row gives (`kbk` is the amount's budget classification code; the salary
// run has none); `base` is the base request (empty for the central run). TPOPL is "Ч": the run marks its last
// order "Ф" itself.
OrderFields registerOrder(RegisterRun run, const RecordValues& row, const RunSettings& s, const RecordValues& base,
                          const QString& kbk, double amount);

// "1" -> "01": a one-character period number gets a leading zero.
QString twoDigits(const QString& text);

// The refusal of the base request's lookup when it does not find exactly one request.
QString baseRequestMissingText(RegisterRun run);

// A whole run over the register table at `registerPath`. Checks first (register not marked "!", the base
// request found exactly once and locked); then writes the "!" mark, the orders, the budget postings (central run)
// and the base request's new amount. A failure of the engine at any step undoes what the run wrote: orders
// deleted, postings taken back, mark removed; the base request is written last. Refusals are shown through
// `dialogs` and return false with nothing written. `afterOrder`, when set, is called after each order written
// (with the count so far); what it throws fails the run.
struct RunRequest {
    RegisterRun run = RegisterRun::Central;
    QString registerPath;
    RunSettings settings;
    double loadedTotal = 0; // Edit14 or esum: what the base request is reduced by
    QString budgetTable;    // central run: b<yyyy><q>
    std::function<void(int)> afterOrder;
};
struct RunResult {
    int count = 0;
    double total = 0;
};
// Throws dbf::Error (and kin) after undoing, for a failure of the engine.
std::optional<RunResult> runRegister(ui::WorkingState& state, ui::Dialogs& dialogs, const RunRequest& request);

// The closing message of a run.
QString runTotalsText(RegisterRun run, const RunResult& result);

} // namespace orders
