// The calendar report of agency contracts: the classification prefixes (each alone, all, none, taken literally),
// the month columns from the start month with 0 for a month without payments, stage columns with the contract's
// sums in p and the totals, a simplified contract's labels, the period's refusals and a thirteenth stage, and the
// whole run from the contracts window into excel/AGDG.xlsx.
#include "contracts/calendar_report.h"
#include "contracts/tw_agdg.h"
#include "contracts/twnd_dgv.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "stand_in_collection.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Row = std::initializer_list<std::pair<const char*, QVariant>>;

// Starts with empty tables of contracts and stages, dgvr and edgvr, which share one layout.
// Payment archives appear when a test first adds a row to them.
struct CalendarReport : ::testing::Test {
    // Must stay above db: members are initialised in the order of declaration, and db is derived
    // from home.
    testsupport::TempHome home;
    const QString db = home.file(QStringLiteral("db"));

    CalendarReport()
    {
        QDir().mkpath(db);
        for (const char* t : {"dgvr", "edgvr"})
            tables::createTable(db, QString::fromLatin1(t), tables::contractRecord);
    }
    // A missing table is created with the payment layout. That suits the monthly archives, but a
    // table of another kind has to be created before its first row is added, as the constructor
    // does for dgvr and edgvr.
    void add(const QString& table, Row values)
    {
        if (!dbf::Table::exists(db, table))
            tables::createTable(db, table, tables::paydocRecord);
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
    }
    // Adds a payment to the contract with the given code. The rate is passed as text, so a test
    // can use a decimal comma or leave it blank. The default classification matches the "all"
    // filter of the first test, so a call with four arguments passes that filter.
    void pay(const char* table, int code, double sum, const char* rate, const char* zfo = "1302",
             const char* viddt = "05", const char* nbal = "10101", const char* proekt = "0102")
    {
        add(QString::fromLatin1(table), {{"KDG", code},
                                         {"SUM", sum},
                                         {"KURSO", rate},
                                         {"ZFO", zfo},
                                         {"VIDDT", viddt},
                                         {"NBAL", nbal},
                                         {"PROEKT", proekt}});
    }
};

// The rows of an archive a classification takes, by prefix of each field given; "%" is a character like others.
TEST_F(CalendarReport, ClassificationPrefixes)
{
    // The sums are different powers of ten, so a result names the rows it came from: 101 means the
    // first and the third, 111 all three of contract 5.
    pay("doc2403", 5, 100, "1");
    pay("doc2403", 5, 10, "1", "1303", "42", "10301", "0200");
    // Holds a real percent sign in ZFO. If the filter "13%" were read as a pattern, it would also
    // take 1302 and 1303 and give 111 instead of 1.
    pay("doc2403", 5, 1, "1", "13%", "05", "10101", "0102");
    pay("doc2403", 6, 1000, "1"); // another contract
    // An empty field sets no condition, and the filled ones must all hold: in "all, one off" a
    // single wrong project brings the result to 0. A prefix counts from the first character, so
    // project "02" takes 0200 but not 0102, and article "1010" takes 10101 but not 10301.
    const struct {
        const char* name;
        contracts::CalendarFilter filter;
        double taken;
    } cases[] = {
        {"none", {}, 111},
        {"centre", {"1302", "", "", ""}, 100},
        {"activity", {"", "42", "", ""}, 10},
        {"article", {"", "", "1010", ""}, 101},
        {"project", {"", "", "", "02"}, 10},
        {"all", {"1302", "05", "10101", "0102"}, 100},
        {"all, one off", {"1302", "05", "10101", "02"}, 0},
        {"a percent sign is itself", {"13%", "", "", ""}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sums =
            contracts::calendarPayments(db, {QStringLiteral("doc2403")}, QDate(2024, 3, 1), c.filter, {5});
        // The index is the calendar month from zero, not the distance from the start: the archive
        // of March fills [2] although the period begins in March. A contract none of whose
        // payments match may be missing from the result, hence the default.
        EXPECT_DOUBLE_EQ(sums.value(5, contracts::MonthSums{})[2], c.taken);
        // Contract 6 has a payment in the same archive but is not in the list of codes asked for.
        EXPECT_FALSE(sums.contains(6));
    }
}

// Each archive of the list fills the next month column from the start month; amounts are rounded, times the rate
// rounded to four places, rounded again; a contract without payments gets 0; stages fill d on with p the sums.
TEST_F(CalendarReport, MonthColumnsStagesAndTotals)
{
    // The order of rounding shows in the result: multiplying the raw figures, 100.005 × 92.45678,
    // would give about 9246.14.
    pay("doc2402", 5, 100.005, "92,45678"); // 100.01 × 92.4568 = 9246.604... -> 9246.60
    pay("doc2403", 5, 50, "1");
    // March must come to 50 for contract 5. Treating a blank rate as 1 would make it 75.
    pay("doc2403", 5, 25, ""); // no rate: nothing in roubles
    add(QStringLiteral("dgvr"), {{"COD", 5}, {"NDOG", "АГ-1"}, {"OZ", false}});
    add(QStringLiteral("dgvr"), {{"COD", 6}, {"NDOG", "АГ-2"}, {"OZ", false}});
    // OZ marks the simplified contract. It still takes a place in both sheets, but its stages must
    // not reach the second one.
    add(QStringLiteral("dgvr"), {{"COD", 7}, {"NDOG", "УПР"}, {"OZ", true}});
    // Entered with May before February, so that the order of the stage columns has to come from
    // DST and not from the order of the records.
    add(QStringLiteral("edgvr"), {{"COD", 5}, {"DST", QDate(2024, 5, 1)}, {"SPLAN", 300.0}, {"SOPL", 100.0}});
    add(QStringLiteral("edgvr"), {{"COD", 5}, {"DST", QDate(2024, 2, 1)}, {"SPLAN", 200.0}, {"SOPL", 200.0}});
    add(QStringLiteral("edgvr"), {{"COD", 6}, {"DST", QDate(2024, 2, 1)}, {"SPLAN", 50.0}, {"SOPL", 0.0}});
    add(QStringLiteral("edgvr"), {{"COD", 7}, {"DST", QDate(2024, 2, 1)}, {"SPLAN", 999.0}, {"SOPL", 1.0}});

    // The period ends in March, yet the list of archives runs on to doc2404, so the report has
    // three month columns and not two.
    const QDate from(2024, 2, 10), to(2024, 3, 15);
    const QStringList archives = contracts::calendarArchives(
        tables::archiveListNames(tables::archiveList(tables::ArchiveKind::Payments, from, to)), from);
    EXPECT_EQ(archives, (QStringList{"doc2402", "doc2403", "doc2404"}));
    // These are record numbers in dgvr, while calendarPayments below takes the contract codes 5, 6
    // and 7.
    const auto list = contracts::calendarContracts(db, QStringLiteral("dgvr"), {1, 2, 3});
    ASSERT_EQ(list.size(), 3);
    EXPECT_TRUE(contracts::tooManyStages(list).isEmpty());
    const contracts::CalendarFilter filter{"", "", "", "0102"};
    const auto paid = contracts::calendarPayments(db, archives, from, filter, {5, 6, 7});
    sheet::Workbook book;
    // The number of archives sets how many month columns are filled from the start month: three
    // from February means E, F and G.
    contracts::writeCalendarReport(book, from, to, int(archives.size()), filter, list, paid);
    const QString path = home.file(QStringLiteral("AGDG.xlsx"));
    book.save(path);
    // Reads the saved file back, so the checks cover what was stored and not the workbook in
    // memory.
    const sheet::Workbook back = sheet::Workbook::open(path);
    const sheet::Sheet& s1 = back.sheet(1);
    const auto v = [](const sheet::Sheet& s, const char* a1) { return s.value(QString::fromLatin1(a1)); };
    EXPECT_EQ(v(s1, "A2").text(), "Период оплаты с 02-2024 по 03-2024");
    EXPECT_EQ(v(s1, "C6").text(), "0102");
    // Filter fields left empty leave their cells empty, while the project prefix stands in C6 and
    // is repeated in C10.
    EXPECT_TRUE(v(s1, "C3").isEmpty());
    EXPECT_EQ(v(s1, "B6").text(), "Проект");
    EXPECT_EQ(v(s1, "A10").number(), 1);
    EXPECT_EQ(v(s1, "B10").text(), "АГ-1");
    EXPECT_EQ(v(s1, "C10").text(), "0102");
    // The month columns are fixed, with D for January. A period that starts in February therefore
    // leaves D blank and does not shift to the left.
    EXPECT_TRUE(v(s1, "D10").isEmpty()); // January is before the period
    EXPECT_DOUBLE_EQ(v(s1, "E10").number(), 9246.6);
    EXPECT_DOUBLE_EQ(v(s1, "F10").number(), 50);
    // A month inside the report must hold a number even without payments, while H, past the last
    // archive, stays empty.
    EXPECT_TRUE(v(s1, "G10").isNumber()); // the month after "ПО" has its column too
    EXPECT_DOUBLE_EQ(v(s1, "E11").number(), 0);
    EXPECT_TRUE(v(s1, "H10").isEmpty());

    // On the second sheet a contract takes three rows, plan, paid and remainder, so the contracts
    // begin at rows 10, 13 and 16 and the totals at 19. Columns D to O are stages here, not
    // months, and P holds the sums of a contract.
    const sheet::Sheet& s2 = back.sheet(2);
    EXPECT_EQ(v(s2, "C10").text(), "план");
    EXPECT_EQ(v(s2, "C12").text(), "остаток");
    EXPECT_DOUBLE_EQ(v(s2, "D10").number(), 200); // stages by start date
    EXPECT_DOUBLE_EQ(v(s2, "E10").number(), 300);
    // The remainder is plan less paid, 300 - 100 = 200 for the second stage of contract 5.
    EXPECT_DOUBLE_EQ(v(s2, "E12").number(), 200);
    // Across the two stages the plan is 200 + 300 = 500 and the paid sum 200 + 100 = 300, which
    // leaves 200 in P12.
    EXPECT_DOUBLE_EQ(v(s2, "P10").number(), 500);
    EXPECT_DOUBLE_EQ(v(s2, "P11").number(), 300);
    EXPECT_DOUBLE_EQ(v(s2, "P12").number(), 200);
    EXPECT_EQ(v(s2, "A16").number(), 3);
    EXPECT_EQ(v(s2, "C17").text(), "оплачено");
    EXPECT_TRUE(v(s2, "D16").isEmpty()); // simplified: labels only
    EXPECT_TRUE(v(s2, "P16").isEmpty());
    EXPECT_EQ(v(s2, "B19").text(), "ИТОГО");
    // The first stages of contracts 5 and 6 add up to 200 + 50 = 250. Had the 999 of the
    // simplified contract been counted, this would be 1249.
    EXPECT_DOUBLE_EQ(v(s2, "D19").number(), 250);
    EXPECT_DOUBLE_EQ(v(s2, "D20").number(), 200);
    EXPECT_DOUBLE_EQ(v(s2, "D21").number(), 50);
    // O is the twelfth and last stage column. Totals are written there as 0 even when no contract
    // has that many stages, but P gets no total.
    EXPECT_DOUBLE_EQ(v(s2, "O19").number(), 0);
    EXPECT_TRUE(v(s2, "P19").isEmpty());
}

TEST_F(CalendarReport, PeriodAndStageRefusals)
{
    // An empty refusal means the period is accepted. The second case is out of order by a single
    // day, and the third is in order but crosses into another year.
    const struct {
        QDate from, to;
        QString refusal;
    } periods[] = {
        {QDate(2024, 1, 15), QDate(2024, 2, 1), {}},
        {QDate(2024, 2, 2), QDate(2024, 2, 1), "Период указан неверно . Операция отменяется"},
        {QDate(2023, 12, 1), QDate(2024, 1, 31),
         "Период отчета должен лежать в пределах одного года (месяцы отчета - с января по декабрь). Операция "
         "отменяется"},
    };
    for (const auto& p : periods)
        EXPECT_EQ(contracts::calendarPeriodRefusal(p.from, p.to), p.refusal) << p.from.toString().toStdString();

    // A December "ПО": the next January's archive has no column.
    const QDate from(2024, 11, 5);
    const QStringList archives = contracts::calendarArchives(
        tables::archiveListNames(tables::archiveList(tables::ArchiveKind::Payments, from, QDate(2024, 12, 20))), from);
    EXPECT_EQ(archives, (QStringList{"doc2411", "doc2412"}));

    add(QStringLiteral("dgvr"), {{"COD", 8}, {"NDOG", "МНОГО-13"}, {"OZ", false}});
    // The sheet has twelve stage columns, D to O, so thirteen stages is the smallest number that
    // cannot fit. The days differ, so no two stages share a start date.
    for (int i = 0; i < 13; ++i)
        add(QStringLiteral("edgvr"), {{"COD", 8}, {"DST", QDate(2024, 1, 1).addDays(i)}, {"SPLAN", 1.0}});
    EXPECT_EQ(contracts::tooManyStages(contracts::calendarContracts(db, QStringLiteral("dgvr"), {1})),
              "У договора МНОГО-13 (код 8) этапов больше 12: этапы не помещаются в отчет. Операция отменяется");
}

// "Календ.отч." in the central mode: the dialog, the question with the archive list, the workbook in excel/ and the
// end message with its path.
TEST_F(CalendarReport, RunFromTheContractsWindow)
{
    // Fixes the default start date checked below: 21.12.2023 is 90 days before 20.03.2024.
    text::ScopedClock clock{QDate(2024, 3, 20)};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    for (const char* t : {"dgvra", "edgvra"})
        tables::createTable(db, QString::fromLatin1(t), tables::contractRecord);
    tables::createTable(db, QStringLiteral("aclog"), tables::contractJournal);
    tables::createTable(db, QStringLiteral("acrst"), tables::contractRegisters);
    tables::createTable(db, QStringLiteral("acnum"), tables::contractCodes);
    tables::createTable(db, QStringLiteral("VAL"), tables::currencies);
    tables::createTable(db, QStringLiteral("etdoc"), tables::paydocRecord);
    add(QStringLiteral("acrst"), {{"NM", 0}, {"NAME", "Основной"}, {"F1", "2"}});
    add(QStringLiteral("dgvr"), {{"COD", 5}, {"NDOG", "АГ-1"}, {"OZ", false}});
    pay("doc2403", 5, 70, "1");
    // The template lies in the database folder, while the result goes to excel/. The test does not
    // create that folder, so the run has to.
    sheet::Workbook().save(QDir(db).filePath(QStringLiteral("agdg.xlsx")));
    ws.state.db_path = db;
    ws.state.dorn_mode = true;
    ws.state.local_db_dir = home.file(QStringLiteral("qel/db"));
    Twnd_dgv& w = ws.create(ws.wnd_dgv);
    // The window is given a pointer, so this object has to live as long as the window may use it.
    StandInCollection collection;
    w.setPeriodCollection(&collection);
    w.show();
    // Checked after show(), since Qt reports a child as visible only when its window is shown.
    EXPECT_TRUE(w.Button22->isVisible());
    // The dialog and the question are queued in the order they appear, before the click that
    // starts the run. The default date is read first because the next statements replace it.
    dialogs.expectModal(QStringLiteral("w_agdg"), [](ui::Window& win) {
        auto& d = static_cast<Tw_agdg&>(win);
        EXPECT_EQ(d.dtp1->date(), QDate(2023, 12, 21));
        d.dtp1->setDate(QDate(2024, 3, 1));
        d.dtp2->setDate(QDate(2024, 3, 31));
        d.Button1->click();
    });
    // The question must match to the character, line breaks and spaces included. A period within
    // March lists doc2404 as well, and no such table was created, so the run has to cope with an
    // archive that does not exist.
    dialogs.expectAsk(QStringLiteral("ФОРМИРУЕМ отчет по агентским договорам ?  Выбор документов за период по дате "
                                     "ОПЛАТЫ \r\ndoc2403 ,doc2404 \r\n .ВЫ УВЕРЕНЫ? (закройте EXCEL)"),
                      ui::Answer::Yes);
    w.Button22->click();
    const QString out = QDir(db).filePath(QStringLiteral("excel/AGDG.xlsx"));
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Отчет в EXCEL сформирован в файле ") + out);
    const sheet::Workbook back = sheet::Workbook::open(out);
    // March is column F whatever month the period starts with, so the payment of 70 at rate 1 is
    // found there.
    EXPECT_DOUBLE_EQ(back.sheet(1).value(QStringLiteral("F10")).number(), 70);
    w.hide();
}

} // namespace
