// The main window's budget posting and limit checks, as other windows call them: thin methods over the
// budget's and the contracts' routines.
#include "shell/main_window.h"

#include "budget/posting.h"
#include "contracts/limits.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <stdexcept>

namespace {

// The requests window's "Откл.бюджет" switches every posting off while it is ticked.
bool budgetSwitchedOff(const ui::Workstation& ws)
{
    // With no requests window, or no such box in it, the pointer stays null and the answer is
    // false, so postings go ahead unless a ticked box is actually found.
    const ui::Window* requests = ws.window(u"wnd_z");
    const auto* box = requests ? requests->findChild<QCheckBox*>(QStringLiteral("cbb")) : nullptr;
    return box && box->isChecked();
}

} // namespace

bool Twnd_main::addbddg(int month, const QString& table, int offset, int funds, int bills, const QString& article,
                        const QString& zfo, const QString& proekt, const QString& viddt,
                        const QString& businessUnit, const QString& contract, const QString& stage,
                        const QString& kind, bool interactive, double amount, double rate)
{
    // This comes before the kind is looked at, so while the box is ticked the caller gets true
    // with nothing posted, and even an invalid kind does not throw.
    if (budgetSwitchedOff(ws))
        return true;
    // The text is converted before anything is handed on: an empty result throws here, which is
    // what makes the later *postingKind valid.
    const auto postingKind = budget::postingKindOf(kind);
    if (!postingKind)
        throw std::invalid_argument("addbddg: kind of posting '" + kind.toStdString() + "' is not 1, 2 or 3");
    // Fields are filled by name because so many neighbouring arguments are strings, and two
    // swapped ones would still compile.
    return budget::addbddg(ws.state, dialogs(),
                           {.month = month,
                            .table = table,
                            .offset = offset,
                            .funds = funds,
                            .bills = bills,
                            .article = article,
                            .zfo = zfo,
                            .proekt = proekt,
                            .viddt = viddt,
                            .businessUnit = businessUnit,
                            .contract = contract,
                            .stage = stage,
                            .kind = *postingKind,
                            .interactive = interactive,
                            .amount = amount,
                            .rate = rate});
}

bool Twnd_main::createst(const QString& table, const QString& quarter, const QString& article, const QString& zfo,
                         const QString& proekt, const QString& viddt, double amount, double rate)
{
    // This list is positional: the first six values are all strings, so their order must follow
    // the receiving struct, as the compiler cannot notice a swap.
    return budget::createst(ws.state.db_path, dialogs(), {table, quarter, article, zfo, proekt, viddt, amount, rate});
}

bool Twnd_main::budluma(const QString& viddt, const QString& proekt)
{
    return budget::budluma(ws.state, dialogs(), viddt, proekt);
}

void Twnd_main::inlim(const QString& article, const QString& zfo, double amount, const QString& viddt,
                      const QString& proekt)
{
    // The signature takes viddt before proekt, but the key is built with proekt first, the same
    // order inlimin uses. Passing the arguments straight through in signature order would check
    // the limit of a different key.
    contracts::inlim(ws.state.db_path, dialogs(), {article, zfo, proekt, viddt}, amount);
}

void Twnd_main::inlimin(bool show, const QString& table, const QString& article, const QString& zfo,
                        const QString& proekt, const QString& viddt)
{
    contracts::inlimin(ws.state, dialogs(), show, table, {article, zfo, proekt, viddt});
}
