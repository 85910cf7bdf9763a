// The calendar report of agency contracts: the archives read once each and summed by contract in memory, then
// both sheets written.
#include "contracts/calendar_report.h"

#include "contracts/contract_registers.h"
#include "contracts/document_amounts.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <QSet>
#include <algorithm>

namespace contracts {

namespace {

// Month m stands in column 3 + m, so December takes column 15 and the total follows it in 16.
constexpr int kFirstMonthColumn = 4; // d: January
constexpr int kTotalColumn = 16;     // p
constexpr int kFirstRow = 10;

QString monthText(const QDate& d)
{
    return text::formatDate(d, u"mm-yyyy");
}

} // namespace

// Returns the message to show, or an empty string when the period is acceptable. Equal dates pass.
// A single year is required because payments are stored by month number alone.
QString calendarPeriodRefusal(const QDate& from, const QDate& to)
{
    if (from > to)
        return QStringLiteral("Период указан неверно . Операция отменяется");
    if (from.year() != to.year())
        return QStringLiteral("Период отчета должен лежать в пределах одного года (месяцы отчета - с января по "
                              "декабрь). Операция отменяется");
    return {};
}

QStringList calendarArchives(const QStringList& archives, const QDate& from)
{
    // Expects the first archive to be that of the starting month. A period from March keeps at
    // most 12 - 3 + 1 = 10 archives, which ends the list at December.
    return archives.mid(0, kCalendarMonths - from.month() + 1);
}

// Reads the chosen heads by record number and then attaches stages to the full ones. The result
// keeps the order of recs, which becomes the row order of both sheets.
QList<CalendarContract> calendarContracts(const QString& db, const QString& headTable, const QList<qint64>& recs)
{
    QList<CalendarContract> out;
    {
        const dbf::Scan heads(db, headTable);
        const int cod = heads.fieldIndex(u"COD"), ndog = heads.fieldIndex(u"NDOG"), oz = heads.fieldIndex(u"OZ");
        for (const qint64 rec : recs) {
            const dbf::RecordView r = heads.record(rec);
            // A blank OZ counts as false, which makes the contract full.
            out.append(
                {qint64(r.number(cod).value_or(0)), r.string(ndog).trimmed(), !r.logical(oz).value_or(false), {}});
        }
    }
    const QString stageTable = stageTableName(headTable);
    // Without a stage table the contracts are still returned, with empty stage lists.
    if (!dbf::Table::exists(db, stageTable))
        return out;
    QHash<qint64, QList<CalendarStage>> stages;
    const dbf::Scan scan(db, stageTable);
    const int cod = scan.fieldIndex(u"COD"), dst = scan.fieldIndex(u"DST");
    const int splan = scan.fieldIndex(u"SPLAN"), sopl = scan.fieldIndex(u"SOPL");
    scan.forEach([&](const dbf::RecordView& r) {
        if (r.isBlank(cod))
            return;
        // A blank DST becomes a null QDate, which compares less than any valid date; the sort
        // below relies on that.
        stages[qint64(r.number(cod).value_or(0))].append(
            {r.date(dst).value_or(QDate()), r.numberIfAny(splan).value_or(0), r.numberIfAny(sopl).value_or(0)});
    });
    // Simplified contracts keep an empty list even if the stage table has rows with their code.
    for (CalendarContract& c : out) {
        if (!c.full)
            continue;
        c.stages = stages.value(c.code);
        // Blank start dates first, as the stage order of the window puts them.
        std::stable_sort(c.stages.begin(), c.stages.end(),
                         [](const CalendarStage& a, const CalendarStage& b) { return a.start < b.start; });
    }
    return out;
}

// Names the first full contract that has too many stages, or returns an empty string. It belongs
// before writeCalendarReport, which leaves out stages beyond the last column without a message.
QString tooManyStages(const QList<CalendarContract>& contracts)
{
    for (const CalendarContract& c : contracts)
        if (c.full && c.stages.size() > kCalendarMonths)
            return QStringLiteral("У договора ") + c.number + QStringLiteral(" (код ") + QString::number(c.code) +
                   QStringLiteral(") этапов больше ") + QString::number(kCalendarMonths) +
                   QStringLiteral(": этапы не помещаются в отчет. Операция отменяется");
    return {};
}

// Sums payments by contract and month. A row's month comes from the position of its archive in the
// list, not from a date in the row, so archives must follow month by month from the month of
// `from`.
QHash<qint64, MonthSums> calendarPayments(const QString& db, const QStringList& archives, const QDate& from,
                                          const CalendarFilter& filter, const QSet<qint64>& codes)
{
    QHash<qint64, MonthSums> sums;
    const std::pair<const char16_t*, QString> prefixes[] = {
        {u"ZFO", filter.zfo.trimmed()},
        {u"VIDDT", filter.viddt.trimmed()},
        {u"NBAL", filter.nbal.trimmed()},
        {u"PROEKT", filter.proekt.trimmed()},
    };
    int month = from.month() - 1;
    for (const QString& table : archives) {
        if (month >= kCalendarMonths)
            break;
        // The month advances before the test for existence, so a missing archive leaves its month
        // without payments and does not shift the later ones.
        const int m = month++;
        if (!dbf::Table::exists(db, table))
            continue;
        const dbf::Scan scan(db, table);
        const int kdg = scan.fieldIndex(u"KDG"), sum = scan.fieldIndex(u"SUM"), kurso = scan.fieldIndex(u"KURSO");
        QList<std::pair<int, QString>> checks;
        // Only filters that are filled in become checks. A row must pass all of them, each by
        // prefix: "44" accepts "4401".
        for (const auto& [field, prefix] : prefixes)
            if (!prefix.isEmpty())
                checks.append({scan.fieldIndex(field), prefix});
        scan.forEach([&](const dbf::RecordView& r) {
            const std::optional<double> code = r.number(kdg);
            if (!code || !codes.contains(qint64(*code)))
                return;
            for (const auto& [field, prefix] : checks)
                if (!r.string(field).trimmed().startsWith(prefix))
                    return;
            // The amount is rounded before the multiplication and the product again before it is
            // added, so the total is a sum of rounded rows: 100.00 at 1.2345 adds 123.45. A blank
            // KURSO gives rate 0 and adds nothing.
            const double amount = amounts::round2(r.numberIfAny(sum).value_or(0));
            const double rate = r.isBlank(kurso) ? 0.0 : amounts::rateOf(scan.path(), r, kurso);
            auto it = sums.find(qint64(*code));
            if (it == sums.end())
                it = sums.insert(qint64(*code), MonthSums{});
            (*it)[m] += amounts::round2(amount * rate);
        });
    }
    return sums;
}

// Fills sheet 1 with payments by month and sheet 2 with plan, paid and remainder by stage. `step`
// runs once per contract on each sheet, so twice per contract in all.
void writeCalendarReport(sheet::Workbook& book, const QDate& from, const QDate& to, int months,
                         const CalendarFilter& filter, const QList<CalendarContract>& contracts,
                         const QHash<qint64, MonthSums>& payments, const std::function<void()>& step)
{
    sheet::Sheet& paid = book.sheet(1);
    paid.set(QStringLiteral("a2"),
             QStringLiteral("Период оплаты с ") + monthText(from) + QStringLiteral(" по ") + monthText(to));
    const QString fields[] = {filter.zfo.trimmed(), filter.viddt.trimmed(), filter.nbal.trimmed(),
                              filter.proekt.trimmed()};
    // The filters go down column C from row 3 to row 6, in the order of the array; empty ones
    // leave their cells untouched.
    for (int i = 0; i < 4; ++i)
        if (!fields[i].isEmpty())
            paid.set(3 + i, 3, fields[i]);
    paid.set(QStringLiteral("b6"), QStringLiteral("Проект"));
    const int firstMonth = from.month();
    // Keeps the months within the year: 6 months from October would end at 15 and are cut to 12.
    // Cells of months outside the range are not written.
    const int lastMonth = std::min(kCalendarMonths, firstMonth + months - 1);
    int row = kFirstRow;
    int n = 1;
    for (const CalendarContract& c : contracts) {
        paid.set(row, 1, n++);
        paid.set(row, 2, c.number);
        if (!fields[3].isEmpty())
            paid.set(row, 3, fields[3]);
        // A contract without payments gets an empty MonthSums, so its row is still written.
        const MonthSums sums = payments.value(c.code, MonthSums{});
        for (int m = firstMonth; m <= lastMonth; ++m)
            paid.set(row, kFirstMonthColumn + m - 1, sums[m - 1]);
        ++row;
        if (step)
            step();
    }

    if (book.sheetCount() < 2)
        book.addSheet();
    sheet::Sheet& stages = book.sheet(2);
    // Column totals over all contracts. On this sheet a column is the position of a stage in its
    // contract, not a calendar month, so the first stages of all full contracts add up together.
    std::array<double, kCalendarMonths> plan{}, done{};
    row = kFirstRow;
    n = 1;
    for (const CalendarContract& c : contracts) {
        stages.set(row, 1, n++);
        stages.set(row, 2, c.number);
        stages.set(row, 3, QStringLiteral("план"));
        stages.set(row + 1, 3, QStringLiteral("оплачено"));
        stages.set(row + 2, 3, QStringLiteral("остаток"));
        // A simplified contract still takes its three labelled rows, but no figures are put in
        // them.
        if (c.full) {
            double p = 0, s = 0;
            for (int i = 0; i < c.stages.size() && i < kCalendarMonths; ++i) {
                const CalendarStage& st = c.stages[i];
                stages.set(row, kFirstMonthColumn + i, st.plan);
                stages.set(row + 1, kFirstMonthColumn + i, st.paid);
                stages.set(row + 2, kFirstMonthColumn + i, st.plan - st.paid);
                plan[i] += st.plan;
                done[i] += st.paid;
                p += st.plan;
                s += st.paid;
            }
            stages.set(row, kTotalColumn, p);
            stages.set(row + 1, kTotalColumn, s);
            stages.set(row + 2, kTotalColumn, p - s);
        }
        // Each contract takes three rows: the first is at 10 to 12, the second at 13 to 15.
        row += 3;
        if (step)
            step();
    }
    // The totals follow directly after the last contract, or start at row 10 when there are none.
    // They are given by column only; the total column gets no overall sum.
    stages.set(row, 2, QStringLiteral("ИТОГО"));
    stages.set(row, 3, QStringLiteral("план"));
    stages.set(row + 1, 3, QStringLiteral("оплачено"));
    stages.set(row + 2, 3, QStringLiteral("остаток"));
    for (int i = 0; i < kCalendarMonths; ++i) {
        stages.set(row, kFirstMonthColumn + i, plan[i]);
        stages.set(row + 1, kFirstMonthColumn + i, done[i]);
        stages.set(row + 2, kFirstMonthColumn + i, plan[i] - done[i]);
    }
}

} // namespace contracts
