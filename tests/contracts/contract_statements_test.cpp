// A contract's statement and payment report from the current documents and the archives, the printed statement
// read back as text, and the contract lists.
#include "contracts/contract_statements.h"
#include "pdf_tools.h"

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/text/clock.h"
#include "support/budget_folder.h"
#include "tables/work_table.h"

#include <gtest/gtest.h>

using testsupport::BudgetFolder;

namespace {

// Contract 5: stage 1 "Проект 1/24" from 10.01.2024, stage 2 without a name or start, stage 3 excluded.
// The period 15.01-20.02.2024 reads the archives from October 2023 on.
struct Statement : BudgetFolder {
    // Members are initialised before the constructor body, so today is already 10.03.2024 when the
    // rows are added and stays so while the statement is built.
    text::ScopedClock clock{QDate(2024, 3, 10)};
    contracts::StatementRequest q;

    Statement()
    {
        // Current documents live in docz and doc, paid ones in monthly archives named docYYMM;
        // they share one record layout, so the same field names serve both.
        for (const char* t : {"docz", "doc", "doc2312", "doc2401", "doc2402"})
            tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
        q.code = 5;
        // The three amounts after the start are plan, fact and plan in roubles: stage 1 has 500 -
        // 120.5 = 379.5 left, and 400 is what the rouble form of its heading starts from.
        q.stages = {{1, "Проект", "1/24", QDate(2024, 1, 10), 500, 120.5, 400, false},
                    {2, "", "2/24", QDate(), 80, 0, 0, false},
                    {3, "Лишний", "", QDate(2024, 1, 1), 10, 0, 0, true}};
        q.start = QDate(2024, 1, 15);
        q.end = QDate(2024, 2, 20);
        // KVIT is left blank here, which is what keeps number 100 out of the statement although
        // its contract, stage and date fit.
        add("docz", {{"KDG", 5}, {"EDG", 1}, {"D5", QDate(2024, 1, 20)}, {"N", "100"}, {"SUMZ", 1.0}}); // new
        // KVIT "0" marks a request that was sent but not paid: it adds 100 x 9 = 900 to the
        // requested roubles and nothing to the paid ones.
        add("docz", {{"KDG", 5}, {"EDG", 1}, {"D5", QDate(2024, 1, 20)}, {"KVIT", "0"}, {"N", "101"},
                     {"SUMZ", 100.0}, {"VALZ", "USD"}, {"KURSZ", "9"}, {"FIOZ", "ДЕП1"}, {"OSN", "аванс"}});
        // A document can be paid while still in doc. The request and the payment use different
        // rates, so it counts 50 x 9 = 450 as requested and 50 x 9.1 = 455 as paid.
        add("doc", {{"KDG", 5}, {"EDG", 2}, {"D5", QDate(2024, 2, 1)}, {"KVIT", "1"}, {"KL", "x"}, {"N", "102"},
                    {"SUMZ", 50.0}, {"VALZ", "USD"}, {"KURSZ", "9"}, {"SUM", 50.0}, {"VAL", "USD"},
                    {"KURSO", "9.1"}, {"FIOZ", "ДЕП2"}});
        add("doc", {{"KDG", 5}, {"EDG", 3}, {"D5", QDate(2024, 2, 1)}, {"KVIT", "1"}, {"N", "103"}, {"SUMZ", 7.0}});
        // The payment date D3 decides, not the month in the archive's name: this row sits in the
        // December archive but was paid on 16.01.2024, inside the period.
        add("doc2312", {{"KDG", 5}, {"EDG", 1}, {"D3", QDate(2024, 1, 16)}, {"D4", QDate(2024, 1, 16)},
                        {"N", "A1"}, {"SUMZ", 10.0}, {"VALZ", "RUR"}, {"KURSZ", "1"}, {"SUM", 10.0},
                        {"VAL", "RUR"}, {"KURSO", "1"}, {"KL", "k"}, {"FIOZ", "ДЕП1"}});
        // Paid before the period, so it gets no row in either report, yet its 7 roubles still
        // count in the rouble fact of stage 1's heading.
        add("doc2312", {{"KDG", 5}, {"EDG", 1}, {"D3", QDate(2023, 12, 20)}, {"N", "A0"}, {"SUM", 7.0},
                        {"KURSO", "1"}, {"FIOZ", "ДЕП1"}});
        add("doc2401", {{"KDG", 6}, {"EDG", 1}, {"D3", QDate(2024, 1, 20)}, {"N", "X"}, {"SUM", 1.0}});
        // Dated on the last day of the period and in the excluded stage: the statement leaves it
        // out because of the stage, the payment report takes it as 3 x 2 = 6 roubles.
        add("doc2402", {{"KDG", 5}, {"EDG", 3}, {"D3", QDate(2024, 2, 20)}, {"D4", QDate(2024, 2, 19)},
                        {"N", "A2"}, {"SUM", 3.0}, {"KURSO", "2"}, {"FIOZ", "ДЕП2"}});
        // One day past the end, the counterpart of A2: together they fix the end of the period as
        // inclusive.
        add("doc2402", {{"KDG", 5}, {"EDG", 2}, {"D3", QDate(2024, 2, 21)}, {"N", "A3"}, {"SUM", 4.0}, {"KURSO", "1"}});
    }
};

QVariant at(const QVariantList& row, const char* field)
{
    // An unknown field name gives index -1, for which value() returns an empty QVariant instead of
    // asserting. The lookup is case-sensitive, so sumz1 and SUMPR must be spelled just as
    // statementFields() has them.
    return row.value(contracts::statementFields().indexOf(QString::fromLatin1(field)));
}

QStringList column(const contracts::StatementRows& r, const char* field)
{
    // One entry per row, headings included, so positions in the result match positions in r.rows;
    // cells are compared as text whatever their type.
    QStringList out;
    for (const QVariantList& row : r.rows)
        out << at(row, field).toString();
    return out;
}

} // namespace

TEST(ContractStatement, RowsByStageWithTheirTotals)
{
    Statement f;
    const contracts::StatementRows r = contracts::contractStatement(f.db, f.q);
    // Stage 3 is missing because it is excluded; the printed title takes its list of stages from
    // these numbers.
    EXPECT_EQ(r.stageNumbers, (QList<int>{1, 2}));
    // Stage 1 (its heading, the current request, the archived payment), then stage 2 without a start. Not taken:
    // a request not yet sent, the excluded stage, another contract, payments outside the period.
    EXPECT_EQ(column(r, "N"), (QStringList{"", "101", "A1", "", "102"}));
    // Marks the row that came from an archive. Number 102 is paid as well but still stands in doc,
    // so it keeps 0.
    EXPECT_EQ(column(r, "ZR3"), (QStringList{"0", "0", "1", "0", "0"}));
    // The stage number padded to two digits, which a heading shares with the documents below it.
    EXPECT_EQ(column(r, "KBK"), (QStringList{"01", "01", "01", "02", "02"}));
    EXPECT_EQ(column(r, "sumz1"), (QStringList{"", "100,00", "10,00", "", "50,00"}));
    // Requested roubles appear in brackets beside a currency amount; A1 is in roubles already, so
    // its cell stays blank instead of repeating 10,00.
    EXPECT_EQ(column(r, "SUMPR"), (QStringList{"", "(900,00)", "", "", "(450,00)"}));
    EXPECT_EQ(column(r, "sum1"), (QStringList{"", "", "10,00", "", "50,00"}));
    EXPECT_EQ(column(r, "SUMPP"), (QStringList{"", "", "", "", "(455,00)"}));
    EXPECT_EQ(column(r, "GROUND"), (QStringList{"", "аванс", "", "", ""}));
    EXPECT_EQ(column(r, "FIOZ").value(0), "Проект 1/24");
    // A stage without a name is headed by the word ЭТАП and its position, followed by its own
    // number.
    EXPECT_EQ(column(r, "FIOZ").value(3), "ЭТАП 2 2/24");
    // A stage without a start gets this far date in place of an empty one.
    EXPECT_EQ(at(r.rows[3], "D5").toDate(), QDate(2100, 1, 1));
    // Amounts are added as they stand, whatever their currency: 100 + 10 + 50 requested, and below
    // 10 + 50 paid. The rouble totals use the rate of each document instead.
    EXPECT_DOUBLE_EQ(r.requested, 160);
    EXPECT_DOUBLE_EQ(r.requestedRoubles, 900 + 10 + 450);
    EXPECT_DOUBLE_EQ(r.paid, 60);
    EXPECT_DOUBLE_EQ(r.paidRoubles, 455 + 10);
    EXPECT_DOUBLE_EQ(r.roublesPaid, 455 + 10);

    // The work table holds the rows as they print.
    const QString local = f.home.file(QStringLiteral("qel/db"));
    contracts::writeStatementTable(tables::workTableFolder(local), r);
    dbf::Table t = dbf::Table::open(local, QStringLiteral("tmpdg"));
    EXPECT_EQ(t.recordCount(), 5);
    // Records count from 1, so this is document 101, the row after the first heading. The text is
    // trimmed because character fields in the table are padded with blanks.
    t.go(2);
    EXPECT_EQ(t.field("SUMPR").asString().trimmed(), "(900,00)");
}

TEST(ContractStatement, StageHeadingForms)
{
    // Three switches and the heading they must give; central drops the fact and the stage name,
    // but a regional branch of it prints the full form again.
    struct Case {
        const char* what;
        bool central, regional, roubles;
        QString osn, fioz;
    } cases[] = {
        {"plan, fact and remainder", false, false, false, "План 500,00\r\nФакт 120,50\r\nОстаток 379,50",
         "Проект 1/24"},
        {"central: plan and remainder", true, false, false, "План 500,00\r\nОстаток 379,50", ""},
        {"central regional branch", true, true, false, "План 500,00\r\nФакт 120,50\r\nОстаток 379,50",
         "Проект 1/24"},
        // Roubles of stage 1 from its start: the archives from December (10 + 7) and the request sent (900).
        {"with the stage's roubles", false, false, true,
         "План 500,00 (400,00)\r\nФакт 120,50 (917,00)\r\nОст. 379,50 (-517,00)", "Проект 1/24"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps the switches and the database of one case from reaching
        // the next.
        Statement f;
        f.q.central = c.central;
        f.q.regionalBranch = c.regional;
        f.q.stageRoubles = c.roubles;
        const contracts::StatementRows r = contracts::contractStatement(f.db, f.q);
        // Row 0 is the heading of stage 1. In the rouble case its remainder is 400 - 917 = -517,
        // so an overspent stage shows a negative figure rather than zero.
        EXPECT_EQ(at(r.rows[0], "OSN").toString(), c.osn) << c.what;
        EXPECT_EQ(at(r.rows[0], "FIOZ").toString(), c.fioz) << c.what;
    }
}

TEST(ContractStatement, ExcludedStagesAndSimplifiedContracts)
{
    Statement f;
    // With every stage excluded, the documents of contract 5 have no stage to stand under, so the
    // statement is empty rather than an error.
    for (contracts::StatementStage& s : f.q.stages)
        s.excluded = true;
    const contracts::StatementRows none = contracts::contractStatement(f.db, f.q);
    EXPECT_TRUE(none.stageNumbers.isEmpty());
    EXPECT_TRUE(none.rows.empty());

    // A simplified contract takes the documents of stage -1 only, in their own order.
    f.add("doc", {{"KDG", 5}, {"EDG", -1}, {"D5", QDate(2024, 2, 3)}, {"KVIT", "1"}, {"N", "S1"}, {"SUMZ", 2.0}});
    // The stages are still all excluded here, yet S1 is found: a simplified contract does not go
    // through the stage list.
    f.q.simplified = true;
    const contracts::StatementRows r = contracts::contractStatement(f.db, f.q);
    EXPECT_EQ(column(r, "N"), QStringList{"S1"});
    EXPECT_EQ(column(r, "KBK"), QStringList{"-1"});
    // There is no heading row in this form, so row 0 is the document itself with its own date.
    EXPECT_EQ(at(r.rows[0], "D5").toDate(), QDate(2024, 2, 3));
}

TEST(ContractStatement, PaymentReportTotalsByDepartment)
{
    Statement f;
    // Every stage, the end day included, archives only.
    const contracts::StatementRows r = contracts::paymentReport(f.db, f.q);
    // Each department gives its payments and then a total: ZR1 is 3 on a payment row and 9 on a
    // total row. Stage 3 is excluded in the request, but its payment A2 is here.
    EXPECT_EQ(column(r, "BNKPL"), (QStringList{"ДЕП1", "ДЕП1", "ДЕП2", "ДЕП2"}));
    EXPECT_EQ(column(r, "ZR1"), (QStringList{"3", "9", "3", "9"}));
    EXPECT_EQ(column(r, "N"), (QStringList{"A1", "", "A2", ""}));
    // Roubles at the rate of payment: 10 x 1 for the first department and 3 x 2 for the second,
    // each repeated in its total row.
    EXPECT_EQ(column(r, "sum0"), (QStringList{"10", "10", "6", "6"}));
    EXPECT_EQ(column(r, "OSN").value(1), "Итого по департаменту ");
    // 10 + 6 counts the payments once; adding up the whole column, totals included, would give 32.
    EXPECT_DOUBLE_EQ(r.roublesPaid, 16);
}

TEST(ContractStatement, PrintedTitleAndTotals)
{
    struct Case {
        const char* what;
        double plan;
        bool central, currency;
        // Texts that must and must not be on the page; an absent text proves that a column or a
        // bracketed sum was left out, not just left empty.
        QStringList shown, absent;
    } cases[] = {
        {"remainder of a plan", 1000, false, false,
         {"Справка по дог.№ 7 от 01.12.2023,доп.согл. ДС-1(срок действия 01.12.2023-31.12.2024)",
          "ООО Ромашка Инн 7701", "Основной Рег.№ 12 / Этапы 1,2", "Период отбора документов 15.01.24-20.02.24",
          "Факт(опл.+подг.),USD", "Остаток,USD", "Итого по выбранным документам", "160,00 USD", "Петров"},
         {"( 1"}},
        {"no remainder below a plan of 1", 0.5, false, false, {"План,USD"}, {"Остаток,"}},
        {"central", 1000, true, false, {"Код 5 / Этапы 1,2", "Подготовлено,USD", "Итого по выбр. док."}, {"Рег.№"}},
        {"roubles of a currency contract", 1000, false, true, {"( 1 360,00)", "( 465,00)"}, {}},
    };
    for (const Case& c : cases) {
        Statement f;
        // The flag is set before the rows are built, because both contractStatement and
        // statementLayout read the same request and have to agree on the form.
        f.q.central = c.central;
        const contracts::StatementRows r = contracts::contractStatement(f.db, f.q);
        contracts::StatementHead h;
        h.number = "7", h.date = "01.12.2023", h.dop1 = "ДС-1", h.from = "01.12.2023", h.to = "31.12.2024";
        h.counterparty = "ООО Ромашка", h.inn = "7701", h.curator = "Иванов", h.currency = "USD";
        // The currency flag is what adds the rouble totals in brackets, 1360 requested and 465
        // paid; without it the first case must not show them.
        h.currencyContract = c.currency, h.code = "5", h.registerName = "Основной", h.regNumber = "12";
        h.plan = c.plan, h.prepared = 300, h.userName = "Петров";
        report::MemoryRowSource rows(contracts::statementFields(), r.rows);
        const QString pdf = f.home.file(QStringLiteral("statement.pdf"));
        report::writePdf(report::buildDocument(contracts::statementLayout(f.q, h, r), rows), pdf);
        // Page breaks, line breaks and non-breaking blanks all become single spaces, so an
        // expected text matches even where the layout wrapped it or grouped its thousands.
        const QString page = reporttest::pdfPages(pdf).join(u'\f').simplified();
        for (const QString& s : c.shown)
            EXPECT_TRUE(page.contains(s)) << c.what << ": " << s.toStdString() << "\n" << page.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(page.contains(s)) << c.what << ": " << s.toStdString();
    }
}

TEST(ContractLists, PrefixOfTheTaxpayerNumberAndLastUse)
{
    BudgetFolder f;
    f.add("dgvr", {{"COD", 1}, {"NDOG", "1"}, {"R1", "77%1"}, {"RNUM", 3}, {"DOP2", "01.02.2024"}});
    // This number would match 77%1 if the percent sign were a wildcard, so its absence from the
    // first list is the proof that it is not.
    f.add("dgvr", {{"COD", 2}, {"NDOG", "2"}, {"R1", "7751"}, {"RNUM", 1}});
    f.add("dgvr", {{"COD", 3}, {"NDOG", "3"}, {"R1", "77%10"}, {"RNUM", 2}, {"DOP2", "05.03.2024"}, {"OZ", true}});
    f.add("dgvr", {{"COD", 3}, {"ET", 1}, {"R1", "77%10"}}); // a stage row is no contract
    // Keyed by contract code; a code without an entry is shown with a dash.
    const QHash<qint64, QStringList> paid{{3, {"RUR", "USD"}}};
    const QStringList currencies{"RUR", "USD"};
    const auto numbers = [](const QList<contracts::ListedContract>& list) {
        QStringList n;
        for (const auto& c : list)
            n << c.number;
        return n;
    };
    // "%" is a character of the prefix, not a wildcard.
    const auto byInn = contracts::listContracts(f.db, "dgvr", "действующий", "Основной", "77%1", currencies, paid);
    // Contract 3 matches because its number only has to begin with the prefix. The order is not
    // that of RNUM, which would put 3 before 1.
    EXPECT_EQ(numbers(byInn), (QStringList{"1", "3"}));
    EXPECT_EQ(byInn[0].paidIn, "-");
    EXPECT_EQ(byInn[1].paidIn, "RUR, USD");
    EXPECT_EQ(byInn[1].counterparty, "Инн 77%10 ");

    QList<contracts::ListedContract> all =
        contracts::listContracts(f.db, "dgvr", "действующий", "Основной", {}, currencies, paid);
    // Without a prefix the list follows RNUM: 1, 2, 3 belong to contracts 2, 3 and 1.
    EXPECT_EQ(numbers(all), (QStringList{"2", "3", "1"}));
    contracts::sortByLastUse(all);
    // The latest date in DOP2 comes first: 05.03.2024, then 01.02.2024.
    EXPECT_EQ(numbers(all), (QStringList{"3", "1", "2"})); // never picked: last
    const std::vector<QVariantList> rows = contracts::contractListRows(all);
    // Row 0 is contract 3 after the sort, the one added with OZ set.
    EXPECT_EQ(rows[0][contracts::contractListFields().indexOf("PELS")].toString(), "упрощенный");
}
