// The demo folder's department schedule (weeks of two months for two departments, with a negative deviation and an
// empty row) with the plan folder's book of week periods, and two agency contracts with stages and payments over
// two months for the calendar report.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "utf8.h"

#include <QDir>
#include <QVariant>

namespace newdb {

namespace {

// Builds a schedule and agency contracts around today's date, so that last month has facts and
// this month is still under way. Months are cut into four weeks by shared helpers, and the week
// code ties the schedule rows in gp to the book of periods in gppn. Contracts are written as a
// head, its stages and a journal line, then payments refer back to them by code. The counters are
// set last, to the values that follow the codes and registration numbers used here. The schedule
// function takes the root folder, while the contract function takes the database folder itself.
QString weekCode(const QDate& month, int week)
{
    // Year, month and a single week digit: week 3 of March 2025 is 2025033.
    return month.toString(QStringLiteral("yyyyMM")) + QString::number(week);
}

QDate firstDay(const QDate& month, int week)
{
    // Weeks are counted from the first of the month, not from Monday: they start on days 1, 8, 15
    // and 22.
    return QDate(month.year(), month.month(), 1 + (week - 1) * 7);
}

QDate lastDay(const QDate& month, int week)
{
    // Weeks 1 to 3 end on days 7, 14 and 21; the fourth takes the rest of the month, so it lasts
    // from 7 days in a 28-day February to 10 days in a 31-day month. Together with firstDay this
    // leaves no gap or overlap.
    return week < 4 ? QDate(month.year(), month.month(), week * 7)
                    : QDate(month.year(), month.month(), QDate(month.year(), month.month(), 1).daysInMonth());
}

void addWeekBook(const QString& folder, const QDate& first)
{
    // The table is created only when missing, but the rows below are appended without looking for
    // existing codes, so one call per folder is expected.
    if (!dbf::Table::exists(folder, QStringLiteral("gppn")))
        tables::createTable(folder, QStringLiteral("gppn"), tables::schedulePeriods);
    dbf::Table book = dbf::Table::open(folder, QStringLiteral("gppn"));
    // Three months from the given one, four weeks in each, make twelve periods: last month, this
    // month and the next.
    for (int m = 0; m < 3; ++m) {
        const QDate month = first.addMonths(m);
        for (int w = 1; w <= 4; ++w)
            appendRow(book, {{"PN", weekCode(month, w)},
                             {"D1", firstDay(month, w).toString(QStringLiteral("dd.MM.yyyy"))},
                             {"D2", lastDay(month, w).toString(QStringLiteral("dd.MM.yyyy"))}});
    }
}

} // namespace

void addDemoSchedule(const QString& folder, const QDate& today)
{
    // The centres' rows and the database folder's book are the quarter's (demo_records.cpp); the departments' rows
    // and the plan folder's book are added here.
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    // Going to the first of the month before stepping back avoids day clamping and handles
    // January, which yields December of the year before.
    const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
    // The plan folder's path is joined to the database folder and then normalised, so relative
    // parts in it are resolved.
    addWeekBook(QDir::cleanPath(db + u'/' + tables::planFolder), previous);

    dbf::Table gp = dbf::Table::open(db, QStringLiteral("gp"));
    // The scale multiplies all amounts of a department, so the second one shows half the figures
    // of the first.
    struct Owner {
        const char* kod;
        const char* zfo;
        double scale;
    } owners[] = {{"2", "2 Департамент капитального строительства", 1.0},
                  {"3", "3 Департамент эксплуатации сетей", 0.5}};
    for (const Owner& o : owners) {
        // Pass 0 is the previous month, with paid and received amounts; pass 1 is the current
        // month, where both stay zero and only plans are filled.
        for (int m = 0; m < 2; ++m) {
            const QDate month = previous.addMonths(m);
            for (int w = 1; w <= 4; ++w) {
                // At full scale the plan grows from 120 to 180 over the four weeks and the
                // receipts from 160 to 190. In week 4 of the previous month 180 planned becomes
                // 225 paid, a deviation of -45.
                const double plan = (100 + 20 * w) * o.scale, receipts = (150 + 10 * w) * o.scale;
                // The last week of the previous month paid above its plan: a negative expense deviation.
                const double paid = m == 0 ? (w == 4 ? plan * 1.25 : plan * 0.9) : 0.0;
                const double received = m == 0 ? receipts * 0.95 : 0.0;
                // PN must come from weekCode, as in the book, or the row would have no matching
                // period.
                appendRow(gp, {{"PN", weekCode(month, w)},
                               {"KOD", s(o.kod)},
                               {"ZFO", s(o.zfo)},
                               {"SP", plan},
                               {"SPP", receipts},
                               {"SO", paid},
                               {"SPO", received},
                               {"SPD", plan * 0.5},
                               {"R3", s("план недели")}});
            }
        }
    }
    // A department with a row and nothing in it: left out when the report drops empty rows.
    appendRow(gp, {{"PN", weekCode(previous, 2)},
                   {"KOD", s("4")},
                   {"ZFO", s("4 Департамент информационных технологий")},
                   {"SP", 0.0},
                   {"SPP", 0.0},
                   {"SO", 0.0},
                   {"SPO", 0.0}});
}

void addDemoAgencyContracts(const QString& db, const QDate& today)
{
    // One counterparty stands behind both contracts and all their payments, so its name and INN
    // agree across the tables.
    const demo::Counterparty& agent = demo::counterparties[demo::contractPayee];
    const QString inn = withInnCheckDigit(s(agent.innBase));
    const QDate start(today.year(), 1, 15);
    dbf::Table heads = dbf::Table::open(db, QStringLiteral("dgvr"));
    dbf::Table stages = dbf::Table::open(db, QStringLiteral("edgvr"));
    dbf::Table journal = dbf::Table::open(db, QStringLiteral("aclog"));
    // A plan of zero ends a contract's list of stages, so unused places at the tail are left as
    // zeros.
    struct Contract {
        int code;
        const char* number;
        const char* subject;
        double stagePlan[3];
        double stagePaid[3];
    } contracts[] = {{5, "АГ-1", "Агентский договор на закупку материалов", {40000, 60000, 50000}, {40000, 25000, 0}},
                     {6, "АГ-2", "Агентский договор на услуги связи", {30000, 30000, 0}, {12000, 0, 0}}};
    // Raised before use, so the two heads get 11 and 12.
    int rnum = 10;
    for (const Contract& c : contracts) {
        // The head's totals are summed from the stages, which keeps them equal: 150000 planned and
        // 65000 paid for code 5, 60000 and 12000 for code 6.
        double plan = 0, paid = 0;
        for (int i = 0; i < 3; ++i) {
            plan += c.stagePlan[i];
            paid += c.stagePaid[i];
        }
        // The head has ET 0 and its stages count from 1 under the same COD, which tells the rows
        // of a contract apart.
        appendRow(heads, {{"RNUM", ++rnum},
                          {"COD", c.code},
                          {"ET", 0},
                          {"OZ", false},
                          {"NDOG", s(c.number)},
                          {"NMPOL", s(agent.name)},
                          {"TIPD", s(c.subject)},
                          {"DST", start},
                          {"DED", start},
                          {"SPLAN", plan},
                          {"SPOD", paid},
                          {"SOPL", paid},
                          {"VD", 0},
                          {"VAL", s("0")},
                          {"R1", inn},
                          {"R2", s("до исп.обязат.")},
                          {"KLT", s("Иванова А.П.")}});
        // Stops at the first stage without a plan, so the second contract gets two stages. They
        // start two months apart: 15 January, 15 March, 15 May. The bound is tested before the
        // array is read.
        for (int i = 0; i < 3 && c.stagePlan[i] > 0; ++i)
            appendRow(stages, {{"COD", c.code},
                               {"ET", i + 1},
                               {"OZ", false},
                               {"NDOG", s(c.number)},
                               {"NMPOL", s(agent.name)},
                               {"TIPD", s("Этап ") + QString::number(i + 1)},
                               {"DST", start.addMonths(i * 2)},
                               {"SPLAN", c.stagePlan[i]},
                               {"SPOD", c.stagePaid[i]},
                               {"SOPL", c.stagePaid[i]},
                               {"VD", 0},
                               {"VAL", s("0")},
                               {"R1", inn},
                               {"KLT", s("Иванова А.П.")}});
        appendRow(journal, {{"DT", start}, {"RG", 0}, {"NUM", c.code}, {"OZ", s("-1")}});
    }
    // Payments of the agency contracts last month and this month, in two centres and projects.
    const struct Payment {
        // The sums per code repeat what the stages show as paid: 25000 + 40000 = 65000 for code 5
        // and 12000 for code 6. Change one side and the other must follow.
        int months; // before today
        int code;
        double sum;
        const char* zfo;
        const char* proekt;
        const char* viddt;
        const char* nbal;
    } payments[] = {{1, 5, 25000, "13020000", "0102000000", "05", "20101000000000000"},
                    {1, 6, 12000, "13010000", "0101100000", "05", "20201000000000000"},
                    {0, 5, 40000, "13020000", "0200000000", "42", "20301000000000000"}};
    int n = 0;
    for (const Payment& p : payments) {
        // A payment of last month falls on the same day a month ago, moved to the month's end by
        // Qt if that day does not exist; the one with months 0 is dated yesterday.
        const QDate paidOn = today.addMonths(-p.months).addDays(p.months ? 0 : -1);
        // The date picks the archive, so the table is opened anew for each payment.
        dbf::Table t = openArchive(db, tables::ArchiveKind::Payments, paidOn);
        // KDG carries the contract's code and is what links the payment to its head and stages.
        appendRow(t, {{"N", s("АГ/") + QString::number(++n)},
                      {"KVIT", s("S")},
                      {"NBAL", s(p.nbal)},
                      {"FIOZ", s("Казначейство")},
                      {"NMPOL", s(agent.name)},
                      {"INNPOL", inn},
                      {"TBUD", 1},
                      {"ZFO", s(p.zfo)},
                      {"PROEKT", s(p.proekt)},
                      {"VIDDT", s(p.viddt)},
                      {"VALZ", s("RUR")},
                      {"SUMZ", p.sum},
                      {"KURSZ", s("1")},
                      {"VAL", s("RUR")},
                      {"SUM", p.sum},
                      {"KURSO", s("1")},
                      {"D1", paidOn.addDays(-3)},
                      {"D3", paidOn},
                      {"D4", paidOn},
                      {"KDG", p.code},
                      {"EDG", -1},
                      {"OSN", s("Оплата по агентскому договору")}});
    }
    dbf::Table codes = dbf::Table::open(db, QStringLiteral("acnum"));
    codes.first();
    codes.edit();
    // One past the highest code used above; a contract added to the list needs this raised as
    // well.
    codes.field("NUM").set(7);
    codes.post();
    // The next registration number of the register goes on after the agency contracts.
    dbf::Table registers = dbf::Table::open(db, QStringLiteral("acrst"));
    registers.first();
    registers.edit();
    // After two heads rnum is 12, so 13 is stored, as text.
    registers.field("F1").set(QString::number(rnum + 1));
    registers.post();
}

} // namespace newdb
