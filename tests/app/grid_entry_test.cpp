// Every window whose grid a user may type into, as a demo user who may edit it meets it on the demo folder: opened
// through the main window's buttons, a row inserted with a value typed into each required column and posted, read
// back from its table; that row corrected, then deleted where the window lets the user; no other record changes.
// Then a new row nobody typed into, and one holding a value refused, left by a click on another row, the navigator's
// post and closing the window: no record is added, and the refused one keeps the row and the window until the user
// cancels it. Buttons acting on the current record with such a new row standing act on no record, the grid back on
// the one it stood on; a week a button adds for the user is stored once however it is left. A click on a cell of
// another row drops such a new row and the key typed next goes into that cell; keys typed into a grid taking no typing
// change nothing.
#include "demo_session.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "support/case_name.h"
#include "ui/grid.h"
#include "ui/navigator.h"

#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace gridentry {

using namespace demosession;

// A value typed into a column of the grid, and the text the table then holds (trailing blanks cut).
struct Cell {
    const char* field;
    const char* typed;
    const char* stored;
};

struct GridWindow {
    const char* what;
    const char* user;
    // The buttons pressed to open the window: the main window's first, then "window.button" in the windows opened.
    std::vector<const char*> path;
    const char* window;
    const char* grid;
    const char* table;       // relative to the working folder ("db/dep"); null: the table the grid's source shows
    std::vector<Cell> cells; // typed into the new row, in this order
    Cell correction;         // typed into that row afterwards
    // Buttons inside the window ("DBNavigator1/Insert", "Button5"), or the key pressed in the grid ("key Insert"); no
    // insert where the user only corrects the rows there are (the first row is corrected), no delete where the
    // window keeps every row.
    const char* insert = "DBNavigator1/Insert";
    const char* remove = "DBNavigator1/Delete";
    const char* removeQuestion = "Удалить запись?";
    // What the user does in the window before the new row (a kind chosen, a page turned).
    std::function<void(ui::Window&)> ready = {};
};

const GridWindow kWindows[] = {
    {"departments",
     "DEMO",
     {"Button2", "wnd_z.departmentButton"},
     "wnd_spr",
     "DBGrid1",
     "db/dep",
     {{"DEP", "Отдел испытаний", "Отдел испытаний"}, {"ND", "77", "77"}},
     // Only a department without a business unit may be deleted.
     {"R1", " ", ""}},
    {"currencies",
     "DEMO",
     {"Button33"},
     "wnd_spr",
     "DBGrid1",
     "db/VAL",
     {{"VAL", "CHF", "CHF"}, {"NVAL", "Франк швейцарский", "Франк швейцарский"}, {"R3", "91,5000", "91,5000"}},
     {"R3", "92,2500", "92,2500"}},
    {"daily rates",
     "DEMO",
     {"Button2", "wnd_z.Button13"},
     "wnd_valdn",
     "DBGrid1",
     "db/valdn",
     {{"DATA", "15.12.2026", "26-12-15"}, {"R3", "95,1234", "95,1234"}},
     {"R3", "96,5", "96,5"}},
    {"priorities",
     "DEMO",
     {"Button69"},
     "w_pri",
     "DBGrid1",
     "db/prioritet",
     {{"PRI", "7", "7"}, {"NBAL", "1234567", "1234567"}, {"COMM", "Проверка", "Проверка"}},
     {"COMM", "Исправлено", "Исправлено"}},
    {"payers",
     "DEMO",
     {"Button18", "wnd_pos.Button4"},
     "wnd_pl",
     "DBGrid1",
     "db/spl",
     {{"COMMENT", "ТЕСТ", "ТЕСТ"}, {"INNPL", "7701234567", "7701234567"}, {"NMPL", "ООО Тест", "ООО Тест"}},
     {"NMPL", "ООО Тест-2", "ООО Тест-2"}},
    {"counterparties",
     "DEMO",
     {"Button28"},
     "Wnd_k",
     "DBGrid1",
     "db/kl",
     {{"COMMENT", "ТЕСТ", "ТЕСТ"}, {"INNPOL", "7701234567", "7701234567"}, {"NMPOL", "ООО Тест", "ООО Тест"}},
     {"NMPOL", "ООО Тест-2", "ООО Тест-2"},
     "Button11",
     "Button12",
     "Удалить контрагента ?"},
    {"banks",
     "DEMO",
     {"Button28", "Wnd_k.Button14"},
     "wnd_b",
     "DBGrid1",
     "db/BNKSEEK",
     {{"NEWNUM", "044525999", "044525999"},
      {"KSNP", "30101810400000000999", "30101810400000000999"},
      {"NAMEP", "ТЕСТ-БАНК", "ТЕСТ-БАНК"}},
     {"NAMEP", "ТЕСТ-БАНК 2", "ТЕСТ-БАНК 2"},
     "Button4",
     "Button5",
     nullptr},
    {"banks on control",
     "DEMO",
     {"Button4", "wnd_rpp.Button24"},
     "wnd_bc",
     "DBGrid1",
     "db/bc",
     {{"BIC", "044525999", "044525999"}, {"NMS", "Тест-банк", "Тест-банк"}},
     {"COMM", "проверка", "проверка"}},
    {"taxpayers on control",
     "DEMO",
     {"Button68"},
     "w_finn",
     "DBGrid1",
     "db/finn",
     {{"INN", "7701234567", "7701234567"}, {"NM", "ООО Контроль", "ООО Контроль"}},
     {"R1", "проверка", "проверка"}},
    {"business units",
     "DEMO",
     {"Button2", "wnd_z.departmentButton", "wnd_spr.Button3"},
     "s_v",
     "DBGrid1",
     "db/bizp",
     {{"NUM", "77", "77"}, {"NAME", "Тестовая единица", "Тестовая единица"}},
     {"NAME", "Тестовая единица 2", "Тестовая единица 2"}},
    {"order templates",
     "DEMO",
     {"Button4", "wnd_rpp.Button10"},
     "wnd_s",
     "DBGrid1",
     "db/sablon",
     {{"COMMENT", "Проверка", "Проверка"}, {"GROUND", "Оплата по счету 1", "Оплата по счету 1"}},
     {"GROUND", "Оплата по счету 2", "Оплата по счету 2"},
     "BitBtn1",
     "BitBtn2",
     nullptr},
    {"KBK directory",
     "DEMO",
     {"Button4", "wnd_rpp.Button17"},
     "wnd_kbk",
     "DBGrid1",
     "db/kbkf",
     {{"KBK", "18210101011011000999", "18210101011011000999"}, {"KOMMENT", "Проверка", "Проверка"}},
     {"KOMMENT", "Проверка 2", "Проверка 2"},
     "DBNavigator1/Insert",
     "DBNavigator1/Delete",
     "Удалить запись?",
     [](ui::Window& w) {
         clickItem(w, "rg1", 2);
         clickItem(w, "rg2", 0);
     }},
    {"OKATO directory",
     "DEMO",
     {"Button4", "wnd_rpp.Button22"},
     "wnd_kbk",
     "DBGrid1",
     "db/okato",
     {{"KBK", "45999999", "45999999"}, {"KOMMENT", "Проверка", "Проверка"}},
     {"KOMMENT", "Проверка 2", "Проверка 2"}},
    {"tax templates",
     "DEMO",
     {"Button4", "wnd_rpp.DBGrid1@P101", "wnd_rpp.Button11"},
     "wnd_nal",
     "DBGrid1",
     "db/nalog",
     {{"COMMENT", "Проверка", "Проверка"}, {"NMPOL", "УФК по г. Москве", "УФК по г. Москве"}},
     {"NMPOL", "УФК по Москве", "УФК по Москве"},
     "DBNavigator1/Insert",
     "DBNavigator1/Delete",
     "Удалить запись?",
     [](ui::Window& w) { clickItem(w, "rg1", 0); }},
    {"payment schedule",
     "DEMO",
     {"Button47"},
     "w_gp",
     "DBGrid1",
     "db/gp",
     {{"SP", "150", "150"}, {"R3", "Проверка", "Проверка"}},
     {"SP", "200", "200"},
     "Button1",
     "DBNavigator1/Delete",
     "Удалить запись?",
     [](ui::Window& w) {
         typeLine(w, "Edit1", "2031011");
         chooseItem(w, "cb1", 1);
     }},
    {"schedule weeks",
     "DEMO",
     {"Button47", "w_gp.Button6"},
     "w_gp",
     "DBGrid2",
     "db/gppn",
     {{"PN", "2031011", "2031011"}, {"D1", "01.01.2031", "01.01.2031"}, {"D2", "07.01.2031", "07.01.2031"}},
     {"R1", "проверка", "проверка"},
     "DBNavigator2/Insert",
     "DBNavigator2/Delete"},
    {"holding schedule",
     "DEMO2",
     {"Button57"},
     "w_gpx",
     "DBGrid1",
     "db/gp",
     {{"SP", "150", "150"}},
     {"R3", "проверка", "проверка"},
     "Button7",
     "DBNavigator1/Delete",
     "Удалить запись?",
     [](ui::Window& w) {
         typeLine(w, "Edit1", "2031011");
         chooseItem(w, "cb1", 1);
     }},
    {"holding schedule weeks",
     "DEMO2",
     {"Button57", "w_gpx.Button1"},
     "w_epp",
     "DBGrid1",
     "inplan/gppn",
     {{"R1", "проверка", "проверка"}},
     {"R1", "проверка 2", "проверка 2"},
     "Button1",
     "DBNavigator1/Delete",
     "Удалить запись?",
     [](ui::Window& w) { typeLine(w, "Edit1", "2031011"); }},
    {"investment links of limits",
     "DEMO",
     {"Button32"},
     "w_l",
     "DBGrid3",
     "db/limin",
     {{"S1", "1234567", "1234567"}, {"S2", "7654321", "7654321"}},
     {"R1", "проверка", "проверка"},
     "DBNavigator3/Insert",
     "DBNavigator3/Delete"},
    {"issuers and deal counterparties",
     "DEMO",
     {"Button65", "w_f_s.Button9"},
     "w_em",
     "DBGrid1",
     "db/v_emit",
     {{"INN", "7701234567", "7701234567"}, {"NM", "ООО Эмитент", "ООО Эмитент"}},
     {"NM", "ООО Эмитент 2", "ООО Эмитент 2"}},
    {"bills of the act",
     "DEMO",
     {"Button13"},
     "wnd_vek",
     "DBGrid2",
     "db/VEK",
     {{"NM", "ООО Эмитент", "ООО Эмитент"}, {"SER", "АА", "АА"}, {"NOMER", "12345", "12345"}},
     {"NOMER", "12346", "12346"},
     "DBNavigator2/Insert",
     "DBNavigator2/Delete",
     nullptr},
    {"article recoding",
     "DEMO",
     {"Button42"},
     "w_bqel",
     "DBGrid2",
     "db/zplk",
     {{"NBAL", "1234567", "1234567"}, {"OBAL", "7654321", "7654321"}},
     {"NMB", "проверка", "проверка"},
     "DBNavigator2/Insert",
     "DBNavigator2/Delete"},
    {"receipts",
     "DEMO",
     {"Button18"},
     "wnd_pos",
     "DBGrid1",
     "db/docp",
     {{"D1", "15.12.2026", "15.12.2026"}, {"SUMZ", "1500,5", "1500,5"}, {"NMPL", "ООО Плательщик", "ООО Плательщик"}},
     {"SUMZ", "1600", "1600"}},
    {"accounts",
     "DEMO",
     {"Button6"},
     "wnd_acc",
     "DBGrid1",
     "db/koracc",
     {},
     {"NDOG", "Д-99", "Д-99"},
     nullptr,
     nullptr},
    {"account history",
     "DEMO",
     {"Button6", "wnd_acc.DBGrid1@@ACC"},
     "w_ac",
     "DBGrid1",
     "db/arxkacc",
     {{"DT", "15.12.2026", "15.12.2026"}, {"SUM0", "1000", "1000"}},
     {"OB0", "250", "250"}},
    {"indicator balances",
     "DEMO",
     {"Button17", "wnd_bud.Button40"},
     "W_osvayn",
     "DBGrid1",
     "db/vayn",
     {{"NAME", "Проверка", "Проверка"}, {"O1", "100", "100"}},
     {"R1", "проверка", "проверка"}},
    {"budget load correspondence",
     "DEMO2",
     {"Button17", "wnd_bud.Button41"},
     "w_bin",
     "DBGrid1",
     "db/t_bnew",
     {{"NBAL", "1234567", "1234567"}, {"NBALF", "7654321", "7654321"}},
     {"NMB", "проверка", "проверка"}},
    {"employees of a department",
     "DEP2",
     {"Button43", "w_mz.Button15", "w_mz.Button2"},
     "wg_d",
     "DBGrid1",
     "inplan/podp",
     {{"FIO", "Иванов И.И.", "Иванов И.И."}},
     {"DOL", "Начальник", "Начальник"}},
    {"register list",
     "DEMO",
     {"Button26", "wnd_dgv.Button15"},
     "w_prim",
     "DBGrid1",
     "db/acrst",
     {},
     {"R1", "проверка", "проверка"},
     nullptr,
     nullptr},
    {"budget rows",
     "DEMO",
     {"Button17"},
     "wnd_bud",
     "DBGrid1",
     nullptr,
     {{"TPB", "1-99-99-99-99-99-99-99-99", "19999999999999999"}, {"NMB", "Проверка", "Проверка"}},
     {"NMB", "Проверка 2", "Проверка 2"},
     "dbn1/Insert",
     "dbn1/Delete",
     "Удалить запись?"},
    {"issuer names of the bill register",
     "DEMO2",
     {"Button22", "wnd_vks.rg1/0", "wnd_vks.issuerButton"},
     "s_v",
     "DBGrid1",
     "db/spre",
     {{"NAME", "ООО Эмитент-тест", "ООО Эмитент-тест"}, {"COM", "тест", "тест"}},
     {"COM", "проверка", "проверка"}},
    {"statement settings",
     "DEMO",
     {"Button7", "wnd_vn.DBGrid1@N=91", "wnd_vn.Button4"},
     "wnd_vn",
     "DBGrid2",
     "db/NVIP",
     {{"N", "99", "99"}, {"PATH", "проверка.txt", "проверка.txt"}},
     {"KOM", "5", "5"},
     "BitBtn1",
     "BitBtn2",
     nullptr},
    {"statement lines",
     "DEMO",
     {"Button7", "wnd_vn.BitBtn5"},
     "wnd_vn",
     "DBGrid3",
     nullptr,
     {{"NUM", "77", "77"}, {"OSN", "Оплата по счету", "Оплата по счету"}},
     {"NMPL", "ООО Плательщик", "ООО Плательщик"},
     "key Insert",
     "DBNavigator1/Delete"},
    {"branch requests",
     "DEMO4",
     {"Button49", "wnd_fc.Panel2!!"},
     "wnd_fc",
     "DBGrid2",
     "db/docz",
     {},
     {"INNPOL", "7701234567", "7701234567"},
     nullptr,
     nullptr},
    {"payee templates of a department",
     "DEP2",
     {"Button43", "w_mz.Button15", "w_mz.Button24"},
     "wg_s",
     "DBGrid1",
     "inplan/klp",
     {{"INN", "7701234567", "7701234567"}, {"POL", "ООО Тест", "ООО Тест"}},
     {"COM", "проверка", "проверка"}},
};


// A value a column of the window refuses: the field's own refusal (an error message) or the window's check before
// the row is stored (its warning).
struct Refusal {
    const char* what;
    const char* field;
    const char* typed;
    const char* message;
    bool byCheck = false;
};

const Refusal kRefusals[] = {
    {"currencies", "ID", "z1", "'z1' не является числом"},
    {"daily rates", "R3", "9x,5", "Курс '9x,5' не является числом", true},
    {"payment schedule", "SP", "12abc", "'12abc' не является числом"},
    {"bills of the act", "NOM", "12abc", "'12abc' не является числом"},
    {"article recoding", "T", "12abc", "'12abc' не является числом"},
    {"receipts", "D1", "32.13.2026", "'32.13.2026' не является датой"},
    {"accounts", "N", "12abc", "'12abc' не является числом"},
    {"indicator balances", "O1", "12abc", "'12abc' не является числом"},
    {"budget load correspondence", "B00", "12abc", "'12abc' не является числом"},
    {"employees of a department", "DEP", "12abc", "'12abc' не является числом"},
    {"budget rows", "SO", "12abc", "'12abc' не является числом"},
};

const Refusal* refusalOf(const GridWindow& g)
{
    for (const Refusal& r : kRefusals)
        if (QLatin1String(r.what) == QLatin1String(g.what))
            return &r;
    return nullptr;
}

// A cell of a stored row clicked while a new row nobody typed into stands in the grid: a text column after the first,
// the key typed into it, and the text the field then holds (null where the grid takes no typing).
struct DropClick {
    const char* what;
    const char* field;
    const char* typed;
    const char* stored;
};

const DropClick kDropClicks[] = {
    {"departments", "DEP", "Ш", "Ш"},
    {"currencies", "NVAL", "Ш", "Ш"},
    {"daily rates", "R3", "9", "9"},
    {"priorities", "COMM", "Ш", "Ш"},
    {"payers", "NMPL", "Ш", "Ш"},
    {"counterparties", "NMPOL", "Ш", "Ш"},
    {"banks", "NAMEP", "Ш", "Ш"},
    {"banks on control", "NMS", "Ш", "Ш"},
    {"taxpayers on control", "NM", "Ш", "Ш"},
    {"business units", "NAME", "Ш", "Ш"},
    {"order templates", "GROUND", "Ш", "Ш"},
    {"KBK directory", "KOMMENT", "Ш", "Ш"},
    {"OKATO directory", "KOMMENT", "Ш", "Ш"},
    {"tax templates", "COMMENT", "Ш", "Ш"},
    {"schedule weeks", "R1", "Ш", "Ш"},
    {"investment links of limits", "R1", "Ш", "Ш"},
    {"issuers and deal counterparties", "NM", "Ш", "Ш"},
    {"bills of the act", "SER", "Ш", "Ш"},
    {"article recoding", "NMB", "Ш", "Ш"},
    {"receipts", "GROUND", "Ш", "Ш"},
    {"accounts", "NDOG", "Ш", "Ш"},
    {"account history", "VAL", "Ш", "Ш"},
    {"indicator balances", "R1", "Ш", "Ш"},
    {"budget load correspondence", "NMB", "Ш", "Ш"},
    {"employees of a department", "DOL", "Ш", "Ш"},
    {"budget rows", "NMB", "Ш", "Ш"},
    {"issuer names of the bill register", "NAME", "Ш", "Ш"},
    {"payee templates of a department", "POL", "Ш", "Ш"},
};

const DropClick* dropClickOf(const GridWindow& g)
{
    for (const DropClick& d : kDropClicks)
        if (QLatin1String(d.what) == QLatin1String(g.what))
            return &d;
    return nullptr;
}

// How the user starts a new row where the table test leaves it: the window's insert, or Down on the last row of the
// accounts, which have no other. Windows whose insert writes its row at once, as their Parts give (a schedule row of
// the week and centre, the settings row of the account), and those without one are left out.
const char* newRowBy(const GridWindow& g)
{
    const QLatin1String what(g.what);
    if (what == QLatin1String("accounts"))
        return "key Down";
    if (what == QLatin1String("holding schedule") || what == QLatin1String("statement settings"))
        return nullptr;
    return g.insert;
}

// Windows whose insert adds the row of the week (and centre) the user typed beside the grid: that row is the user's,
// stored however it is left (the week table below), so only a value refused in it is left unwritten here.
bool addsUsersRow(const GridWindow& g)
{
    const QLatin1String what(g.what);
    return what == QLatin1String("payment schedule") || what == QLatin1String("holding schedule weeks");
}

ui::Navigator* navigatorOf(ui::Window& w, const ui::Grid& grid)
{
    for (ui::Navigator* n : w.findChildren<ui::Navigator*>())
        if (n->dataSource() == grid.dataSource() && n->isVisible())
            return n;
    return nullptr;
}

// The navigator's post where the window shows it, else Enter in the cell typed last.
void postRow(ui::Window& w, ui::Grid& grid)
{
    ui::Navigator* nav = navigatorOf(w, grid);
    if (nav && nav->button(ui::Navigator::Post)->isVisible())
        QTest::mouseClick(nav->button(ui::Navigator::Post), Qt::LeftButton);
    else if (QWidget* editor = grid.openEditor())
        QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

// The table the grid of the window shows, as a folder and a name.
QFileInfo tableOf(const Session& s, const GridWindow& g, ui::DataSource& source)
{
    return QFileInfo(g.table ? s.folder() + u'/' + QString::fromLatin1(g.table) : tableShown(source));
}

// Starts a new row as the user does: a button of the window, a key in the grid ("key Insert"), or Down on its last
// row ("key Down").
void startNewRow(ui::Window& w, ui::Grid& grid, const char* how)
{
    const int rows = grid.model()->rowCount();
    if (QLatin1String(how) == QLatin1String("key Down")) {
        const QModelIndex last = grid.model()->index(rows - 1, 0);
        grid.scrollTo(last);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(last).center());
        settle();
        QTest::keyClick(&grid, Qt::Key_Down);
        settle();
    } else if (QLatin1String(how) == QLatin1String("key Insert")) {
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Insert);
        settle();
    } else {
        QAbstractButton* insert = Session::buttonAt(w, QString::fromLatin1(how));
        ASSERT_TRUE(insert && insert->isVisible() && insert->isEnabled()) << how;
        clickButton(insert);
    }
    ASSERT_EQ(grid.model()->rowCount(), rows + 1);
}

// Insert, type, post; correct; delete: the table read back after each step.
void enterCorrectAndRemove(Session& s, const GridWindow& g, ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(g.grid));
    ASSERT_NE(grid, nullptr);
    Session::turnTo(grid);
    if (g.ready)
        g.ready(w);
    ASSERT_TRUE(grid->isVisible());
    ui::DataSource* source = grid->dataSource();
    ASSERT_TRUE(source && source->active());
    const QFileInfo file = tableOf(s, g, *source);
    const QString folder = file.absolutePath();
    const QString table = file.completeBaseName();
    const std::map<qint64, QByteArray> before = liveRecords(folder, table);
    const qsizetype shownBefore = s.clerk.shown().size();
    qint64 changed = 0; // the record typed into
    std::map<qint64, QByteArray> after;
    if (g.insert) {
        startNewRow(w, *grid, g.insert);
        for (const Cell& c : g.cells)
            typeInto(*grid, QString::fromLatin1(c.field), QString::fromUtf8(c.typed));
        postRow(w, *grid);
        EXPECT_FALSE(source->editing());

        // One record more, holding what was typed; the grid stands on it.
        after = liveRecords(folder, table);
        ASSERT_EQ(after.size(), before.size() + 1) << s.clerk.shown().join(u'\n').toStdString();
        changed = after.rbegin()->first;
        for (const Cell& c : g.cells)
            EXPECT_EQ(storedText(folder, table, changed, c.field), c.stored) << c.field;
        after.erase(changed);
        EXPECT_TRUE(after == before) << "another record changed";
        EXPECT_EQ(source->cursor()->recordOf(source->currentRow()), changed) << "the grid left the new row";
    }

    // The row corrected: the new one, or the one the grid stands on.
    typeInto(*grid, QString::fromLatin1(g.correction.field), QString::fromUtf8(g.correction.typed));
    postRow(w, *grid);
    EXPECT_FALSE(source->editing());
    after = liveRecords(folder, table);
    ASSERT_EQ(after.size(), before.size() + (g.insert ? 1 : 0));
    if (!g.insert) {
        for (const auto& [rec, bytes] : before)
            if (after.at(rec) != bytes)
                changed = rec;
        ASSERT_NE(changed, 0) << "no record changed";
    }
    EXPECT_EQ(storedText(folder, table, changed, g.correction.field), g.correction.stored);
    after.erase(changed);
    std::map<qint64, QByteArray> others = before;
    others.erase(changed);
    EXPECT_TRUE(after == others) << "another record changed";

    if (g.remove) {
        QAbstractButton* remove = Session::buttonAt(w, QString::fromLatin1(g.remove));
        ASSERT_TRUE(remove && remove->isVisible() && remove->isEnabled()) << g.remove;
        if (g.removeQuestion)
            s.clerk.expectAsk(QString::fromUtf8(g.removeQuestion), ui::Answer::Yes);
        QTest::mouseClick(remove, Qt::LeftButton);
        settle();
        s.clerk.verifyDone();
        EXPECT_TRUE(liveRecords(folder, table) == before) << "the record was not deleted alone";
    }
    // Nothing was refused or warned of on the way.
    const QStringList questions =
        g.remove && g.removeQuestion ? QStringList{QString::fromUtf8(g.removeQuestion)} : QStringList{};
    EXPECT_EQ(s.clerk.shown().mid(shownBefore).join(u'\n').toStdString(), questions.join(u'\n').toStdString());
}

// A new row nobody typed into, left by a click on another row, by the navigator's post and by closing the window, and
// one holding a value the window refuses, left by a click and by closing: no record is added. A refusal is told once
// and keeps the row in edit, with what was typed, and the window open; Esc then drops the row. The window ends closed.
void leaveWithoutWriting(Session& s, const GridWindow& g, ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(g.grid));
    ASSERT_NE(grid, nullptr);
    const char* how = newRowBy(g);
    if (!how || !w.isVisible())
        return;
    ui::DataSource* source = grid->dataSource();
    const QFileInfo file = tableOf(s, g, *source);
    const std::map<qint64, QByteArray> before = liveRecords(file.absolutePath(), file.completeBaseName());
    const auto nothingAdded = [&] {
        return liveRecords(file.absolutePath(), file.completeBaseName()) == before;
    };
    const auto clickAnotherRow = [&] {
        const int row = source->currentRow() == 0 ? 1 : 0;
        ASSERT_LT(row, grid->model()->rowCount()) << "no other row to click";
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
    };
    const qsizetype shownBefore = s.clerk.shown().size();
    // A table left empty (the statement lines) has no other row to click.
    const bool rowToClick = grid->model()->rowCount() > 0;
    const bool untouchedRow = !addsUsersRow(g);

    if (rowToClick && untouchedRow) {
        startNewRow(w, *grid, how);
        clickAnotherRow();
        EXPECT_FALSE(source->editing()) << "an untouched new row was kept";
        EXPECT_TRUE(nothingAdded()) << "an untouched new row was written when left by a click";
    }
    ui::Navigator* nav = navigatorOf(w, *grid);
    if (untouchedRow && nav && nav->button(ui::Navigator::Post)->isVisible()) {
        startNewRow(w, *grid, how);
        QTest::mouseClick(nav->button(ui::Navigator::Post), Qt::LeftButton);
        settle();
        EXPECT_FALSE(source->editing()) << "an untouched new row was kept";
        EXPECT_TRUE(nothingAdded()) << "an untouched new row was written by the navigator's post";
    }

    QStringList told;
    if (const Refusal* r = refusalOf(g)) {
        const QString message = QString::fromUtf8(r->message);
        const auto leaveRefused = [&](const std::function<void()>& leave, const char* way) {
            SCOPED_TRACE(way);
            startNewRow(w, *grid, how);
            typeInto(*grid, QString::fromLatin1(r->field), QString::fromUtf8(r->typed));
            if (!r->byCheck)
                s.clerk.expectError(message);
            leave();
            s.clerk.verifyDone();
            told << message;
            EXPECT_EQ(s.clerk.shown().mid(shownBefore).join(u'\n').toStdString(), told.join(u'\n').toStdString());
            EXPECT_TRUE(w.isVisible());
            ASSERT_TRUE(source->editing());
            const QModelIndex cell =
                grid->model()->index(source->currentRow(), grid->gridModel()->columnOf(QString::fromLatin1(r->field)));
            EXPECT_EQ(cell.data().toString(), QString::fromUtf8(r->typed)) << "the refused text left its cell";
            EXPECT_TRUE(nothingAdded()) << "a refused row was written";
            QTest::keyClick(grid, Qt::Key_Escape);
            settle();
            EXPECT_FALSE(source->editing());
            EXPECT_TRUE(nothingAdded());
        };
        if (rowToClick)
            leaveRefused(clickAnotherRow, "a click on another row");
        leaveRefused([&] { closeByTitleBar(w); }, "the window's close");
    }

    if (untouchedRow)
        startNewRow(w, *grid, how);
    closeByTitleBar(w);
    EXPECT_FALSE(w.isVisible()) << "the window stayed with an untouched new row";
    EXPECT_FALSE(source->editing());
    EXPECT_TRUE(nothingAdded()) << "an untouched new row was written when the window closed";
    EXPECT_EQ(s.clerk.shown().mid(shownBefore).join(u'\n').toStdString(), told.join(u'\n').toStdString());
}

// Clicks a cell as the user does: scrolled into view, on the part of it the grid shows.
void clickCell(ui::Grid& grid, const QModelIndex& cell)
{
    grid.scrollTo(cell);
    const QRect shown = grid.visualRect(cell) & grid.viewport()->rect();
    ASSERT_FALSE(shown.isEmpty()) << "the cell is out of view";
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.center());
    settle();
}

// A record's bytes with those of the fields named blanked out, to compare the rest.
QByteArray apartFrom(const QByteArray& record, const dbf::Layout& layout, const QStringList& fields)
{
    QByteArray rest = record;
    for (const QString& name : fields) {
        const int index = layout.indexOf(name);
        EXPECT_GE(index, 0) << name;
        if (index >= 0)
            rest.replace(layout.field(index).offset, layout.field(index).width, QByteArray(layout.field(index).width, 0));
    }
    return rest;
}

// The records after are those before, byte for byte, but for the fields named of one record.
void expectChangedOnly(const std::map<qint64, QByteArray>& before, std::map<qint64, QByteArray> after, qint64 record,
                       const dbf::Layout& layout, const QStringList& fields)
{
    ASSERT_EQ(after.size(), before.size()) << "a record was added or removed";
    EXPECT_EQ(apartFrom(after.at(record), layout, fields), apartFrom(before.at(record), layout, fields))
        << "another field of record " << record << " changed";
    after.erase(record);
    std::map<qint64, QByteArray> others = before;
    others.erase(record);
    EXPECT_TRUE(after == others) << "a record other than " << record << " changed";
}

// A new row nobody typed into, begun as the user begins it, then a click on the cell of `d.field` in the stored row
// above it, and in the one below it where there is one: the new row is dropped, the cursor stands on the cell clicked,
// in the record clicked, and the key typed next with Enter goes into that field of that record (where the grid takes
// no typing, nowhere: nothing changes and the cursor stays). No other field, no other record changes; nothing is told.
void typeAfterADrop(Session& s, ui::Window& w, ui::Grid& grid, const char* how, const QFileInfo& file,
                    const DropClick& d)
{
    ui::DataSource* source = grid.dataSource();
    ASSERT_TRUE(source && source->active());
    const int column = grid.gridModel()->columnOf(QString::fromLatin1(d.field));
    ASSERT_GT(column, 0) << d.field << " is no column after the first";
    const QString folder = file.absolutePath(), table = file.completeBaseName();
    const dbf::Layout layout = dbf::Scan(folder, table).layout();
    const qsizetype shownBefore = s.clerk.shown().size();
    int clicked = 0;
    for (bool above : {true, false}) {
        SCOPED_TRACE(above ? "a row above the new one" : "a row below the new one");
        ASSERT_GT(grid.model()->rowCount(), 0) << "no stored row to click";
        // The second row stood on, so that one stands above the new row and one below it.
        clickCell(grid, grid.model()->index(std::min(1, grid.model()->rowCount() - 1), 0));
        const std::map<qint64, QByteArray> before = liveRecords(folder, table);
        startNewRow(w, grid, how);
        ASSERT_EQ(source->state(), ui::EditState::Insert);
        const int newRow = source->currentRow();
        const int row = above ? newRow - 1 : newRow + 1;
        if (row < 0 || row >= grid.model()->rowCount()) {
            QTest::keyClick(&grid, Qt::Key_Escape); // no stored row on that side: the new row taken back
            settle();
            continue;
        }
        // The record shown there: below the new row stand the records one row further down.
        const qint64 record = source->cursor()->recordOf(row < newRow ? row : row - 1);
        ASSERT_GT(record, 0);
        clickCell(grid, grid.model()->index(row, column));
        ASSERT_FALSE(source->editing()) << "the new row was kept";
        EXPECT_EQ(source->cursor()->recordOf(source->currentRow()), record) << "another record is current";
        EXPECT_EQ(std::pair(grid.currentIndex().row(), grid.currentIndex().column()),
                  std::pair(source->currentRow(), column))
            << "another cell is current";
        typeOn(QString::fromUtf8(d.typed));
        pressOn(Qt::Key_Return);
        ++clicked;

        EXPECT_FALSE(source->editing());
        const std::map<qint64, QByteArray> after = liveRecords(folder, table);
        if (d.stored) {
            EXPECT_EQ(storedText(folder, table, record, d.field), d.stored) << "the key did not go into the cell clicked";
            expectChangedOnly(before, after, record, layout, {QString::fromLatin1(d.field)});
        } else {
            EXPECT_TRUE(after == before) << "the keys wrote a record";
            EXPECT_EQ(source->cursor()->recordOf(source->currentRow()), record) << "the keys moved the cursor";
            EXPECT_EQ(grid.currentIndex().column(), column) << "the keys moved the cursor";
        }
    }
    EXPECT_GT(clicked, 0) << "no stored row beside the new one";
    EXPECT_EQ(s.clerk.shown().mid(shownBefore), QStringList{});
}

// Opens the window as the user does and works in its grid.
void enterThrough(const GridWindow& g)
{
    Session s(QString::fromLatin1(g.user));
    s.workIn(g.path, QString::fromLatin1(g.window), [&](ui::Window& w) {
        enterCorrectAndRemove(s, g, w);
        const DropClick* d = dropClickOf(g);
        const char* how = newRowBy(g);
        if (d && how && !addsUsersRow(g)) {
            auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(g.grid));
            ASSERT_NE(grid, nullptr);
            typeAfterADrop(s, w, *grid, how, tableOf(s, g, *grid->dataSource()), *d);
        }
        leaveWithoutWriting(s, g, w);
    });
    s.clerk.verifyDone();
}

// The table runs as a few cases of a range of windows each, which run side by side; each makes the demo folder once.
constexpr std::size_t kWindowsPerCase = 10;

class GridEntryTable : public ::testing::TestWithParam<std::size_t> {}; // the first window of the range

TEST_P(GridEntryTable, EveryEditableGridWritesTheRowTypedIntoAndNothingElse)
{
    for (std::size_t i = GetParam(); i < std::min(GetParam() + kWindowsPerCase, std::size(kWindows)); ++i) {
        const GridWindow& g = kWindows[i];
        SCOPED_TRACE(g.what);
        enterThrough(g);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, GridEntryTable, ::testing::Range(std::size_t(0), std::size(kWindows), kWindowsPerCase),
                         [](const auto& info) { return "from_" + testsupport::caseName(kWindows[info.param].what); });

// A button acting on the current record, pressed while a new row nobody typed into stands in the grid: that new row
// is the record the user pointed at, and it holds nothing. It is dropped and the button acts on no record: nothing is
// told, no record is written (nor the one the grid stood on before the new row, where it stands again).
struct ActingButton {
    const char* what;
    const char* user;
    std::vector<const char*> path;   // as in GridWindow; the last step may click the record to act on
    const char* window;
    const char* grid;
    const char* newRow;              // the button starting the new row
    const char* button;              // the button acting on the current record
    // What the user does in the window first (a quarter opened).
    std::function<void(Session&, ui::Window&)> ready = {};
};

const ActingButton kActingButtons[] = {
    {"receipts: \"Копия\"",
     "DEMO",
     {"Button18", "wnd_pos.DBGrid1@-NBAL"},
     "wnd_pos",
     "DBGrid1",
     "DBNavigator1/Insert",
     "Button16"},
    {"receipts: \"-\"", "DEMO", {"Button18", "wnd_pos.DBGrid1@NBAL"}, "wnd_pos", "DBGrid1", "DBNavigator1/Insert",
     "Button5"},
    {"counterparties: \"Копия\"", "DEMO", {"Button28"}, "Wnd_k", "DBGrid1", "Button11", "Button4"},
    {"counterparties: \"В Архив\"", "DEMO", {"Button28"}, "Wnd_k", "DBGrid1", "Button11", "Button3"},
    {"bill register: \"Копия\"", "DEMO2", {"Button22", "wnd_vks.rg1/0"}, "wnd_vks", "DBGrid1", "newButton",
     "copyButton"},
    {"bill register: \"Оформить\"", "DEMO2", {"Button22", "wnd_vks.rg1/0"}, "wnd_vks", "DBGrid1", "newButton",
     "Button11"},
    {"bill register: \"Отмена\"", "DEMO2", {"Button22", "wnd_vks.rg1/0"}, "wnd_vks", "DBGrid1", "newButton",
     "Button14"},
    {"bill register: \"Сумма продажи\"", "DEMO2", {"Button22", "wnd_vks.rg1/0"}, "wnd_vks", "DBGrid1", "newButton",
     "saleButton"},
    {"budget rows: \"SAVE\"", "DEMO", {"Button17"}, "wnd_bud", "DBGrid1", "dbn1/Insert", "Button18"},
    {"priorities: the navigator's post",
     "DEMO",
     {"Button69"},
     "w_pri",
     "DBGrid1",
     "DBNavigator1/Insert",
     "DBNavigator1/Post"},
    {"bills of the act: the act printed", "DEMO", {"Button13"}, "wnd_vek", "DBGrid2", "DBNavigator2/Insert", "BitBtn3"},
    {"plan input: \"Сохранить изменения\"",
     "DEP2",
     {"Button35", "wg_plan.Button1"},
     "wg_inplan",
     "DBGrid1",
     "Button2",
     "Button8",
     [](Session& s, ui::Window& w) {
         chooseItem(w, "cb1", (text::today().month() - 1) / 3);
         s.press(QStringLiteral("wg_inplan.Button10"));
     }},
    {"payee templates of a department: \"ОК\"",
     "DEP2",
     {"Button43", "w_mz.Button15", "w_mz.Button24"},
     "wg_s",
     "DBGrid1",
     "DBNavigator1/Insert",
     "Button1"},
};

void pressActingButton(Session& s, const ActingButton& b, ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(b.grid));
    ASSERT_NE(grid, nullptr);
    Session::turnTo(grid);
    if (b.ready)
        b.ready(s, w);
    ui::DataSource* source = grid->dataSource();
    ASSERT_TRUE(source && source->active() && source->rowCount() > 0);
    const auto [folder, table] = tableFolderAndName(*source);
    const std::map<qint64, QByteArray> before = liveRecords(folder, table);
    const qint64 stoodOn = source->cursor()->recordOf(source->currentRow());
    ASSERT_GT(stoodOn, 0);
    const qsizetype shownBefore = s.clerk.shown().size();

    clickButton(Session::buttonAt(w, QString::fromLatin1(b.newRow)));
    ASSERT_EQ(source->state(), ui::EditState::Insert) << "no new row";
    QAbstractButton* act = Session::buttonAt(w, QString::fromLatin1(b.button));
    ASSERT_NE(act, nullptr) << b.button;
    Session::turnTo(act);
    ASSERT_TRUE(act->isVisible() && act->isEnabled()) << b.button;
    clickButton(act);

    EXPECT_FALSE(source->editing()) << "the new row was kept";
    EXPECT_TRUE(liveRecords(folder, table) == before) << "the button wrote a record";
    EXPECT_EQ(s.clerk.shown().mid(shownBefore), QStringList{});
    ASSERT_GE(source->currentRow(), 0);
    EXPECT_EQ(source->cursor()->recordOf(source->currentRow()), stoodOn) << "the grid left the record it stood on";
}

TEST(GridEntry, AButtonActingOnTheCurrentRecordActsOnNoRecordOverAnUntouchedNewRow)
{
    for (const ActingButton& b : kActingButtons) {
        SCOPED_TRACE(b.what);
        Session s(QString::fromLatin1(b.user));
        s.workIn(b.path, QString::fromLatin1(b.window), [&](ui::Window& w) { pressActingButton(s, b, w); });
        s.clerk.verifyDone();
    }
}

// Windows whose grid takes no typing, beside which "Новый" begins a new row edited in the window's own edits: a click
// on a cell of another row drops the untouched new row and stands on the record clicked; keys typed into the grid,
// which begin another row's value in that column, and Enter change nothing and leave the cursor where it is.
struct NewBesideGrid {
    const char* what;
    const char* user;
    std::vector<const char*> path;
    const char* window;
    const char* grid;
    const char* newRow;
    const char* field;
    const char* typed;
    std::function<void(Session&, ui::Window&)> ready = {};
};

const NewBesideGrid kNewBesideGrids[] = {
    {"bill register", "DEMO2", {"Button22", "wnd_vks.rg1/0"}, "wnd_vks", "DBGrid1", "newButton", "NUMV", "1002"},
    {"users", "DEMO", {"Button10"}, "wnd_padm", "DBGrid1", "Button2", "FIO", "К"},
    {"plan input",
     "DEP2",
     {"Button35", "wg_plan.Button1"},
     "wg_inplan",
     "DBGrid1",
     "Button2",
     "NMBAL",
     "П",
     [](Session& s, ui::Window& w) {
         chooseItem(w, "cb1", (text::today().month() - 1) / 3);
         s.press(QStringLiteral("wg_inplan.Button10"));
     }},
};

TEST(GridEntry, KeysTypedIntoAGridTakingNoTypingAfterANewRowIsDroppedChangeNothing)
{
    for (const NewBesideGrid& n : kNewBesideGrids) {
        SCOPED_TRACE(n.what);
        Session s(QString::fromLatin1(n.user));
        s.workIn(n.path, QString::fromLatin1(n.window), [&](ui::Window& w) {
            if (n.ready)
                n.ready(s, w);
            auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(n.grid));
            ASSERT_NE(grid, nullptr);
            Session::turnTo(grid);
            typeAfterADrop(s, w, *grid, n.newRow, QFileInfo(tableShown(*grid->dataSource())),
                           {n.what, n.field, n.typed, nullptr});
        });
        s.clerk.verifyDone();
    }
}

// The requests grid takes no typing: keys typed on the amount of the last request, the first of which begins the
// first request's amount, move nothing; the payee then picked ("Получатель", a counterparty double-clicked in the book)
// goes into the request clicked, and no other request changes.
TEST(GridEntry, APayeePickedAfterKeysTypedOnTheRequestsGridGoesIntoTheRequestClicked)
{
    Session s(QStringLiteral("DEMO"));
    s.workIn({"Button2"}, QStringLiteral("wnd_z"), [&](ui::Window& w) {
        auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid2"));
        ASSERT_NE(grid, nullptr);
        ui::DataSource* source = grid->dataSource();
        ASSERT_TRUE(source && source->active() && source->rowCount() > 1);
        const auto [folder, table] = tableFolderAndName(*source);
        const std::map<qint64, QByteArray> before = liveRecords(folder, table);
        const int row = source->rowCount() - 1;
        const int amount = grid->gridModel()->columnOf(QStringLiteral("SUMZ"));
        ASSERT_GT(amount, 0);
        ASSERT_TRUE(grid->model()->index(0, amount).data().toString().startsWith(u'1'));
        clickCell(*grid, grid->model()->index(row, amount));
        const qint64 clicked = source->cursor()->recordOf(row);
        ASSERT_EQ(source->currentRow(), row);
        typeOn(QStringLiteral("12abc"));
        EXPECT_EQ(source->currentRow(), row) << "the keys moved the cursor";
        EXPECT_EQ(std::pair(grid->currentIndex().row(), grid->currentIndex().column()), std::pair(row, amount));
        EXPECT_FALSE(source->editing());
        EXPECT_TRUE(liveRecords(folder, table) == before) << "the keys wrote a request";

        // The request's fields the pick fills, each from its field of the counterparty; the user who chose it too.
        const QString payee = QStringLiteral("ИТ-СЕРВИС");
        const std::pair<const char*, const char*> fromCounterparty[] = {
            {"NMPOL", "NMPOL"},   {"INNPOL", "INNPOL"},   {"KPPL", "R2"}, {"ACCPOL", "ACCPOL"},
            {"BNKPOL", "BNKPOL"}, {"BICBPOL", "BICBPOL"}, {"KABP", "KABP"}};
        QStringList picked{QStringLiteral("FIOKV")};
        std::vector<std::string> payeeValues;
        dbf::Table counterparties = dbf::Table::open(s.folder() + QStringLiteral("/db"), QStringLiteral("kl"));
        for (counterparties.first(); !counterparties.eof(); counterparties.next())
            if (counterparties.field("COMMENT").asString().trimmed() == payee)
                break;
        ASSERT_FALSE(counterparties.eof()) << "no counterparty " << payee.toStdString();
        for (const auto& [field, from] : fromCounterparty) {
            picked << QString::fromLatin1(field);
            payeeValues.push_back(counterparties.field(from).asString().trimmed().toStdString());
        }
        ASSERT_NE(storedText(folder, table, clicked, "INNPOL"), payeeValues[1]) << "the request has that payee already";

        s.press(QStringLiteral("wnd_z.payeeButton"));
        ui::Window* book = s.ws().window(QStringLiteral("Wnd_k"));
        ASSERT_TRUE(book && book->isVisible());
        QApplication::setActiveWindow(book); // the book stands in front while the clerk picks in it
        s.press(QStringLiteral("Wnd_k.DBGrid1@@COMMENT=") + payee);
        EXPECT_FALSE(book->isVisible()) << "the book stayed after its pick";

        EXPECT_FALSE(source->editing());
        for (size_t i = 0; i < std::size(fromCounterparty); ++i)
            EXPECT_EQ(storedText(folder, table, clicked, fromCounterparty[i].first), payeeValues[i])
                << fromCounterparty[i].first;
        expectChangedOnly(before, liveRecords(folder, table), clicked, dbf::Scan(folder, table).layout(), picked);
    });
    EXPECT_EQ(s.clerk.shown(), QStringList{});
    s.clerk.verifyDone();
}

// The same button on a new row the user typed into: the row is stored first and the button acts on it. The
// counterparties' "Копия": the typed counterparty and its copy are added, nothing else is written.
TEST(GridEntry, AButtonActingOnTheCurrentRecordStoresATypedNewRowAndActsOnIt)
{
    Session s(QStringLiteral("DEMO"));
    s.workIn({"Button28"}, QStringLiteral("Wnd_k"), [&](ui::Window& w) {
        auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        ui::DataSource* source = grid->dataSource();
        ASSERT_TRUE(source && source->active());
        const auto [folder, table] = tableFolderAndName(*source);
        const std::map<qint64, QByteArray> before = liveRecords(folder, table);
        clickButton(Session::buttonAt(w, QStringLiteral("Button11")));
        typeInto(*grid, QStringLiteral("COMMENT"), QStringLiteral("НОВЫЙ"));
        clickButton(Session::buttonAt(w, QStringLiteral("Button4")));

        EXPECT_FALSE(source->editing());
        std::map<qint64, QByteArray> after = liveRecords(folder, table);
        ASSERT_EQ(after.size(), before.size() + 2) << "not the typed row and its copy";
        const qint64 copy = after.rbegin()->first, typed = std::prev(after.end(), 2)->first;
        EXPECT_EQ(storedText(folder, table, typed, "COMMENT"), "НОВЫЙ");
        EXPECT_EQ(storedText(folder, table, copy, "COMMENT"), "НОВЫЙ (КОПИЯ)");
        after.erase(copy);
        after.erase(typed);
        EXPECT_TRUE(after == before) << "another record was written";
    });
    EXPECT_EQ(s.clerk.shown(), QStringList{});
    s.clerk.verifyDone();
}

// A button computing over the rows, pressed while a new row typed into stands in the grid: the row is stored first and
// computed with the others. "0 доф" of the budget rows: the quarter's plan SO is 0 in every row, the new one included.
TEST(GridEntry, AButtonComputingOverTheRowsTakesTheTypedNewRowIn)
{
    Session s(QStringLiteral("DEMO2")); // outside the central mode, where the classic view is edited
    s.workIn({"Button17"}, QStringLiteral("wnd_bud"), [&](ui::Window& w) {
        auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        ui::DataSource* source = grid->dataSource();
        ASSERT_TRUE(source && source->active() && source->rowCount() > 0);
        const auto [folder, table] = tableFolderAndName(*source);
        // A plan in a stored row as well, typed and stored with Enter.
        typeInto(*grid, QStringLiteral("SO"), QStringLiteral("7"));
        QTest::keyClick(grid->openEditor(), Qt::Key_Return);
        settle();
        ASSERT_FALSE(source->editing());
        const std::map<qint64, QByteArray> before = liveRecords(folder, table);
        dbf::Table t = dbf::Table::open(folder, table);
        const auto planned = [&t](qint64 rec) {
            t.go(rec);
            return t.field("SO").asDouble() != 0;
        };
        ASSERT_TRUE(std::ranges::any_of(before, [&](const auto& r) { return planned(r.first); }))
            << "no row has a plan to clear";
        QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("Panel1")), Qt::LeftButton); // shows "0 доф"
        settle();
        clickButton(Session::buttonAt(w, QStringLiteral("dbn1/Insert")));
        typeInto(*grid, QStringLiteral("TPB"), QStringLiteral("1-99-99-99-99-99-99-99-99"));
        typeInto(*grid, QStringLiteral("SO"), QStringLiteral("5"));
        clickButton(Session::buttonAt(w, QStringLiteral("Button42")));

        EXPECT_FALSE(source->editing());
        const std::map<qint64, QByteArray> after = liveRecords(folder, table);
        ASSERT_EQ(after.size(), before.size() + 1) << "the typed row was not stored once";
        EXPECT_EQ(storedText(folder, table, after.rbegin()->first, "TPB"), "19999999999999999");
        t = dbf::Table::open(folder, table);
        for (const auto& [rec, bytes] : after)
            EXPECT_FALSE(planned(rec)) << "record " << rec << " keeps its plan";
    });
    EXPECT_EQ(s.clerk.shown(), QStringList{});
    s.clerk.verifyDone();
}

// A button adding the row of the week the user typed beside the grid (the period books, the schedule's row of a
// week and centre), and each way of leaving that row: the week is stored once, and the week offered next is the one
// after it.
struct WeekAdding {
    const char* what;
    const char* user;
    std::vector<const char*> path;
    const char* window;
    const char* grid;
    const char* table;       // relative to the working folder
    const char* weekEdit;
    const char* add;
    const char* closeBook;   // the button closing the book, where the book is a panel of the window
    const char* exit;
    bool frameCloses;        // the window has a close button on its frame
    std::function<void(ui::Window&)> ready = {};
};

const WeekAdding kWeekAdding[] = {
    {"period book", "DEMO", {"Button47", "w_gp.Button6"}, "w_gp", "DBGrid2", "db/gppn", "Edit2", "Button8", "Button6",
     "Button7", true},
    {"schedule row",
     "DEMO",
     {"Button47"},
     "w_gp",
     "DBGrid1",
     "db/gp",
     "Edit1",
     "Button1",
     nullptr,
     "Button7",
     true,
     [](ui::Window& w) { chooseItem(w, "cb1", 1); }},
    {"holding period book", "DEMO2", {"Button57", "w_gpx.Button1"}, "w_epp", "DBGrid1", "inplan/gppn", "Edit1",
     "Button1", nullptr, "Button2", false},
};

enum class Leaving { AnotherRow, NavigatorPost, BookClosed, ExitButton, FrameClose, SecondAdd };

const std::pair<Leaving, const char*> kLeavings[] = {
    {Leaving::AnotherRow, "a click on another row"},  {Leaving::NavigatorPost, "the navigator's post"},
    {Leaving::BookClosed, "the book closed"},         {Leaving::ExitButton, "the window's exit button"},
    {Leaving::FrameClose, "the window's frame close"}, {Leaving::SecondAdd, "the next week added"},
};

void addWeekAndLeave(Session& s, const WeekAdding& a, Leaving leaving, ui::Window& w)
{
    auto* grid = w.findChild<ui::Grid*>(QString::fromLatin1(a.grid));
    ASSERT_NE(grid, nullptr);
    ui::DataSource* source = grid->dataSource();
    ASSERT_TRUE(source && source->active() && source->rowCount() > 0);
    if (a.ready)
        a.ready(w);
    typeLine(w, a.weekEdit, "2031011");
    const QString folder = s.folder() + u'/' + QString::fromLatin1(a.table).section(u'/', 0, 0);
    const QString table = QString::fromLatin1(a.table).section(u'/', 1);
    const std::map<qint64, QByteArray> before = liveRecords(folder, table);
    QAbstractButton* add = Session::buttonAt(w, QString::fromLatin1(a.add));
    clickButton(add);
    ASSERT_EQ(source->state(), ui::EditState::Insert) << "no row added";

    const auto press = [&](const char* button) { clickButton(Session::buttonAt(w, QString::fromLatin1(button))); };
    QStringList weeks{QStringLiteral("2031011")};
    switch (leaving) {
    case Leaving::AnotherRow: {
        const QModelIndex cell = grid->model()->index(source->currentRow() == 0 ? 1 : 0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        settle();
        break;
    }
    case Leaving::NavigatorPost:
        QTest::mouseClick(navigatorOf(w, *grid)->button(ui::Navigator::Post), Qt::LeftButton);
        settle();
        break;
    case Leaving::BookClosed:
        press(a.closeBook);
        break;
    case Leaving::ExitButton:
        press(a.exit);
        EXPECT_FALSE(w.isVisible());
        break;
    case Leaving::FrameClose:
        closeByTitleBar(w);
        EXPECT_FALSE(w.isVisible());
        break;
    case Leaving::SecondAdd:
        clickButton(add);
        QTest::mouseClick(navigatorOf(w, *grid)->button(ui::Navigator::Post), Qt::LeftButton);
        settle();
        weeks << QStringLiteral("2031012");
        break;
    }
    EXPECT_FALSE(source->editing());

    std::map<qint64, QByteArray> after = liveRecords(folder, table);
    ASSERT_EQ(after.size(), before.size() + size_t(weeks.size())) << "the weeks were not stored once each";
    QStringList stored;
    for (auto it = after.rbegin(); it != after.rend() && stored.size() < weeks.size(); ++it)
        stored.prepend(QString::fromStdString(storedText(folder, table, it->first, "PN")));
    EXPECT_EQ(stored, weeks);
    for (int i = 0; i < weeks.size(); ++i)
        after.erase(after.rbegin()->first);
    EXPECT_TRUE(after == before) << "another record changed";
    // The week offered next, in the book opened again where it was closed.
    if (leaving == Leaving::BookClosed)
        press(a.closeBook);
    const QString next = weeks.size() == 1 ? QStringLiteral("2031012") : QStringLiteral("2031013");
    EXPECT_EQ(w.findChild<QLineEdit*>(QString::fromLatin1(a.weekEdit))->text(), next);
}

TEST(GridEntry, AWeekAButtonAddsIsStoredOnceHoweverItIsLeft)
{
    for (const WeekAdding& a : kWeekAdding)
        for (const auto& [leaving, way] : kLeavings) {
            if ((leaving == Leaving::BookClosed && !a.closeBook) || (leaving == Leaving::FrameClose && !a.frameCloses))
                continue;
            SCOPED_TRACE(a.what);
            SCOPED_TRACE(way);
            Session s(QString::fromLatin1(a.user));
            s.workIn(a.path, QString::fromLatin1(a.window),
                     [&](ui::Window& w) { addWeekAndLeave(s, a, leaving, w); });
            s.clerk.verifyDone();
            EXPECT_TRUE(s.clerk.shown().isEmpty()) << s.clerk.shown().join(u'\n').toStdString();
        }
}

// "SAVE" of the receipts budget's central view stands for a row unstored: enabled by "+", disabled again however the
// untouched new row is left (it is dropped), and after a value typed into a row is stored.
struct LeavingANewBudgetRow {
    const char* what;
    std::function<void(ui::Grid&)> leave;
};

const LeavingANewBudgetRow kLeavingANewBudgetRow[] = {
    {"a click on another row",
     [](ui::Grid& g) {
         const QModelIndex other = g.model()->index(g.dataSource()->currentRow() == 0 ? 1 : 0, 0);
         QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(other).center());
         settle();
     }},
    {"Up",
     [](ui::Grid& g) {
         QTest::keyClick(&g, Qt::Key_Up);
         settle();
     }},
    {"Esc",
     [](ui::Grid& g) {
         QTest::keyClick(&g, Qt::Key_Escape);
         settle();
     }},
};

TEST(GridEntry, TheBudgetsSaveStandsForARowUnstoredOnly)
{
    for (const LeavingANewBudgetRow& c : kLeavingANewBudgetRow) {
        SCOPED_TRACE(c.what);
        Session s(QStringLiteral("DEMO"));
        s.workIn({"Button19"}, QStringLiteral("wnd_bud"), [&](ui::Window& w) {
            auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
            ASSERT_NE(grid, nullptr);
            QAbstractButton* save = Session::buttonAt(w, QStringLiteral("Button18"));
            ASSERT_NE(save, nullptr);
            const auto [folder, table] = tableFolderAndName(*grid->dataSource());
            const auto before = liveRecords(folder, table);
            EXPECT_FALSE(save->isEnabled()) << "shown";
            s.press(QStringLiteral("wnd_bud.dbn1/Last")); // a row above the new one, for Up
            s.press(QStringLiteral("wnd_bud.dbn1/Insert"));
            EXPECT_TRUE(save->isEnabled()) << "a new row begun";
            c.leave(*grid);
            EXPECT_FALSE(grid->dataSource()->editing());
            EXPECT_FALSE(save->isEnabled()) << "the new row dropped";
            EXPECT_TRUE(liveRecords(folder, table) == before) << "a row was stored";

            // A name typed into a row enables it; Enter stores the row and disables it.
            typeInto(*grid, QStringLiteral("NMB"), QStringLiteral("Выручка"));
            EXPECT_TRUE(save->isEnabled()) << "a row edited";
            pressOn(Qt::Key_Return);
            EXPECT_FALSE(grid->dataSource()->editing());
            EXPECT_FALSE(save->isEnabled()) << "the row stored";
        });
        s.clerk.verifyDone();
    }
}

} // namespace gridentry
