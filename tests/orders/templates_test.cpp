// Order templates and tax templates: storing an order, the two kinds of pick,
// the searches, templates out of use, the tax template window's lists, new rows
// and picks by its two check boxes, and storing an order as a tax template.
#include "order_fixture.h"

#include "orders/order_templates.h"
#include "orders/twnd_nal.h"
#include "orders/twnd_s.h"
#include "ui/grid.h"
#include "ui/pick_targets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace ordertest;

namespace {

// Shared by the window tests below: the order window and its helpers come from OrderWindow, and
// the two template windows are added here. Rows in a window's list count from 0, while record
// numbers passed to value() count from 1, so row 0 of an unfiltered list is record 1.
struct Templates : OrderWindow, ::testing::Test {
    // Both pointers start null and are filled by ws.create in the constructor body; the fixture
    // never deletes them itself.
    Twnd_s* s = nullptr;
    Twnd_nal* nal = nullptr;

    Templates()
    {
        ws.create(s);
        ws.create(nal);
    }
    ~Templates() override
    {
        // The body of a derived destructor runs before the base destructors, so both windows are
        // hidden while the fixture's shared parts still exist.
        s->hide();
        nal->hide();
    }
    int count(const QString& table) const
    {
        // Opened anew on each call, so the count is read apart from the cursor or filter of a
        // window's own dataset.
        dbf::Table t = dbf::Table::open(db, table);
        return int(t.recordCount());
    }
};

const QString kGround = "Оплата по договору 7";

TEST_F(Templates, StoredAndPickedAsAWholeOrder)
{
    // VPL and OPL are blanked on purpose: the order made from the template must show these blanks
    // again, which proves they come from the template.
    const qint64 source = addOrder({{"VPL", ""},
                                    {"OPL", ""},
                                    {"NBAL", "2010101"},
                                    {"KBK", "18210102010011000110"},
                                    {"KPPP", "770201001"},
                                    {"P101", "01"},
                                    {"R2", "13"}});
    open();
    select(source);
    // Stores the selected order as template record 1. The sum is left out, and D5 stays empty
    // because the template has not been picked yet.
    run([&] { w->BitBtn2Click(); });
    ASSERT_EQ(count("sablon"), 1);
    EXPECT_EQ(value("sablon", 1, "NMPOL").toString(), "ООО \"Поставщик\"");
    EXPECT_EQ(value("sablon", 1, "KBK").toString(), "18210102010011000110");
    EXPECT_FALSE(value("sablon", 1, "SUM").isValid());
    EXPECT_EQ(value("sablon", 1, "D5").toString(), "");

    // Fixes the day that the pick stamps into D5. The new order's D4 is expected to be 15.03.2024,
    // so it must not follow this clock.
    text::setClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    run([&] { w->BitBtn10Click(); });
    ASSERT_TRUE(s->isVisible());
    // The same double click serves both kinds of pick. With Tabs active it appends a new order; in
    // the next test Tabs1 is active and it fills the current order instead.
    EXPECT_TRUE(s->Tabs->active());
    s->Tabs->first();
    const int before = count("doc");
    run([&] { s->DBGrid1DblClick(); });
    EXPECT_FALSE(s->isVisible());
    ASSERT_EQ(count("doc"), before + 1);
    // The new order is appended, so its record number is the old count plus one.
    const qint64 made = before + 1;
    EXPECT_EQ(text(made, "KVIT"), "O");
    EXPECT_EQ(text(made, "VAL"), "RUR");
    EXPECT_EQ(text(made, "VPL"), ""); // the template's own, empty
    EXPECT_EQ(text(made, "OPL"), "");
    EXPECT_EQ(value("doc", made, "D4").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(text(made, "R1"), kUser);
    EXPECT_EQ(text(made, "FIOKV"), kUser);
    EXPECT_EQ(text(made, "NBAL"), "2010101");
    EXPECT_EQ(text(made, "KPPP"), "770201001");
    EXPECT_EQ(text(made, "NP"), "");
    EXPECT_FALSE(value("doc", made, "SUM").isValid());
    EXPECT_EQ(value("sablon", 1, "D5").toString(), "20.03.2024");
    text::setClock({});
}

TEST_F(Templates, PurposePickKeepsTheStamp)
{
    // The two KPP values differ from the order's, so a pick that copied them would be caught
    // below. D5 is filled beforehand to show that a purpose pick leaves it alone.
    add("sablon", {{"COMMENT", "налог"},
                   {"GROUND", kGround},
                   {"P101", "01"},
                   {"KBK", "18210102010011000110"},
                   {"OKATO", "45382000"},
                   {"P1071", "МС"},
                   {"KPPP", "111111111"},
                   {"KPPL", "222222222"},
                   {"D5", "01.01.2024"}});
    const qint64 rec = addOrder({{"KPPP", "770201001"}, {"KPPL", "773301001"}});
    open();
    select(rec);
    run([&] { w->Button10Click(); });
    EXPECT_TRUE(s->Tabs1->active());
    EXPECT_FALSE(s->Tabs->active());
    // Button3 runs the search for templates out of use, which is not offered during a purpose
    // pick.
    EXPECT_FALSE(s->Button3->isEnabled());
    run([&] { s->DBGrid1DblClick(); });
    EXPECT_EQ(text(rec, "GROUND"), kGround);
    EXPECT_EQ(text(rec, "KBK"), "18210102010011000110");
    EXPECT_EQ(text(rec, "P1071"), "МС");
    EXPECT_EQ(text(rec, "KPPP"), "770201001");
    EXPECT_EQ(text(rec, "KPPL"), "773301001");
    EXPECT_EQ(value("sablon", 1, "D5").toString(), "01.01.2024");
}

// A pick while the rouble window's table is closed (the currency window shows
// the templates) says so.
TEST_F(Templates, PickWithoutTheOrderWindow)
{
    add("sablon", {{"COMMENT", "один"}});
    // Shown directly, without open() or a button of the order window, so there is no order table
    // to write to. The refused pick must not stamp D5 either.
    s->show();
    dialogs.clearShown();
    run([&] { s->DBGrid1DblClick(); });
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(orders::kRoubleWindowClosed));
    EXPECT_EQ(value("sablon", 1, "D5").toString(), "");
}

TEST_F(Templates, SearchByColumnAndOutOfUse)
{
    // 2024 is a leap year: 21 days left in December, 31 in January, 29 in February and 10 in March
    // make 91.
    add("sablon", {{"COMMENT", "Аренда"}, {"D5", "10.12.2023"}});     // 91 days before 10.03.2024
    add("sablon", {{"COMMENT", "связь"}, {"D5", "11.12.2023"}});      // 90 days
    add("sablon", {{"COMMENT", "Связь офис"}, {"D5", "31.02.2024"}}); // not a date: never used
    add("sablon", {{"COMMENT", "вода"}, {"D5", "01.03.2024"}});
    open();
    run([&] { w->BitBtn10Click(); });

    // No column chosen yet.
    run([&] { s->Button2Click(); });
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(orders::kChooseColumn));
    // A click on a column title chooses the search field; until then the search button just shows
    // a message.
    s->titleClick(0);
    EXPECT_EQ(s->tpl_search_field, "COMMENT");
    EXPECT_EQ(s->Label1->text(), "Комментарий");
    // Typed in lower case, turned to capitals by the search and matched without regard to case. It
    // finds row 1 and then row 2, "Связь офис", so part of a value is enough. Each further click
    // goes on after the current row, and the third finds nothing.
    s->Edit1->setText("связь");
    run([&] { s->Button2Click(); });
    EXPECT_EQ(s->Edit1->text(), "СВЯЗЬ");
    EXPECT_EQ(s->Tabs->currentRow(), 1);
    EXPECT_EQ(s->Button2->text(), "Далее");
    run([&] { s->Button2Click(); });
    EXPECT_EQ(s->Tabs->currentRow(), 2);
    run([&] { s->Button2Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");
    // An empty text finds nothing.
    s->Button2->setText("Поиск");
    s->Edit1->clear();
    // The search before this one ended with the same message, so it is cleared; otherwise the old
    // text would satisfy the check.
    dialogs.clearShown();
    run([&] { s->Button2Click(); });
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");

    // The day against which age is measured. From row 0 the search passes row 1, at 90 days still
    // in use, and stops at row 2, whose D5 is no real date. Row 0 is itself out of use but is not
    // tested, as the search starts after it.
    s->dtp1->setDate(QDate(2024, 3, 10));
    s->Tabs->moveTo(-1 + 1);
    s->Tabs->first();
    run([&] { s->Button3Click(); }); // from the row after the current one
    EXPECT_EQ(s->Tabs->currentRow(), 2);
    s->Tabs->moveTo(0);
    s->Tabs->prior();
    // The limit lies between these two: 91 days is out of use, 90 is not. A blank or impossible
    // date counts as out of use.
    EXPECT_TRUE(orders::templateOutOfUse("10.12.2023", QDate(2024, 3, 10)));
    EXPECT_FALSE(orders::templateOutOfUse("11.12.2023", QDate(2024, 3, 10)));
    EXPECT_TRUE(orders::templateOutOfUse("  ", QDate(2024, 3, 10)));
    EXPECT_TRUE(orders::templateOutOfUse("31.02.2024", QDate(2024, 3, 10)));
}

TEST(TaxPick, FourCases)
{
    // The expected values stand in the order payee, ground, tax fields. When both flags are set,
    // onlyTax wins: the last row gives the same result as the second.
    struct Case {
        bool onlyTax, onlyPayee;
        orders::TaxPick pick;
    } cases[] = {
        {false, false, {true, true, true}},
        {true, false, {false, false, true}},
        {false, true, {true, false, false}},
        {true, true, {false, false, true}},
    };
    for (const Case& c : cases) {
        const orders::TaxPick got = orders::taxPickOf(c.onlyTax, c.onlyPayee);
        // Compared as tuples, so TaxPick needs no comparison operator of its own; the two flags
        // are streamed to name the failing case.
        EXPECT_EQ(std::tuple(got.payee, got.ground, got.taxFields),
                  std::tuple(c.pick.payee, c.pick.ground, c.pick.taxFields))
            << c.onlyTax << c.onlyPayee;
    }
}

TEST_F(Templates, TaxTemplatesListedAndPicked)
{
    add("nalog", {{"TP", "0"},
                  {"COMMENT", "прибыль"},
                  {"KPPP", "770201001"},
                  {"NMPOL", "УФК"},
                  {"INNPOL", "7727406020"},
                  {"KPPL", "770801001"},
                  {"ACCPOL", "40101810045250010041"},
                  {"KBK", "18210101011011000110"},
                  {"OKATO", "45382000"},
                  {"P106", "ТП"},
                  {"GROUND", "Налог"},
                  {"P1071", "КВ"},
                  {"P109", "0"}});
    add("nalog", {{"TP", "1"}, {"COMMENT", "имущество"}, {"KPPP", "999999999"}});
    // An empty KPPP makes the window list by kind instead of by payer.
    const qint64 rec = addOrder({{"P101", "01"}, {"KPPP", ""}});
    open();
    select(rec);

    // Without a payer KPP the list is by the kind box; none chosen lists all.
    w->ccb1->setCurrentIndex(3);
    run([&] { w->Button11Click(); });
    EXPECT_EQ(nal->Tabsb->rowCount(), 2);
    ui::writeRecord(*w->Tabp, {{"KPPP", "0"}}, true);
    // A kindless new row is refused.
    run([&] { nal->Tabsb->insert(); });
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(orders::kTaxKindFirst));
    EXPECT_FALSE(nal->Tabsb->editing());
    EXPECT_EQ(count("nalog"), 2);
    // Kind 0 narrows the list to record 1, which makes it certain which row the double click
    // picks.
    nal->rg1->setItemIndex(0);
    ASSERT_EQ(nal->Tabsb->rowCount(), 1);

    // Everything: KPPP "0" replaced unasked.
    run([&] { nal->DBGrid1DblClick(); });
    EXPECT_FALSE(nal->isVisible());
    EXPECT_EQ(text(rec, "NMPOL"), "УФК");
    EXPECT_EQ(text(rec, "KPPP"), "770201001");
    EXPECT_EQ(text(rec, "GROUND"), "Налог");
    EXPECT_EQ(text(rec, "KBK"), "18210101011011000110");

    // Shown again: by the order's KPPP, every kind; the payee only, keeping the
    // order's KPPP.
    add("nalog",
        {{"TP", "2"}, {"KPPP", "770201001"}, {"NMPOL", "ФСС"}, {"KBK", "39310202050071000160"}, {"GROUND", "Взносы"}});
    run([&] { w->Button11Click(); });
    EXPECT_EQ(nal->rg1->itemIndex(), -1);
    ASSERT_EQ(nal->Tabsb->rowCount(), 2);
    nal->Tabsb->moveTo(1);
    w->cch1->setChecked(true);
    // The question is asked inside the double click, so its answer has to be set up first.
    dialogs.expectAsk(QString::fromUtf16(orders::kKeepPayerKppOfOrder), ui::Answer::Yes);
    run([&] { nal->DBGrid1DblClick(); });
    EXPECT_EQ(text(rec, "NMPOL"), "ФСС");
    EXPECT_EQ(text(rec, "GROUND"), "Налог");
    EXPECT_EQ(text(rec, "KBK"), "18210101011011000110");

    // Both boxes: the tax fields only, with the notice.
    run([&] { w->Button11Click(); });
    nal->Tabsb->moveTo(0);
    // cch1 on the order window is still checked from the step before, so this sets the second of
    // the two boxes. NMPOL must stay "ФСС" although record 1 holds "УФК".
    nal->cb1->setChecked(true);
    run([&] { nal->DBGrid1DblClick(); });
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(orders::kOnlyTaxFields));
    EXPECT_EQ(text(rec, "NMPOL"), "ФСС");
    EXPECT_EQ(text(rec, "KBK"), "18210101011011000110");
    EXPECT_EQ(text(rec, "P1071"), "КВ");

    // A list choice writes at once.
    run([&] { w->Button11Click(); });
    nal->Tabsb->moveTo(0);
    nal->ComboBox2->setCurrentText("МС");
    // Qt sends activated for a user's choice, not for setCurrentText, so the test emits it by hand
    // to reach the window's handler.
    emit nal->ComboBox2->activated(nal->ComboBox2->currentIndex());
    EXPECT_EQ(value("nalog", 1, "P1071").toString(), "МС");
}

TEST_F(Templates, OrderStoredAsTaxTemplate)
{
    const qint64 rec = addOrder({{"P101", "01"}, {"KPPL", "770801001"}, {"KBK", "18210101011011000110"}});
    const auto matching = [&] {
        // Agrees with the order in kind, INNPOL and KPPL, the three values that decide a match;
        // its own comment lets the test see whether it was overwritten.
        add("nalog", {{"TP", "2"}, {"INNPOL", "7707083893"}, {"KPPL", "770801001"}, {"COMMENT", "старый"}});
    };
    open();
    select(rec);
    w->ccb1->setCurrentIndex(3); // empty: "прочие"
    const QString added = orders::taxTemplateStoredText(2, false);
    EXPECT_EQ(added, "Параметры п.п.  ДОБАВЛЕНЫ В СПРАВОЧНИК  налоговых шаблонов "
                     "в списке Прочие");

    // None: appended.
    run([&] { w->Button12Click(); });
    EXPECT_EQ(dialogs.lastShown(), added);
    // The new template takes its TP from the kind box and its COMMENT from the order's payment
    // purpose.
    ASSERT_EQ(count("nalog"), 1);
    EXPECT_EQ(value("nalog", 1, "TP").toString(), "2");
    EXPECT_EQ(value("nalog", 1, "COMMENT").toString(), "Оплата по счету 5");
    EXPECT_EQ(value("nalog", 1, "KBK").toString(), "18210101011011000110");

    // One: Yes updates it.
    dialogs.expectAsk(orders::taxTemplateQuestion(2, 1, "7707083893", "770801001"), ui::Answer::Yes);
    run([&] { w->Button12Click(); });
    EXPECT_EQ(dialogs.lastShown(), orders::taxTemplateStoredText(2, true));
    EXPECT_EQ(count("nalog"), 1);

    // Two: No appends a third; Yes updates the first.
    matching();
    // The arguments are kind, number of matches, INN and KPP. After No, record 2 keeps its comment
    // and the count goes from 2 to 3.
    dialogs.expectAsk(orders::taxTemplateQuestion(2, 2, "7707083893", "770801001"), ui::Answer::No);
    run([&] { w->Button12Click(); });
    EXPECT_EQ(count("nalog"), 3);
    EXPECT_EQ(value("nalog", 2, "COMMENT").toString(), "старый");
    EXPECT_TRUE(orders::taxTemplateQuestion(2, 2, "1", "2")
                    .startsWith("В справочнике шаблонов в списке ПРОЧИЕ обнаружено 2 "
                                "шаблонов c параметрами \r\nИНН 1\r\nКПП 2\r\n"));

    // Another kind does not match.
    w->ccb1->setCurrentIndex(0);
    run([&] { w->Button12Click(); });
    EXPECT_EQ(count("nalog"), 4);
    EXPECT_EQ(value("nalog", 4, "TP").toString(), "0");
}

} // namespace
