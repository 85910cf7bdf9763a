// Acceptance and the schedule booking, one transaction. The request is locked for the whole run, the schedule row
// from its write to the end: the overrun question comes before that lock, is checked again under it, and the amount
// is added to the value read under it, so copies accepting against one row add up. Notices and refusals are shown
// once the transaction has ended, so no box keeps the schedule row from other copies.
#include "requests/request_acceptance.h"

#include "budget/period_collection.h"
#include "budget/posting.h"
#include "contracts/payment_schedule.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/paydoc_states.h"
#include "shell/currency_rates.h"
#include "shell/operation_log.h"
#include "shell/startup.h"
#include "shell/taxpayer_control.h"
#include "tables/field.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <cmath>

namespace requests {

namespace {

const QString kLockedText = QString::fromUtf8(dbf::recordLockedText);
const QString kLogOperation = QStringLiteral("график пл");

[[noreturn]] void refuse(ui::Dialogs& dialogs, const QString& message)
{
    dialogs.messageAfterLocks(message);
    throw ui::Abort();
}

void log(const ui::WorkingState& st, const QString& line)
{
    shell::lgop(st.db_path, st.user_fio, kLogOperation, line);
}

// The centre key of the request and its name: the ЦФО in the central company mode, else the department.
std::pair<QString, QString> centreOf(const ui::WorkingState& st, ui::Dialogs& dialogs, const ScheduleRequest& r)
{
    if (st.dorn_mode)
        return {r.zfo,
                contracts::centreName(contracts::scheduleCentres(st.db_path, shell::businessDate(st).year()), r.zfo)};
    const budget::Departments departments(st.db_path);
    if (!r.dogfin.isEmpty()) {
        const QStringList names = departments.namesOf(r.dogfin);
        if (names.size() == 1)
            return {r.dogfin, names.first().trimmed()};
        dialogs.messageAfterLocks(QStringLiteral("Ошибка - не определен деп. для ") + r.dogfin);
        return {r.dogfin, r.dogfin};
    }
    const QStringList numbers = departments.numbersOf(r.fioz);
    if (numbers.size() == 1)
        return {numbers.first().trimmed(), r.fioz};
    dialogs.messageAfterLocks(QStringLiteral("Ошибка - не определен код деп. для ") + r.fioz);
    return {QStringLiteral("-9"), r.fioz};
}

} // namespace

ScheduleRequest scheduleRequestOf(dbf::Table& t)
{
    ScheduleRequest r;
    r.number = dbf::fieldText(t, "N");
    r.date = t.field("D1").asDate();
    r.term = t.field("SROKZ").isBlank() ? QDate() : t.field("SROKZ").asDate();
    r.zfo = dbf::fieldText(t, "ZFO");
    r.dogfin = dbf::fieldText(t, "DOGFIN");
    r.fioz = dbf::fieldText(t, "FIOZ");
    r.amount = t.field("SUMZ").asDouble();
    r.rate = text::parseNumber(dbf::fieldText(t, "KURSZ")).value_or(0);
    if (dbf::fieldText(t, "KVIT") == kvit::Accepted && !t.field("D5").isBlank())
        r.day = t.field("D5").asDate();
    return r;
}

std::optional<QString> getpn(const ui::WorkingState& st, ui::Dialogs& dialogs, const ScheduleRequest& r)
{
    QDate date = r.term.isValid() ? r.term : r.date;
    for (const QDate& d : {r.date, r.day.isValid() ? r.day : text::today()})
        if (d.isValid() && (!date.isValid() || d > date))
            date = d;
    const QString folder = contracts::acceptancePeriodsFolder(st);
    std::optional<QString> week;
    if (dbf::Table::exists(folder, contracts::kPeriodsTable))
        week = contracts::weekOfRequest(folder, date);
    if (week)
        return week;
    dialogs.messageAfterLocks(
        QStringLiteral("ЛИМИТ НЕ ПРОВЕРЕН И НЕ ИЗМЕНЕН. Не найден период дат месяца Графика Платежей для ") +
        text::formatDate(date));
    log(st, QStringLiteral("Нет дат ГП для ") + text::formatDate(date, u"yyyymm") + QStringLiteral(" №") + r.number);
    return std::nullopt;
}

namespace {

// The schedule row of the request's week and centre; nothing after a message when there are two, recNo 0 when the
// month's periods are not defined. A week without a row gets its row only from addMissingRow, once the booking goes
// on: a booking refused at the overrun question writes nothing, and is not told of a row added.
struct RowOfRequest {
    qint64 recNo = 0;
    QString week, key, name;
    double left = 0;      // roubles planned and not yet booked
    bool missing = false; // the week has no row for the centre yet
};

std::optional<RowOfRequest> scheduleRowOf(const ui::WorkingState& st, ui::Dialogs& dialogs, const ScheduleRequest& r)
{
    const std::optional<QString> week = getpn(st, dialogs, r);
    if (!week)
        return RowOfRequest{};
    const auto [key, name] = centreOf(st, dialogs, r);
    const QList<contracts::ScheduleRow> rows = contracts::scheduleRows(st.db_path, *week, key);
    if (rows.isEmpty())
        return RowOfRequest{0, *week, key, name, 0, true};
    if (rows.size() > 1) {
        dialogs.messageAfterLocks(QStringLiteral("Ошибка контроля : В графике платежей найдено несколько периодов ") +
                                  *week + QStringLiteral(" ЦФО ") + key);
        return std::nullopt;
    }
    const contracts::ScheduleRow& row = rows.first();
    return RowOfRequest{row.recNo, *week, key, name, (row.planned - row.booked) * 1000, false};
}

// Adds the row of a week that has none (another copy may have added it meanwhile: the booking then goes into that
// one), told once the booking is made; its log line is returned for the caller to write with the booking.
QString addMissingRow(const ui::WorkingState& st, ui::Dialogs& dialogs, RowOfRequest& row, const QString& number)
{
    const contracts::RowOnce added = contracts::addScheduleRowOnce(
        st.db_path, {row.week, row.key, row.key + u' ' + row.name, QStringLiteral(" оформлено ")});
    row.recNo = added.recNo;
    row.missing = false;
    const QString notice = QStringLiteral("Внимание : В графике платежей не найден период ") + row.week +
                           QStringLiteral(" ЦФО ") + row.key + u'\n' + QStringLiteral("ПЕРИОД ДОБАВЛЕН АВТОМАТИЧЕСКИ");
    dbf::Transaction::whenDone([&dialogs, notice] { dialogs.message(notice, ui::MessageKind::Warning); });
    return added.added ? QStringLiteral("ДобЦфо ") + row.key + QStringLiteral(" № ") + number + u' ' + row.week
                       : QString();
}

// The request's roubles as the schedule books them: to the kopeck.
double scheduleRoubles(double amount, double rate)
{
    return double(text::kopecks(budget::roubles(amount, rate))) / 100;
}

// What SPD gains by a booking of these roubles: thousands in whole units of the field (addToBooked adds so).
qint64 bookedUnits(double roubles)
{
    constexpr int decimals = tables::physicalOf(tables::real("SPD")).decimals;
    return std::llround(text::addInUnits(0, roubles / 1000, decimals) * std::pow(10.0, decimals));
}

double unitsAsRoubles(qint64 units)
{
    constexpr int decimals = tables::physicalOf(tables::real("SPD")).decimals;
    return double(units) / std::pow(10.0, decimals) * 1000;
}

struct RowChanged {};

// Adds to SPD of the row; `stillSo`, when given, sees the row under its lock first and refuses (false) a row changed
// since the user was asked about it. False after the message when another copy holds the row or it changed.
bool addToScheduleRow(const ui::WorkingState& st, ui::Dialogs& dialogs, const RowOfRequest& row, double roubles,
                      const std::function<bool(const contracts::ScheduleRow&)>& stillSo = {})
{
    const QString busy = QStringLiteral("Строка графика платежей периода ") + row.week + QStringLiteral(" ЦФО ") +
                         row.key + QStringLiteral(" %1 другим пользователем. Данные не изменились. Повторите операцию");
    try {
        contracts::addToBooked(st.db_path, row.recNo, roubles / 1000, [&](const contracts::ScheduleRow& now) {
            if (stillSo && !stillSo(now))
                throw RowChanged{};
        });
        return true;
    } catch (const RowChanged&) {
        dialogs.messageAfterLocks(busy.arg(QStringLiteral("изменена")));
        return false;
    } catch (const dbf::Error& e) {
        if (e.fault() != kLockedText)
            throw;
        dialogs.messageAfterLocks(busy.arg(QStringLiteral("занята")));
        return false;
    }
}

} // namespace

std::optional<ScheduleBooking> inpn(const ui::WorkingState& st, ui::Dialogs& dialogs, const ScheduleRequest& r,
                                    int sign)
{
    std::optional<RowOfRequest> row = scheduleRowOf(st, dialogs, r);
    if (!row || (!row->recNo && !row->missing))
        return row ? std::optional(ScheduleBooking{}) : std::nullopt;
    const double roubles = scheduleRoubles(r.amount, r.rate);
    const auto overrun = [&](double left) { return sign > 0 && left - roubles < -500; };
    const bool asked = overrun(row->left);
    QStringList logLines;
    if (asked) {
        if (dialogs.confirm(QStringLiteral("Перерасход по ГРАФИКУ ПЛАТЕЖЕЙ для ЦФО ") + row->key +
                            QStringLiteral(" за период ") + row->week + u'\n' +
                            QStringLiteral("Остаток лимита (в руб.) составляет ") +
                            text::formatNumber(row->left, u"0.00") + u'\n' + QStringLiteral("ОТМЕНЯЕМ ?")))
            return std::nullopt;
        logLines << QStringLiteral("ПереЦфо ") + row->key + QStringLiteral(" № ") + r.number + u' ' +
                        text::formatGeneral(r.amount);
    }
    if (row->missing)
        logLines.prepend(addMissingRow(st, dialogs, *row, r.number));
    // Under the row's lock: what the user was asked about (or not asked, having no overrun) must still be so; another
    // copy's booking since then refuses instead of being passed over.
    const double leftAsked = row->left;
    const auto stillSo = [&](const contracts::ScheduleRow& now) {
        const double left = (now.planned - now.booked) * 1000;
        return asked ? text::kopecks(left) == text::kopecks(leftAsked) : !overrun(left);
    };
    if (!addToScheduleRow(st, dialogs, *row, sign * roubles, stillSo))
        return std::nullopt;
    // Logged with the booking, in its transaction: a refused booking leaves no line.
    for (const QString& line : logLines)
        if (!line.isEmpty())
            log(st, line);
    return ScheduleBooking{row->recNo, sign * roubles / 1000};
}

bool rebook(const ui::WorkingState& st, ui::Dialogs& dialogs, const ScheduleRequest& r,
            std::initializer_list<ScheduleShare> given, std::initializer_list<ScheduleShare> booked)
{
    qint64 units = 0;
    for (const ScheduleShare& s : given)
        units -= bookedUnits(scheduleRoubles(s.amount, s.rate));
    for (const ScheduleShare& s : booked)
        units += bookedUnits(scheduleRoubles(s.amount, s.rate));
    if (units == 0)
        return true;
    std::optional<RowOfRequest> row = scheduleRowOf(st, dialogs, r);
    if (!row)
        return false;
    if (!row->recNo && !row->missing)
        return true;
    const QString added = row->missing ? addMissingRow(st, dialogs, *row, r.number) : QString();
    if (!addToScheduleRow(st, dialogs, *row, unitsAsRoubles(units)))
        return false;
    if (!added.isEmpty())
        log(st, added);
    return true;
}

bool rebookAtRate(const ui::WorkingState& st, ui::Dialogs& dialogs, const ScheduleRequest& r, double newRate)
{
    return rebook(st, dialogs, r, {{r.amount, r.rate}}, {{r.amount, newRate}});
}

double scheduledAmount(const QString& kbk, const QString& paymentKind, double sumz, double sum0)
{
    const bool ownPart = kbk.trimmed() == u"SV" || paymentKind.trimmed() == tpopl::InParts ||
                         paymentKind.trimmed() == tpopl::RemainderPaid;
    return std::abs(ownPart ? sum0 : sumz);
}

namespace {

void accept(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const AcceptanceOptions& options)
{
    dbf::Transaction tx;
    dbf::Table t = dbf::Table::open(st.db_path, QStringLiteral("docz"));
    t.go(recNo);
    try {
        t.edit();
    } catch (const dbf::Error& e) {
        refuse(dialogs, e.fault() == kLockedText ? kLockedText : e.message());
    }
    if (dbf::fieldText(t, "KVIT") != kvit::Prepared)
        refuse(dialogs, QStringLiteral("Заявка не в состоянии \"оформлена\". Операция отменяется"));
    if (!text::parseNumber(dbf::fieldText(t, "KURSZ")))
        refuse(dialogs, shell::rateNotNumberText(dbf::fieldText(t, "KURSZ")));
    if (st.dorn_mode && !st.luma_mode && !shell::checkTaxpayerControl(st, dialogs, dbf::fieldText(t, "INNPOL")))
        throw ui::Abort();
    if (st.vayn_mode && dbf::fieldText(t, "N").contains(QStringLiteral("/z")))
        refuse(dialogs, QStringLiteral("ЭТО ЗАЯВКА ЦФО ") + dbf::fieldText(t, "N") +
                            QStringLiteral(" Ee может оплатить только ЦФО"));
    if (!inpn(st, dialogs, scheduleRequestOf(t), 1))
        throw ui::Abort();
    const QDate today = shell::businessDate(st);
    t.field("KVIT").set(kvit::Accepted);
    t.field("D5").set(today);
    t.field("D4").set(today);
    if (dbf::fieldText(t, "VAL") == u"RUR")
        t.field("GROUND").set(t.field("OSN").asString());
    if (options.beforeStore)
        options.beforeStore();
    t.post();
    tx.commit();
}

} // namespace

bool acceptRequest(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const AcceptanceOptions& options)
{
    try {
        accept(st, dialogs, recNo, options);
        return true;
    } catch (const ui::Abort&) {
        return false;
    }
}

} // namespace requests
