// The contracts window acts on the contract the clerk clicked with the mouse, whichever row of the grid it stands in
// and however the grid is sorted: "Нов.этап", "Копия" and "Местонахождение" -> "В др.регистр" on the demo folder's
// register "Основной" (contracts 1, 5 and 6, with stages). The batch "В архив" that another copy's lock stops tells
// what it moved and lists what is left.
#include "contracts/contract_dialogs.h"
#include "contracts/twnd_dgv.h"
#include "demo_session.h"
#include "support/case_name.h"
#include "support/played_disk.h"
#include "ui/data_source.h"

#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace chosencontract {

using namespace demosession;

// A head or stage of a contract table as the checks read it.
struct ContractRow {
    qint64 rec = 0;
    qint64 code = 0;
    int stage = 0;
    double plan = 0;
};

std::vector<ContractRow> rowsOf(const QString& db, const char* table)
{
    std::vector<ContractRow> rows;
    dbf::Scan scan(db, QString::fromLatin1(table));
    const int cod = scan.fieldIndex(u"COD"), et = scan.fieldIndex(u"ET"), plan = scan.fieldIndex(u"SPLAN");
    scan.forEach([&](const dbf::RecordView& r) {
        rows.push_back(
            {r.recNo(), qint64(r.number(cod).value_or(0)), int(r.number(et).value_or(0)), r.number(plan).value_or(0)});
    });
    return rows;
}

std::vector<double> stagePlans(const QString& db, const char* table, qint64 code)
{
    std::vector<double> plans;
    for (const ContractRow& r : rowsOf(db, table))
        if (r.code == code)
            plans.push_back(r.plan);
    return plans;
}

double headPlan(const QString& db, const char* table, qint64 code)
{
    for (const ContractRow& r : rowsOf(db, table))
        if (r.code == code)
            return r.plan;
    return -1;
}

QString lastJournalRow(const QString& db)
{
    dbf::Table j = dbf::Table::open(db, QStringLiteral("aclog"));
    j.last();
    return j.field("RG").asString() + u'/' + j.field("NUM").asString() + u'/' + j.field("OZ").asString();
}

// The clerk's choice: the sort ("Сортировка" item) and the contract clicked in the grid.
struct Chosen {
    const char* what;
    int sort;   // 0 "Код", 4 "Дт.дог"
    int code;   // the contract clicked
    int before; // the contract the grid lists last
};

const Chosen kChosen[] = {
    {"the first row by code", 0, 1, 6},
    {"a middle row by code", 0, 5, 6},
    {"a middle row by contract date", 4, 6, 1},
};

class ChosenContract : public ::testing::TestWithParam<std::size_t> {
protected:
    ChosenContract() : s(QStringLiteral("DEMO"))
    {
        s.press(QStringLiteral("Button26"));
        w = static_cast<Twnd_dgv*>(s.ws().window(u"wnd_dgv"));
        db = s.ws().state.db_path;
    }
    // Clicks the contract's row, which is not the last one the grid lists.
    void choose(const Chosen& c)
    {
        if (w->rg1->itemIndex() != c.sort)
            clickItem(*w, "rg1", c.sort);
        s.press(QStringLiteral("wnd_dgv.DBGrid1@COD=%1").arg(c.code));
        ASSERT_NE(w->Tdg->currentRow(), w->Tdg->rowCount() - 1);
    }

    Session s;
    Twnd_dgv* w = nullptr;
    QString db;
};

TEST_P(ChosenContract, NewStageCopyAndMoveActOnTheContractClicked)
{
    const Chosen& c = kChosen[GetParam()];
    const std::vector<double> plans = stagePlans(db, "edgvr", c.code);
    if (w->rg1->itemIndex() != c.sort)
        clickItem(*w, "rg1", c.sort);
    ASSERT_EQ(w->Tdg->value(w->Tdg->rowCount() - 1, w->Tdg->fieldIndex(QStringLiteral("COD"))).toLongLong(), c.before);

    // "Нов.этап": one stage more, numbered after the contract's own last one.
    choose(c);
    const std::vector<ContractRow> stagesBefore = rowsOf(db, "edgvr");
    s.press(QStringLiteral("wnd_dgv.Button3"));
    const std::vector<ContractRow> stagesAfter = rowsOf(db, "edgvr");
    ASSERT_EQ(stagesAfter.size(), stagesBefore.size() + 1);
    EXPECT_EQ(stagesAfter.back().code, c.code);
    EXPECT_EQ(stagesAfter.back().stage, int(plans.size()) + 1);

    // "Копия" with its stages: the copy's plan and its stages' plans are the contract's (the new stage plans 0).
    choose(c);
    s.clerk.expectAsk(QStringLiteral("Создать копию карточки договора ?"), ui::Answer::Yes);
    s.clerk.expectAsk(QStringLiteral("Присваиваем договору след.рег.номер?"), ui::Answer::Yes);
    s.clerk.expectAsk(QStringLiteral("Копируем этапы договора?"), ui::Answer::Yes);
    s.press(QStringLiteral("wnd_dgv.Button31"));
    const qint64 copy = rowsOf(db, "dgvr").back().code;
    ASSERT_NE(copy, c.code);
    EXPECT_EQ(headPlan(db, "dgvr", copy), headPlan(db, "dgvr", c.code));
    std::vector<double> copied = plans, stages = stagePlans(db, "edgvr", copy);
    copied.push_back(0);
    std::sort(copied.begin(), copied.end());
    std::sort(stages.begin(), stages.end());
    EXPECT_EQ(stages, copied);

    // "Местонахождение" -> "В др.регистр" -> "Инвестиции": the contract and its stages move, and the journal says so.
    choose(c);
    const double plan = headPlan(db, "dgvr", c.code);
    s.clerk.expectModal(QStringLiteral("w_mstg"), [](ui::Window& d) {
        auto& state = static_cast<Tw_mstg&>(d);
        clickItem(state, "rg1", 1);
        chooseItem(state, "cb1", 1);
        clickButton(state.Button1);
    });
    s.press(QStringLiteral("wnd_dgv.Button17"));
    EXPECT_EQ(headPlan(db, "dgvr", c.code), -1);
    EXPECT_EQ(headPlan(db, "dgvr1", c.code), plan);
    EXPECT_EQ(stagePlans(db, "edgvr", c.code), std::vector<double>{});
    EXPECT_EQ(stagePlans(db, "edgvr1", c.code).size(), plans.size() + 1);
    EXPECT_EQ(lastJournalRow(db), QStringLiteral("1/%1/0").arg(c.code));
    for (const qint64 other : {1, 5, 6}) {
        if (other != c.code) {
            EXPECT_GE(headPlan(db, "dgvr", other), 0) << "contract " << other << " left its register";
        }
    }
    s.clerk.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Rows, ChosenContract, ::testing::Range(std::size_t(0), std::size(kChosen)),
                         [](const auto& info) { return testsupport::caseName(kChosen[info.param].what); });

// Steps on a contract another copy changed between showing and pressing: refused on the contract as stored, every
// table as the other copy left it.
struct StaleContractStep {
    const char* what;
    int code;                                             // the contract clicked
    std::vector<std::pair<const char*, QVariant>> stored; // what the other copy stores into its head
    std::function<void(Session&)> press;
    QString refusal;
};

const StaleContractStep kStaleContractSteps[] = {
    {"a stage added to a contract switched to simplified meanwhile",
     1,
     {{"OZ", true}},
     [](Session& s) { s.press(QStringLiteral("wnd_dgv.Button3")); },
     QStringLiteral("Договор ведется в упрощенном режиме учета, этапы к нему не добавляются. Операция отменяется")},
    {"a closed contract archived after more was prepared against it meanwhile",
     5,
     {{"SPOD", 70000.0}},
     [](Session& s) {
         s.clerk.expectModal(QStringLiteral("w_mstg"), [](ui::Window& d) {
             auto& state = static_cast<Tw_mstg&>(d);
             clickItem(state, "rg1", 0);
             clickButton(state.Button1);
         });
         s.press(QStringLiteral("wnd_dgv.Button17"));
     },
     QStringLiteral("Сумма подготовленных не равна сумме оплаченных.Операция отменяется")},
};

class StaleContractSteps : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StaleContractSteps, DecideOnTheContractAsStored)
{
    const StaleContractStep& c = kStaleContractSteps[GetParam()];
    Session s(QStringLiteral("DEMO"));
    const QString db = QDir(s.folder()).filePath(QStringLiteral("db"));
    dbf::Table heads = dbf::Table::open(db, QStringLiteral("dgvr"));
    heads.go(c.code == 1 ? 1 : 2);
    heads.edit();
    heads.field("R4").set(QStringLiteral("исполнен"));
    heads.post();
    s.press(QStringLiteral("Button26"));
    s.press(QStringLiteral("wnd_dgv.DBGrid1@COD=%1").arg(c.code));
    heads.edit();
    for (const auto& [field, value] : c.stored)
        heads.field(field).set(value);
    heads.post();
    const auto before = everyTableButTheLog(s.folder());
    c.press(s);
    EXPECT_EQ(s.clerk.shown(), QStringList{c.refusal});
    EXPECT_EQ(changedTables(before, everyTableButTheLog(s.folder())), QStringList{});
    auto& w = static_cast<Twnd_dgv&>(*s.ws().window(u"wnd_dgv"));
    EXPECT_EQ(w.Tdg->value(QStringLiteral("COD")).toLongLong(), c.code);
    EXPECT_EQ(w.Tdg->value(QString::fromLatin1(c.stored.front().first)), heads.field(c.stored.front().first).value());
    s.clerk.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Steps, StaleContractSteps, ::testing::Range(std::size_t(0), std::size(kStaleContractSteps)),
                         [](const auto& info) { return testsupport::caseName(kStaleContractSteps[info.param].what); });

// The closed contracts 5 and 6 archived in one batch, stopped at contract 6 by another copy's lock on its stage, or
// from the start by a full disk: the clerk is told why, and how many contracts moved; the grid lists what is left,
// and what did not move stays whole in its register.
struct BatchStop {
    const char* what;
    std::function<std::function<void()>(const QString& db)> stop; // begins the stop; what it returns ends it
    QString told;                                                 // the start of the first message
    int moved;
    QList<qint64> listed;
};

const BatchStop kBatchStops[] = {
    {"a lock on a stage",
     [](const QString& db) -> std::function<void()> {
         auto other = std::make_shared<dbf::Table>(dbf::Table::open(db, QStringLiteral("edgvr")));
         other->go(6);
         other->edit();
         return [other] { other->cancel(); };
     },
     QStringLiteral("Запись заблокирована другим пользователем (таблица edgvr.dbf, запись 6)"),
     1,
     {1, 6}},
    {"a full disk",
     [](const QString& db) -> std::function<void()> {
         auto disk = std::make_shared<testsupport::PlayedDisk>(db, testsupport::DiskFault::Full);
         return [disk]() mutable { disk.reset(); };
     },
     QStringLiteral("Не удалось записать"),
     0,
     {1, 5, 6}},
};

class ChosenContractBatch : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChosenContractBatch, ArchiveStoppedTellsWhatMoved)
{
    const BatchStop& c = kBatchStops[GetParam()];
    Session s(QStringLiteral("DEMO"));
    const QString db = QDir(s.folder()).filePath(QStringLiteral("db"));
    for (qint64 rec : {2, 3}) {
        dbf::Table heads = dbf::Table::open(db, QStringLiteral("dgvr"));
        heads.go(rec);
        heads.edit();
        heads.field("R4").set(QStringLiteral("исполнен"));
        heads.post();
    }
    s.press(QStringLiteral("Button26"));
    auto& w = static_cast<Twnd_dgv&>(*s.ws().window(u"wnd_dgv"));
    const std::function<void()> end = c.stop(db);
    s.press(QStringLiteral("wnd_dgv.Button10"));
    end();
    ASSERT_EQ(s.clerk.shown().size(), 2) << s.clerk.shown().join(u'|').toStdString();
    EXPECT_TRUE(s.clerk.shown()[0].startsWith(c.told)) << s.clerk.shown()[0].toStdString();
    EXPECT_EQ(s.clerk.shown()[1], QStringLiteral("Перенесено договоров в архив - %1 шт.").arg(c.moved));
    QList<qint64> listed;
    for (int row = 0; row < w.Tdg->rowCount(); ++row)
        listed << w.Tdg->value(row, w.Tdg->fieldIndex(QStringLiteral("COD"))).toLongLong();
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(headPlan(db, c.moved ? "dgvra" : "dgvr", 5), 150000);
    EXPECT_EQ(headPlan(db, "dgvr", 6), 60000);
    EXPECT_EQ(stagePlans(db, "edgvr", 6), (std::vector<double>{30000, 30000}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Итого ТЕКУЩ %1 шт.").arg(c.listed.size()));
}

INSTANTIATE_TEST_SUITE_P(Stops, ChosenContractBatch, ::testing::Range(std::size_t(0), std::size(kBatchStops)),
                         [](const auto& info) { return testsupport::caseName(kBatchStops[info.param].what); });

} // namespace chosencontract
