// The budget window as a picker: the request's pick through a double click, the posting choice of a statement
// line, the restricted picker, and the articles created from the picker.
#include "budget/article_creation.h"
#include "window_fixture.h"

#include "support/qt_printers.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"

#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using budgettest::BudgetWindow;

namespace {

// The picker opened by a request in the central mode on the leaves whose codes begin with `article`.
void openForRequest(BudgetWindow& f, const QString& article)
{
    auto& st = f.ws.state;
    st.dorn_mode = true;
    st.bud_mode = 0;
    st.bud_pick_allowed = true;
    st.budget_table = f.table;
    st.bud_search = article;
    budget::ViewQuery q{"select * from b20263 where ((t=0)or(t=9)) and (tpb like :a) order by tpb", {}};
    q.params.set("a", article + "%");
    f.w.setListQuery(f.w.Qvmo1, q);
    f.w.Button43->show();
    f.w.reopen();
}

void doubleClick(BudgetWindow& f)
{
    f.w.DBGrid1DblClick();
}

} // namespace

TEST(BudgetPicker, RequestTakesTheRowPickedAndTheWindowHides)
{
    BudgetWindow f;
    ui::DataSource& request =
        f.source("wnd_z", "DataSource1", {"KV", "NBAL", "NMBAL", "VAYN", "DEP", "FIOZ", "ZFO", "PROEKT", "VIDDT", "TIPP"});
    openForRequest(f, "10102");
    EXPECT_EQ(f.w.shownView(), f.w.Qvmo1);
    EXPECT_EQ(f.currentCode(), "10102000000000000");   // positioned by bud_search
    doubleClick(f);
    EXPECT_FALSE(f.w.isVisible());
    EXPECT_TRUE(request.editing());   // the request window posts it
    EXPECT_EQ(request.value("NBAL").toString(), "10102000000000000");
    EXPECT_EQ(request.value("FIOZ").toString(), "Служба линий");
    EXPECT_EQ(request.value("ZFO").toString(), "1302");
    EXPECT_TRUE(f.w.Button43->isHidden());   // hidden again with the window
    // A blank bud_search positions on the code searched last.
    EXPECT_EQ(f.ws.state.bud_search, "10102000000000000");
    request.cancel();
    f.ws.state.bud_search.clear();
    openForRequest(f, "");
    EXPECT_EQ(f.w.Edit1->text(), "10102");
    EXPECT_EQ(f.currentCode(), "10102000000000000");
    // Without bud_pick_allowed the double click only hides.
    f.ws.state.bud_pick_allowed = false;
    doubleClick(f);
    EXPECT_FALSE(f.w.isVisible());
    EXPECT_FALSE(request.editing());
}

// What the request's article picker shows of a row's business unit and department: its title and the row's value,
// nothing where the column is hidden. The regional branch names the business unit beside its code and shows no
// department.
TEST(BudgetPicker, BranchShowsTheBusinessUnitInPlaceOfTheDepartment)
{
    struct Case {
        const char* column;   // a field, or the title of a column of names
        const char* elsewhere;
        const char* branch;
    };
    const Case cases[] = {
        {"DEP", "Орг: 2", "МВЗ: 2"},
        {"Наименование МВЗ", nullptr, "Наименование МВЗ: Филиал Юг"},
        {"VAYN", "Деп: 8", nullptr},
        {"Департамент", "Департамент: Служба линий", nullptr},
        {"Наименование ЦФО", "Наименование ЦФО: Капитальное строительство",
         "Наименование ЦФО: Капитальное строительство"},
    };
    for (bool branch : {false, true}) {
        SCOPED_TRACE(branch);
        BudgetWindow f;
        f.ws.state.vayn_mode = branch;
        openForRequest(f, "10102");
        const ui::GridModel& grid = *f.w.DBGrid1->gridModel();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column);
            QString seen;
            for (int at = 0; at < grid.columnCount(); ++at) {
                const ui::Column& column = *grid.columnAt(at);
                const QString title = grid.headerData(at, Qt::Horizontal, Qt::DisplayRole).toString();
                if (column.field == QString::fromUtf8(c.column) || (column.field.isEmpty() && title == c.column))
                    seen = title + QStringLiteral(": ") + grid.index(0, at).data().toString();
            }
            const char* expected = branch ? c.branch : c.elsewhere;
            EXPECT_EQ(seen, expected ? QString::fromUtf8(expected) : QString());
        }
    }
}

TEST(BudgetPicker, PostingChoiceNeedsARate)
{
    BudgetWindow f;
    auto& st = f.ws.state;
    st.bud_mode = 2;
    st.budget_table = f.table;
    st.last_article = "10102";
    f.w.setListQuery(f.w.Qve2, {"select * from b20263 where ((t=0)or(t=9)) order by tpb", {}});
    f.dialogs.expectModal("wnd_bud", [&](ui::Window&) {
        EXPECT_EQ(f.currentCode(), "10102000000000000");
        f.w.Edit4->clear();
        f.w.Button12->click();
        EXPECT_EQ(f.dialogs.lastShown(), "укажите курс валюты");
        EXPECT_TRUE(f.w.isVisible());
        f.w.Edit4->setText("1");
        f.w.Button12->click();
    });
    EXPECT_EQ(f.dialogs.runModal(f.w), ui::ModalResult::Yes);
    EXPECT_EQ(st.post_article, "10102000000000000");
    EXPECT_EQ(st.post_article_name, "Оплата подрядчикам");
    EXPECT_EQ(st.post_org, "2");
    EXPECT_EQ(st.post_dept, "8");
}

TEST(BudgetPicker, RestrictedPickerShowsOneRemainderAndRefusesExcludedExpenses)
{
    BudgetWindow f;
    f.write({{0, "1-01-00-00-00-00-00-00-00", {{"SO", 1.0}, {"SM1T", 2.0}, {"SM2Z", 3.0}, {"S1D", 100.0},
                                                {"S1T", 200.0}, {"zpt", 1.0}, {"zot", 300.0}}},
             {9, "2-01-00-00-00-00-00-00-00", {}},
             {9, "1-09-00-00-00-00-00-00-00", {}},
             {7, "1-00-00-00-00-00-00-00-00", {}}});
    Twnd_bs& bs = *f.ws.wnd_bs;
    bs.tableName = f.table;
    bs.showRemainder("stdop2");
    f.ws.state.bud_search = "1";
    f.dialogs.expectModal("wnd_bs", [&](ui::Window&) {
        EXPECT_EQ(bs.tbud->rowCount(), 3);   // the total is left out
        const QList<ui::Column>& columns = bs.DBGrid1->gridModel()->columns();
        int shown = 0;
        for (const ui::Column& c : columns)
            if (c.calculate && c.visible) {
                ++shown;
                EXPECT_DOUBLE_EQ(c.calculate(ui::RowValues(*bs.tbud, 0)).toDouble(), 5700.0);
            }
        EXPECT_EQ(shown, 1);
        for (int i = 5; i < 12; ++i)   // the seven money columns hold one value
            EXPECT_DOUBLE_EQ(columns[i].calculate(ui::RowValues(*bs.tbud, 0)).toDouble(), 5700.0);
        EXPECT_DOUBLE_EQ(columns[13].calculate(ui::RowValues(*bs.tbud, 0)).toDouble(), 700.0);
        bs.Edit1->setText("2");
        bs.Button1->click();
        EXPECT_EQ(f.dialogs.lastShown(), "На эту статью нельзя относить документы , она исключена из расчета бюджета");
        EXPECT_TRUE(bs.isVisible());
        bs.Edit1->setText("109");
        bs.Button1->click();
    });
    EXPECT_EQ(f.dialogs.runModal(bs), ui::ModalResult::Ok);
    EXPECT_EQ(bs.current("TPB"), "");   // closed with the window
    EXPECT_EQ(bs.chosen("TPB"), "10900000000000000");
}

TEST(BudgetPicker, CreateArticleFromTheRequest)
{
    BudgetWindow f;
    ui::DataSource& request = f.source("wnd_z", "DataSource1", {"KV", "NBAL", "NMBAL", "ZFO", "PROEKT", "VIDDT"});
    ui::writeRecord(request, {{"KV", "3"}, {"NBAL", "10103000000000000"}, {"NMBAL", "Охрана"}, {"ZFO", "1301"},
                              {"PROEKT", "0101100000"}},
                    true);
    openForRequest(f, "10101");
    f.w.Button43->click();   // a list with rows, even if none matches exactly
    EXPECT_EQ(f.dialogs.lastShown(), "Создать статью нельзя - уже есть перечень подходящих статей ");
    openForRequest(f, "10103");
    f.w.Button43->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Создать статью нельзя - в заявке не указаны все бюджетные параметры ");
    ui::writeRecord(request, {{"VIDDT", "05"}}, true);
    const int before = f.rowCount();
    f.w.Button43->click();
    EXPECT_EQ(f.rowCount(), before + 1);
    EXPECT_EQ(f.listed(), QStringList{"1-01-03-00-00-00-00-00-00"});   // at once in the list, to be picked
    EXPECT_EQ(f.stored("1-01-03-00-00-00-00-00-00", "NMB").toString(), "Охрана");
    EXPECT_EQ(f.stored("1-01-03-00-00-00-00-00-00", "DEP").toString(), "0");
    EXPECT_EQ(f.stored("1-01-03-00-00-00-00-00-00", "S2TR").toDouble(), 0.0);
}

TEST(BudgetPicker, AddArticleThroughTheDialog)
{
    BudgetWindow f;
    openForRequest(f, "10101");   // a receipts opener lists so too; the current row is the article to copy
    Tw_addst& dialog = *f.ws.w_addst;
    // First use: the row's classification comes in; a project picked from the phrase search; the length check.
    f.dialogs.expectModal("w_addst", [&](ui::Window&) {
        EXPECT_EQ(dialog.Edit1->text(), "10101000000000000");
        EXPECT_EQ(dialog.Edit2->text(), "1301");
        EXPECT_FALSE(dialog.Button1->isEnabled());
        EXPECT_EQ(dialog.cb13->count(), 2);   // the project with "_" is left out
        dialog.Edit5->setText("подстанц");
        dialog.Button3->click();
        EXPECT_EQ(dialog.Edit5->text(), "ПОДСТАНЦ");
        ASSERT_EQ(dialog.lb1->count(), 1);
        dialog.lb1->setCurrentRow(0);
        dialog.lb1DblClick();
        EXPECT_EQ(dialog.Edit4->text(), "0200000000");
        EXPECT_TRUE(dialog.Button1->isEnabled());
        dialog.Edit2->setText("1302");   // 4 characters: the centre codes are 8 long
        dialog.Button1->click();
        EXPECT_EQ(f.dialogs.lastShown(), "Неверная длина параметра");
        dialog.Edit2->setText("13020000");
        dialog.Button1->click();
    });
    f.w.Button46->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Добавлена новая статья");
    EXPECT_EQ(f.listed(), QStringList{"1-01-01-00-00-00-00-00-00"});
    EXPECT_EQ(f.w.Qvmo1->value("ZFO").toString(), "13020000");
    EXPECT_EQ(f.w.Qvmo1->value("NMB").toString(), "Ремонт подстанций");
    // Second use: what was typed stays; a changed code gives a row without a name; the same row twice exists.
    openForRequest(f, "10102");
    f.dialogs.expectModal("w_addst", [&](ui::Window&) {
        EXPECT_EQ(dialog.Edit2->text(), "13020000");
        EXPECT_EQ(dialog.Edit4->text(), "0200000000");
        dialog.Edit1->setText("10105000000000000");
        dialog.Button1->setEnabled(true);
        dialog.Button1->click();
    });
    f.w.Button46->click();
    EXPECT_EQ(f.w.Qvmo1->value("NMB").toString(), "");
    f.dialogs.expectModal("w_addst", [&](ui::Window&) {
        dialog.Button1->setEnabled(true);
        dialog.Button1->click();
    });
    const int before = f.rowCount();
    f.w.Button46->click();
    EXPECT_EQ(f.dialogs.lastShown(), "Такая статья уже есть");
    EXPECT_EQ(f.rowCount(), before);
    // A total is refused in the central mode before the dialog.
    f.w.setListQuery(f.w.Qvmo1, {"select * from b20263 where t>0 order by tpb", {}});
    f.w.reopen();
    f.w.Button46->click();
    EXPECT_EQ(f.dialogs.lastShown(), "На эту статью нельзя относить документы , она итоговая");
}

TEST(BudgetPicker, TwoCopiesCreatingOneArticleEndWithOneRow)
{
    BudgetWindow f;
    const budget::NewLeaf leaf{"3", {"10109000000000000", "1301", "0101100000", "05"}, "Новая", true};
    constexpr int copies = 4;
    for (int c = 0; c < copies; ++c) {
        if (fork() == 0) {
            int added = 0;
            try {
                added = budget::addLeaf(f.db, f.table, leaf) ? 1 : 0;
            } catch (...) {
                _exit(2);
            }
            _exit(added);
        }
    }
    int added = 0;
    for (int c = 0; c < copies; ++c) {
        int status = -1;
        wait(&status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2);
        added += WEXITSTATUS(status);
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(f.rowCount(), int(budgettest::sampleBudget().size()) + 1);
}
