// The requests window's reference books: "Деп", "Вал.заявки", "Вал.оплаты", "ВД/" and "Курсы" open the shell's
// books aimed at the current request, and the books' picks land in it.
#include "requests/twnd_z.h"
#include "shell/ts_v.h"
#include "shell/twnd_k.h"
#include "shell/twnd_spr.h"
#include "shell/twnd_valdn.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Presses the buttons of the requests window and checks what the shell's pickers write back, with
// a shell link whose calls do nothing. The fixture fills the tables first, then creates the
// windows on one Workstation, sets the mode and shows the requests window, so a test can begin
// with a click. The windows share ws.state, and some tests leave stale values there to prove that
// opening a picker sets it up anew. A pick ends in the single docz record, which the tests read
// back through request().
class NoShell : public requests::ShellLink {
public:
    void logsin(int) override {}
    void logsout(int) override {}
    void sbudp(int) override {}
};

// home is declared first because db and ws are initialised from it. Members are destroyed in
// reverse order, so the workstation goes before the shell link, dialogs and folder it was given.
struct RequestBooks : ::testing::Test {
    RequestBooks()
    {
        QDir().mkpath(db);
        for (const char* t : {"docz", "doc", "docdel", "etdoc"})
            tables::createTable(db, t, tables::paydocRecord);
        tables::createTable(db, "dep", tables::departments);
        tables::createTable(db, "bizp", tables::businessUnits);
        tables::createTable(db, "VAL", tables::currencies);
        tables::createTable(db, "valdn", tables::dailyRates);
        append("dep", {{"ND", "4"}, {"DEP", "Казначейство"}, {"R1", "1"}});
        append("dep", {{"ND", "5"}, {"DEP", "Служба персонала"}, {"R1", "3"}});
        append("bizp", {{"NUM", "1"}, {"NAME", "АО Северная"}});
        append("bizp", {{"NUM", "3"}, {"NAME", "Филиал Восточный"}});
        append("VAL", {{"VAL", "USD"}, {"R3", "92,45"}});
        // FIOZ starts on the second department and VAYN on 1, so a pick of the other entry shows
        // up as a change.
        append("docz", {{"Z", "1"}, {"N", ""}, {"KVIT", ""}, {"FIOZ", "Служба персонала"}, {"VAYN", "1"}});
        ws.state.db_path = db;
        ws.state.work_date = "15.03.2006";
        ws.state.dorn_mode = true;
        ws.create(ws.wnd_z).setShellLink(&shell);
        ws.create(ws.wnd_spr);
        ws.create(ws.wnd_valdn);
        ws.create(ws.s_v);
        ws.state.req_mode = 0;
        ws.wnd_z->show();
    }
    // The body runs while the members still exist, and it hides the pickers before the requests
    // window that opened them.
    ~RequestBooks() override
    {
        for (ui::Window* w : std::initializer_list<ui::Window*>{ws.s_v, ws.wnd_valdn, ws.wnd_spr, ws.wnd_z})
            w->hide();
    }
    // Adds one record through a table handle that is local to the call; fields not listed in
    // values are not set.
    void append(const char* table, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }
    // Opens docz anew on each call, so it sees what was posted and not an edit still pending in
    // the window. Reading the first record is enough because the fixture writes just one.
    QString request(const char* field)
    {
        dbf::Table t = dbf::Table::open(db, "docz");
        t.first();
        return t.field(field).asString();
    }

    testsupport::TempHome home;
    QString db = home.file("db");
    testsupport::TestDialogs dialogs;
    NoShell shell;
    ui::Workstation ws{home.path(), dialogs};
};

TEST_F(RequestBooks, DepartmentOfTheRequestPickedFromItsCustomer)
{
    ASSERT_EQ(ws.wnd_z->DataSource1->rowCount(), 1);
    ws.state.pick_caller = 10;   // left by another caller
    ws.wnd_z->departmentButtonClick();
    ASSERT_TRUE(ws.wnd_spr->isVisible());
    EXPECT_EQ(ws.state.pick_caller, 0);
    EXPECT_EQ(ws.wnd_spr->Edit2->text(), "Служба персонала");
    // The start of the name is enough to find the department: its ND, 4, goes to DEP and its full
    // name to FIOZ.
    ws.wnd_spr->Edit2->setText("Казн");
    ws.wnd_spr->DBGrid1DblClick();
    EXPECT_FALSE(ws.wnd_spr->isVisible());
    EXPECT_EQ(request("FIOZ"), "Казначейство");
    EXPECT_EQ(request("DEP"), "4");
    EXPECT_EQ(ws.wnd_z->DataSource1->value("FIOZ").toString(), "Казначейство");
}

TEST_F(RequestBooks, CurrenciesOfTheRequest)
{
    ws.wnd_z->requestCurrencyButtonClick();
    ASSERT_TRUE(ws.wnd_spr->isVisible());
    // The chosen percentage is added to the book's rate: 92,45 * 1,01 = 93,3745, which is the
    // KURSZ expected below.
    ws.wnd_spr->cbk->setCurrentText("1");
    ws.wnd_spr->DBGrid1DblClick();
    EXPECT_EQ(request("VALZ"), "USD");
    EXPECT_EQ(request("KURSZ"), "93,3745");

    ws.wnd_z->paymentCurrencyButtonClick();
    // The payment currency has fields of its own. The same book row fills VAL, but KURSO is
    // expected to be 0 and not the 92,45 of the book.
    ws.wnd_spr->DBGrid1DblClick();
    EXPECT_EQ(request("VAL"), "USD");
    EXPECT_EQ(request("KURSO"), "0");
}

TEST_F(RequestBooks, BusinessUnitFromTheSharedPickerAndDailyRates)
{
    ws.wnd_z->vdButtonClick();
    ASSERT_TRUE(ws.s_v->isVisible());
    EXPECT_EQ(ws.s_v->DBGrid1->dataSource(), ws.s_v->Qvvayn);
    // Rows count from 0, so this is the second unit, NUM 3, and VAYN goes from 1 to 3.
    ws.s_v->Qvvayn->moveTo(1);
    ws.s_v->DBGrid1DblClick();
    EXPECT_EQ(request("VAYN"), "3");

    EXPECT_TRUE(ws.wnd_z->Button13->isEnabled());
    ws.wnd_z->Button13->click();
    EXPECT_TRUE(ws.wnd_valdn->isVisible());
}

TEST_F(RequestBooks, PayeePickedFromTheCounterparties)
{
    for (const char* t : {"kl", "kla"})
        tables::createTable(db, t, tables::counterparty);
    append("kl", {{"INNPOL", "7707083893"}, {"NMPOL", "ООО \"Поставщик\""}, {"ACCPOL", "40702810300000000001"},
                  {"BNKPOL", "БАНК"}, {"BICBPOL", "041234123"}, {"KABP", "30101810400000000123"}, {"N", "0"},
                  {"R2", "770101001"}});
    ws.create(ws.Wnd_k);
    ws.state.cpty_to_order = true;   // left by an order window
    ws.state.user_fio = "Петрова Е.С.";
    ws.Wnd_k->RadioGroup2->setItemIndex(1);   // left on the blocked counterparties, which cannot be picked
    ws.wnd_z->payeeButtonClick();
    ASSERT_TRUE(ws.Wnd_k->isVisible());
    EXPECT_EQ(ws.Wnd_k->RadioGroup2->itemIndex(), 0);
    // The flag spans the pick: it is set once the button has opened the book and cleared after the
    // double click.
    EXPECT_TRUE(ws.state.req_payee_edit);
    ws.Wnd_k->DBGrid1DblClick();
    EXPECT_FALSE(ws.Wnd_k->isVisible());
    EXPECT_FALSE(ws.state.req_payee_edit);
    // Five fields keep their names on the way into the request, while R2 of the counterparty
    // arrives as KPPL and FIOKV takes the user's name from the state.
    for (const auto& [field, value] : {std::pair{"ACCPOL", "40702810300000000001"}, {"BICBPOL", "041234123"},
                                       {"KABP", "30101810400000000123"}, {"INNPOL", "7707083893"},
                                       {"NMPOL", "ООО \"Поставщик\""}, {"KPPL", "770101001"},
                                       {"FIOKV", "Петрова Е.С."}})
        EXPECT_EQ(request(field), QString::fromUtf8(value)) << field;
}

} // namespace
