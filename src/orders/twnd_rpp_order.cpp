// The rouble order window's operations on the current order: completion, checks, deletion and blocking.
#include "orders/twnd_rpp.h"

#include "orders/order_checks.h"
#include "orders/order_completion.h"
#include "orders/order_rules.h"
#include "platform/sql/query.h"
#include "platform/text/numbers.h"
#include "shell/account_key.h"
#include "shell/operation_log.h"
#include "shell/startup.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

void Twnd_rpp::writeOrder(std::initializer_list<std::pair<const char*, QVariant>> values, bool post)
{
    // With post false the record stays in edit, so several calls can build one change before a
    // single post, as Button7Click does.
    ui::writeRecord(*Tabp, values, post);
}

void Twnd_rpp::Button2Click()
{
    // Completion works on a settled current record; without one nothing is done.
    if (!Tabp->settleOnRecord())
        return;
    orders::completeOrder(ws.state, dialogs(), *Tabp);
}

namespace {

// The company's KPP in the settings record, read as the window's query on DATA does.
QString companyKpp(const QString& dbPath)
{
    sql::Query qn(dbPath, QStringLiteral("select numpp2,kpp from data"));
    if (qn.isEmpty())
        return {};
    // Fields count from 0, so 1 is kpp, the second column selected. An absent settings record
    // gives an empty string.
    qn.first();
    return qn.field(1).asString();
}

} // namespace

bool Twnd_rpp::checkpp()
{
    if (!Tabp->settleOnRecord())
        return false;
    const auto f = [this](const char* name) { return field(name); };
    // The values are matched to CheckedOrder by position, and all but the last are strings, so a
    // swapped pair would still compile. Keep this order in step with the struct.
    const orders::CheckedOrder order{
        f("NP"),   f("SUMPR"), f("INNPL"), f("INNPOL"), f("P101"), f("KPPP"),   f("KPPL"),
        f("KBK"),  f("OKATO"), f("P106"),  f("P1071"),  f("P108"), f("P109"),   f("R20"),
        f("BICBPOL"), f("KABP"), f("ACCPOL"), Tabp->value(QStringLiteral("D4")).toDate()};
    const orders::CheckModes modes{ws.state.dorn_mode, ws.state.vayn_mode, ws.state.luma_mode,
                                   shell::businessDate(ws.state)};
    const QString dbPath = ws.state.db_path;
    // The company KPP is passed as a function, so the settings are queried only if a check asks
    // for it. It captures dbPath by reference, which is enough because the call ends before the
    // local does.
    const orders::CheckResult result =
        orders::checkOrder(order, modes, dialogs(), [&dbPath] { return companyKpp(dbPath); });
    // A new date is stored whether or not the order passed, so callers may find D4 changed even
    // after false.
    if (result.newDate)
        writeOrder({{"D4", *result.newDate}}, true);
    return result.passed;
}

bool Twnd_rpp::kppqel()
{
    return orders::kppqel(field("KPPP"), companyKpp(ws.state.db_path), dialogs());
}

QString Twnd_rpp::getaccount(const QString& bic3, const QString& account)
{
    // The arguments swap places: the shell function takes the account first. Both are strings, so
    // the compiler would not notice a mistake.
    return shell::getaccount(account, bic3);
}

int Twnd_rpp::mlrazr(QChar c, int weight)
{
    return shell::mlrazr(c, weight);
}

requests::Quarter Twnd_rpp::kvartal(const QDate& date) const
{
    return requests::kvartal(date);
}

QString Twnd_rpp::newnum(const QString& number)
{
    return orders::newnum(number);
}

// Whether the order may go is decided on the order as stored (Tabp's before-delete check).
void Twnd_rpp::BitBtn3Click()
{
    // hasOrder also accepts a record still in edit when the list is otherwise empty.
    if (!hasOrder())
        return;
    Tabp->remove();
}

// Whose the order is, and whether it is blocked already, as stored under the order's lock.
void Twnd_rpp::Button18Click()
{
    if (!Tabp->settleOnRecord())
        return;
    // Ownership is tested before the mark is set, both inside writeStored, so they see the stored
    // values and not those on screen.
    ui::writeStored(*Tabp, [this] {
        const QString refusal = orders::blockRefusal(field("r1"), ws.state.user_fio);
        if (!refusal.isEmpty()) {
            ui::refuseAfterLocks(dialogs(), refusal);
        }
        // Only an empty ID receives "V"; a mark already there is kept. The log entry and the
        // message below do not depend on whether the mark was new.
        if (field("ID").trimmed().isEmpty())
            Tabp->setValue(QStringLiteral("ID"), QStringLiteral("V"));
    });
    shell::lgop(ws.state.db_path, ws.state.user_fio, QStringLiteral("блок п.п."),
                field("N") + u' ' + text::formatGeneral(Tabp->value(QStringLiteral("SUM")).toDouble()));
    dialogs().message(QStringLiteral("Блокировка установлена"));
}

void Twnd_rpp::Button19Click()
{
    if (!Tabp->settleOnRecord())
        return;
    ui::writeStored(*Tabp, [this] {
        // Only the "V" set by Button18Click is cleared, and any other ID value stays. The user is
        // not compared with the order's owner here; FormShow shows this button only to those with
        // the unblocking right.
        if (field("ID").trimmed() == u"V")
            Tabp->setValue(QStringLiteral("ID"), QString());
    });
    shell::lgop(ws.state.db_path, ws.state.user_fio, QStringLiteral("снятие блок п.п."),
                field("N") + u' ' + text::formatGeneral(Tabp->value(QStringLiteral("SUM")).toDouble()));
    dialogs().message(QStringLiteral("Блокировка снята"));
}
