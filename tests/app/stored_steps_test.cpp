// Steps of the securities windows pressed after another copy changed the record between showing it and the press, as
// a clerk meets them on the demo folder: each step decides on the record as stored, under the lock it writes under.
// Refused, it tells why and every table is as the other copy left it, byte for byte; otherwise it does what the rules
// allow for the record as stored. Either way the window lists the records as stored, and the record stays current
// while the list holds it.
#include "demo_session.h"
#include "platform/text/dates.h"
#include "securities/bill_deals.h"
#include "support/case_name.h"
#include "support/store_elsewhere.h"
#include "ui/data_source.h"
#include "ui/grid.h"

#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace storedsteps {

using namespace demosession;

using testsupport::storeElsewhere;

QString stored(const QString& db, const char* table, qint64 rec, const char* field)
{
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    t.go(rec);
    return t.isDeleted() ? QStringLiteral("<deleted>") : t.field(field).asString().trimmed();
}

// The demo's bill 1 (vek_f record 1) lacks only its first date to be attached to a purchase.
void completeBillOne(const QString& db)
{
    storeElsewhere(db, "vek_f", 1, {{"D2", text::today()}});
}

// The other copy fills the documents of deal 5 (a new purchase of bill 9) and steps it on to the archive.
void archiveDealFive(const QString& db)
{
    const QString day = text::formatDate(text::today());
    storeElsewhere(db, "vek_s", 5,
                   {{"NA", "Д-40"}, {"DA", day}, {"NP", "401"}, {"DP", day}, {"NF", "А-40"}, {"DF", day}});
    for (int step = 0; step < 2; ++step)
        ASSERT_EQ(securities::dealStageForward(db, 5), QString());
}

void attachBillOne(const QString& db, qint64 dealRec)
{
    ASSERT_EQ(securities::attachBill(db, dealRec, 1), QString());
}

const QString kSlotsLocked =
    QStringLiteral("Прикреплять и откреплять векселя можно только в состоянии НОВЫЙ, операция отменяется");
const QString kPaperMovedOn =
    QStringLiteral("Вексель/Деп.серт. изменен другим пользователем и уже не в этом списке. Операция отменяется");

// A step and what another copy did to its record between showing it and the press.
struct StaleStep {
    const char* what;
    const char* user;
    std::function<void(const QString& db)> before; // the folder as the case needs it, before the window opens
    std::vector<const char*> shown;                // opens the window and clicks the record (Session::press)
    std::function<void(const QString& db)> other;  // the other copy's step
    std::function<void(Session&)> press;           // the clerk's step, as the clerk takes it
    const char* grid;                              // "window.grid" listing the record
    std::pair<const char*, const char*> record;    // its field and value in the grid
    QString refusal; // told (after the question asked), every table as the other copy left it
    std::function<void(const QString& db)> done{}; // else: what the step did to the record as stored
    bool listed = true;                            // the record still in the list, and current
};

const StaleStep kStaleSteps[] = {
    {"deals: a bill of a deal archived meanwhile detached",
     "DEMO",
     {},
     {"Button65", "w_f_s.DBGrid1@ID=5"},
     archiveDealFive,
     [](Session& s) {
         auto* slot = s.ws().window(u"w_f_s")->findChild<QWidget*>(QStringLiteral("DBEdit12"));
         QTest::mouseDClick(slot, Qt::LeftButton);
         settle();
     },
     "w_f_s.DBGrid1",
     {"ID", "5"},
     kSlotsLocked,
     {},
     false},
    {"deals: a bill picked into a deal archived meanwhile",
     "DEMO",
     completeBillOne,
     {"Button65", "w_f_s.DBGrid1@ID=5", "w_f_s.Button4"},
     archiveDealFive,
     [](Session& s) { s.press(QStringLiteral("w_f_s.dg2@@ID=1")); },
     "w_f_s.DBGrid1",
     {"ID", "5"},
     kSlotsLocked,
     {},
     false},
    {"deals: the type of a new deal given a bill meanwhile",
     "DEMO",
     completeBillOne,
     {"Button65", "w_f_s.Button2"},
     [](const QString& db) {
         storeElsewhere(db, "vek_s", 11, {{"TP", "+ покупка"}});
         attachBillOne(db, 11);
     },
     [](Session& s) { chooseItem(*s.ws().window(u"w_f_s"), "cb3", 1); },
     "w_f_s.DBGrid1",
     {"ID", "11"},
     QString::fromUtf16(u"Тип сделки изменять запрещено, к ней уже прикреплены векселя")},
    {"deals: a new deal given a bill meanwhile deleted",
     "DEMO",
     completeBillOne,
     {"Button65", "w_f_s.Button2"},
     [](const QString& db) {
         storeElsewhere(db, "vek_s", 11, {{"TP", "+ покупка"}});
         attachBillOne(db, 11);
     },
     [](Session& s) { s.press(QStringLiteral("w_f_s.Button3")); },
     "w_f_s.DBGrid1",
     {"ID", "11"},
     QString::fromUtf16(u"Предварительно открепите векселя ")},
    {"deals: the totals of a deal given a bill meanwhile",
     "DEMO",
     completeBillOne,
     {"Button65", "w_f_s.DBGrid1@ID=5"},
     [](const QString& db) { attachBillOne(db, 5); },
     [](Session& s) { s.press(QStringLiteral("w_f_s.Button8")); },
     "w_f_s.DBGrid1",
     {"ID", "5"},
     {},
     [](const QString& db) {
         EXPECT_EQ(stored(db, "vek_s", 5, "S1"), "300000");
         EXPECT_EQ(stored(db, "vek_s", 5, "S2"), "300000");
     }},
    {"deals: a document date of a deal archived meanwhile",
     "DEMO",
     {},
     {"Button65", "w_f_s.DBGrid1@ID=5"},
     archiveDealFive,
     [](Session& s) {
         auto* calendar = s.ws().window(u"w_f_s")->findChild<QDateEdit*>(QStringLiteral("dt1"));
         calendar->setDate(text::today().addDays(-1));
         settle();
     },
     "w_f_s.DBGrid1",
     {"ID", "5"},
     QString::fromUtf16(u"Сделка в архиве не изменяется, операция отменяется"),
     {},
     false},
    {"papers: a paper registered meanwhile registered",
     "DEMO2",
     {},
     {"Button22", "wnd_vks.rg1/0", "wnd_vks.DBGrid1@NUMV=1001"},
     [](const QString& db) {
         storeElsewhere(db, "vek1", 1, {{"STAT", 1}});
     },
     [](Session& s) { s.press(QStringLiteral("wnd_vks.Button11")); },
     "wnd_vks.DBGrid1",
     {"NUMV", "1001"},
     kPaperMovedOn,
     {},
     false},
    {"papers: a paper registered meanwhile taken back",
     "DEMO2",
     {},
     {"Button22", "wnd_vks.rg1/0", "wnd_vks.DBGrid1@NUMV=1001"},
     [](const QString& db) {
         storeElsewhere(db, "vek1", 1, {{"STAT", 1}});
     },
     [](Session& s) { s.press(QStringLiteral("wnd_vks.Button14")); },
     "wnd_vks.DBGrid1",
     {"NUMV", "1001"},
     {},
     [](const QString& db) { EXPECT_EQ(stored(db, "vek1", 1, "STAT"), "0"); }},
    {"papers: the discount of a paper registered meanwhile",
     "DEMO2",
     {},
     {"Button22", "wnd_vks.rg1/0", "wnd_vks.DBGrid1@NUMV=1002"},
     [](const QString& db) {
         storeElsewhere(db, "vek1", 2, {{"STAT", 1}});
     },
     [](Session& s) { s.press(QStringLiteral("wnd_vks.discountButton")); },
     "wnd_vks.DBGrid1",
     {"NUMV", "1002"},
     kPaperMovedOn,
     {},
     false},
    {"papers: a paper taken back meanwhile issued",
     "DEMO2",
     {},
     {"Button23", "wnd_vks.rg1/0", "wnd_vks.DBGrid1@NUMV=1003"},
     [](const QString& db) {
         storeElsewhere(db, "vek1", 3, {{"STAT", 0}});
     },
     [](Session& s) { s.press(QStringLiteral("wnd_vks.Button12")); },
     "wnd_vks.DBGrid1",
     {"NUMV", "1003"},
     kPaperMovedOn,
     {},
     false},
    {"papers: a paper taken back meanwhile archived",
     "DEMO2",
     {},
     {"Button24", "wnd_vks.rg1/0", "wnd_vks.DBGrid1@NUMV=1004"},
     [](const QString& db) {
         storeElsewhere(db, "vek1", 4, {{"STAT", 1}});
     },
     [](Session& s) { s.press(QStringLiteral("wnd_vks.Button13")); },
     "wnd_vks.DBGrid1",
     {"NUMV", "1004"},
     kPaperMovedOn,
     {},
     false},
    {"deposits: a deal stepped on meanwhile deleted",
     "DEMO",
     {},
     {"Button58", "w_f_d.DBGrid1@S=0"},
     [](const QString& db) {
         storeElsewhere(db, "depo", 1, {{"S", 1}});
     },
     [](Session& s) {
         s.clerk.expectAsk(QStringLiteral("Удаляем выбранную сделку. ВЫ УВЕРЕНЫ?"), ui::Answer::Yes);
         s.press(QStringLiteral("w_f_d.Button3"));
     },
     "w_f_d.DBGrid1",
     {"S", "0"},
     QString::fromUtf16(u"Удаляем выбранную сделку. ВЫ УВЕРЕНЫ?\nУдалять сделки можно только из списка НОВЫЕ. "
                        u"Операция отменяется"),
     {},
     false},
    {"deposits: a deal stepped on meanwhile stepped on",
     "DEMO",
     {},
     {"Button58", "w_f_d.DBGrid1@S=0"},
     [](const QString& db) {
         storeElsewhere(db, "depo", 1, {{"S", 1}});
     },
     [](Session& s) { s.press(QStringLiteral("w_f_d.Button10")); },
     "w_f_d.DBGrid1",
     {"S", "0"},
     QString::fromUtf16(u"Не указаны номера и даты п.п. перечисления и возврата средств.Операция отменяется"),
     {},
     false},
    {"deposits: a deal stepped on meanwhile stepped back",
     "DEMO",
     {},
     {"Button58", "w_f_d.rg1/1", "w_f_d.DBGrid1@S=1"},
     [](const QString& db) {
         storeElsewhere(db, "depo", 2, {{"NP1", "5102"}, {"NP2", "7104"}, {"S", 2}});
     },
     [](Session& s) { s.press(QStringLiteral("w_f_d.Button9")); },
     "w_f_d.DBGrid1",
     {"COM", "Депозит на 91 день"},
     {},
     [](const QString& db) { EXPECT_EQ(stored(db, "depo", 2, "S"), "1"); }},
    {"deposits: interest received matched with a deal closed meanwhile",
     "DEMO",
     {},
     {"Button58", "w_f_d.rg1/2", "w_f_d.DBGrid1@S=2", "w_f_d.Button6"},
     [](const QString& db) {
         storeElsewhere(db, "depo", 3, {{"S", 3}, {"NP3", "9999"}, {"SUM3", 6900.0}, {"DP3", text::today()}});
     },
     [](Session& s) { s.press(QStringLiteral("w_f_d.DBGrid2@@NP=7103")); },
     "w_f_d.DBGrid1",
     {"NP1", "5101"},
     QString::fromUtf16(u"Сделка закрыта. Операция отменяется"),
     {},
     false},
    {"cash desk: an act issued meanwhile printed",
     "DEMO",
     {},
     {"Button13", "wnd_vek.DBGrid1@N=6/26"},
     [](const QString& db) {
         dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
         for (doc.first(); !doc.eof(); doc.next())
             if (doc.field("N").asString().trimmed() == u"6/26")
                 break;
         storeElsewhere(db, "doc", doc.recNo(),
                        {{"KVIT", "V"}, {"OSN", "Сберб ВГ 0451 60000,00--Сберб ВГ 0452 40000,00--"}});
     },
     [](Session& s) { s.press(QStringLiteral("wnd_vek.BitBtn3")); },
     "wnd_vek.DBGrid1",
     {"N", "6/26"},
     QString::fromUtf16(u"Акт помечен как оплаченный. Для печати сначала отмените оплату"),
     {},
     false},
    {"bill register: a bill given to a deal meanwhile deleted",
     "DEMO",
     completeBillOne,
     {"Button64", "w_f_v.DBGrid1@ID=1"},
     [](const QString& db) { attachBillOne(db, 5); },
     [](Session& s) { s.press(QStringLiteral("w_f_v.Button4")); },
     "w_f_v.DBGrid1",
     {"ID", "1"},
     QString::fromUtf16(u"Открепите вексель от сделки. операция отменяется ")},
    {"bill register: the kind of a bill given to a deal meanwhile",
     "DEMO",
     completeBillOne,
     {"Button64", "w_f_v.DBGrid1@ID=1"},
     [](const QString& db) { attachBillOne(db, 5); },
     [](Session& s) { chooseItem(*s.ws().window(u"w_f_v"), "cb2", 1); },
     "w_f_v.DBGrid1",
     {"ID", "1"},
     QString::fromUtf16(
         u"Параметры векселя изменять нельзя: он уже не новый или прикреплен к сделке. операция отменяется")},
};

// Each step a case of its own, so that they run side by side.
class StaleSteps : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StaleSteps, DecideOnTheRecordAsStored)
{
    const StaleStep& c = kStaleSteps[GetParam()];
    Session s(QString::fromLatin1(c.user));
    const QString db = QDir(s.folder()).filePath(QStringLiteral("db"));
    if (c.before)
        c.before(db);
    for (const char* step : c.shown)
        s.press(QString::fromLatin1(step));
    ui::Window* w = s.ws().window(QString::fromLatin1(c.grid).section(u'.', 0, 0));
    ASSERT_NE(w, nullptr);
    auto* grid = w->findChild<ui::Grid*>(QString::fromLatin1(c.grid).section(u'.', 1));
    ASSERT_NE(grid, nullptr);
    ui::DataSource& list = *grid->dataSource();
    const int field = list.requireField(QString::fromLatin1(c.record.first));
    const QString value = QString::fromUtf8(c.record.second);
    ASSERT_EQ(list.value(list.currentRow(), field).toString().trimmed(), value) << "the record is not current";

    c.other(db);
    const auto before = everyTableButTheLog(s.folder());
    const qsizetype shownBefore = s.clerk.shown().size();
    const size_t boxesBefore = s.clerk.boxes.size();
    c.press(s);
    for (size_t i = boxesBefore; i < s.clerk.boxes.size(); ++i)
        EXPECT_TRUE(s.clerk.boxes[i].locks.empty())
            << "\"" << s.clerk.boxes[i].text.toStdString() << "\" was shown while a lock was held";

    const QStringList told = s.clerk.shown().mid(shownBefore);
    if (!c.refusal.isEmpty()) {
        EXPECT_EQ(told, c.refusal.split(u'\n'));
        EXPECT_EQ(changedTables(before, everyTableButTheLog(s.folder())), QStringList{});
    } else {
        EXPECT_EQ(told, QStringList{});
        c.done(db);
    }
    EXPECT_FALSE(list.editing());
    int row = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.value(r, field).toString().trimmed() == value)
            row = r;
    if (c.listed)
        EXPECT_EQ(list.currentRow(), row) << "the record is no longer current";
    else
        EXPECT_EQ(row, -1) << "the list still shows the record as it was";
    s.clerk.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Steps, StaleSteps, ::testing::Range(std::size_t(0), std::size(kStaleSteps)),
                         [](const auto& info) { return testsupport::caseName(kStaleSteps[info.param].what); });

// Another copy holds the deal while the clerk steps it on: the engine's refusal is told, nothing is written, the
// window is not left editing and the deal stays current.
TEST(StaleStepsLocked, ADealHeldElsewhereIsNotSteppedOn)
{
    Session s(QStringLiteral("DEMO"));
    const QString db = QDir(s.folder()).filePath(QStringLiteral("db"));
    s.press(QStringLiteral("Button58"));
    s.press(QStringLiteral("w_f_d.DBGrid1@S=0"));
    auto& list = *s.ws().window(u"w_f_d")->findChild<ui::Grid*>(QStringLiteral("DBGrid1"))->dataSource();
    storeElsewhere(
        db, "depo", 1,
        {{"DT2", text::today().addDays(30)}, {"KD", 30}, {"SUM2", 1000.0}, {"ST", 5.0}, {"COM", "Свободный остаток"}});
    const auto before = everyTableButTheLog(s.folder());
    dbf::Table other = dbf::Table::open(db, QStringLiteral("depo"));
    other.go(1);
    other.edit();
    s.clerk.expectError(QStringLiteral("Запись заблокирована другим пользователем (таблица depo.dbf, запись 1)"));
    s.press(QStringLiteral("w_f_d.Button10"));
    other.cancel();
    EXPECT_EQ(changedTables(before, everyTableButTheLog(s.folder())), QStringList{});
    EXPECT_FALSE(list.editing());
    EXPECT_EQ(list.cursor()->recordOf(list.currentRow()), 1);
    EXPECT_EQ(list.value(list.currentRow(), list.requireField(QStringLiteral("COM"))).toString().trimmed(),
              "Свободный остаток");
    s.clerk.verifyDone();
}

} // namespace storedsteps
