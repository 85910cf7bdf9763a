// Printed lists of the paper register: which papers each selection takes, the
// work table's group rows and its tab-separated copy byte for byte, the printed
// layouts and the information sheet read back by pdftotext.
#include "pdf_tools.h"
#include "platform/dbf/table.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "securities/paper_layouts.h"
#include "securities/paper_reports.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace securities;

namespace {

QDate reportDay(const char* text)
{
    return text::parseDate(QString::fromLatin1(text));
}

using ReportFields = QMap<QString, QString>;

// Captures the map by value, because the callers pass temporaries. A field missing from the map
// reads as an empty string, which the selection sees as a blank field.
PaperField paperOf(const ReportFields& fields)
{
    return [fields](const QString& f) { return fields.value(f); };
}

TEST(PaperSelection, ByModeAndVariant)
{
    // One paper reduced to the fields its rule reads. All rows share the period 01.03.2025 to
    // 31.03.2025 and the work date 10.01.2025 set below.
    struct Case {
        const char* what;
        int mode, variant;
        ReportFields paper;
        bool listed;
    };
    // The mode 0 rows are judged against the work date. A bill at sight drawn 01.01.2024 is 375
    // days old then and is listed; one drawn 20.01.2024 is 356 days old and is not, the limit
    // being 360. A DK2 equal to the work date already counts as past, a DK1 one day later does
    // not.
    const Case cases[] = {
        {"at sight drawn more than 360 days before", 0, 0, {{"SPCOM", "1"}, {"DT1", "01.01.2024"}}, true},
        {"at sight drawn 20.01.2024", 0, 0, {{"SPCOM", "1"}, {"DT1", "20.01.2024"}}, false},
        {"fixed date without DK1", 0, 0, {{"SPCOM", "0"}}, true},
        {"fixed date later", 0, 0, {{"SPCOM", "0"}, {"DK1", "11.01.2025"}}, false},
        {"term 3 past DK2", 0, 0, {{"SPCOM", "3"}, {"DK1", "01.01.2025"}, {"DK2", "10.01.2025"}}, true},
        {"no term", 0, 0, {}, false},
        {"maturing: at sight always", 2, 1, {{"SPCOM", "1"}}, true},
        {"maturing: term 3, DK1 in June", 2, 1, {{"SPCOM", "3"}, {"DK1", "10.06.2025"}}, true},
        {"maturing: term 3, DK1 January, DK2 April",
         2,
         1,
         {{"SPCOM", "3"}, {"DK1", "10.01.2025"}, {"DK2", "10.04.2025"}},
         false},
        {"maturing: term 3, DK1 January, DK2 in March",
         2,
         1,
         {{"SPCOM", "3"}, {"DK1", "10.01.2025"}, {"DK2", "10.03.2025"}},
         true},
        {"maturing: fixed date in the period", 2, 1, {{"SPCOM", "0"}, {"DK1", "31.03.2025"}}, true},
        {"maturing: fixed date without DK1", 2, 1, {{"SPCOM", "2"}}, false},
        {"in the cash desk: in and out on d1", 2, 4, {{"DPO", "01.03.2025"}, {"DRO", "01.03.2025"}}, true},
        {"in the cash desk: out before d1", 2, 4, {{"DPO", "01.02.2025"}, {"DRO", "28.02.2025"}}, false},
        {"in the cash desk: in after d1", 2, 4, {{"DPO", "02.03.2025"}}, false},
        {"received in the period", 2, 10, {{"DPO", "31.03.2025"}}, true},
        {"received before the period", 2, 10, {{"DPO", "28.02.2025"}}, false},
        {"received: no date", 2, 10, {}, false},
        {"issued in the period", 2, 11, {{"DRO", "01.03.2025"}}, true},
        {"issued after the period", 2, 11, {{"DRO", "01.04.2025"}}, false},
        {"own list: pledged", 5, 2, {{"MST", "2"}}, true},
        {"own list: sold is not pledged", 5, 2, {{"MST", "6"}}, false},
        {"own list: every paper", 5, 0, {}, true},
    };
    const QDate work = reportDay("10.01.2025");
    for (const Case& c : cases)
        EXPECT_EQ(paperSelected(c.mode, c.variant, paperOf(c.paper), reportDay("01.03.2025"), reportDay("31.03.2025"), work), c.listed)
            << c.what;
    // The paper's date lies between the two dates, yet no date can be both on or after 31.03 and
    // on or before 01.03, and the bounds are not swapped.
    EXPECT_FALSE(paperSelected(2, 10, paperOf({{"DPO", "15.03.2025"}}), reportDay("31.03.2025"), reportDay("01.03.2025"), work))
        << "a period whose start is after its end selects nothing";
}

TEST(PaperSelection, ListChoicesByType)
{
    using O = PaperListChoice::Outcome;
    // item is the position chosen in the menu, type the register the user is in. The same item can
    // lead to different lists: item 0 gives the own list for type 0, the avalised list for type 1
    // and a refusal for type 2.
    struct Case {
        int item, type;
        O outcome;
        int kind, variant;
    };
    const Case cases[] = {
        {0, 0, O::Report, OwnList, 0},  {0, 1, O::Report, AvalisedList, 0}, {0, 2, O::Refused, 0, 0},
        {1, 2, O::Report, CashDesk, 1}, {2, 0, O::Report, CashDesk, 10},    {3, 1, O::Report, CashDesk, 11},
        {4, 2, O::Report, CashDesk, 4}, {5, 0, O::Report, OwnList, 7},      {6, 1, O::Report, AvalisedList, 6},
        {7, 0, O::Report, OwnList, 2},  {7, 2, O::Refused, 0, 0},           {8, 2, O::CashStatement, 0, 0},
    };
    for (const Case& c : cases) {
        const PaperListChoice got = paperListChoice(c.item, c.type);
        EXPECT_EQ(got.outcome, c.outcome) << c.item << " " << c.type;
        // kind and variant mean something only when a report follows; the zeros in the other rows
        // are fillers and are not compared.
        if (c.outcome == O::Report) {
            EXPECT_EQ(got.kind, c.kind) << c.item << " " << c.type;
            EXPECT_EQ(got.variant, c.variant) << c.item << " " << c.type;
        }
    }
}

TEST(PaperSelection, ComputedColumns)
{
    // Holds both ways in which a number and its date can be incomplete: NAKT has an empty date
    // next to it, while NPO has no DPO entry at all. Both must read as a blank date.
    const QMap<QString, QVariant> row{{"SPCOM", 3},
                                      {"DK1", QDate(2025, 3, 1)},
                                      {"DK2", QDate(2025, 4, 1)},
                                      {"VD", 1},
                                      {"VID", QVariant()},
                                      {"MST", -1},
                                      {"NPR", "12"},
                                      {"DPR", QDate(2025, 2, 3)},
                                      {"NAKT", "7"},
                                      {"DAKT", QVariant()},
                                      {"NPO", "31"}};
    const QVariantList got = paperCalcFields([&row](const QString& f) { return row.value(f); });
    // The order of the list is part of the check, since the computed columns are returned by
    // position. The contract date is shortened to a two-digit year.
    const QVariantList expected{QStringLiteral("по предъяв., но не ранее и не позднее   01.03.2025 01.04.2025"),
                                QStringLiteral("Д.С"),
                                QStringLiteral("прост. проц."), // an empty kind reads as 0
                                QString(),                      // -1 gives nothing
                                QStringLiteral("12 от 03.02.25"),
                                QStringLiteral("7"),
                                QStringLiteral("31")}; // a number without its date stands alone
    EXPECT_EQ(got, expected);
}

using ReportValues = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs the real report over small tables in a temporary home. The tests show the table pairs by
// type: vek1 and veka1 for type 0, vek2 and veka2 for type 1, vek3 and veka3 for type 2, the "a"
// tables being the archive.
class PaperReports : public ::testing::Test {
protected:
    PaperReports() : db(home.file(QStringLiteral("db"))), work(home.file(QStringLiteral("qel/db")))
    {
        QDir().mkpath(db);
        for (const char* name : {"vek1", "vek2", "vek3", "veka1", "veka2", "veka3", "etvek"})
            tables::createTable(db, QString::fromLatin1(name), tables::paperRecord);
    }

    // Unlike a helper with defaults, this sets only what it is given, so each test names TP itself
    // and every other field stays blank.
    void add(const char* table, ReportValues values)
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }

    // Fixes the period to March 2025 and the work date to 10.01.2025, so the dates in the test
    // data have to be chosen around these. Building also writes vekotc.txt into the work folder,
    // which expectText reads afterwards.
    PaperReport build(int kind, int variant, int type, IssuerChoice issuer = {}, bool archive = false)
    {
        PaperReportRun run;
        run.kind = kind;
        run.variant = variant;
        run.type = type;
        run.archiveList = archive;
        run.dbPath = db;
        run.workFolder = work;
        run.d1 = reportDay("01.03.2025");
        run.d2 = reportDay("31.03.2025");
        run.workDate = reportDay("10.01.2025");
        run.chooseIssuer = std::move(issuer);
        return buildPaperReport(run);
    }

    // vekotc.txt as it should be: each cell followed by a tab, CRLF after each
    // line, code page 1251.
    void expectText(const std::vector<QStringList>& lines)
    {
        // Rebuilds the whole file from the expected cells. A tab follows the last cell of a line
        // too, so a line that is one cell short or long makes the comparison fail.
        QString text;
        for (const QStringList& line : lines) {
            for (const QString& cell : line)
                text += cell + u'\t';
            text += QStringLiteral("\r\n");
        }
        QFile f(QDir(work).filePath(QStringLiteral("vekotc.txt")));
        // ASSERT_TRUE returns from this function only, which is why it has to return void; the
        // calling test carries on after a failure.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray got = f.readAll();
        // Compares encoded bytes, not decoded text, so the code page and line ends are checked as
        // well. The local variable named text does not hide the namespace: a name before :: is
        // looked up among namespaces and types only.
        EXPECT_EQ(got, text::encode(text)) << text::decode(got).toStdString();
    }

    // Turns a braced list into a QStringList, so that a line can be put together with + from cells
    // and blanks.
    static QStringList cells(std::initializer_list<QString> list) { return QStringList(list); }
    static QStringList blanks(int n) { return QStringList(n, QString()); }

    // The pages of a layout over the report's rows, as pdftotext -layout reads
    // them.
    QStringList pages(const report::Layout& layout, const PaperReport& r, const char* name)
    {
        // The rows come from the report as built, group rows included, so the page shows what the
        // selection and grouping produced. A second call with the same name overwrites the PDF.
        report::MemoryRowSource rows(r.fields, r.rows);
        const QString pdf = home.file(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        report::writePdf(report::buildDocument(layout, rows), pdf);
        return reporttest::pdfPages(pdf);
    }

    // Declared before db and work because the constructor derives both paths from it, and members
    // are initialised in declaration order.
    testsupport::TempHome home;
    QString db, work;
};

// The separator between thousands in formatted sums. It must match exactly in the text file, while
// in printed pages it is compared as a blank.
const QString kReportNbsp = QStringLiteral("\u00A0");

// pdftotext gives the non-breaking space between thousands as a plain blank.
bool printedOn(const QString& page, QString text)
{
    // text is taken by value because replace() changes it in place. Only the expected text is
    // converted, as the page already has plain blanks.
    return page.contains(text.replace(kReportNbsp, QStringLiteral(" ")));
}

TEST_F(PaperReports, OverdueOwnBillsGroupByOrder)
{
    // Overdue because it is payable at sight and was drawn more than 360 days before the work
    // date.
    add("vek1", {{"TP", 0},
                 {"SPCOM", 1},
                 {"DT1", reportDay("01.01.2024")},
                 {"SERV", "АА"},
                 {"NUMV", "1"},
                 {"NOMIN", 1000.0},
                 {"PRST", 10.0},
                 {"NPR", "5"},
                 {"DPR", reportDay("02.01.2024")},
                 {"DPO", reportDay("03.01.2024")},
                 {"EMIT", "ОАО"},
                 {"DEP", "Казначейство"},
                 {"GROUND", "Оплата"},
                 {"R1", "прим"}});
    // Drawn only 356 days before the work date, so it must stay out: the count remains 2 and
    // number 3 is absent from the text.
    add("vek1", {{"TP", 0}, {"SPCOM", 1}, {"DT1", reportDay("20.01.2024")}, {"SERV", "АА"}, {"NUMV", "3"}});
    // Overdue for another reason: a fixed date with no DK1. It shares order 5 of 02.01.24 with the
    // first bill, so both fall into one group.
    add("vek1", {{"TP", 0},
                 {"SPCOM", 0},
                 {"SERV", "АА"},
                 {"NUMV", "2"},
                 {"NOMIN", 500.5},
                 {"NPR", "5"},
                 {"DPR", reportDay("02.01.2024")}});
    const PaperReport r = build(Overdue, 0, 0);
    EXPECT_EQ(r.message, QStringLiteral("Отчет по просроченным  - сортировка по серии/номеру ИТОГО 2 шт."));
    EXPECT_EQ(r.labels.title, QStringLiteral("Перечень просроченных векс. и д.с. ОАО ЖУВ \"ЦЭЛ РОССИИ\""));
    EXPECT_EQ(r.labels.subtitle, QStringLiteral("по состоянию на 10.01.2025(собств.векселя)"));
    // Group rows and the last line format sums differently: the group's nominal is the bare number
    // 1500,5, while the last line shows two decimals and a separator for thousands. The blanks
    // after the term text are where the due dates would stand, so they belong to the expected
    // bytes.
    expectText({
        cells({"Дата приема", "Эмитент", "Серия", "Номер", "Номинал", "% ст.", "Дата сост", "Дата пред",
               "Срок погашения", "Номер и дата дог", "Департамент", "Назначение", "Примечание"}),
        cells({"03.01.2024", "ОАО", "АА", "1", "1000", "10", "01.01.2024", "", "по предъявлении   ", "5 от 02.01.24",
               "Казначейство", "Оплата", "прим"}),
        cells({"", "", "АА", "2", "500,5", "", "", "", "в определенную дату   ", "5 от 02.01.24", "", "", ""}),
        cells({"", "ИТОГО 2 шт", "XXX", "XXX", "1500,5", "", "", "", "  ", "5 от 02.01.24", "ИТОГО 2 шт", "", ""}),
        cells({"ИТОГО 2 шт."}) + blanks(3) + cells({"Номинал 1" + kReportNbsp + "500,50"}) + blanks(7),
    });
}

TEST_F(PaperReports, OverdueOtherIssuersHaveHeaderRows)
{
    // Added out of order and with one issuer twice, so the expected order can only come from
    // sorting and grouping.
    for (const char* issuer : {"Бета", "Альфа", "Бета"})
        add("vek3", {{"TP", 2}, {"SPCOM", 0}, {"EMIT", issuer}, {"NUMV", "1"}, {"NOMIN", 100.0}});
    const PaperReport r = build(Overdue, 0, 2);
    // Columns are found by name, so the test does not depend on where the report places them in a
    // row.
    const int tp = int(r.fields.indexOf(QStringLiteral("TP"))), issuer = int(r.fields.indexOf(QStringLiteral("EMIT"))),
              dep = int(r.fields.indexOf(QStringLiteral("DEP")));
    QStringList order;
    for (const QVariantList& row : r.rows)
        order << row[tp].toString() + u':' + row[issuer].toString() + u':' + row[dep].toString();
    // TP marks the kind of row: -1 opens an issuer and repeats its name in DEP, 99 closes it with
    // the count, and the papers in between keep their own 2.
    EXPECT_EQ(order, QStringList({"-1:Альфа:Альфа", "2:Альфа:", "99:Альфа:ИТОГО 1 шт", "-1:Бета:Бета",
                                  "2:Бета:", "2:Бета:", "99:Бета:ИТОГО 2 шт"}));
    EXPECT_EQ(r.labels.title, QStringLiteral("Перечень просроченных векс. и д.с. других эмитентов"));
}

TEST_F(PaperReports, PaidNotIssuedHasNoLastLine)
{
    // Has a payment date in DT4 and sits in the active table vek2, which together make it paid but
    // not issued.
    add("vek2", {{"TP", 1},
                 {"DT1", reportDay("01.02.2024")},
                 {"EMIT", "Альфа"},
                 {"SERV", "С"},
                 {"NUMV", "7"},
                 {"NOMIN", 2000.0},
                 {"SPROC", 12.5},
                 {"SUMOP", 2012.5},
                 {"DT4", reportDay("05.01.2025")},
                 {"R1", "п"}});
    // This one carries a date in DT4 as well, but the date is from 1990 and the paper is not
    // listed; the count in the message stays 1.
    add("vek2", {{"TP", 1}, {"EMIT", "Альфа"}, {"NUMV", "8"}, {"DT4", reportDay("01.01.1990")}});
    const PaperReport r = build(PaidNotIssued, 0, 1);
    EXPECT_EQ(r.message, QStringLiteral("Отчет по оплаченным но не выданным - есть дата "
                                        "оплаты , но вексель не в "
                                        "АРХИВЕ\nсортировка по ЭМИТЕНТАМ - количество 1"));
    // The text ends with the issuer's group row, with no overall line after it. A single paper
    // still gets its group row here, and only the nominal is summed: the percent and the amount
    // paid stay blank.
    expectText({
        cells({"Дата сост", "Эмитент", "Серия", "Номер", "Номинал", "Сумма %", "Сумма % получ", "Сумма продажи",
               "Сумма оплаты", "Дата оплаты", "Примечание"}),
        cells({"01.02.2024", "Альфа", "С", "7", "2000", "12,5", "", "", "2012,5", "05.01.2025", "п"}),
        cells({"", "Альфа", "XXX", "ИТОГО 1 шт", "2000", "", "", "", "", "", ""}),
    });
}

TEST_F(PaperReports, DepositoryCountsPapersAndDepositories)
{
    // Numbers the papers 1 to 6 across both depositories. The second depository by name is added
    // first, so the order of the output shows the sorting.
    int n = 0;
    for (const char* depository : {"Деп Б", "Деп А"})
        for (double nominal : {100.0, 200.0, 300.0})
            add("vek3", {{"TP", 2},
                         {"MST", 5},
                         {"R2", depository},
                         {"EMIT", "Альфа"},
                         {"NUMV", QString::number(++n)},
                         {"NOMIN", nominal}});
    // Names a depository but has MST 3 instead of 5, so it is left out. If it were counted, the
    // total would be 6 200,00 and not 1 200,00.
    add("vek3", {{"TP", 2}, {"MST", 3}, {"R2", "Деп А"}, {"NOMIN", 5000.0}});
    // The chooser is offered each issuer once, although six papers carry the name. Answering
    // nullopt keeps them all.
    const PaperReport r = build(Depository, 0, 2, [](const QStringList& issuers) -> std::optional<QString> {
        EXPECT_EQ(issuers, QStringList{QStringLiteral("Альфа")});
        return std::nullopt;
    });
    EXPECT_EQ(r.labels.summary, QStringList({"ИТОГО 6 векс. по 2 депозитариям", "Номинал 1" + kReportNbsp + "200,00"}));
    // Six papers and one group row for each of the two depositories. The overall line is not among
    // the rows; it exists only in the text file and the summary.
    EXPECT_EQ(r.rows.size(), 8u);
    QFile f(QDir(work).filePath(QStringLiteral("vekotc.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = text::decode(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 11); // header, 6 papers, 2 totals, the last line,
                                 // nothing after the last CRLF
    EXPECT_EQ(lines[4], QStringLiteral("\tДеп А\t\t\t\tXXX\tXXX\t600\t  \t\t\tИТОГО 3 шт\t"));
    // Index 9 follows the header and the two groups of four lines. The sum here has no separator
    // between thousands, unlike the same sum in the summary above.
    EXPECT_EQ(lines[9], QStringLiteral("ИТОГО 6 векс. по 2 депозитариям\t\t\t\t\t\t\t1200,00\t\t\t\t\t"));
}

TEST_F(PaperReports, CashDeskWithOneIssuerChosen)
{
    // The three papers differ only in issuer, so whatever remains in the list is decided by the
    // choice alone.
    for (const char* issuer : {"Альфа", "Бета", "Альфа"})
        add("vek3", {{"TP", 2},
                     {"VD", 0},
                     {"VID", 1},
                     {"MST", 3},
                     {"EMIT", issuer},
                     {"SERV", "С"},
                     {"NUMV", "1"},
                     {"NOMIN", 10.0},
                     {"NPO", "4"},
                     {"DPO", reportDay("02.01.2025")}});
    // The choice list is sorted and free of duplicates, and the returned name narrows the report
    // to one paper out of three.
    const PaperReport r = build(CashDesk, 0, 2, [](const QStringList& issuers) -> std::optional<QString> {
        EXPECT_EQ(issuers, QStringList({"Альфа", "Бета"}));
        return QStringLiteral("Бета");
    });
    EXPECT_EQ(r.message, QStringLiteral("Отчет по кассе - сортировка по "
                                        "эмитентам/серии/номеру -  ИТОГО 1 шт."));
    // The issuer's opening row is written to the text as well, with --- for series and number,
    // while the closing row has XXX in the same places.
    expectText({
        cells({"Номер и дата прих.док", "Тип", "Вид", "Эмитент", "Серия", "Номер", "Номинал", "Срок погашения",
               "Номер и дата дог.", "Дата сост.", "Назначение"}),
        cells({"", "ВЕК", "", "Бета", "---", "---", "", "  ", "", "", ""}), // a blank VD reads as 0
        cells({"4 от 02.01.25", "ВЕК", "прост. диск.", "Бета", "С", "1", "10", "в определенную дату   ", "", "", ""}),
        cells({"", "", "", "Бета", "XXX", "XXX", "10", "  ", "", "", "ИТОГО 1 шт"}),
        cells({"ИТОГО 1 шт."}) + blanks(5) + cells({"Номинал 10,00"}) + blanks(4),
    });
}

TEST_F(PaperReports, PeriodListsAddTheArchiveOutsideTheArchiveList)
{
    add("vek1", {{"TP", 0}, {"EMIT", "А"}, {"DPO", reportDay("05.03.2025")}, {"NOMIN", 1.0}});
    add("veka1", {{"TP", 0}, {"EMIT", "А"}, {"DPO", reportDay("06.03.2025")}, {"NOMIN", 2.0}});
    // Outside March, so the receipt lists skip it. It is payable at sight, though, which the
    // maturity list accepts for any period, so it would show up there if that list read the
    // archive.
    add("veka1", {{"TP", 0}, {"EMIT", "А"}, {"DPO", reportDay("06.04.2025")}, {"NOMIN", 4.0}, {"SPCOM", 1}, {"MST", 3}});
    // One paper from the active table and one from the archive, both received in March.
    EXPECT_EQ(build(CashDesk, 10, 0).count, 2);
    EXPECT_EQ(build(CashDesk, 10, 0, {}, true).count, 1) << "the archive list reads the archive alone";
    EXPECT_EQ(build(CashDesk, 1, 0).count, 0) << "the maturity list reads the active table alone";
}

TEST_F(PaperReports, OwnListsShowDestroyedNominals)
{
    // MST 7 together with the act number and date makes this the destroyed bill; its nominal of
    // 100 goes into the destroyed column.
    add("vek1", {{"TP", 0},
                 {"SERV", "А"},
                 {"NUMV", "1"},
                 {"NOMIN", 100.0},
                 {"SUMPO", 90.0},
                 {"NPR", "3"},
                 {"DPR", reportDay("01.02.2025")},
                 {"NAKT", "7"},
                 {"DAKT", reportDay("03.02.2025")},
                 {"MST", 7}});
    // Sold and already in the archive, yet still part of the own list, which reads both tables. It
    // carries the same order as the first bill, hence one order in the summary.
    add("veka1", {{"TP", 0},
                  {"SERV", "А"},
                  {"NUMV", "2"},
                  {"NOMIN", 50.0},
                  {"SUMOP", 51.0},
                  {"NPR", "3"},
                  {"DPR", reportDay("01.02.2025")},
                  {"MST", 6}});
    const PaperReport r = build(OwnList, 0, 0);
    // 100 + 50 = 150, split into 50 not destroyed and 100 destroyed; the two parts must add up to
    // the nominal above them.
    EXPECT_EQ(r.labels.summary,
              QStringList({"ИТОГО 2 векс. по 1 прик.", "Номинал 150,00", "в т.ч. НЕУНИЧТ. 50,00", "УНИЧТ. 100,00"}));
    EXPECT_EQ(r.labels.title, QStringLiteral("Перечень собственных векселей ОАО ЖУВ \"ЦЭЛ России\" по "));
    // The act keeps a four-digit year while the order has two digits. The last line puts its sums
    // under the columns for nominal, not destroyed and destroyed, so the runs of blanks have to
    // match the column order.
    expectText({
        cells({"Приказ", "Вид", "Эмитент", "Серия", "Номер", "Номинал", "% ст.", "Срок погашения", "Местоположение",
               "Акт об уничтожении", "Сумма неуничтоженных", "Сумма уничтоженных", "Департамент", "Назначение",
               "Примечание"}),
        cells({"3 от 01.02.25", "прост. проц.", "", "А", "1", "100", "", "в определенную дату   ", "Уничтожен",
               "7 от 03.02.2025", "", "100", "", "", ""}),
        cells({"3 от 01.02.25", "прост. проц.", "", "А", "2", "50", "", "в определенную дату   ", "Продан", "", "50",
               "", "", "", ""}),
        cells(
            {"3 от 01.02.25", "", "ИТОГО 2 шт", "XXX", "XXX", "150", "", "  ", "", "", "50", "100", "", "-100,00", ""}),
        blanks(2) + cells({"ИТОГО 2 векс. по 1 прик."}) + blanks(2) + cells({"150,00"}) + blanks(4)
            + cells({"50,00", "100,00"}) + blanks(3),
    });
    // The mark for a destroyed paper is in the report's rows but not among the cells of the text
    // file, so it is read from the row directly.
    const int bud = int(r.fields.indexOf(QStringLiteral("BUD")));
    EXPECT_EQ(r.rows[0][bud].toString(), QStringLiteral("V"));
}

TEST_F(PaperReports, OneAvalisedBillHasNoGroupRowAndEmptySelectionsStillReport)
{
    // Stored only in the archive table and without an order number or date, so there is no order
    // to group by.
    add("veka2", {{"TP", 1}, {"NUMV", "1"}, {"NOMIN", 70.0}, {"DT2", reportDay("04.02.2025")}, {"MST", 2}});
    const PaperReport one = build(AvalisedList, 2, 1);
    // Just the paper itself. The summary accordingly counts 0 orders, although it lists one bill.
    EXPECT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.labels.summary[0], QStringLiteral("ИТОГО 1 векс. по 0 прик."));
    EXPECT_EQ(one.labels.title, QStringLiteral("Перечень авалированных векселей (в залоге) по "));
    // Compared with the own list there is one more column, the aval date in second place, so
    // everything in the last line moves one cell to the right. A sum of zero prints as ",00",
    // without a leading zero.
    expectText({
        cells({"Приказ", "Дата аваля", "Вид", "Эмитент", "Серия", "Номер", "Номинал", "% ст.", "Срок погашения",
               "Местоположение", "Акт об уничтожении", "Сумма неуничтоженных", "Сумма уничтоженных", "Департамент",
               "Назначение", "Примечание"}),
        cells({"", "04.02.2025", "прост. проц.", "", "", "1", "70", "", "в определенную дату   ", "ЗАЛОГ", "", "70", "",
               "", "", ""}),
        blanks(3) + cells({"ИТОГО 1 векс. по 0 прик."}) + blanks(2) + cells({"70,00"}) + blanks(4)
            + cells({"70,00", ",00"}) + blanks(3),
    });

    // The tables for type 2 are empty here. The run must neither fail nor skip the text file.
    const PaperReport none = build(CashDesk, 11, 2, [](const QStringList&) { return std::nullopt; });
    EXPECT_TRUE(none.rows.empty());
    // Without papers the message ends after the dash; the count is simply not appended.
    EXPECT_EQ(none.message, QStringLiteral("Отчет по расходу векселей и д/с за период  01.03.2025-31.03.2025  - "
                                           "сортировка по эмитентам/серии/номеру -  "));
    expectText({
        cells({"Номер и дата прих.док", "Тип", "Вид", "Эмитент", "Серия", "Номер", "Номинал", "Срок погашения",
               "Номер и дата дог.", "Дата сост.", "Назначение"}),
        cells({"ИТОГО 0 шт."}) + blanks(5) + cells({"Номинал ,00"}) + blanks(4),
    });
}

TEST_F(PaperReports, DamagedRegisterTableStopsTheReport)
{
    // ReadWrite keeps the existing content, so resize() cuts the file instead of starting a new
    // one. A dbf header takes 32 bytes plus 32 for each field, so 40 bytes end inside the first
    // field's description.
    QFile f(QDir(db).filePath(QStringLiteral("vek1.dbf")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(40);
    f.close();
    // A table that cannot be read has to stop the run: an empty list would look as if nothing were
    // overdue.
    EXPECT_THROW(build(Overdue, 0, 0), std::exception);
}

TEST_F(PaperReports, LayoutsPrintTitlesCaptionsAndRows)
{
    // One bill meant to serve several layouts: a fixed date without DK1 makes it overdue, and the
    // act number and date make it destroyed. MST is not set, so the act alone moves the nominal
    // into the destroyed sum.
    add("vek1", {{"TP", 0},
                 {"SPCOM", 0},
                 {"SERV", "СЕР"},
                 {"NUMV", "4401"},
                 {"NOMIN", 12345.0},
                 {"PRST", 10.0},
                 {"NPR", "77"},
                 {"DPR", reportDay("01.02.2025")},
                 {"DEP", "Казначейство"},
                 {"NAKT", "9"},
                 {"DAKT", reportDay("03.02.2025")},
                 {"DT2", reportDay("04.02.2025")},
                 {"R1", "Примечание"}});
    // The print time is handed to the layout and not read from the clock, so the heading can be
    // compared exactly.
    const QDateTime printed(QDate(2025, 1, 10), QTime(9, 30));
    // expected lists texts that must be on the page, absent the captions of columns that belong to
    // other kinds of report.
    struct Case {
        int kind, variant;
        QStringList expected;
        QStringList absent;
    };
    // Where the bill does not qualify, as with the paid list, for it has no DT4, only captions are
    // expected. They print whether or not there are rows.
    const Case cases[] = {
        {Overdue,
         0,
         {"Казначейство ЖУВ \"ЦЭЛ России\"", "10.01.2025 09:30", "Перечень просроченных", "Дата пр.",
          "N и дата   дог. / прик.", "Дата пред", "4401", "12" + kReportNbsp + "345,00", "77 от 01.02.25", "ИТОГО 1 шт.",
          "Номинал 12" + kReportNbsp + "345,00"},
         {"Сумма продажи"}},
        {PaidNotIssued,
         0,
         {"Дата сост", "Сумма %", "% получ", "Сумма продажи", "Сумма оплаты", "Дата оплаты"},
         {"Дата пред"}},
        {CashDesk, 0, {"N и дата прих.док", "Тип В/ДС", "N и дата Дог.", "Срок погашения"}, {"Депозитарий"}},
        {Depository, 0, {"N и дата выписки", "Депозитарий"}, {}},
        {OwnList,
         0,
         {"Акт об уничт", "Унич.", "9 от 03.02.2025", "в т.ч. НЕУНИЧТ. ,00", "УНИЧТ. 12" + kReportNbsp + "345,00", "Место"},
         {"Дата аваля"}},
    };
    for (const Case& c : cases) {
        const PaperReport r = build(c.kind, c.variant, 0, [](const QStringList&) { return std::nullopt; });
        // The pages are joined so that a text may stand on any of them. The form feed between them
        // keeps the end of one page from running into the start of the next and forming a false
        // match.
        const QString page = pages(paperListLayout(r.labels, printed), r, "list").join(u'\f');
        for (const QString& text : c.expected)
            EXPECT_TRUE(printedOn(page, text)) << c.kind << " lacks " << text.toStdString() << "\n" << page.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(printedOn(page, text)) << c.kind << " shows " << text.toStdString();
    }
    // An empty report still prints its titles, column headers and summary.
    const PaperReport empty = build(CashDesk, 11, 1, [](const QStringList&) { return std::nullopt; });
    // Type 1 is what puts the note about avalised bills behind the period in the subtitle.
    const QString page = pages(paperListLayout(empty.labels, printed), empty, "empty").join(u'\f');
    for (const QString& text : {QStringLiteral("Отчет по расходу векселей и д/с за период"),
                                QStringLiteral("01.03.2025-31.03.2025(авалир.векселя)"), QStringLiteral("Эмитент"),
                                QStringLiteral("ИТОГО 0 шт."), QStringLiteral("Номинал ,00")})
        EXPECT_TRUE(printedOn(page, text)) << text.toStdString() << "\n" << page.toStdString();
}

TEST_F(PaperReports, InformationSheet)
{
    // paper holds the fields of a single record. The sheet's layout is built from it, so each case
    // can bring out different lines.
    struct Case {
        const char* what;
        QVariantMap paper;
        QStringList expected;
        QStringList absent;
    };
    // A missing VID is not the same as 0 here, unlike in the computed columns of the lists.
    // Without it the sheet shows the discount from DELTA and hides the rate even though PRST is
    // filled; with VID 0 it shows the rate and no discount. The aval date appears only in the case
    // that has DT2.
    const Case cases[] = {
        {"a paper without kind",
         {{"EMIT", "ООО Альфа"}, {"DELTA", 250.0}, {"PRST", 11.0}, {"VD", 1}, {"SPCOM", 1}, {"MST", 3}},
         {"Информация по векселю / депозитному сертификату", "Дисконт", "250,00", "Тип: Деп.серт",
          "Срок: по предъявлении", "Место: КАССА на хранение", "№ расходного ордера и дата"},
         {"% ставка", "Дата аваля"}},
        {"an own interest bill",
         {{"VID", 0}, {"PRST", 11.0}, {"NOMIN", 100000.0}, {"NPO", "31"}, {"DPO", QDate(2025, 2, 1)}},
         {"% ставка", "11,00", "100" + kReportNbsp + "000,00", "31", "01.02.2025", "Вид: прост. проц."},
         {"Дисконт", "Дата аваля"}},
        {"an avalised bill", {{"VID", 2}, {"DT2", QDate(2025, 2, 4)}}, {"Дата аваля 04.02.2025"}, {}},
    };
    for (const Case& c : cases) {
        // One row without any columns makes the layout print exactly once; every value on the
        // sheet already comes from the layout itself.
        report::MemoryRowSource once({}, {QVariantList{}});
        const QString pdf = home.file(QStringLiteral("sheet.pdf"));
        report::writePdf(report::buildDocument(paperSheetLayout(c.paper), once), pdf);
        const QString page = reporttest::pdfPages(pdf).join(u'\f');
        // Sums such as 100 000,00 are searched through printedOn because pdftotext turns their
        // separator into a plain blank.
        for (const QString& text : c.expected)
            EXPECT_TRUE(printedOn(page, text)) << c.what << " lacks " << text.toStdString() << "\n" << page.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(printedOn(page, text)) << c.what << " shows " << text.toStdString();
    }
}

} // namespace
