// The plan input windows over a plan folder of 2026 with the clock in its third quarter: the parameters dialog,
// the input window, two departments and this quarter's budget leaves.
#pragma once

#include "plan_folder.h"
#include "planning/twg_inplan.h"
#include "planning/twg_plan.h"
#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QPushButton>

namespace plantest {

// ws is built from the folder's path and dialogs, so f and dialogs must be declared before it and
// outlive it. The clock is set before any window exists, which keeps the current quarter fixed at
// the third.
struct PlanInput {
    plantest::PlanFolder f{2026};
    text::ScopedClock clock{QDate(2026, 8, 15)};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{f.home.path(), dialogs};
    Twg_plan* plan = nullptr;
    Twg_inplan* input = nullptr;

    explicit PlanInput(bool admin = false)
    {
        ws.state.db_path = f.db;
        ws.state.inplan_dir = f.plan;
        ws.state.user_fio = QStringLiteral("Петрова");
        ws.state.plan_admin = admin;
        f.department("2", "Департамент строительства", "101");
        f.department("3", "Служба линий", "102");
        // The name is "b", the year 2026 and quarter 3. The article list offers the two rows with
        // t 0 and leaves out the total with t 7.
        tables::createTable(f.db, "b20263", tables::budgetRow);
        append(f.db, "b20263", {{"t", 0}, {"TPB", "10101000000000000"}, {"NMB", "Материалы"}, {"DEP", "1"}});
        append(f.db, "b20263", {{"t", 0}, {"TPB", "10102000000000000"}, {"NMB", "Подряд"}, {"DEP", "3"}});
        append(f.db, "b20263", {{"t", 7}, {"TPB", "10100000000000000"}, {"NMB", "Итого"}});
        ws.create(plan);
        ws.create(input);
        // Index 0 is department 2 and index 1 is department 3; the number leads the text.
        plan->cb4->addItems({"2 Департамент строительства", "3 Служба линий"});
    }
    // Both windows are hidden while the workstation, folder and clock they work with still exist.
    ~PlanInput()
    {
        input->hide();
        plan->hide();
    }

    // The parameters dialog answered OK for department `item`, then the input window opened on quarter 3.
    void open(int item = 0, int year = 2026)
    {
        // FormShow selects the clock's year, so the wanted year is set after it.
        plan->FormShow();
        plan->setYear(year);
        plan->cb4->setCurrentIndex(item);
        input->show();
        // Index 2 is the third quarter, which starts in July, hence the table inplan20267; index 3
        // would give inplan202610.
        input->cb1->setCurrentIndex(2);
        input->Button10->click();
    }

    // The article must be the full list text, such as "10102000000000000/3/Подряд". Setting it
    // from code does not count as a user's choice, so dbc1Click is called by hand before Button8
    // saves.
    void add(const char* article, double sum)
    {
        input->Button2->click();
        input->dbc1->setCurrentText(QString::fromUtf8(article));
        input->dbc1Click();
        input->DataSource1->setValue(QStringLiteral("SUMMA"), sum);
        input->Button8->click();
    }

    // Counts records of all departments, while the window's DataSource1 shows just the chosen
    // one's.
    int entries(const QString& table = "inplan20267") const
    {
        return int(dbf::Table::open(f.plan, table).recordCount());
    }

    // rec is the record number in the table, from 1, not the row in the window.
    QString entryField(int rec, const char* field, const QString& table = "inplan20267") const
    {
        dbf::Table t = dbf::Table::open(f.plan, table);
        t.go(rec);
        return t.field(field).asString().trimmed();
    }

    double entrySum(int rec, const QString& table = "inplan20267") const
    {
        dbf::Table t = dbf::Table::open(f.plan, table);
        t.go(rec);
        return t.field("SUMMA").value().toDouble();
    }
};

} // namespace plantest
