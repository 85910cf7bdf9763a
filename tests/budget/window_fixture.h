// A budget window over a small quarter table of the business date's quarter, with the reference books its names
// come from and the stand-ins of the callers of its picker (shell/pick_fixture.h).
#pragma once

#include "budget/tw_addst.h"
#include "budget/twnd_bs.h"
#include "budget/twnd_bud.h"
#include "budget/twnd_rb.h"
#include "platform/files/paths.h"
#include "quarter_fixture.h"
#include "shell/pick_fixture.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/grid.h"

#include <QCoreApplication>

namespace budgettest {

// The business date 15.08.2026: quarter table b20263, dictionaries in spr2026.
inline std::vector<BudgetRow> sampleBudget()
{
    // The three leaves carry equal amounts, so expected totals are multiples: S1T 3 * 25000.5 for
    // the section, SO 20.0 for the two leaves under 1-01.
    const auto leaf = [](const char* code, const char* name, const char* dep, const char* vayn, const char* zfo) {
        return BudgetRow{0, code, {{"NMB", name}, {"DEP", dep}, {"VAYN", vayn}, {"ZFO", zfo}, {"PROEKT", "0101100000"},
                                   {"VIDDT", "05"}, {"TIPP", 2}, {"SO", 10.0}, {"SM1T", 100.0}, {"S1T", 25000.5}}};
    };
    // Callers depend on details of these rows: seven in all, "ремонт" once with a capital and once
    // without for the search, one leaf with an empty DEP for the structure check, and a type 9 row
    // that carries a DEP.
    return {
        {8, "1-00-00-00-00-00-00-00-00", {{"NMB", "РАСХОДЫ"}}},
        {7, "1-01-00-00-00-00-00-00-00", {{"NMB", "Операционные расходы"}}},
        leaf("1-01-01-00-00-00-00-00-00", "Ремонт подстанций", "1", "7", "1301"),
        leaf("1-01-02-00-00-00-00-00-00", "Оплата подрядчикам", "2", "8", "1302"),
        {7, "1-02-00-00-00-00-00-00-00", {{"NMB", "Капитальные вложения"}}},
        leaf("1-02-01-00-00-00-00-00-00", "ремонт кабельных линий", "", "7", "1301"),
        {9, "1-02-09-00-00-00-00-00-00", {{"NMB", "Вне расчета"}, {"DEP", "1"}}},
    };
}

// Records what the window asks of the shell: `out` keeps the module numbers in call order,
// `lockQuestions` counts the calls.
class StubShell : public budget::ShellLink {
public:
    void logsout(int module) override { out << module; }
    void removeLockFile() override { ++lockQuestions; }
    QList<int> out;
    int lockQuestions = 0;
};

struct BudgetWindow : picktest::PickBench {
    QString table = QStringLiteral("b20263");
    StubShell shell;
    Twnd_bud& w;

    // `w` refers to the window that `ws` of the base creates, so the base has to be built first.
    // The date must fall in the quarter of `table`: August gives quarter 3, hence b20263. A test
    // that moves the date needs a table for the new quarter.
    BudgetWindow() : w(ws.create(ws.wnd_bud))
    {
        ws.state.work_date = QStringLiteral("15.08.2026");
        ws.state.user_fio = QStringLiteral("Тестов Т.Т.");
        ws.create(ws.wnd_rb);
        ws.create(ws.w_addst);
        ws.create(ws.wnd_bs);
        w.setShellLink(&shell);
        write(sampleBudget());
        reference();
    }
    // Hiding a budget window calls logsout on the shell. This body runs before the members are
    // destroyed, so `shell` is still there to take the call.
    ~BudgetWindow()
    {
        for (ui::Window* win : std::initializer_list<ui::Window*>{ws.wnd_bud, ws.wnd_bs, ws.w_addst, ws.wnd_rb})
            win->hide();
    }

    void write(const std::vector<BudgetRow>& rows, const QString& name = {})
    {
        writeQuarter(db, name.isEmpty() ? table : name, rows);
    }

    void reference()
    {
        // Fills by position: field 0 is the code and field 1 the name, whatever the layout calls
        // them. The code is a QVariant because the activity kinds have numeric codes (5.0, 42.0)
        // and the other books have text.
        const auto fill = [](const QString& folder, const QString& name, const tables::Layout& layout,
                             std::initializer_list<std::pair<QVariant, const char*>> rows) {
            // The folder spr2026 is not there at first, so it is made before the table is created
            // in it.
            QDir().mkpath(folder);
            tables::createTable(folder, name, layout);
            dbf::Table t = dbf::Table::open(folder, name);
            for (const auto& [code, text] : rows) {
                t.append();
                t.field(0).set(code);
                t.field(1).set(QString::fromUtf8(text));
                t.post();
            }
        };
        fill(db, "dep", tables::departments, {{"7", "Служба подстанций"}, {"8", "Служба линий"}});
        fill(db, "bizp", tables::businessUnits, {{"1", "Филиал Север"}, {"2", "Филиал Юг"}});
        const QString spr = files::join(db, QStringLiteral("spr2026"));
        fill(spr, tables::centresDictionary, tables::responsibilityCentres,
             {{"1301", "Казначейство"}, {"1302", "Капитальное строительство"}});
        fill(spr, tables::projectsDictionary, tables::projects,
             {{"0101100000", "Эксплуатация сетей"}, {"0200000000", "Реконструкция подстанций"},
              {"0300000000", "Служебный_проект"}});
        fill(spr, tables::activityKindsDictionary, tables::activityKinds,
             {{5.0, "Операционная деятельность"}, {42.0, "Инвестиционная деятельность"}});
    }

    // Shows the window in work mode (1) over the expenses or receipts budget.
    void openWork(bool receipts = false)
    {
        // The state has to be set before reopen(), which picks the table and the view by it.
        ws.state.bud_mode = 1;
        ws.state.bud_receipts = receipts;
        w.reopen();
    }

    // Reads the table file in `db`, not the window's view, so while the window works on a local
    // copy this still gives the shared amounts.
    QVariant stored(const char* code, const char* field, const QString& name = {}) const
    {
        return storedValue(db, name.isEmpty() ? table : name, code, QString::fromLatin1(field));
    }

    int rowCount(const QString& name = {}) const
    {
        return int(dbf::Table::open(db, name.isEmpty() ? table : name).recordCount());
    }

    // The codes the grid lists, as it shows them (through the code mask).
    QStringList listed() const
    {
        QStringList codes;
        const ui::GridModel& grid = *w.DBGrid1->gridModel();
        const int code = grid.columnOf("TPB");
        // If the grid is attached to some view other than the one shown, the loop doesn't start
        // and the list is empty. The texts are display values with dashes, unlike currentCode(),
        // which gives the bare digits.
        for (int row = 0; grid.dataSource() == w.shownView() && row < grid.rowCount(); ++row)
            codes << grid.index(row, code).data().toString();
        return codes;
    }

    QString currentCode() const
    {
        // No view on show, or an empty one, gives an empty string instead of a read through a null
        // pointer.
        ui::DataSource* v = w.shownView();
        return v && !v->isEmpty() ? v->value(QStringLiteral("TPB")).toString() : QString();
    }
};

} // namespace budgettest
