// The schedule report: the rows of the range read once, laid out by week and centre in memory, then written with
// their formulas and the values those formulas give.
#include "contracts/schedule_report.h"

#include "contracts/payment_schedule.h"
#include "platform/dbf/scan.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

namespace contracts {

namespace {

// Turns the schedule rows of a week range into a sheet with three columns per week.
// fillScheduleReport first writes the week headings and records a Block for each week, then
// readRows loads the matching rows, buildSection places them into Lines by column, and
// writeSection puts the Lines on the sheet. The Written it hands back feeds the closing balance
// and the final totals check. Blocks must exist before rows can be placed, and the chosen sections
// are built before one is written, so a week that cannot be placed stops the run before the
// section rows appear.
constexpr int kFirstWeekColumn = 5;
// A limit, not a column in use: 5 + 3 * 18 = 59, while 18 weeks fill columns 5 to 58. A nineteenth
// block would start at 59 and move the next column to 62, which fillScheduleReport takes as too
// long a range.
constexpr int kLastWeekColumn = kFirstWeekColumn + 3 * kScheduleReportWeeks; // three columns a week
const QString kMonthMissing = QStringLiteral("Ошибка определения ПН в отчете. Работа прервана");
const QString kWeekMissing = QStringLiteral("Ошибка определения недели ПН в отчете. Работа прервана");
const QString kReceipts = QStringLiteral("ПОСТУПЛЕНИЯ");
const QString kExpenses = QStringLiteral("РАСХОДЫ");
const QString kClosing = QStringLiteral("ИСХ.ОСТАТОК");

const sheet::Color kBlue = sheet::Color::rgb(0, 0, 255);
const sheet::Color kRed = sheet::Color::rgb(255, 0, 0);

// Expenses take their plan from sp, or from spd for the booked plan, and their fact from so;
// receipts take plan from spp and fact from spo.
struct GpRow {
    QString pn, kod, zfo;
    double sp = 0, spp = 0, so = 0, spo = 0, spd = 0;
};

struct Block {
    int column = 0;
    QString monthYear; // "03_2024"
    int week = 0;
};

// One sheet row of a section: plan and fact by block column, the cells in the order they were written.
struct Line {
    QString kod, zfo;
    // plan is keyed by the first column of the week's block and fact by the column after it, so a
    // week at column 8 is plan[8] and fact[9].
    std::map<int, double> plan, fact;
    QList<int> planOrder, factOrder;
    double planTotal() const
    {
        double s = 0;
        for (const auto& [c, v] : plan)
            s += v;
        return s;
    }
    double factTotal() const
    {
        double s = 0;
        for (const auto& [c, v] : fact)
            s += v;
        return s;
    }
};

QString col(int column)
{
    return sheet::columnName(column);
}

QString cell(int row, int column)
{
    return col(column) + QString::number(row);
}

QList<GpRow> readRows(const QString& dbPath, const ScheduleReportOptions& o)
{
    QList<GpRow> rows;
    const dbf::Scan scan(dbPath, kScheduleTable);
    const int pn = scan.fieldIndex(u"PN"), kod = scan.fieldIndex(u"KOD"), zfo = scan.fieldIndex(u"ZFO");
    const int sp = scan.fieldIndex(u"SP"), spp = scan.fieldIndex(u"SPP"), so = scan.fieldIndex(u"SO");
    const int spo = scan.fieldIndex(u"SPO"), spd = scan.fieldIndex(u"SPD");
    const QString from = o.from.trimmed(), to = o.to.trimmed(), key = o.key.trimmed();
    scan.forEach([&](const dbf::RecordView& r) {
        GpRow g;
        g.pn = r.string(pn).trimmed();
        // Codes are compared as text, which follows the calendar because year, month and week
        // stand in that order at fixed width: 2024034 sorts before 2024041. Both ends of the range
        // are included.
        if (g.pn < from || g.pn > to)
            return;
        g.kod = r.string(kod).trimmed();
        if (!key.isEmpty() && g.kod != key)
            return;
        g.zfo = r.string(zfo).trimmed();
        g.sp = r.numberIfAny(sp).value_or(0);
        g.spp = r.numberIfAny(spp).value_or(0);
        g.so = r.numberIfAny(so).value_or(0);
        g.spo = r.numberIfAny(spo).value_or(0);
        g.spd = r.numberIfAny(spd).value_or(0);
        rows.append(g);
    });
    // buildSection opens a line when KOD or ZFO changes, so rows of one KOD must stand together.
    // The stable sort keeps rows of equal KOD in the order they were read.
    std::stable_sort(rows.begin(), rows.end(), [](const GpRow& a, const GpRow& b) { return a.kod < b.kod; });
    return rows;
}

// The first column of the week's block, or the message why the week cannot be placed.
std::variant<int, QString> placeWeek(const QList<Block>& blocks, const QString& pn)
{
    // Reorders 2024032 into 03_2024, the form fillScheduleReport gives to Block::monthYear; the
    // two must be built alike or no month is found.
    const QString monthYear = pn.mid(4, 2) + u'_' + pn.left(4);
    const auto found =
        std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.monthYear == monthYear; });
    if (found == blocks.end())
        return kMonthMissing;
    bool digit = false;
    const int week = pn.mid(6, 1).toInt(&digit);
    // The block found is the month's first in the range, so its week need not be 1. In a range
    // from 2024033 that block has week 3 at column 5, and 2024034 gives offset 1 and column 8. A
    // code with no seventh digit fails toInt and is refused.
    const int offset = week - found->week;
    if (!digit || offset < 0 || offset > 4)
        return kWeekMissing;
    return found->column + 3 * offset;
}

struct Section {
    QList<Line> lines;
};

// Lays out one section's lines; a new line at each change of KOD + ZFO.
std::variant<Section, QString> buildSection(const QList<GpRow>& rows, const QList<Block>& blocks, bool receipts,
                                            bool bookedPlan, const std::function<void()>& step)
{
    Section s;
    QString previous;
    bool first = true;
    for (const GpRow& g : rows) {
        // The separator keeps the pair unambiguous: KOD 1 with ZFO 23 and KOD 12 with ZFO 3 would
        // otherwise join to the same text.
        const QString id = g.kod + u'\x1f' + g.zfo;
        if (first || id != previous)
            s.lines.append(Line{g.kod, g.zfo, {}, {}, {}, {}});
        first = false;
        previous = id;
        const auto place = placeWeek(blocks, g.pn);
        // One row that cannot be placed refuses the whole section, and the lines laid out so far
        // are dropped.
        if (const QString* refusal = std::get_if<QString>(&place))
            return *refusal;
        const int c = std::get<int>(place);
        Line& l = s.lines.back();
        const double plan = receipts ? g.spp : (bookedPlan ? g.spd : g.sp);
        const double fact = receipts ? g.spo : g.so;
        // A second row of one week and centre writes over the first; each cell is counted once.
        if (!l.plan.count(c))
            l.planOrder.append(c);
        if (!l.fact.count(c + 1))
            l.factOrder.append(c + 1);
        l.plan[c] = plan;
        l.fact[c + 1] = fact;
        if (step)
            step();
    }
    return s;
}

void paint(sheet::Sheet& s, int row, int column, const std::function<void(sheet::Style&)>& change)
{
    s.format(sheet::Range(row, column), change);
}

struct Written {
    int header = 0, first = 0, last = 0; // last < first: no rows
    double totalPlan = 0, totalFact = 0; // column B and C of the header, before empty rows are left out
    std::map<int, double> columnTotals;  // header row values by column
};

// Writes a section's header and lines from `firstRow`.
Written writeSection(sheet::Sheet& s, const Section& section, const QString& title, int header, int firstRow,
                     int lastColumn, bool receipts, const ScheduleReportOptions& o)
{
    Written w;
    w.header = header;
    w.first = firstRow;
    s.set(header, 1, title);
    paint(s, header, 1, [](sheet::Style& st) { st.fontColor = kBlue; });
    // Summed over all lines before dropEmpty leaves some out, so that rows dropped on purpose do
    // not show up as a difference in the totals check.
    for (const Line& l : section.lines) {
        w.totalPlan += l.planTotal();
        w.totalFact += l.factTotal();
    }
    int row = firstRow;
    for (const Line& l : section.lines) {
        if (o.dropEmpty && l.planTotal() + l.factTotal() <= 1)
            continue;
        s.set(row, 1, l.zfo);
        s.setComment(row, 1, l.kod);
        std::map<int, double> values;
        QString b, c;
        for (int pc : l.planOrder) {
            const double plan = l.plan.at(pc), fact = l.fact.count(pc + 1) ? l.fact.at(pc + 1) : 0.0;
            s.set(row, pc, plan);
            s.set(row, pc + 1, fact);
            // The sign is chosen so that a negative value is the unfavourable case on both sides:
            // receipts of 80 against a plan of 100 give -20, expenses of 130 against a plan of 100
            // give -30. The formula below must keep the same order; in row 12 at column 5 it is
            // =F12-E12 for receipts and =E12-F12 for expenses.
            const double deviation = receipts ? fact - plan : plan - fact;
            const QString formula = receipts ? u'=' + cell(row, pc + 1) + u'-' + cell(row, pc)
                                             : u'=' + cell(row, pc) + u'-' + cell(row, pc + 1);
            s.setFormula(row, pc + 2, formula, deviation);
            if (deviation < 0)
                paint(s, row, pc + 2, [&](sheet::Style& st) {
                    if (o.redFill)
                        st.fill = kRed;
                    else
                        st.bold = true;
                });
            values[pc] = plan;
            values[pc + 1] = fact;
            values[pc + 2] = deviation;
        }
        // The row's plan total lists its cells one by one, as =E12+H12, because plan, fact and
        // deviation columns alternate and a plain range would mix them.
        for (int pc : l.planOrder)
            b += (b.isEmpty() ? QStringLiteral("=") : QStringLiteral("+")) + cell(row, pc);
        for (int fc : l.factOrder)
            c += (c.isEmpty() ? QStringLiteral("=") : QStringLiteral("+")) + cell(row, fc);
        if (!b.isEmpty()) {
            s.setFormula(row, 2, b, l.planTotal());
            values[2] = l.planTotal();
        }
        if (!c.isEmpty()) {
            s.setFormula(row, 3, c, l.factTotal());
            values[3] = l.factTotal();
        }
        if (!b.isEmpty() || !c.isEmpty()) {
            s.setFormula(row, 4, QStringLiteral("=b%1-c%1").arg(row), l.planTotal() - l.factTotal());
            values[4] = l.planTotal() - l.factTotal();
        }
        // Only rows that reach the sheet are added here, so columnTotals matches what the header's
        // sum formulas give, unlike totalPlan and totalFact.
        for (const auto& [column, v] : values)
            w.columnTotals[column] += v;
        ++row;
    }
    // When no row was written, row still equals firstRow and last becomes first - 1, which is how
    // an empty section is recognised.
    w.last = row - 1;
    if (o.totals) {
        for (int column = 2; column <= lastColumn; ++column) {
            const QString name = col(column);
            const double v = w.columnTotals.count(column) ? w.columnTotals.at(column) : 0.0;
            // In an empty section last is the header row itself: with header 11 and first 12, a
            // sum from E12 to E11 would take in its own cell, so a plain 0 is set instead.
            if (w.last >= w.first)
                s.setFormula(header, column, QStringLiteral("=sum(%1%2:%1%3)").arg(name).arg(w.first).arg(w.last), v);
            else
                s.set(header, column, 0.0);
            paint(s, header, column, [](sheet::Style& st) { st.fontColor = kBlue; });
        }
    }
    if (!o.dropEmpty && w.last >= w.first)
        s.groupRows(w.first, w.last);
    return w;
}

QString scheduleAmount(double v)
{
    return text::formatNumber(v, u"#");
}

} // namespace

QString exc(int row, int column)
{
    // An absolute address such as $AB$7 splits at the dollar signs into an empty part, AB and 7;
    // part 1 holds the letters.
    return sheet::CellRef{row, column}.name(true).section(u'$', 1, 1);
}

ScheduleReportResult fillScheduleReport(sheet::Sheet& s, const QString& dbPath, const ScheduleReportOptions& o,
                                        const std::function<void(int, int)>& progress)
{
    ScheduleReportResult result;
    const QString from = o.from.trimmed(), to = o.to.trimmed();
    // Only the first code is parsed; the last one is merely compared as text. If it sorts before
    // the first, no block is made and lastColumn ends up as 4.
    if (!parseWeekCode(from)) {
        result.stop = QStringLiteral("Неверный код недели '") + from +
                      QStringLiteral("': укажите год, месяц и неделю месяца (1-4) в виде ГГГГММН");
        return result;
    }
    const QString planHeading = o.bookedPlan ? QStringLiteral("Оформлено") : QStringLiteral("План");
    s.set(2, 1, text::formatDateTime(o.now, u"dd.mm.yyyy hh:nn:ss"));
    s.set(4, 2, from + QStringLiteral(" - ") + to);
    s.set(6, 1, o.holding ? QStringLiteral("Месяц_Год") : QStringLiteral("Календарный период"));
    s.set(7, 1, QStringLiteral("Неделя"));
    s.set(6, 2, QStringLiteral("ИТОГО"));
    s.set(9, 2, planHeading);
    s.set(9, 3, QStringLiteral("Факт"));
    s.set(9, 4, QStringLiteral("Откл."));
    s.groupColumns(3, 4);
    s.merge(sheet::Range(6, 2, 6, 4));
    s.merge(sheet::Range(7, 2, 7, 4));

    QList<Block> blocks;
    int column = kFirstWeekColumn;
    QString code = from;
    while (code <= to && column <= kLastWeekColumn) {
        // The dereference needs a valid code: the check above covers the first one, and each later
        // one is the text of the week that next() returned.
        const WeekCode w = *parseWeekCode(code);
        Block b{column, code.mid(4, 2) + u'_' + code.left(4), w.week};
        s.set(6, column, b.monthYear);
        s.set(7, column, w.week);
        s.groupColumns(column + 1, column + 2);
        s.merge(sheet::Range(6, column, 6, column + 2));
        s.merge(sheet::Range(7, column, 7, column + 2));
        s.set(9, column, planHeading);
        s.set(9, column + 1, QStringLiteral("Факт"));
        s.set(9, column + 2, QStringLiteral("Откл."));
        blocks.append(b);
        code = w.next().text();
        column += 3;
    }
    if (column > kLastWeekColumn) {
        result.stop = QStringLiteral("Неверно указан диапазон периодов.операция прервана");
        return result;
    }
    const int lastColumn = column - 1;

    const QList<GpRow> rows = readRows(dbPath, o);
    // One step for each row in each chosen section, plus one for the step after the borders: 40
    // rows with both sections make 81.
    const int total = 1 + (o.receipts ? int(rows.size()) : 0) + (o.expenses ? int(rows.size()) : 0);
    int done = 0;
    const auto step = [&] {
        if (progress)
            progress(++done, total);
    };
    Section receipts, expenses;
    // Receipts come first. A refusal returns with the headings already on the sheet, so the caller
    // must not save a workbook whose result has stop set.
    for (const bool side : {true, false}) {
        if (!(side ? o.receipts : o.expenses))
            continue;
        auto built = buildSection(rows, blocks, side, o.bookedPlan, step);
        if (const QString* refusal = std::get_if<QString>(&built)) {
            result.stop = *refusal;
            return result;
        }
        (side ? receipts : expenses) = std::get<Section>(built);
    }

    // Receipts have their header in row 11 and lines from row 12. With five lines they end in row
    // 16, the expenses header takes row 17 and its lines start in row 18; three of those end in
    // row 20, and the closing balance goes to row 22 after a blank row.
    int current = kScheduleFirstRow;
    Written rec, exp;
    if (o.receipts) {
        rec = writeSection(s, receipts, kReceipts, kScheduleFirstRow - 1, current, lastColumn, true, o);
        current = rec.last + 1;
    }
    ++current;
    if (o.expenses) {
        exp = writeSection(s, expenses, kExpenses, current - 1, current, lastColumn, false, o);
        current = exp.last + 1;
    }
    if (o.totals) {
        ++current;
        s.set(current, 1, kClosing);
        for (int c = 2; c <= lastColumn; ++c) {
            const QString name = col(c);
            QString formula = u'=' + name + u'8';
            // The stored value follows the formula term by term, as in =E8+E11-E17: an opening of
            // 500 with receipts of 200 and expenses of 300 closes at 400. An opening cell that
            // holds no number counts as 0.
            const sheet::Value opening = s.value(8, c);
            double v = opening.isNumber() ? opening.number() : 0.0;
            if (o.receipts) {
                formula += u'+' + name + QString::number(rec.header);
                v += rec.columnTotals.count(c) ? rec.columnTotals.at(c) : 0.0;
            }
            // An unwritten Written has first and last both 0 and would pass the row test alone, so
            // o.expenses must be tested too.
            if (o.expenses && exp.last >= exp.first) {
                formula += u'-' + name + QString::number(exp.header);
                v -= exp.columnTotals.count(c) ? exp.columnTotals.at(c) : 0.0;
            }
            s.setFormula(current, c, formula, v);
        }
        s.format(sheet::Range(current, 1, current, lastColumn), [](sheet::Style& st) { st.bold = true; });
    }
    s.setBorders(sheet::Range(6, 1, current + 1, lastColumn), sheet::Sheet::All, sheet::BorderWeight::Thin);
    step();

    if (o.totals) {
        double sp = 0, spp = 0, so = 0, spo = 0;
        for (const GpRow& g : rows) {
            sp += g.sp;
            spp += g.spp;
            so += g.so;
            spo += g.spo;
        }
        // A section that was not chosen takes the schedule's own sum and so cannot differ. For a
        // chosen one the check shows amounts lost in layout: two rows of 100 and 40 for one week
        // and centre leave 40 on the sheet against 140 in the schedule.
        const double recPlan = o.receipts ? rec.totalPlan : spp, recFact = o.receipts ? rec.totalFact : spo;
        const double expPlan = o.expenses ? exp.totalPlan : sp, expFact = o.expenses ? exp.totalFact : so;
        // Differences of up to 1 are tolerated: 100 against 101 passes, 100 against 101.5 is
        // reported.
        const auto off = [](double a, double b) { return std::abs(a - b) > 1; };
        if (off(recPlan, spp) || off(recFact, spo) || off(expPlan, sp) || off(expFact, so)) {
            QString m = QStringLiteral("ОШИБКА формирования отчета ") + u'\n';
            m += QStringLiteral("Всего поступлений план ") + scheduleAmount(recPlan) + u'\n';
            m += QStringLiteral("- по БД ") + scheduleAmount(spp) + u'\n';
            m += QStringLiteral("Всего поступлений факт ") + scheduleAmount(recFact) + u'\n';
            m += QStringLiteral("- по БД ") + scheduleAmount(spo) + u'\n';
            m += QStringLiteral("Всего расходов план ") + scheduleAmount(expPlan) + u'\n';
            m += QStringLiteral("- по БД ") + scheduleAmount(sp) + u'\n';
            m += QStringLiteral("Всего расходов факт ") + scheduleAmount(expFact) + u'\n';
            m += QStringLiteral("- по БД ") + scheduleAmount(so) + u'\n';
            // With bookedPlan the expense plan on the sheet comes from SPD while the check sums
            // SP, so a difference can be expected there.
            if (o.holding)
                m += u'\n' + QStringLiteral("ПРИ РЕЖИМЕ ОФОРМЛЕНО/ОПЛАЧЕНО ЭТО НЕ ОШИБКА");
            result.mismatch = m;
        }
    }
    return result;
}

} // namespace contracts
