// Payment of a request: the values are read and checked first, then the revaluation posting, the schedule booking at
// the new rate and the move of the request into doc (the payment's values set on the document) are one transaction.
#include "requests/request_payment.h"

#include "budget/posting.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "requests/paydoc_states.h"
#include "requests/request_acceptance.h"
#include "requests/request_numbers.h"
#include "shell/currency_rates.h"
#include "shell/startup.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <QScopedValueRollback>
#include <cmath>

namespace requests {

namespace {

// A consolidated head in this currency is valued by the ordinary formula; the special one is for
// foreign currencies.
const QString kPaymentRouble = QStringLiteral("RUR");

// The throw unwinds pay() before its commit, so what was posted by then is dropped; payRequest()
// turns the Abort into an empty result.
[[noreturn]] void refusePayment(ui::Dialogs& dialogs, const QString& message)
{
    dialogs.messageAfterLocks(message);
    throw ui::Abort();
}

double number(ui::Dialogs& dialogs, const QString& value, const QString& refusal)
{
    const std::optional<double> n = text::parseNumber(value.trimmed());
    if (!n)
        refusePayment(dialogs, refusal);
    return *n;
}

QString amountNotNumber(const QString& value)
{
    return QStringLiteral("Сумма '") + value.trimmed() + QStringLiteral("' не является числом. Операция отменяется");
}

// What the request was when it was read; the move goes on only while it is still so under the lock.
struct Snapshot {
    // The rate is kept as text: a rewritten KURSZ counts as a change even when its number is
    // equal.
    QString kvit, kursz, tpopl;
    double sumz = 0, sum0 = 0;

    static Snapshot of(dbf::Table& t)
    {
        return {dbf::fieldText(t, "KVIT"), dbf::fieldText(t, "KURSZ"), dbf::fieldText(t, "TPOPL"),
                t.field("SUMZ").asDouble(), t.field("SUM0").asDouble()};
    }
    // The sums are compared exactly, without a tolerance, because both sides are read from the
    // same stored fields.
    bool operator==(const Snapshot&) const = default;
};

const QString kPaymentChanged =
    QStringLiteral("Заявка изменена или оплачена другим пользователем. Операция отменяется");

// The amount in the request's currency that a payment at a new rate revalues.
double revaluationBase(const QString& paymentKind, const QString& number, const QString& requestCurrency, double sumz,
                       double sum0)
{
    // A consolidated head in a foreign currency takes SUM0 whatever its payment kind.
    if (isConsolidatedHead(number) && requestCurrency != kPaymentRouble)
        return sum0;
    return paymentKind == tpopl::InParts ? sum0 : sumz;
}

} // namespace

// The row is found by the quarter of D1, not by today's date, so the posting meets the row the
// request was booked into. Unlike bookingOf() in the preparation it names no contract or stage and
// passes roubles at rate 1, so KURSZ plays no part.
bool postPreparedRoubles(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& request, double roubles,
                         bool correction)
{
    const Quarter q = kvartal(request.field("D1").asDate());
    const budget::Posting posting{.month = q.quarter_month,
                                  .table = q.budget_table,
                                  .offset = int(request.field("ZZ").asInt()),
                                  .funds = int(request.field("TBUD").asInt()),
                                  .bills = 0,
                                  .article = dbf::fieldText(request, "NBAL"),
                                  .zfo = dbf::fieldText(request, "ZFO"),
                                  .proekt = dbf::fieldText(request, "PROEKT"),
                                  .viddt = dbf::fieldText(request, "VIDDT"),
                                  .businessUnit = dbf::fieldText(request, "VAYN"),
                                  .contract = {},
                                  .stage = {},
                                  .kind = budget::PostingKind::Prepared,
                                  .interactive = false,
                                  .amount = roubles,
                                  .rate = 1,
                                  .correction = correction};
    // The revaluation is no payment under the contract: the contract right stays out of it.
    const QScopedValueRollback<bool> noContract(st.right_contracts, false);
    return budget::addbddg(st, dialogs, posting);
}

QString revaluationText(double roubles)
{
    return QStringLiteral("Переоценка суммы по статье бюджета составляет ") + text::formatNumber(roubles, u"0.00");
}

// A positive result means that the request now costs more roubles than were booked, a negative one
// that it costs less.
double revaluation(const RevaluationInput& in)
{
    const double base = revaluationBase(in.paymentKind, in.number, in.requestCurrency, in.sumz, in.sum0);
    // The amount to pay is not used here: with SUM0 100 and a rate going from 90 to 95 the result
    // is 100 x 5 = 500.
    if (isConsolidatedHead(in.number) && in.requestCurrency != kPaymentRouble)
        return in.newRate != in.kursz ? std::abs(base) * (in.newRate - in.kursz) : 0;
    // With SUMZ 100, rate 90, new rate 95 and 100 to pay: 9500 - 9000 = 500.
    return budget::roubles(in.amountToPay, in.newRate) - std::abs(budget::roubles(base, in.kursz));
}

namespace {

// The values are checked before the first write, and each later step may still throw: whatever
// fails before tx.commit() takes the postings down with it. The steps share docz as it was read at
// the start, which is why the move compares it again.
QString pay(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const PaymentChoice& c)
{
    dbf::Transaction tx;
    dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
    docz.go(recNo);
    // The list the user chose from may be old, so the state is read afresh here.
    if (docz.isDeleted() || dbf::fieldText(docz, "KVIT") != kvit::Accepted)
        refusePayment(dialogs, kPaymentChanged);
    // Taken before any posting: the revaluation and the schedule are computed from these values,
    // and the move verifies them.
    const Snapshot before = Snapshot::of(docz);
    const double kursz = number(dialogs, before.kursz, shell::rateNotNumberText(before.kursz));
    const double newRate = number(dialogs, c.requestRate, shell::rateNotNumberText(c.requestRate));
    // Parsed for the check alone; the text itself goes into KURSO below.
    number(dialogs, c.paymentRate, shell::rateNotNumberText(c.paymentRate));
    const double toPay = number(dialogs, c.amountToPay, amountNotNumber(c.amountToPay));
    const double actual = number(dialogs, c.actualAmount, amountNotNumber(c.actualAmount));
    const double required = std::abs(before.tpopl == tpopl::InParts ? before.sum0 : before.sumz);
    // Half a kopeck absorbs the rounding of doubles: for 100.00 required, 100.01 is refused here
    // and 99.99 by the next check.
    if (toPay > required + 0.005)
        refusePayment(dialogs, QStringLiteral("Сумма оплаты превышает сумму заявки"));
    // The dialog pays the whole amount as the list read it: a smaller one means the request grew since (a part given
    // back by another copy), and the difference would be posted as a revaluation.
    if (toPay < required - 0.005)
        refusePayment(dialogs, kPaymentChanged);

    const double rev = revaluation({dbf::fieldText(docz, "N"), dbf::fieldText(docz, "VALZ"), before.tpopl, before.sumz,
                                    before.sum0, kursz, newRate, toPay});
    QString bud = docz.field("BUD").asString();
    // Less than half a kopeck is no revaluation: nothing is posted and BUD moves on unchanged.
    if (std::abs(rev) >= 0.005) {
        dialogs.messageAfterLocks(revaluationText(rev), ui::MessageKind::Information);
        // The warning is given for an increase only and does not stop the payment.
        if (rev > 0 && dbf::fieldText(docz, "KKDG").startsWith(u'!'))
            dialogs.messageAfterLocks(QStringLiteral("Внимание ! Производится корректировка рублевой суммы по заявке , "
                                                     "которая относится к договору , находящемуся на спец.контроле."));
        if (!postPreparedRoubles(st, dialogs, docz, rev))
            throw ui::Abort();
        bud = withRevaluation(bud.trimmed(), rev);
    }
    // Numbers are compared, not texts, so "90" and "90.0" are the same rate and leave the schedule
    // alone.
    if (newRate != kursz) {
        // The schedule follows the budget row: its booking of the amount the revaluation is made on moves to the new
        // rate, which the document carries from now on.
        ScheduleRequest booked = scheduleRequestOf(docz);
        booked.amount = scheduledAmount(dbf::fieldText(docz, "KBK"), before.tpopl, before.sumz, before.sum0);
        // The old rate is set explicitly, as the booking being moved was made at it; the new one
        // is passed separately.
        booked.rate = kursz;
        // A refusal here also undoes the revaluation posted above, since both belong to tx.
        if (!rebookAtRate(st, dialogs, booked, newRate))
            throw ui::Abort();
    }

    const QDate today = shell::businessDate(st);
    // A parent paid in parts ends with its remainder paid, a part stays a part, and any other kind
    // becomes a full payment.
    const QString kind = before.tpopl == tpopl::InParts ? tpopl::RemainderPaid
                         : before.tpopl == tpopl::Part  ? tpopl::Part
                                                        : tpopl::Full;
    // ZZ equal to 1 decides first: such a request becomes an offset even when bills were chosen.
    const QString state = docz.field("ZZ").asInt() == 1 ? kvit::Offset : c.bills ? kvit::Bill : kvit::Order;
    tables::FieldChanges changes = {
        {QStringLiteral("KURSZ"), c.requestRate.trimmed()},
        {QStringLiteral("KURSO"), c.paymentRate.trimmed()},
        {QStringLiteral("VAL"), c.paymentCurrency.trimmed()},
        {QStringLiteral("SUM"), actual},
        {QStringLiteral("D2"), today},
        {QStringLiteral("D4"), today},
        {QStringLiteral("TPOPL"), kind},
        {QStringLiteral("BUD"), bud},
        {QStringLiteral("KVIT"), state},
    };
    // The paid remainder is stored with a minus whatever its sign was: 300 becomes -300.
    if (kind == tpopl::RemainderPaid)
        changes.append({QStringLiteral("SUM0"), -std::abs(before.sum0)});
    if (st.luma_mode)
        changes.append({QStringLiteral("GROUND"), docz.field("OSN").asString()});

    dbf::Table doc = dbf::Table::open(st.db_path, QStringLiteral("doc"));
    tables::MoveOptions move;
    // docz was read without a lock, so another copy could have changed it since. This runs once
    // the move holds the record; its throw leaves moveRecord() and ends the transaction
    // uncommitted.
    move.afterSourceLocked = [&](dbf::Table& source) {
        if (!(Snapshot::of(source) == before))
            refusePayment(dialogs, kPaymentChanged);
    };
    if (tables::moveRecord(docz, doc, changes, move) == tables::MoveOutcome::AlreadyMoved)
        refusePayment(dialogs, kPaymentChanged);
    tx.commit();
    // The payment is already committed, so this can only warn.
    if (kind == tpopl::RemainderPaid && std::abs(before.sum0) - std::abs(actual) > 0.01)
        dialogs.message(QStringLiteral("ВНИМАНИЕ - неправильно определен остаток для оплаты частичной заявки\n"
                                       "Сумма платежного поручения может быть неправильна на ") +
                            text::formatNumber(std::abs(before.sum0) - std::abs(actual), u"0.00"),
                        ui::MessageKind::Warning);
    return state;
}

} // namespace

// Only ui::Abort, a refusal already explained to the user, becomes an empty result; other
// exceptions reach the caller.
std::optional<QString> payRequest(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const PaymentChoice& choice)
{
    try {
        return pay(st, dialogs, recNo, choice);
    } catch (const ui::Abort&) {
        return std::nullopt;
    }
}

} // namespace requests
