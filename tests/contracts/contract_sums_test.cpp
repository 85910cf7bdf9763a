// Contract sums from docot and the documents, the card checks, the recompute
// texts and the pick into a request.
#include "contracts/contract_sums.h"

#include "platform/text/clock.h"
#include "support/budget_folder.h"

#include <gtest/gtest.h>

using testsupport::BudgetFolder;

namespace {

// Adds empty docot, docz and doc tables to the budget folder, so each test starts from zero sums
// and creates the archives it needs itself.
struct Documents : BudgetFolder {
    Documents()
    {
        tables::createTable(db, QStringLiteral("docot"), tables::periodCollection);
        for (const char* t : {"docz", "doc"})
            tables::createTable(db, QString::fromLatin1(t), tables::paydocRecord);
    }
};

} // namespace

TEST(ContractSums, SumkCountsExpensesOfTheContractAndStage)
{
    Documents f;
    f.add("docot", {{"pr", "-"}, {"kdg", 5}, {"edg", 1}, {"KVIT", "1"}, {"sumval", 100.0}});
    f.add("docot", {{"pr", "-"}, {"kdg", 5}, {"edg", 2}, {"KVIT", "0"}, {"sumval", 30.0}});
    f.add("docot", {{"pr", "+"}, {"kdg", 5}, {"edg", 1}, {"KVIT", "1"}, {"sumval", 7.0}}); // a receipt
    f.add("docot", {{"pr", "-"}, {"kdg", 6}, {"edg", 1}, {"KVIT", "1"}, {"sumval", 9.0}});
    // Stage -1 stands for the whole contract. Prepared takes both expenses, 100 + 30, while paid
    // takes just the one with KVIT "1"; a paid document is therefore counted in both.
    const contracts::ContractSums all = contracts::sumk(f.db, 5, -1);
    EXPECT_EQ(all.prepared, 130);
    EXPECT_EQ(all.preparedCount, 2);
    EXPECT_EQ(all.paid, 100);
    EXPECT_EQ(all.paidCount, 1);
    const contracts::ContractSums stage = contracts::sumk(f.db, 5, 2);
    EXPECT_EQ(stage.prepared, 30);
    EXPECT_EQ(stage.paid, 0);
}

TEST(ContractSums, RoubleTotalsOfArchivesAndDocuments)
{
    Documents f;
    // The archives to read depend on today as well as on the start, so the date is pinned before
    // the first call.
    const text::ScopedClock clock(QDate(2024, 3, 10));
    tables::createTable(f.db, QStringLiteral("doc2402"), tables::paydocRecord);
    // The sum is rounded to 2 places and the rate to 4 before multiplying, then the product to 2:
    // 741.976235 gives 741.98. Multiplying the raw values would give 741.61.
    f.add("doc2402", {{"KDG", 5}, {"EDG", 1}, {"SUM", 10.005}, {"KURSO", "74.12346"}}); // 10.01 x 74.1235
    f.add("doc2402", {{"KDG", 5}, {"EDG", 2}, {"SUM", 1.0}, {"KURSO", "2"}});
    f.add("docz", {{"KDG", 5}, {"EDG", 1}, {"SUMZ", 100.0}, {"KURSZ", "1"}});                // new: blank KVIT
    // A negative request adds nothing: taken with its sign it would lower the documents by 100.
    f.add("docz", {{"KDG", 5}, {"EDG", 1}, {"SUMZ", -50.0}, {"KURSZ", "2"}, {"KVIT", "0"}}); // refund
    // Here and in the next row SUM0 is counted instead of SUMZ, giving 40 and 8 rather than 3 and
    // 3.
    f.add("doc", {{"KDG", 5}, {"EDG", 1}, {"SUMZ", 3.0}, {"SUM0", 40.0}, {"N", "12-C"}, {"KURSZ", "1"}});
    f.add("doc", {{"KDG", 5}, {"EDG", 1}, {"SUMZ", 3.0}, {"SUM0", 8.0}, {"TPOPL", "Д"}, {"KURSZ", "1"}});
    // The start is 1 March, yet the February archive is read: payments are looked for from before
    // the month of the start.
    contracts::RoubleTotals t = contracts::getrurd(f.db, 5, 1, QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(t.archive, 741.98);
    EXPECT_DOUBLE_EQ(t.documents, 100 + 40 + 8);
    // Stage 0 takes the stages together, which adds the 1 x 2 of stage 2 to 741.98.
    t = contracts::getrurd(f.db, 5, 0, QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(t.archive, 743.98);

    // Several stages at once, each from its own start: an archive before stage 1's start counts for stage 2 only.
    tables::createTable(f.db, QStringLiteral("doc2312"), tables::paydocRecord);
    f.add("doc2312", {{"KDG", 5}, {"EDG", 2}, {"SUM", 5.0}, {"KURSO", "1"}});
    f.add("doc2312", {{"KDG", 5}, {"EDG", 1}, {"SUM", 9.0}, {"KURSO", "1"}});
    // One call has to give each stage what getrurd would give for its own start. The December
    // archive is too old for stage 1, so its 9 roubles are missing there but appear under stage 0,
    // which starts in January.
    const QHash<int, contracts::RoubleTotals> stages =
        contracts::getrurdStages(f.db, 5, {{1, QDate(2024, 3, 1)}, {2, QDate(2024, 1, 5)}, {0, QDate(2024, 1, 1)}});
    EXPECT_DOUBLE_EQ(stages[1].archive, 741.98);
    EXPECT_DOUBLE_EQ(stages[2].archive, 2 + 5);
    EXPECT_DOUBLE_EQ(stages[0].archive, 743.98 + 5 + 9);
    EXPECT_DOUBLE_EQ(stages[1].documents, 148);

    // A rate that is not a number must stop the sum instead of counting as zero; the error names
    // the field and the record, the third one in doc.
    f.add("doc", {{"KDG", 5}, {"EDG", 1}, {"SUMZ", 1.0}, {"KURSZ", "1,x"}});
    try {
        contracts::getrurd(f.db, 5, 1, QDate(2024, 3, 1));
        // FAIL() returns from the test rather than throwing, so the handler below cannot swallow
        // it.
        FAIL();
    } catch (const dbf::Error& e) {
        EXPECT_EQ(e.field(), "KURSZ");
        EXPECT_EQ(e.record(), 3);
    }
}

TEST(ContractSums, ControlComparesStagesWithTheHead)
{
    using contracts::controlFindings;
    // Having no stages is a finding of its own, even though the head's zeros would equal an empty
    // sum.
    EXPECT_EQ(controlFindings({0, 0, 0, 0}, {}), QStringList{"Договор не содержит этапов"});
    const contracts::HeadSums head{100, 50, 40, 0};
    EXPECT_TRUE(controlFindings(head, {{60, 25, 20, 0}, {39.9901, 25, 20, 0}}).isEmpty()); // 0.0099 off
    // The plans add up to 99.99 and the paid sums to 40.01, each 0.01 off and so reported. The
    // second pair, 25 + 25, equals 50 and stays silent. Findings come in the order of the sums.
    EXPECT_EQ(controlFindings(head, {{60, 25, 20, 0}, {39.99, 25, 20.01, 1}}),
              (QStringList{"Сумма планов этапов не равна сумме плана договора",
                           "Сумма оплаченных по этапам не равна сумме оплаченных по договору",
                           "Сумма руб.покрытия по этапам не равна сумме руб.покр. по "
                           "договору"}));
}

TEST(ContractSums, RecomputeAgreesWithinNineThousandths)
{
    const contracts::ContractSums sums{100, 2, 60, 1};
    struct Case {
        double cardPrepared;
        bool agrees;
    };
    // The bound includes 0.009 in both directions. The paid sum is kept equal to the card's 60, so
    // prepared alone decides.
    for (const Case& c : {Case{100.009, true}, Case{99.991, true}, Case{100.0091, false}}) {
        const contracts::Recompute r = contracts::recomputeHead(sums, 0, 0, c.cardPrepared, 60);
        EXPECT_EQ(r.agrees, c.agrees) << c.cardPrepared;
    }
    // The start amounts are added to the documents before the comparison: 100 + 10 = 110 prepared
    // and 60 + 5 = 65 paid, which is what the card holds.
    const contracts::Recompute withStart = contracts::recomputeHead(sums, 10, 5, 110, 65);
    EXPECT_EQ(withStart.text, "За период с 01.01.05 по договору \r\nПодготовлено "
                              "2 док. на сумму 100,00\r\n"
                              "в т.ч. Оплачено 1 док. на сумму 60,00\r\nВ "
                              "стартовом этапе \r\nПодготовлено 10,00\r\n"
                              "в т.ч. Оплачено 5,00\r\n\r\nИТОГО ПОДГОТОВЛЕНО "
                              "110,00\r\nВ Т.Ч. ОПЛАЧЕНО 65,00"
                              "\r\nДАННЫЕ СОВПАДАЮТ С КАРТОЧКОЙ ДОГОВОРА");
    const contracts::Recompute start = contracts::recomputeStage(sums, true, 0, 0);
    // A starting stage agrees although its documents give 100 and its card 0; the same figures on
    // an ordinary stage do not.
    EXPECT_TRUE(start.agrees);
    EXPECT_TRUE(start.text.endsWith("\r\nЭТАП СТАРТОВЫЙ\r\n\r\n"));
    EXPECT_FALSE(contracts::recomputeStage(sums, false, 0, 0).agrees);
}

TEST(ContractSums, PickRefusalsInOrder)
{
    // A pick that is allowed: new request, same currency, a stage chosen. Each case changes a copy
    // of it, so a refusal can come from that change alone.
    contracts::PickSource full;
    full.currency = "RUB";
    full.stage = 1;
    contracts::PickRequest request;
    request.entryMode = true;
    request.currency = "RUB";
    struct Case {
        const char* name;
        std::function<void(contracts::PickSource&, contracts::PickRequest&)> change;
        const char* refusal;
    };
    const Case cases[] = {
        {"fine", [](auto&, auto&) {}, nullptr},
        {"not new",
         [](auto& c, auto& r) {
             r.entryMode = false;
             // The starting stage breaks a later rule as well, so the expected text also shows
             // which check comes first; the currency case does the same.
             c.stageStart = true;
         },
         "Выбирать договор запрещено (заявка не в статусе НОВАЯ)"},
        {"currency",
         [](auto& c, auto& r) {
             r.currency = "USD";
             c.stageStart = true;
         },
         "Валюта заявки не совпадает с валютой договора"},
        {"start", [](auto& c, auto&) { c.stageStart = true; }, "Начальный ЭТАП договора применять запрещено"},
        {"no stage", [](auto& c, auto&) { c.stage.reset(); }, "Можно выбирать только ЭТАП"},
        {"simplified",
         [](auto& c, auto&) {
             c.stage.reset();
             // A simplified contract has no stage to choose, so the missing stage that was refused
             // above is accepted here.
             c.simplified = true;
         },
         nullptr},
    };
    for (const Case& k : cases) {
        contracts::PickSource c = full;
        contracts::PickRequest r = request;
        k.change(c, r);
        const auto refusal = contracts::pickRefusal(c, r);
        // A dash stands for no refusal on both sides, which lets one comparison serve the allowed
        // and the refused cases.
        EXPECT_EQ(refusal.value_or("-"), k.refusal ? QString::fromUtf8(k.refusal) : QStringLiteral("-")) << k.name;
    }
}

TEST(ContractSums, PickWritesTheGround)
{
    contracts::PickSource c;
    c.code = 5;
    c.number = "7-КС";
    c.date = "01.02.2024";
    c.works = "Поставка";
    c.stage = 2;
    c.stageName = "Партия";
    c.stageNumber = "Э2";
    // The stage has an end but no start, so the period in the ground opens with a bare hyphen.
    c.stageTo = "01.03.2024";
    c.counterparty = "ООО Ток";
    c.inn = "7701";
    c.stageHasCeiling = true;
    contracts::PickRequest r;
    r.kind = "1";
    contracts::PickResult p = contracts::pickIntoRequest(c, r, false);
    EXPECT_EQ(p.kdg, 5);
    EXPECT_EQ(p.edg, 2);
    EXPECT_EQ(p.vdg, "Оплата Э2");
    EXPECT_EQ(p.kkdg, "!7-КС 01.02.2024");
    EXPECT_EQ(p.nmpol.value_or(""), "ООО Ток");
    // The ground begins with a blank because it is appended to the request's own text, which is
    // empty here.
    EXPECT_EQ(p.osn.value_or(""), " Оплата по дог.7-КС от 01.02.2024  за "
                                  "Поставка Партия Э2 за период -01.03.2024 ");
    EXPECT_TRUE(p.overflowWarning.isEmpty());

    // A ground of exactly 200 characters fits; one more gives the warning with
    // the rest.
    const int base = p.osn->size();
    // The request's own text goes in front and lengthens the result one for one, so this filler
    // brings it to exactly 200.
    r.osn = QString(200 - base, u'x');
    p = contracts::pickIntoRequest(c, r, false);
    EXPECT_EQ(p.osn->size(), 200);
    EXPECT_TRUE(p.overflowWarning.isEmpty());
    r.osn += u'y';
    p = contracts::pickIntoRequest(c, r, false);
    EXPECT_EQ(p.osn->size(), 200);
    // The text is cut at 200, and what did not fit is its last character, the closing blank; that
    // is why the warning ends with a space.
    EXPECT_TRUE(p.overflowWarning.endsWith("\n\nНЕ ПОМЕСТИЛОСЬ\n "));

    c.simplified = true;
    r.innpol = "1";
    p = contracts::pickIntoRequest(c, r, true);
    // A simplified contract is stored with stage -1, the value by which the statement later finds
    // its documents.
    EXPECT_EQ(p.edg, -1);
    EXPECT_EQ(p.vdg, "упрощ.режим");
    // Unset, not empty: the result offers no new text for the ground or the name.
    EXPECT_FALSE(p.osn);
    EXPECT_FALSE(p.nmpol);
}
