// "Ст.бюдж." of the requests window: the budget window narrowed to the request's article and classification in the
// central mode, the restricted picker with the remaining amount of the request's kind of funds elsewhere.
#include "budget/twnd_bs.h"
#include "budget/twnd_bud.h"
#include "preparation_fixture.h"
#include "requests/twnd_z.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/workstation.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the choice of a budget article from the request's button to the fields it changes. The
// fixture writes one budget table and one request, then creates the windows; each test sets the
// mode, shows the requests window and presses budgetArticleButton. With dorn_mode set, the budget
// window stays open and the test double-clicks its row. Otherwise wnd_bs opens as a modal window,
// so its handler has to be registered with expectModal before the click. Members are declared so
// that home exists before db and ws, which are built from it.
struct RequestArticle : ::testing::Test {
    RequestArticle()
    {
        QDir().mkpath(db);
        for (const char* t : {"docz", "doc", "docdel", "etdoc"})
            tables::createTable(db, t, tables::paydocRecord);
        tables::createTable(db, "dep", tables::departments);
        tables::createTable(db, "bizp", tables::businessUnits);
        tables::createTable(db, "b20063", tables::budgetRow);
        append("dep", {{"ND", "7"}, {"DEP", "Служба линий"}});
        row(7, "10100000000000000", "Операционные расходы", "", "", "");
        // This row and the next share a code and differ in ZFO, so a filter on the article alone
        // would find both; the request's 1302 singles out the second.
        row(0, "10101000000000000", "Ремонт линий", "1301", "2", "7");
        row(0, "10101000000000000", "Ремонт линий", "1302", "2", "7");
        row(9, "20109000000000000", "Вне расчета", "1301", "1", "7");
        // NBAL holds the first five digits of a 17-digit code. The windows have to match it as a
        // prefix, and a successful pick replaces it with the full code.
        append("docz", {{"Z", "1"}, {"KVIT", ""}, {"NBAL", "10101"}, {"ZFO", "1302"}, {"TBUD", "1"}});
        {
            // append() takes its values as text, so the date is set in a second edit of the
            // record.
            dbf::Table t = dbf::Table::open(db, "docz");
            t.first();
            t.edit();
            t.field("D1").set(QDate(2006, 8, 10));   // second month of the third quarter
            t.post();
        }
        ws.state.db_path = db;
        // The work date and the request's D1 both lie in August 2006, which belongs to quarter (8
        // - 1) / 3 + 1 = 3, hence the table b20063.
        ws.state.work_date = "15.08.2006";
        ws.state.req_mode = 0;
        ws.create(ws.wnd_z).setShellLink(&shell);
        ws.create(ws.wnd_bud);
        ws.create(ws.wnd_bs);
    }
    ~RequestArticle() override
    {
        for (ui::Window* w : std::initializer_list<ui::Window*>{ws.wnd_bs, ws.wnd_bud, ws.wnd_z})
            w->hide();
    }
    void append(const char* table, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }
    // The field names cross over between the tables: DEP of a budget row ends in VAYN of the
    // request, and VAYN of the row ends in DEP. With dep 2 and vayn 7 the request gets VAYN 2 and
    // DEP 7, and FIOZ gets the name of department 7.
    void row(int type, const char* code, const char* name, const char* zfo, const char* dep, const char* vayn)
    {
        dbf::Table t = dbf::Table::open(db, "b20063");
        t.append();
        t.field("t").set(type);
        t.field("TPB").set(code);
        t.field("NMB").set(name);
        t.field("ZFO").set(zfo);
        t.field("DEP").set(dep);
        t.field("VAYN").set(vayn);
        t.field("SM1T").set(1.0);
        t.field("SM2T").set(2.0);
        t.post();
    }

    testsupport::TempHome home;
    QString db = home.file("db");
    testsupport::TestDialogs dialogs;
    preptest::NoShell shell;
    ui::Workstation ws{home.path(), dialogs};
};

TEST_F(RequestArticle, CentralModePicksInTheBudgetWindow)
{
    ws.state.dorn_mode = true;
    ws.wnd_z->show();
    ws.wnd_z->budgetArticleButton->click();
    Twnd_bud& bud = *ws.wnd_bud;
    ASSERT_TRUE(bud.isVisible());
    EXPECT_EQ(ws.state.budget_table, "b20063");
    EXPECT_FALSE(bud.Button43->isHidden());   // "Создать статью"
    EXPECT_TRUE(bud.Button46->isHidden());    // "Добавить статью" is the receipts window's
    // Asked again while the window is open, it opens anew with the button.
    ws.wnd_z->budgetArticleButton->click();
    EXPECT_FALSE(bud.Button43->isHidden());
    // The double click below acts on the view being shown, so the test stops here if another one
    // is up.
    ASSERT_EQ(bud.shownView(), bud.Qvmo1);
    EXPECT_EQ(bud.Qvmo1->rowCount(), 1);      // the request's article and ЦФО
    bud.DBGrid1DblClick();
    EXPECT_FALSE(bud.isVisible());
    // The checks below read docz from disk, so the picked values have to be posted first.
    ws.wnd_z->DataSource1->post();
    dbf::Table t = dbf::Table::open(db, "docz");
    t.first();
    EXPECT_EQ(t.field("NBAL").asString(), "10101000000000000");
    EXPECT_EQ(t.field("VAYN").asString(), "2");
    EXPECT_EQ(t.field("FIOZ").asString(), "Служба линий");
    // The branch mode refuses a request without its ЦФО.
    ws.state.vayn_mode = true;
    // The ZFO was 1302 until now; clearing it makes the request incomplete, and the refusal comes
    // before the budget window opens.
    ws.wnd_z->DataSource1->setValue("ZFO", QString());
    ws.wnd_z->budgetArticleButton->click();
    EXPECT_EQ(dialogs.lastShown(), "Не указан параметр ЦФО .Выбор статьи бюджета отменяется");
    EXPECT_FALSE(bud.isVisible());
}

TEST_F(RequestArticle, ElsewhereTheRestrictedPickerShowsTheRemainderOfTheKind)
{
    ws.wnd_z->show();
    // The handler runs while the modal window is open, inside the button click below, so the
    // checks of the picker's contents belong here.
    dialogs.expectModal("wnd_bs", [this](ui::Window&) {
        Twnd_bs& bs = *ws.wnd_bs;
        EXPECT_EQ(bs.Panel4->text(), "Бюджет b20063");
        // Each calculated column that is visible adds 1. A sum of 1 means the remainders of the
        // other months and kinds of funds are hidden, and the check of column 7, counted from 0,
        // tells which one is left.
        int shown = 0;
        for (const ui::Column& c : bs.DBGrid1->gridModel()->columns())
            shown += c.calculate && c.visible;
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(bs.DBGrid1->gridModel()->columns()[7].visible);   // stdop2: current funds, second month
        // The table has four rows, so one of them is kept out of the picker.
        EXPECT_EQ(bs.tbud->rowCount(), 3);
        EXPECT_EQ(bs.current("TPB"), "10101000000000000");   // positioned on the request's article
        // Takes the current row, the one the picker was positioned on.
        bs.Button1->click();
    });
    ws.wnd_z->budgetArticleButton->click();
    // These values are read from the window's own record, so they hold whether or not the pick has
    // been posted.
    EXPECT_EQ(ws.wnd_z->DataSource1->value("NBAL").toString(), "10101000000000000");
    EXPECT_EQ(ws.wnd_z->DataSource1->value("NMBAL").toString(), "Ремонт линий");
    EXPECT_EQ(ws.wnd_z->DataSource1->value("VAYN").toString(), "2");
    EXPECT_EQ(ws.wnd_z->DataSource1->value("DEP").toString(), "7");
    EXPECT_EQ(ws.state.last_article, "10101000000000000");
    EXPECT_EQ(ws.state.bud_search, "10101000000000000");
    // Without a kind of funds nothing is shown.
    ws.wnd_z->DataSource1->setValue("TBUD", QVariant());
    ws.wnd_z->budgetArticleButton->click();
    EXPECT_EQ(dialogs.lastShown(), "Предварительно укажите тип средств бюджета");
}

// What the restricted pick writes: a department's request keeps its article, a typed request its salary
// department, a row without a department leaves the request's.
TEST_F(RequestArticle, RestrictedPickKeepsWhatTheRequestMustKeep)
{
    // One request and budget row combination with its outcome; a null message means that no
    // message may appear.
    struct Case {
        const char* name;
        const char* zr3;
        const char* kprog;
        const char* vayn;     // the department of the chosen row
        const char* article;  // NBAL after the pick
        const char* dep;      // DEP after the pick
        const char* message;
    };
    // Each request starts with article 10101 and department 3. The ordinary one gets both
    // replaced; for the one with ZR3 filled both stay and a message is shown; the last two take
    // the article but keep department 3.
    const Case cases[] = {
        {"ordinary", "", "", "7", "10101000000000000", "7", nullptr},
        {"department request", "ДЗ-12", "", "7", "10101", "3",
         "У заявки подразделения запрещено изменять статью бюджета.Операция отменяется"},
        {"salary request", "", "зарплата", "7", "10101000000000000", "3", nullptr},
        {"row without department", "", "", "", "10101000000000000", "3", nullptr},
    };
    ws.wnd_z->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // All rows get the same department, so the result does not depend on which row the
            // picker stands on. The block ends the table handle's life before the picker is
            // opened.
            dbf::Table rows = dbf::Table::open(db, "b20063");
            for (rows.first(); !rows.eof(); rows.next()) {
                rows.edit();
                rows.field("VAYN").set(c.vayn);
                rows.post();
            }
        }
        ui::DataSource& r = *ws.wnd_z->DataSource1;
        // The previous case posted its own ZR3 and KPROG, so every field that matters is written
        // again, including the empty ones.
        r.setValue("NBAL", "10101");
        r.setValue("DEP", "3");
        r.setValue("ZR3", c.zr3);
        r.setValue("KPROG", c.kprog);
        r.post();
        // Without this the refusal of the second case would still be the last message in the
        // third, which expects none.
        dialogs.clearShown();
        dialogs.expectModal("wnd_bs", [this](ui::Window&) { ws.wnd_bs->Button1->click(); });
        ws.wnd_z->budgetArticleButton->click();
        EXPECT_EQ(r.value("NBAL").toString(), c.article);
        EXPECT_EQ(r.value("DEP").toString(), c.dep);
        EXPECT_EQ(dialogs.lastShown(), c.message ? QString::fromUtf8(c.message) : QString());
        // Drops what the pick left unposted, so the next case does not begin in the middle of an
        // edit.
        r.cancel();
    }
}

} // namespace
