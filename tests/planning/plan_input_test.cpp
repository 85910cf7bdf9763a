// Plan input through its windows (scripted dialogs): the parameters dialog, opening a quarter, the entry rules
// under the department and entry blocks and the open year, blocking, copying and the article-name check.
#include "plan_input.h"
#include "planning/twg_inplan.h"
#include "planning/twg_plan.h"
#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using plantest::append;
using plantest::PlanInput;

} // namespace

TEST(PlanParameters, AllThreeOrNothing)
{
    PlanInput p;
    p.plan->FormShow();
    EXPECT_EQ(p.plan->cb1->currentText(), "расходов");
    EXPECT_EQ(p.plan->cb2->currentText(), "2026"); // the clock's year
    EXPECT_EQ(p.plan->cb2->itemText(p.plan->cb2->count() - 1), "2027");
    p.plan->cb4->setCurrentIndex(-1);
    p.plan->Button1->click();
    EXPECT_EQ(p.plan->modalResult(), ui::ModalResult::No);
    EXPECT_EQ(p.dialogs.lastShown(), "Указаны не все данные. Операция отменяется");
    p.plan->cb4->setCurrentIndex(1);
    EXPECT_EQ(p.plan->departmentNumber(), "3");
    EXPECT_EQ(p.plan->departmentName(), "Служба линий");
    EXPECT_FALSE(p.plan->cb4->isEditable());
}

TEST(PlanInputWindow, OpenAddChangeDelete)
{
    PlanInput p;
    p.plan->FormShow();
    p.input->show();
    p.input->Button10->click();
    EXPECT_EQ(p.dialogs.lastShown(), "Сначала укажите период планирования");

    p.open();
    EXPECT_EQ(p.input->Panel1->text(), "Ввод тек.план.данных расходов за 2026 год");
    EXPECT_EQ(p.input->dbc1->count(), 2); // the leaves of this quarter's budget
    EXPECT_EQ(p.input->dbc1->itemText(1), "10102000000000000/3/Подряд");
    p.add("10102000000000000/3/Подряд", 12.5);
    ASSERT_EQ(p.entries(), 1);
    EXPECT_EQ(p.entryField(1, "DEP"), "2");
    EXPECT_EQ(p.entryField(1, "MON"), "7");
    EXPECT_EQ(p.entryField(1, "R1"), "2"); // the budget row's DEP less one
    EXPECT_EQ(p.entryField(1, "NMBAL"), "Подряд");
    EXPECT_EQ(p.entryField(1, "KTO"), "Петрова");
    EXPECT_TRUE(p.entryField(1, "KOGDA").startsWith("15.08.26 12:0")) << p.entryField(1, "KOGDA").toStdString();
    EXPECT_EQ(p.entrySum(1), 12.5);
    EXPECT_EQ(p.entryField(1, "R3"), "Департамент строительства");
    EXPECT_EQ(p.input->countLabel->text(), "1");

    // The quarter changed without "Открыть": nothing is added.
    p.input->cb1->setCurrentIndex(0);
    p.input->Button2->click();
    EXPECT_EQ(p.dialogs.lastShown(), "inplan20261 inplan20267 Операция отменяется.\nМесяц плановых заявок не "
                                     "совпадает с указанным в поле выбора");
    EXPECT_EQ(p.entries(), 1);
    p.input->cb1->setCurrentIndex(2);

    // Another department sees none of these entries.
    p.input->hide();
    p.open(1);
    EXPECT_EQ(p.input->DataSource1->rowCount(), 0);
    p.input->hide();
    p.open(0);
    EXPECT_EQ(p.input->DataSource1->rowCount(), 1);
    p.input->Button6->click(); // deleted at once, no question
    EXPECT_EQ(p.input->DataSource1->rowCount(), 0);
}

// The article list shows the item of the entry's article and kind of activity (the budget row's DEP is R1 + 1),
// the kind list the kind, the first for a blank one; a value no item stands for shows nothing. Moving through the
// entries and saving one nobody touched writes nothing.
TEST(PlanInputWindow, ListsShowTheEntrysArticleAndKind)
{
    PlanInput p;
    p.open();
    p.input->hide();
    const struct {
        const char* nbal;
        const char* r1;
        const char* article;
        int kind;
    } cases[] = {
        {"10102000000000000", "2", "10102000000000000/3/Подряд", 2},
        {"", "", "", 0},
        {"10102000000000000", "0", "", 0}, // no leaf of the code with that kind
        {"10101000000000000", "", "10101000000000000/1/Материалы", 0},
        {"19999000000000000", "7", "", -1},
    };
    for (const auto& c : cases)
        append(p.f.plan, "inplan20267", {{"DEP", "2"}, {"MON", "7"}, {"NBAL", c.nbal}, {"R1", c.r1}});
    const auto bytes = [&p] {
        QFile f(dbf::Table::resolve(p.f.plan, QStringLiteral("inplan20267")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    p.open();
    ui::DataSource& entries = *p.input->DataSource1;
    ASSERT_EQ(entries.rowCount(), 5);
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 5; ++row) {
            entries.moveTo(pass == 0 ? row : 4 - row);
            const auto& c = cases[entries.currentRow()];
            EXPECT_EQ(p.input->dbc1->currentText(), QString::fromUtf8(c.article)) << c.nbal << " " << c.r1;
            EXPECT_EQ(p.input->cvdo->currentIndex(), c.kind) << c.nbal << " " << c.r1;
        }
        entries.refresh();
    }
    entries.post();
    p.input->hide();
    EXPECT_EQ(bytes(), before);
}

TEST(PlanInputWindow, BlocksAndTheOpenYear)
{
    struct Case {
        const char* depBlock;
        const char* entryBlock;
        bool refused;
    };
    const Case cases[] = {{"", "", false}, {"V", "", true}, {"", "1", true}};
    for (const Case& c : cases) {
        PlanInput p;
        p.open();
        p.add("10101000000000000/1/Материалы", 1);
        if (*c.entryBlock) {
            dbf::Table t = dbf::Table::open(p.f.plan, "inplan20267");
            t.go(1);
            t.edit();
            t.field("B").set(QString::fromLatin1(c.entryBlock));
            t.post();
        }
        if (*c.depBlock) {
            dbf::Table dep = dbf::Table::open(p.f.db, "dep");
            dep.go(1);
            dep.edit();
            dep.field("B").set(QString::fromLatin1(c.depBlock));
            dep.post();
        }
        p.input->DataSource1->refresh();
        p.input->Button3->click();
        EXPECT_EQ(p.dialogs.lastShown() == "Документ заблокирован. Изменение запрещено", c.refused) << c.depBlock;
        p.input->Button9->click();
        p.input->Button6->click();
        EXPECT_EQ(p.dialogs.lastShown() == "Документ заблокирован. Удаление запрещено", c.refused) << c.depBlock;
        EXPECT_EQ(p.input->DataSource1->rowCount(), c.refused ? 1 : 0);
        p.input->Button2->click();
        EXPECT_EQ(p.dialogs.lastShown() == "План заблокирован. Изменение запрещено", c.refused) << c.depBlock;
        p.input->Button9->click();
    }

    // Last year is closed to a department user, open to the administrator.
    for (const bool admin : {false, true}) {
        PlanInput p(admin);
        p.open(0, 2025);
        p.input->Button2->click();
        EXPECT_EQ(p.dialogs.lastShown() == "Изменение информации запрещено ", !admin);
        p.input->Button9->click();
    }
}

TEST(PlanInputWindow, BlockCopyAndNames)
{
    PlanInput p(true);
    p.open();
    p.add("10101000000000000/1/Материалы", 5);
    p.add("10102000000000000/3/Подряд", 7);
    // The other department's entry stays open when one department is blocked.
    append(p.f.plan, "inplan20267", {{"DEP", "3"}, {"NBAL", "10101000000000000"}, {"SUMMA", 1.0}});
    p.input->Button5->click();
    EXPECT_EQ(p.entryField(1, "B"), "1");
    EXPECT_EQ(p.entryField(3, "B"), "");
    p.input->Button7->click();
    EXPECT_EQ(p.entryField(1, "B"), "");

    // Copy into the fourth quarter twice: the second copy of an article held there takes 0.
    p.input->cb3->setCurrentIndex(2);
    p.input->Button11->click();
    EXPECT_EQ(p.dialogs.lastShown(), "Нельзя делать копию плановых данных в тот же период того же года");
    p.input->cb3->setCurrentIndex(3);
    p.input->Button11->click();
    EXPECT_EQ(p.dialogs.lastShown(), "Копирование плановых данных завершено");
    EXPECT_EQ(p.input->openTable(), "inplan202610");
    EXPECT_EQ(p.entrySum(1, "inplan202610"), 5.0);
    EXPECT_EQ(p.entryField(1, "MON", "inplan202610"), "10");
    p.input->cb1->setCurrentIndex(2);
    p.input->Button10->click();
    p.input->Button11->click();
    EXPECT_EQ(p.entries("inplan202610"), 4);
    EXPECT_EQ(p.entrySum(3, "inplan202610"), 0.0);
    p.input->cb2->setCurrentText("2025");
    p.input->Button11->click();
    EXPECT_EQ(p.dialogs.lastShown(), "Копировать информацию можно только в 2026 г.");

    // Names: one changed in the budget, one article the budget does not have.
    dbf::Table b = dbf::Table::open(p.f.db, "b20263");
    b.go(1);
    b.edit();
    b.field("NMB").set(QStringLiteral("Материалы и оборудование"));
    b.post();
    append(p.f.plan, "inplan20267", {{"DEP", "2"}, {"NBAL", "19999000000000000"}, {"NMBAL", "Нет"}});
    p.input->cb1->setCurrentIndex(2);
    p.input->Button10->click();
    p.input->Edit1->setText("b20263");
    p.input->Button14->click();
    EXPECT_TRUE(p.dialogs.shown().contains("В бюджете не найдена статья 19999000000000000"));
    EXPECT_EQ(p.dialogs.lastShown(), "Выполните загрузку плана. Изменено наименований 2");
    EXPECT_EQ(p.entryField(1, "NMBAL"), "Материалы и оборудование");
    p.input->Edit1->setText("b20263 where 1=1");
    p.input->Button14->click();
    EXPECT_EQ(p.dialogs.lastShown(), "Не найдена таблица бюджета b20263 where 1=1");
}
