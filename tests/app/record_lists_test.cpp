// Lists that stand beside a field of the current record, window by window, over a folder whose records hold an
// item of each list, blanks, and values no list has: every move and refresh shows the stored item or nothing
// (or the stored text, in a list that takes typing), and saving what nobody touched leaves the table byte for byte
// as it was. Fields given a display format or an edit mask show through it in their edits and columns.
#include "budget_reports/tw_osvayn.h"
#include "contracts/tw_gp.h"
#include "contracts/twnd_dgv.h"
#include "new_workstation.h"
#include "orders/twnd_nal.h"
#include "orders/twnd_rpp.h"
#include "platform/text/codepage.h"
#include "requests/twnd_z.h"
#include "securities/bill_register.h"
#include "securities/paper_register.h"
#include "securities/tw_f_s.h"
#include "securities/tw_f_v.h"
#include "securities/twnd_vks.h"
#include "statements/twnd_fc.h"
#include "statements/twnd_pos.h"
#include "tables/branch_layouts.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/radio_group.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A list, the field it stands beside, a value it lists with the text it shows for it, and a value it does not list.
// A blank shows nothing, or `blankShown` where the window's rule gives a blank one of the items; a list that takes
// typing shows an unlisted value as it is stored.
struct ListedField {
    const char* list;
    const char* field;
    QString listed;
    QString shown;
    QString unlisted;
    QString blankShown = {};
    bool typed = false;
};

struct WindowCase {
    const char* window;
    const char* table; // in the database folder
    std::function<ui::DataSource*(ui::Window&)> source;
    // Field values every record holds besides the lists' own, so that the window lists it.
    std::vector<std::pair<const char*, QVariant>> common;
    std::vector<ListedField> lists;
    std::function<void(ui::Workstation&)> prepare; // modes and the rows the lists are filled from
    std::function<void(ui::Workstation&)> open;    // as the user opens it
};

// The classifier rows every window with budget dimension lists fills them from.
void addClassifiers(ui::Workstation& ws)
{
    const QString db = ws.state.db_path;
    const QString spr = QDir(db).filePath(tables::dictionaryFolderName(text::today().year()));
    const auto add = [](const QString& folder, const QString& table, const char* code, const char* codeValue,
                        const char* name, const char* nameValue) {
        dbf::Table t = dbf::Table::open(folder, table);
        t.append();
        t.field(QString::fromLatin1(code)).set(QVariant(QString::fromUtf8(codeValue)));
        t.field(QString::fromLatin1(name)).set(QString::fromUtf8(nameValue));
        t.post();
    };
    add(spr, tables::centresDictionary, "ZFO", "0101", "ZFON", "Аппарат");
    add(spr, tables::centresDictionary, "ZFO", "0102", "ZFON", "Казначейство");
    add(spr, tables::projectsDictionary, "PROEKT", "П1", "PROEKTN", "Реконструкция");
    add(spr, tables::activityKindsDictionary, "VIDDT", "1", "VIDDTN", "Операционная");
    add(db, QStringLiteral("bizp"), "NUM", "0101", "NAME", "Управление");
    add(db, QStringLiteral("koracc"), "ACC", "40702810000000000001", "NAME", "Банк");
}

// The dimension lists of the central company mode: ЦФО, project, kind of activity, business unit.
std::vector<ListedField> dimensions(const char* cfo, const char* project, const char* kind, const char* unit)
{
    return {{cfo, "ZFO", "0102", "0102/Казначейство", "9999"},
            {project, "PROEKT", "П1", "П1/Реконструкция", "П9"},
            {kind, "VIDDT", "1", "01/Операционная", "7"},
            {unit, "VAYN", "0101", "0101/Управление", "0999"}};
}

void writeFile(const QString& path, const QString& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text::encode(lines));
}

const std::vector<WindowCase>& windowCases()
{
    static const std::vector<WindowCase> cases = {
        {"wnd_nal",
         "nalog",
         [](ui::Window& w) { return static_cast<Twnd_nal&>(w).Tabsb; },
         {{"TP", "0"}, {"COMMENT", "Налог"}},
         {{"ComboBox1", "P106", "ЗД", "ЗД", "ХХ"},
          {"ComboBox2", "P1071", "КВ", "КВ", "ХХ"},
          {"ComboBox3", "P1072", "03", "03", "13"},
          {"ComboBox4", "P1073", "2026", "2026", "2014"},
          {"ComboBox5", "P110", "ПЕ", "ПЕ", "ЯЯ"}},
         {},
         [](ui::Workstation& ws) { ws.window(u"wnd_nal")->show(); }},
        {"wnd_pos",
         "docp",
         [](ui::Window& w) { return static_cast<Twnd_pos&>(w).Tabpos; },
         {{"NP", "15"}, {"SUMZ", 823800.5}, {"VALZ", "RUR"}, {"KURS", "1"}},
         dimensions("cb1", "cb2", "cb3", "cb4"),
         [](ui::Workstation& ws) {
             ws.state.dorn_mode = true;
             ws.state.pos_archive = false;
             addClassifiers(ws);
         },
         [](ui::Workstation& ws) { ws.window(u"wnd_pos")->show(); }},
        {"wnd_z",
         "docz",
         [](ui::Window& w) { return static_cast<Twnd_z&>(w).DataSource1; },
         {{"N", "7/26"}, {"KVIT", ""}, {"Z", "1"}, {"SUMZ", 1500.0}, {"VALZ", "RUR"}},
         dimensions("ccb2", "ccb3", "ccb4", "ccb1"),
         [](ui::Workstation& ws) {
             ws.state.dorn_mode = true;
             addClassifiers(ws);
             ws.wnd_main->layoutPages(rights({1, 21}));
         },
         [](ui::Workstation& ws) { ws.wnd_main->button(u"Button2")->click(); }},
        {"W_osvayn",
         "vayn",
         [](ui::Window& w) { return static_cast<TW_osvayn&>(w).Tpk; },
         {{"NAME", "Остаток на счетах"}},
         {{"cb1", "ZFO", "0102", "0102/Казначейство", "9999"},
          {"cb2", "MVZ", "0101", "0101/Управление", "0999"},
          {"cb3", "VIDDT", "1", "01/Операционная", "7"},
          {"cb4", "PROEKT", "П1", "П1/Реконструкция", "П9"},
          {"cba", "ACC", "40702810000000000001", "40702810000000000001/Банк", "40702810000000000009"}},
         [](ui::Workstation& ws) {
             addClassifiers(ws);
             if (!dbf::Table::exists(ws.state.db_path, QStringLiteral("vayn")))
                 tables::createTable(ws.state.db_path, QStringLiteral("vayn"), tables::indicatorBalances);
         },
         [](ui::Workstation& ws) { ws.window(u"W_osvayn")->show(); }},
        {"w_f_v",
         "vek_f",
         [](ui::Window& w) { return static_cast<Tw_f_v&>(w).DataSource1; },
         {{"T", "0"}, {"SN", "АА 1"}},
         {{"cb1", "TP", "др.эмитента", "др.эмитента", "чужой"},
          {"cb2", "VV", "дисконтный", "дисконтный", "простой"},
          {"cb3", "UP", securities::maturityConditions().constFirst(), securities::maturityConditions().constFirst(),
           "когда-нибудь"},
          {"cb4", "IDN", "покупка", "покупка", "обмен"}},
         [](ui::Workstation& ws) {
             writeFile(QDir(ws.state.db_path).filePath(QStringLiteral("vks_s.txt")), "покупка\r\nпродажа\r\n");
         },
         [](ui::Workstation& ws) { ws.window(u"w_f_v")->show(); }},
        {"w_f_s",
         "vek_s",
         [](ui::Window& w) { return static_cast<Tw_f_s&>(w).DataSource1; },
         {{"T", "0"}, {"NM", "Банк"}},
         {{"cb3", "TP", "продажа", "продажа", "обмен"}},
         [](ui::Workstation& ws) {
             writeFile(QDir(ws.state.db_path).filePath(QStringLiteral("vks_s.txt")), "покупка\r\nпродажа\r\n");
         },
         [](ui::Workstation& ws) { ws.window(u"w_f_s")->show(); }},
        // The paper's codes are the positions of their items.
        {"wnd_vks",
         "vek1",
         [](ui::Window& w) { return static_cast<Twnd_vks&>(w).Qvv; },
         {{"TP", 0}, {"STAT", 0}},
         {{"cb1", "VID", "1", securities::paperKindItems()[1], "40"},
          {"cb2", "SPCOM", "3", securities::paperTermItems()[3], "40"},
          {"cb10", "VD", "1", securities::paperFormItems()[1], "40"},
          {"cb3", "MST", "2", securities::paperLocationItems()[2], "40"}},
         [](ui::Workstation& ws) { ws.state.bills_access = 4; },
         [](ui::Workstation& ws) {
             auto& w = static_cast<Twnd_vks&>(*ws.window(u"wnd_vks"));
             w.show();
             w.rg1->setItemIndex(0);
         }},
        {"wnd_dgv",
         "dgvr",
         [](ui::Window& w) { return static_cast<Twnd_dgv&>(w).Tdg; },
         {{"COD", 101.0}, {"NDOG", "12-Д"}},
         // A blank currency is the first of the list.
         {{"cb1", "VAL", "1", "USD", "7", "RUR"}},
         [](ui::Workstation& ws) {
             dbf::Table currencies = dbf::Table::open(ws.state.db_path, QStringLiteral("VAL"));
             for (const auto& [code, number] : {std::pair{"RUR", 0}, {"USD", 1}}) {
                 currencies.append();
                 currencies.field(QStringLiteral("VAL")).set(code);
                 currencies.field(QStringLiteral("ID")).set(number);
                 currencies.post();
             }
         },
         [](ui::Workstation& ws) { ws.window(u"wnd_dgv")->show(); }},
        {"wnd_rpp",
         "doc",
         [](ui::Window& w) { return static_cast<Twnd_rpp&>(w).Tabp; },
         {{"KVIT", "O"}, {"VAL", "RUR"}, {"N", "7/26"}, {"SUM", 1500.0}},
         {{"cbst", "P101", "02", "02", "05"},
          {"cb106", "P106", "ТП", "ТП", "ХХ"},
          {"cb1071", "P1071", "КВ", "КВ", "Я1", {}, true},
          {"cb1072", "P1072", "03", "03", "13", {}, true},
          {"cb1073", "P1073", "2017", "2017", "2031", {}, true},
          {"cb110", "P110", "ПЕ", "ПЕ", "ЯЯ"},
          {"cb1", "VPL", "ПОЧТОЙ", "ПОЧТОЙ", "КУРЬЕРОМ"}},
         [](ui::Workstation& ws) {
             ws.wnd_main->layoutPages(rights({4, 21}));
         },
         [](ui::Workstation& ws) { ws.wnd_main->button(u"Button4")->click(); }},
    };
    return cases;
}

enum class Held { Listed, Blank, Unlisted };

QByteArray bytesOf(const QString& folder, const QString& table)
{
    QFile f(dbf::Table::resolve(folder, table));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RecordLists, EachListShowsTheStoredValueOrNothingAndShowingWritesNothing)
{
    const text::ScopedClock clock(QDate(2026, 3, 16));
    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.window);
        NewWorkstation station;
        ui::Workstation& ws = *station.ws;
        if (c.prepare)
            c.prepare(ws);
        const QString db = ws.state.db_path;
        {
            dbf::Table t = dbf::Table::open(db, QString::fromLatin1(c.table));
            for (const Held held : {Held::Listed, Held::Blank, Held::Unlisted}) {
                t.append();
                for (const auto& [field, value] : c.common)
                    t.field(QString::fromLatin1(field)).set(value);
                for (const ListedField& l : c.lists)
                    if (held != Held::Blank)
                        t.field(QString::fromLatin1(l.field)).set(held == Held::Listed ? l.listed : l.unlisted);
                t.post();
            }
        }
        const QByteArray before = bytesOf(db, QString::fromLatin1(c.table));
        c.open(ws);
        ui::Window* window = ws.window(QString::fromLatin1(c.window));
        ASSERT_TRUE(window && window->isVisible());
        ui::DataSource& records = *c.source(*window);
        ASSERT_EQ(records.rowCount(), 3);
        const auto check = [&](int row) {
            const QString first = records.value(QString::fromLatin1(c.lists.front().field)).toString().trimmed();
            const Held held = first.isEmpty()                   ? Held::Blank
                              : first == c.lists.front().listed ? Held::Listed
                                                                : Held::Unlisted;
            for (const ListedField& l : c.lists) {
                const auto* box = window->findChild<QComboBox*>(QString::fromLatin1(l.list));
                ASSERT_NE(box, nullptr) << l.list;
                const QString expected = held == Held::Listed  ? l.shown
                                         : held == Held::Blank ? l.blankShown
                                         : l.typed             ? l.unlisted
                                                               : QString();
                EXPECT_EQ(box->currentText(), expected) << l.list << " row " << row;
                if (!l.typed) {
                    EXPECT_EQ(box->currentIndex() >= 0, !expected.isEmpty()) << l.list << " row " << row;
                }
            }
        };
        for (int row = 0; row < records.rowCount(); ++row) {
            records.moveTo(row);
            check(row);
        }
        records.first();
        records.refresh();
        check(records.currentRow());
        // Saving what nobody touched, and leaving the window, writes nothing.
        records.post();
        window->hide();
        EXPECT_EQ(bytesOf(db, QString::fromLatin1(c.table)), before);
        station.dialogs.verifyDone();
    }
}

// The tax period's year list keeps its years and goes on to the year after today's.
TEST(RecordLists, TaxPeriodYearsReachTheNextYear)
{
    const text::ScopedClock clock(QDate(2026, 12, 31));
    NewWorkstation station;
    auto& nal = static_cast<Twnd_nal&>(*station.ws->window(u"wnd_nal"));
    nal.show();
    ASSERT_EQ(nal.ComboBox4->count(), 13);
    EXPECT_EQ(nal.ComboBox4->itemText(0), "2015");
    EXPECT_EQ(nal.ComboBox4->itemText(4), "2019");
    EXPECT_EQ(nal.ComboBox4->itemText(12), "2027");
    nal.hide();
}

// Lists that stand beside an edit of the window (a choice writes its code there): whatever the edit comes to hold,
// typed, picked or left blank, and after the lists are filled again, the list shows the item of that code or nothing
// (or the code itself, in a list that takes typing). Here `field` names the edit.
TEST(RecordLists, ListsBesideAnEditShowItsCodeOrNothing)
{
    const struct {
        const char* window;
        std::vector<ListedField> lists;
        std::function<void(ui::Workstation&)> prepare;
        std::function<void(ui::Window&)> fill; // as the user fills the lists, the first time and again
    } cases[] = {
        {"wnd_kv",
         {{"ccb1", "Edit14", "0101", "0101/Управление", "0999"},
          {"ccb2", "Edit15", "0102", "0102/Казначейство", "9999"},
          {"ccb3", "Edit16", "П1", "П1/Реконструкция", "П9"},
          {"ccb4", "Edit17", "1", "01/Операционная", "7"}},
         [](ui::Workstation& ws) {
             ws.state.dorn_mode = true;
             addClassifiers(ws);
         },
         [](ui::Window& w) {
             w.hide();
             w.show();
         }},
        // A blank project, kind or ЦФО takes the first item when the lists are filled; the article list takes typing.
        {"wnd_fccc",
         {{"cb1", "Edit1", "10100000000000001", "10100000000000001/Аренда", "10100000000000009", {}, true},
          {"cb2", "Edit2", "П1", "П1/Реконструкция", "П9"},
          {"cb3", "Edit3", "01", "01/Операционная", "07"},
          {"cb4", "Edit4", "0101", "0101/Аппарат", "9999"}},
         [](ui::Workstation& ws) {
             addClassifiers(ws);
             const QString db = ws.state.db_path;
             tables::createTable(db, QStringLiteral("b20123"), tables::budgetRow);
             dbf::Table articles = dbf::Table::open(db, QStringLiteral("b20123"));
             for (const char* code : {"10200000000000002", "10100000000000001"}) {
                 articles.append();
                 articles.field(QStringLiteral("t")).set(0);
                 articles.field(QStringLiteral("TPB")).set(QString::fromLatin1(code));
                 articles.field(QStringLiteral("NMB")).set(QStringLiteral("Аренда"));
                 articles.post();
             }
         },
         [](ui::Window& w) {
             w.show();
             static_cast<Twnd_fccc&>(w).Button3->click();
         }},
    };
    const text::ScopedClock clock(QDate(2026, 3, 16));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        NewWorkstation station;
        ui::Workstation& ws = *station.ws;
        c.prepare(ws);
        ui::Window* window = ws.window(QString::fromLatin1(c.window));
        ASSERT_NE(window, nullptr);
        c.fill(*window);
        const auto check = [&](const char* when) {
            for (const ListedField& l : c.lists) {
                const auto* box = window->findChild<QComboBox*>(QString::fromLatin1(l.list));
                const auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(l.field));
                ASSERT_TRUE(box && edit) << l.list;
                ASSERT_GT(box->count(), 0) << l.list;
                const QString held = edit->text();
                ASSERT_TRUE(held.isEmpty() || held == l.listed || held == l.unlisted) << l.list << " " << held;
                const QString expected = held == l.listed ? l.shown : l.typed ? held : QString();
                EXPECT_EQ(box->currentText(), expected) << l.list << " " << when << " " << held;
                EXPECT_EQ(box->currentIndex() >= 0, held == l.listed) << l.list << " " << when << " " << held;
            }
        };
        for (const Held held : {Held::Listed, Held::Unlisted, Held::Blank}) {
            for (const ListedField& l : c.lists)
                window->findChild<QLineEdit*>(QString::fromLatin1(l.field))
                    ->setText(held == Held::Listed  ? l.listed
                              : held == Held::Blank ? QString()
                                                    : l.unlisted);
            check("set");
            c.fill(*window);
            check("filled again");
        }
        window->hide();
        station.dialogs.verifyDone();
    }
}

// Fields to which their window gives a display format or an edit mask, as the edit and the grid column show them
// and as they are shown to be typed over.
TEST(RecordLists, FormattedFieldsShowThroughTheirFormats)
{
    NewWorkstation station;
    ui::Workstation& ws = *station.ws;
    const QString db = ws.state.db_path;
    {
        dbf::Table contracts = dbf::Table::open(db, QStringLiteral("dgvr"));
        contracts.append();
        contracts.field(QStringLiteral("COD")).set(101.0);
        contracts.post();
        dbf::Table receipts = dbf::Table::open(db, QStringLiteral("docp"));
        receipts.append();
        receipts.field(QStringLiteral("SUMZ")).set(823800.5);
        receipts.post();
        dbf::Table schedule = dbf::Table::open(db, QStringLiteral("gp"));
        schedule.append();
        schedule.field(QStringLiteral("PN")).set(QStringLiteral("2026101"));
        schedule.field(QStringLiteral("SP")).set(1500.4);
        schedule.post();
    }
    const struct {
        const char* window;
        const char* grid;
        const char* field;
        QString shown, edited;
        const char* edit; // a bound edit of the field, when the window has one
    } cases[] = {
        {"wnd_dgv", "DBGrid1", "COD", "00101", "101", "DBEdit1"},
        {"wnd_pos", "DBGrid1", "SUMZ", "823\u00a0800,50", "823800,50", "DBSUMZ"},
        {"w_gp", "DBGrid1", "PN", "2026-10-1", "2026-10-1", nullptr},
        {"w_gp", "DBGrid1", "SP", "1\u00a0500", "1500", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ui::Window* window = ws.window(QString::fromLatin1(c.window));
        window->show();
        auto* grid = window->findChild<ui::Grid*>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(grid->gridModel()->rowCount(), 1);
        const QModelIndex cell = grid->model()->index(0, grid->gridModel()->columnOf(QString::fromLatin1(c.field)));
        EXPECT_EQ(cell.data().toString(), c.shown);
        EXPECT_EQ(cell.data(Qt::EditRole).toString(), c.edited);
        if (c.edit) {
            EXPECT_EQ(window->findChild<QLineEdit*>(QString::fromLatin1(c.edit))->text(), c.shown);
        }
        window->hide();
    }
}

} // namespace
