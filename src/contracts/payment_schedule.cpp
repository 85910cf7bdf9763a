// Week codes, the book of week periods and the schedule rows; the calculation of actual amounts from the
// period collection, read once and summed in memory.
#include "contracts/payment_schedule.h"

#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "ui/working_state.h"

#include <QHash>
#include <stdexcept>
#include <variant>

namespace contracts {

namespace {

QString trimmed(dbf::Table& t, const char* field)
{
    return t.field(field).asString().trimmed();
}

// Pads with a leading zero, so month 3 gives "03". The fixed width is what lets parseWeekCode cut
// a code by position and lets codes compare as text.
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// The rows of a table whose PN (and KOD) are these, in file order.
template <class Fn>
void forRows(const QString& folder, const QString& table, Fn&& fn)
{
    const dbf::Scan scan(folder, table);
    const int pn = scan.fieldIndex(u"PN");
    // KOD is looked up apart from PN because a table may lack it: a negative index then gives the
    // callback an empty key, so one routine reads both the book and the schedule.
    const int kod = scan.layout().indexOf(u"KOD");
    scan.forEach([&](const dbf::RecordView& r) {
        fn(r, r.string(pn).trimmed(), kod >= 0 ? r.string(kod).trimmed() : QString());
    });
}

} // namespace

// Year 2012, month 3, week 2 gives "2012032". The fields are not checked here; parseWeekCode does
// that for codes that come in as text.
QString WeekCode::text() const
{
    return QString::number(year).rightJustified(4, u'0') + twoDigits(month) + QString::number(week);
}

WeekCode WeekCode::next() const
{
    if (week < 4)
        return {year, month, week + 1};
    if (month < 12)
        return {year, month + 1, 1};
    return {year + 1, 1, 1};
}

QDate WeekCode::firstDay() const
{
    // Week 3 starts on 1 + 2 * 7 = day 15.
    return QDate(year, month, 1 + (week - 1) * 7);
}

QDate WeekCode::lastDay() const
{
    const QDate first(year, month, 1);
    // Week 2 ends on day 14. Week 4 runs to the month's own end, so it has 7 days in a 28-day
    // February and 10 in a month of 31.
    return week < 4 ? QDate(year, month, week * 7) : QDate(year, month, first.daysInMonth());
}

std::optional<WeekCode> parseWeekCode(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() != 7)
        return std::nullopt;
    // The digits are tested one by one because toInt alone accepts a sign: "2011+14" would
    // otherwise pass as month 1, week 4.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const WeekCode w{t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 1).toInt()};
    if (w.year < 1 || w.month < 1 || w.month > 12 || w.week < 1 || w.week > 4)
        return std::nullopt;
    return w;
}

QString nextpn(QStringView code)
{
    const std::optional<WeekCode> w = parseWeekCode(code);
    if (!w)
        throw std::invalid_argument("'" + code.toString().toStdString() + "' is not a week code");
    return w->next().text();
}

WeekCode weekOf(const QDate& date)
{
    // Day 7 gives 6 / 7 + 1 = 1 and day 8 gives 2. Days 29 to 31 would give 5, and the cap puts
    // them into week 4.
    return {date.year(), date.month(), std::min(4, (date.day() - 1) / 7 + 1)};
}

QString periodDateText(const QDate& date)
{
    return text::formatDate(date, u"dd.mm.yyyy");
}

QString calculationStamp(const QDate& date)
{
    return text::formatDate(date, u"dd-mm-yyyy");
}

QString acceptancePeriodsFolder(const ui::WorkingState& state)
{
    return state.dorn_mode ? state.db_path : state.inplan_dir;
}

std::optional<QString> weekOfRequest(const QString& folder, const QDate& date)
{
    // The first six characters of a week code, used below to pick the month's rows and to build
    // the returned code.
    const QString month = QString::number(date.year()).rightJustified(4, u'0') + twoDigits(date.month());
    struct Period {
        QString code;
        QDate last;
    };
    QList<Period> periods;
    forRows(folder, kPeriodsTable, [&](const dbf::RecordView& r, const QString& pn, const QString&) {
        if (pn.startsWith(month))
            periods.append({pn, text::parseDate(r.string(r.layout().indexOf(u"D2")).trimmed())});
    });
    // Rows are counted, not distinct codes, so a week entered twice beside the other three makes
    // five and the result is nothing.
    if (periods.size() != 4)
        return std::nullopt;
    // File order need not be time order, and the loop below takes the week number from a row's
    // position, so the rows must stand in code order first.
    std::stable_sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) { return a.code < b.code; });
    // Week 4 is the fallback and its own last day is not looked at. With last days 7, 14 and 21,
    // the 16th stops at the third row and gives 3, while the 25th passes all three and stays 4.
    int week = 4;
    for (int i = 0; i < 3; ++i) {
        // A last day that cannot be read is before every date, as a blank is.
        if (periods[i].last.isValid() && periods[i].last >= date) {
            week = i + 1;
            break;
        }
    }
    return month + QString::number(week);
}

QString scheduleKey(const QString& week, const QString& centre)
{
    // The separator keeps different pairs from joining into the same text and lets
    // calculateActuals split the key again with section(). Nothing is trimmed here, so callers
    // must pass both parts trimmed or equal rows get different keys.
    return week + u'\x1f' + centre;
}

QString periodRefusal(const QString& folder, const QString& code)
{
    if (!parseWeekCode(code))
        return QStringLiteral("Неверный код недели '") + code.trimmed()
               + QStringLiteral("': укажите год, месяц и неделю месяца (1-4) в виде ГГГГММН");
    bool there = false;
    forRows(folder, kPeriodsTable, [&](const dbf::RecordView&, const QString& pn, const QString&) {
        there = there || pn == code.trimmed();
    });
    return there ? weekInBookText(code) : QString();
}

QString weekInBookText(const QString& week)
{
    return QStringLiteral("Неделя ") + week.trimmed() + QStringLiteral(" уже есть в справочнике");
}

QString scheduleRowThereText(const QString& week, const QString& centre)
{
    return QStringLiteral("В графике платежей уже есть строка периода ") + week.trimmed() + QStringLiteral(" ЦФО ") +
           centre.trimmed();
}

QList<std::pair<QString, QString>> periodFields(const QString& code)
{
    const std::optional<WeekCode> w = parseWeekCode(code);
    if (!w)
        throw std::invalid_argument("not a week code");
    // The code is written from the parsed value, so blanks around the argument do not reach the
    // book.
    return {{QStringLiteral("PN"), w->text()},
            {QStringLiteral("D1"), periodDateText(w->firstDay())},
            {QStringLiteral("D2"), periodDateText(w->lastDay())}};
}

qint64 appendPeriod(const QString& folder, const QString& code)
{
    // The fields are worked out before the table is opened, so a malformed code throws with the
    // book untouched.
    const QList<std::pair<QString, QString>> fields = periodFields(code);
    dbf::Table t = dbf::Table::open(folder, kPeriodsTable);
    t.append();
    for (const auto& [field, value] : fields)
        t.field(field).set(value);
    t.post();
    return t.recNo();
}

QList<ScheduleRow> scheduleRows(const QString& dbPath, const QString& week, const QString& centre)
{
    QList<ScheduleRow> rows;
    const dbf::Scan scan(dbPath, kScheduleTable);
    const int sp = scan.fieldIndex(u"SP"), spd = scan.fieldIndex(u"SPD");
    const int pn = scan.fieldIndex(u"PN"), kod = scan.fieldIndex(u"KOD");
    const QString w = week.trimmed(), k = centre.trimmed();
    scan.forEach([&](const dbf::RecordView& r) {
        // A blank amount is returned as 0, so a caller that must tell blank from zero has to read
        // the field itself, as plannedAmount does.
        if (r.string(pn).trimmed() == w && r.string(kod).trimmed() == k)
            rows.append({r.recNo(), r.numberIfAny(sp).value_or(0), r.numberIfAny(spd).value_or(0)});
    });
    return rows;
}

QString scheduleRowRefusal(const QString& dbPath, const QString& week, const QString& centre)
{
    if (!parseWeekCode(week))
        return QStringLiteral("Неверный код недели '") + week.trimmed()
               + QStringLiteral("': укажите год, месяц и неделю месяца (1-4) в виде ГГГГММН");
    return scheduleRows(dbPath, week, centre).isEmpty() ? QString() : scheduleRowThereText(week, centre);
}

namespace {

// Leaves the table on the new row, and both callers read its number with recNo() right afterwards.
// It does not look for an existing row: the caller must hold the table's appends and have searched
// first.
void appendRow(dbf::Table& t, const NewScheduleRow& row)
{
    t.append();
    t.field("PN").set(row.week.trimmed());
    t.field("KOD").set(row.key.trimmed());
    t.field("ZFO").set(row.name.trimmed());
    // A new row starts with a plan of zero; a blank field would come back from plannedAmount as
    // empty text.
    t.field("SP").set(0.0);
    // Blanks decide only whether there is a note. The text itself is stored untrimmed, so the
    // leading blank of marks such as " пр. " is kept.
    if (!row.note.trimmed().isEmpty())
        t.field("R3").set(row.note);
    t.post();
}

} // namespace

RowOnce addScheduleRowOnce(const QString& dbPath, const NewScheduleRow& row)
{
    dbf::Table t = dbf::Table::open(dbPath, kScheduleTable);
    // The hold must come before the search. Taken after it, another copy could append the same
    // week and centre between the search and the append, and there would be two rows.
    t.holdAppends();
    const QString week = row.week.trimmed(), centre = row.key.trimmed();
    for (t.first(); !t.eof(); t.next())
        if (trimmed(t, "PN") == week && trimmed(t, "KOD") == centre)
            return {t.recNo(), false};
    appendRow(t, row);
    return {t.recNo(), true};
}

void addToBooked(const QString& dbPath, qint64 recNo, double thousands,
                 const std::function<void(const ScheduleRow&)>& check)
{
    dbf::Table t = dbf::Table::open(dbPath, kScheduleTable);
    t.go(recNo);
    // Edit comes before the check and the sum, so both work on the values read under the lock and
    // not on those of an earlier scan.
    t.edit();
    try {
        if (check)
            check({recNo, t.field("SP").asDouble(), t.field("SPD").asDouble()});
        // In whole units of the field: a booking and its taking back add and subtract the same stored amount.
        const int decimals = t.layout().field(t.fieldIndex(u"SPD")).decimals;
        t.field("SPD").set(text::addInUnits(t.field("SPD").asDouble(), thousands, decimals));
        t.post();
    } catch (...) {
        // Reached also when `check` refuses: the edit is dropped without a write, and the
        // exception goes on to tell the caller why.
        t.cancel();
        throw;
    }
}

QString centreKey(const QString& item, bool central)
{
    // Central keys are the centre's code, at most 8 characters: the item's text up to its first blank.
    if (central)
        return item.trimmed().section(u' ', 0, 0).left(8);
    // "12 Name" gives "12", while "7 Name" is cut to "7 " and gives "7". The item is not trimmed
    // first, so a leading blank uses up one of the two places.
    return item.left(2).remove(u' ');
}

QList<Centre> scheduleCentres(const QString& dbPath, int year)
{
    const QString folder = files::join(dbPath, tables::dictionaryFolderName(year));
    QList<Centre> out;
    // A year without a dictionary gives an empty list here, before the scan would try to read the
    // missing table.
    if (!dbf::Table::exists(folder, tables::centresDictionary))
        return out;
    const dbf::Scan scan(folder, tables::centresDictionary);
    const int zfo = scan.fieldIndex(u"ZFO"), zfon = scan.fieldIndex(u"ZFON");
    scan.forEach([&](const dbf::RecordView& r) { out.append({r.string(zfo).trimmed(), r.string(zfon).trimmed()}); });
    std::stable_sort(out.begin(), out.end(), [](const Centre& a, const Centre& b) { return a.code < b.code; });
    return out;
}

QString centreName(const QList<Centre>& centres, const QString& code)
{
    for (const Centre& c : centres)
        if (c.code == code.trimmed())
            return c.name;
    return {};
}

std::optional<QString> plannedAmount(const QString& dbPath, const QString& week, const QString& centre,
                                     bool receipts)
{
    // Two empty answers differ: nothing means no row, empty text means a row whose amount is
    // blank. With several rows the first in file order counts, the same one putPlannedAmount
    // writes.
    const QList<ScheduleRow> rows = scheduleRows(dbPath, week, centre);
    if (rows.isEmpty())
        return std::nullopt;
    dbf::Table t = dbf::Table::open(dbPath, kScheduleTable);
    t.go(rows.first().recNo);
    const dbf::Field f = t.field(receipts ? "SPP" : "SP");
    return f.isBlank() ? QString() : text::formatGeneral(f.asDouble());
}

QString putPlannedAmount(const QString& dbPath, const QString& item, bool central, const QString& week,
                         const QString& value, bool receipts)
{
    const QString typed = value.trimmed();
    if (typed.isEmpty())
        return {};
    // The number is parsed before any row is looked for or added, so a mistyped value leaves no
    // new row behind.
    const std::optional<double> amount = text::parseNumber(typed);
    if (!amount)
        return QStringLiteral("Неделя ") + week + QStringLiteral(": '") + typed
               + QStringLiteral("' не является числом. План недели не записан");
    const QString centre = centreKey(item, central);
    const QList<ScheduleRow> rows = scheduleRows(dbPath, week, centre);
    // The scan above saves the hold when a row exists. When none was seen, addScheduleRowOnce
    // searches again under its hold, so a row another copy has added meanwhile is used instead of
    // a second one.
    const qint64 recNo =
        rows.isEmpty()
            ? addScheduleRowOnce(dbPath, {week, centre, item,
                                          (receipts ? QStringLiteral(" пд. ") : QStringLiteral(" пр. ")) + week})
                  .recNo
            : rows.first().recNo;
    dbf::Table t = dbf::Table::open(dbPath, kScheduleTable);
    t.go(recNo);
    t.edit();
    try {
        t.field(receipts ? "SPP" : "SP").set(*amount);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    return {};
}

namespace {

struct Week {
    QString code;
    QDate first;
    QDate last;
};

const QString kPeriodMissing =
    QStringLiteral("Расчет прерван : В таблице периодов не найдены или несколько параметров периода ");

// The weeks of the range with their dates from the book, each found exactly once; or the refusal.
std::variant<QList<Week>, QString> rangeWeeks(const QString& dbPath, const QString& from, const QString& to,
                                              bool& tooLong)
{
    // Keeps every date pair of a code, not just the last one read, so that a week entered twice
    // can be noticed and refused.
    QHash<QString, QList<std::pair<QString, QString>>> book;
    forRows(dbPath, kPeriodsTable, [&](const dbf::RecordView& r, const QString& pn, const QString&) {
        book[pn].append({r.string(r.layout().indexOf(u"D1")).trimmed(),
                         r.string(r.layout().indexOf(u"D2")).trimmed()});
    });
    const auto dates = [&](const QString& code) -> std::optional<Week> {
        const auto it = book.constFind(code);
        if (it == book.constEnd() || it->size() != 1)
            return std::nullopt;
        return Week{code, text::parseDate(it->first().first), text::parseDate(it->first().second)};
    };
    // The start must also be well formed, since nextpn below throws on a malformed code even if
    // the book has a row for it. The later codes come from nextpn itself.
    if (!dates(from) || !dates(to) || !parseWeekCode(from))
        return kPeriodMissing;
    QList<Week> weeks;
    QString code = from;
    // Comparing as text works because codes have one width and run year, month, week: 2011124 is
    // followed by 2012011, which is greater. The size test bounds the loop however far off the end
    // is.
    while (code <= to && weeks.size() < kCalculationWeeks) {
        const std::optional<Week> w = dates(code);
        // A gap inside the range, or a date that cannot be read, refuses the whole calculation,
        // and the message names the week at fault.
        if (!w || !w->first.isValid() || !w->last.isValid())
            return kPeriodMissing + code;
        weeks.append(*w);
        code = nextpn(code);
    }
    tooLong = weeks.size() == kCalculationWeeks;
    return weeks;
}

} // namespace

CalculationResult calculateActuals(const QString& dbPath, const Calculation& c)
{
    CalculationResult result;
    auto range = rangeWeeks(c.periodsFolder.isEmpty() ? dbPath : c.periodsFolder, c.from.trimmed(), c.to.trimmed(),
                            result.tooLong);
    if (auto* refusal = std::get_if<QString>(&range)) {
        result.refusal = *refusal;
        return result;
    }
    const QList<Week> weeks = std::get<QList<Week>>(range);
    // The collection spans the first day of the first week to the last day of the last, by the
    // book's dates. It runs before the schedule is read or changed.
    const QString folder = c.collect(weeks.first().first, weeks.last().last);

    // Sums of the collection by week and centre, in roubles.
    QHash<QString, double> sums;
    // QHash gives its keys in no fixed order, so this list makes the added rows follow the order
    // of the documents.
    QList<QString> order;   // week and centre keys in the order first met, for the rows added
    {
        const dbf::Scan scan(folder, QStringLiteral("docot"));
        const int pr = scan.fieldIndex(u"pr"), d3 = scan.fieldIndex(u"D3"), zfo = scan.fieldIndex(u"ZFO");
        const int rub = scan.fieldIndex(u"sumrur");
        const QString side = c.receipts ? QStringLiteral("+") : QStringLiteral("-");
        scan.forEach([&](const dbf::RecordView& r) {
            if (r.string(pr).trimmed() != side)
                return;
            const std::optional<QDate> paid = r.date(d3);
            if (!paid)
                return;
            // The book's dates decide the week, both end days included, even where they differ
            // from those the code would give.
            for (const Week& w : weeks) {
                if (*paid < w.first || *paid > w.last)
                    continue;
                const QString k = scheduleKey(w.code, r.string(zfo).trimmed());
                // Must be tested before the sum: sums[k] creates a missing entry at zero, and the
                // key would then not get into `order`.
                if (!sums.contains(k))
                    order.append(k);
                sums[k] += r.numberIfAny(rub).value_or(0);
            }
        });
    }

    // The rows of the range, and a week and centre with documents that has two rows stops before any write.
    QHash<QString, QList<qint64>> rows;
    // `rows` covers the whole schedule, to find the row of each sum; `inRange` lists every row
    // between the two codes, with documents or without, for clearing.
    QList<qint64> inRange;
    forRows(dbPath, kScheduleTable, [&](const dbf::RecordView& r, const QString& pn, const QString& kod) {
        rows[scheduleKey(pn, kod)].append(r.recNo());
        if (pn >= c.from.trimmed() && pn <= c.to.trimmed())
            inRange.append(r.recNo());
    });
    for (const QString& k : order) {
        // With two rows there is no telling which should take the sum. Doubled rows without
        // documents do not stop the run; their amounts are only cleared.
        if (rows.value(k).size() > 1) {
            const QString week = k.section(u'\x1f', 0, 0), centre = k.section(u'\x1f', 1);
            result.refusal = QStringLiteral("Расчет прерван : В таблице показателей несколько значений(строк) для ЦФО ")
                             + u'\n' + centre + QStringLiteral(" периода ") + week;
            return result;
        }
    }

    // The names of the rows to add, asked before anything is held (naming a row may tell the user of a fault).
    QHash<QString, QString> names;
    for (const QString& k : order)
        if (!rows.contains(k)) {
            const QString centre = k.section(u'\x1f', 1);
            names.insert(k, c.rowName ? c.rowName(centre) : centre + u' ');
        }

    const char* amountField = c.receipts ? "SPO" : "SO";
    const char* stampField = c.receipts ? "R2" : "R1";
    // The amounts cleared, the rows added and the sums written are one operation: after a stop anywhere the schedule
    // holds the amounts before it or those after it, never the range half cleared.
    dbf::Transaction tx;
    dbf::Table t = dbf::Table::open(dbPath, kScheduleTable);
    // Each row is edited and posted on its own. If filling or posting fails, the edit is cancelled
    // and the rethrown error leaves the function before the commit.
    const auto write = [&](qint64 recNo, const std::function<void()>& fill) {
        t.go(recNo);
        t.edit();
        try {
            fill();
            t.post();
        } catch (...) {
            t.cancel();
            throw;
        }
    };
    // Cleared to blank, not to zero, so weeks and centres without documents show no actual amount.
    // This has to precede the sums, or it would wipe them.
    for (const qint64 recNo : inRange)
        write(recNo, [&] { t.field(amountField).setBlank(); });
    // Rows of weeks and centres without one are added under a hold of the table's appends, the rows read again under
    // it: a row another copy added since they were read is written, not added a second time.
    const bool adding = !names.isEmpty();
    if (adding) {
        t.holdAppends();
        const dbf::Scan scan(t);
        const int pn = scan.fieldIndex(u"PN"), kod = scan.fieldIndex(u"KOD");
        // Keys already known keep the record numbers read before; only pairs not seen then are
        // taken in, each with its first row.
        scan.forEach([&](const dbf::RecordView& r) {
            const QString k = scheduleKey(r.string(pn).trimmed(), r.string(kod).trimmed());
            if (!rows.contains(k))
                rows[k].append(r.recNo());
        });
    }
    for (const QString& k : order) {
        const QString week = k.section(u'\x1f', 0, 0), centre = k.section(u'\x1f', 1);
        // Zero stands for "no row": the missing key gives an empty list and value(0) gives its
        // default, which is no record number since DBF records count from 1.
        qint64 recNo = rows.value(k).value(0);
        if (recNo == 0) {
            appendRow(t, {week, centre, names.value(k), c.receipts ? QStringLiteral(" д.") : QStringLiteral(" р.")});
            recNo = t.recNo();
        }
        write(recNo, [&] {
            // The collection is in roubles and the schedule in thousands: 1500000 is written as
            // 1500. The division comes once, after summing.
            t.field(amountField).set(sums.value(k) / 1000);
            t.field(stampField).set(calculationStamp(c.today));
        });
    }
    if (adding)
        t.releaseAppends();
    // The commit comes last, after every clear, append and sum; an error thrown earlier skips it,
    // so no part of the work is committed.
    tx.commit();
    result.weeks = int(weeks.size());
    return result;
}

} // namespace contracts
