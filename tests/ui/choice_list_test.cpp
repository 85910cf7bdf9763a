// Lists beside a field of the current record and fields declared with their formats: a list shows the stored
// value or nothing on every move, refill and reopening, only the user's choice writes, and bound edits and grid
// columns show and take values through the field's patterns and mask; merely showing writes nothing.
#include "platform/dbf/table.h"
#include "platform/sql/filter.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/choice_list.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/table_cursor.h"
#include "ui/window.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using dbf::types::numeric;
using dbf::types::text;

class Twnd_tpl : public ui::Window {
public:
    explicit Twnd_tpl(ui::Workstation& ws) : Window(ws, "wnd_tpl", "Шаблоны")
    {
        auto* layout = new QVBoxLayout(this);
        Tabsb = new ui::DataSource(this);
        ComboBox1 = make<QComboBox>("ComboBox1");
        ComboBox1->addItems({"Д1", "КВ", "ГД"});
        ComboBox2 = make<QComboBox>("ComboBox2");
        ComboBox3 = make<QComboBox>("ComboBox3");
        ComboBox3->addItems({"ЭЛЕКТРОННО", "ПОЧТОЙ", "ТЕЛЕГРАФОМ"});
        DBComboBox1 = make<QComboBox>("DBComboBox1");
        DBComboBox1->setEditable(true);
        DBEdit1 = make<QLineEdit>("DBEdit1");
        DBEdit2 = make<QLineEdit>("DBEdit2");
        DBGrid1 = make<ui::Grid>("DBGrid1");
        for (QWidget* w :
             std::initializer_list<QWidget*>{ComboBox1, ComboBox2, ComboBox3, DBComboBox1, DBEdit1, DBEdit2, DBGrid1})
            layout->addWidget(w);
        ui::setFieldFormat(*Tabsb, "SIN", {"#,#.00", "#.00", {}});
        ui::setFieldFormat(*Tabsb, "PN", {{}, {}, "0000-00-0;0;?"});
        ui::bindChoice(ComboBox1, *Tabsb, "P1071");
        ui::bindChoice(ComboBox2, *Tabsb, "ZFO", ui::ItemValue::Code);
        ui::bindChoice(ComboBox3, *Tabsb, "VID", ui::ItemValue::Position);
        ui::bind(DBComboBox1, *Tabsb, "P1073");
        ui::bind(DBEdit1, *Tabsb, "SIN");
        ui::bind(DBEdit2, *Tabsb, "PN");
        DBGrid1->setDataSource(Tabsb);
    }

    ui::DataSource* Tabsb;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *DBComboBox1;
    QLineEdit *DBEdit1, *DBEdit2;
    ui::Grid* DBGrid1;
};

// The records: one whose values are all items, blanks, values outside the lists, numbers written another way.
struct Record {
    const char *p1071, *zfo, *vid, *p1073;
    double sin;
    const char* pn;
};
const Record kRecords[] = {{"КВ", "0102", "1", "2026", 823800.5, "2026101"},
                           {"", "", "", "", 0, ""},
                           {"ХХ", "9999", "7", "1999", -12.25, "202610"},
                           {"ГД", "0101", "02", "2017", 1, "2011124"}};

struct ChoiceListTest : ::testing::Test {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Twnd_tpl* wnd = nullptr;
    std::optional<dbf::Table> table;

    void SetUp() override
    {
        dbf::Table::create(home.path(), "tpl",
                           {text("P1071", 2), text("ZFO", 8), text("VID", 2), text("P1073", 4), numeric("SIN", 15, 2),
                            text("PN", 10)});
        dbf::Table t = dbf::Table::open(home.path(), "tpl");
        for (const Record& r : kRecords) {
            t.append();
            t.field("P1071").set(QString::fromUtf8(r.p1071));
            t.field("ZFO").set(r.zfo);
            t.field("VID").set(r.vid);
            t.field("P1073").set(r.p1073);
            if (r.sin != 0)
                t.field("SIN").set(r.sin);
            t.field("PN").set(r.pn);
            t.post();
        }
        ws.create(wnd);
        wnd->ComboBox2->addItems({"0101/Аппарат", "0102/Казначейство"});
        wnd->DBComboBox1->addItems({"2015", "2016", "2017"});
        open();
        wnd->show();
    }
    void TearDown() override { wnd->Tabsb->close(); }

    void open(const QString& filter = {})
    {
        wnd->Tabsb->close();
        table.emplace(dbf::Table::open(home.path(), "tpl"));
        sql::setFilter(*table, filter);
        wnd->Tabsb->open(std::make_unique<ui::TableCursor>(*table));
    }
    QByteArray bytes() const
    {
        QFile f(home.file("tpl.dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QString stored(int recNo, const char* field) const
    {
        dbf::Table other = dbf::Table::open(home.path(), "tpl");
        other.go(recNo);
        return other.field(field).asString().trimmed();
    }
    // What the three lists and the bound combo box show.
    QStringList shown() const
    {
        return {wnd->ComboBox1->currentText(), wnd->ComboBox2->currentText(), wnd->ComboBox3->currentText(),
                wnd->DBComboBox1->currentText()};
    }
};

TEST_F(ChoiceListTest, ListsShowTheStoredValueOrNothingOnEveryMove)
{
    const QByteArray before = bytes();
    const QStringList expected[] = {{"КВ", "0102/Казначейство", "ПОЧТОЙ", "2026"},
                                    {"", "", "", ""},
                                    {"", "", "", "1999"},
                                    {"ГД", "0101/Аппарат", "ТЕЛЕГРАФОМ", "2017"}};
    ui::DataSource& s = *wnd->Tabsb;
    for (int row = 0; row < 4; ++row) {
        s.moveTo(row);
        EXPECT_EQ(shown(), expected[row]) << "row " << row;
    }
    // Backwards, after a refresh, after a filter, after the lists are filled anew.
    s.prior();
    EXPECT_EQ(shown(), expected[2]);
    s.refresh();
    EXPECT_EQ(shown(), expected[2]);
    open(QStringLiteral("p1071='ГД'"));
    EXPECT_EQ(shown(), expected[3]);
    s.first();
    for (QComboBox* box : {wnd->ComboBox1, wnd->ComboBox2, wnd->DBComboBox1}) {
        const QStringList items = [box] {
            QStringList all;
            for (int i = 0; i < box->count(); ++i)
                all << box->itemText(i);
            return all;
        }();
        box->clear();
        box->addItems(items);
    }
    EXPECT_EQ(shown(), expected[3]);
    open();
    s.moveTo(1);
    for (QComboBox* box : {wnd->ComboBox1, wnd->ComboBox2}) {
        box->clear();
        box->addItems({"0101/Аппарат", "КВ"});
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
    }
    // Showing wrote nothing; nor does posting a record nobody touched.
    s.post();
    EXPECT_EQ(bytes(), before);
}

TEST_F(ChoiceListTest, TheUsersChoiceWritesAndPosts)
{
    ui::DataSource& s = *wnd->Tabsb;
    s.moveTo(2);
    const struct {
        QComboBox* box;
        int item;
        const char* field;
        const char* stored;
    } choices[] = {
        {wnd->ComboBox1, 0, "P1071", "Д1"}, {wnd->ComboBox2, 1, "ZFO", "0102"}, {wnd->ComboBox3, 2, "VID", "2"}};
    for (const auto& c : choices) {
        c.box->setCurrentIndex(c.item);
        emit c.box->activated(c.item);
        EXPECT_EQ(s.state(), ui::EditState::Browse) << c.field;
        EXPECT_EQ(stored(3, c.field), QString::fromUtf8(c.stored)) << c.field;
    }
    EXPECT_EQ(stored(3, "P1073"), "1999");

    // A choice the record refuses leaves it as it was and the list shows the stored value again.
    s.setReadOnly(true);
    dialogs.expectError("Набор данных только для чтения");
    wnd->ComboBox1->setCurrentIndex(1);
    emit wnd->ComboBox1->activated(1);
    dialogs.verifyDone();
    EXPECT_EQ(wnd->ComboBox1->currentText(), "Д1");
    EXPECT_EQ(stored(3, "P1071"), "Д1");
}

TEST_F(ChoiceListTest, AChoiceWithoutARecordWritesNothing)
{
    open(QStringLiteral("p1071='ЯЯ'"));
    ASSERT_TRUE(wnd->Tabsb->isEmpty());
    EXPECT_EQ(shown(), QStringList({"", "", "", ""}));
    wnd->ComboBox1->setCurrentIndex(1);
    emit wnd->ComboBox1->activated(1);
    EXPECT_EQ(wnd->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(wnd->Tabsb->state(), ui::EditState::Browse);
    EXPECT_EQ(dbf::Table::open(home.path(), "tpl").recordCount(), 4);
}

// A list beside an edit it writes its choice into shows the item of the edit's code, as it is typed or set, and
// after the list is filled anew; a list that takes typing shows the whole item, or the code no item stands for.
TEST(ChoiceList, FollowsTheEditBesideIt)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        QComboBox box;
        box.setEditable(typed);
        box.addItems({"0101/Аппарат", "0102/Казначейство"});
        QLineEdit edit;
        ui::followEdit(&box, &edit, ui::ItemValue::Code);
        EXPECT_EQ(box.currentIndex(), -1);
        EXPECT_EQ(box.currentText(), "");
        const struct {
            const char* code;
            int item;
        } cases[] = {{"0102", 1}, {"9999", -1}, {"101", 0}, {"", -1}, {" 0102 ", 1}};
        for (const auto& c : cases) {
            edit.setText(QString::fromUtf8(c.code));
            EXPECT_EQ(box.currentIndex(), c.item) << c.code;
            const QString shown = c.item >= 0 ? box.itemText(c.item) : typed ? edit.text().trimmed() : QString();
            EXPECT_EQ(box.currentText(), shown) << c.code;
        }
        box.clear();
        box.addItems({"0102/Казначейство", "0101/Аппарат"});
        EXPECT_EQ(box.currentIndex(), 0);
        EXPECT_EQ(box.currentText(), "0102/Казначейство");
    }
}

// A field declared with its patterns and mask shows and takes values through them in its edit and its column;
// an editor closed on the text it was given writes nothing.
TEST_F(ChoiceListTest, FieldFormatsServeTheEditAndTheColumn)
{
    const QByteArray before = bytes();
    ui::DataSource& s = *wnd->Tabsb;
    QAbstractItemModel& m = *wnd->DBGrid1->model();
    const int sin = 4, pn = 5;
    EXPECT_EQ(wnd->DBEdit1->text(), "823\u00a0800,50");
    EXPECT_EQ(wnd->DBEdit2->text(), "2026-10-1");
    EXPECT_EQ(m.index(0, sin).data().toString(), "823\u00a0800,50");
    EXPECT_EQ(m.index(0, sin).data(Qt::EditRole).toString(), "823800,50");
    EXPECT_EQ(m.index(0, pn).data().toString(), "2026-10-1");
    EXPECT_EQ(m.index(2, pn).data().toString(), "202610");
    EXPECT_EQ(m.index(1, pn).data().toString(), "");

    wnd->activateWindow();
    QApplication::setActiveWindow(wnd); // focus goes to widgets of the active window only
    wnd->DBEdit1->setFocus();
    ASSERT_TRUE(wnd->DBEdit1->hasFocus());
    EXPECT_EQ(wnd->DBEdit1->text(), "823800,50");
    wnd->DBEdit2->setFocus();
    EXPECT_EQ(wnd->DBEdit1->text(), "823\u00a0800,50");
    EXPECT_EQ(s.state(), ui::EditState::Browse);

    for (int row = 0; row < 4; ++row)
        for (int column : {sin, pn})
            ASSERT_TRUE(m.setData(m.index(row, column), m.index(row, column).data(Qt::EditRole)));
    EXPECT_EQ(s.state(), ui::EditState::Browse);
    EXPECT_EQ(bytes(), before);

    ASSERT_TRUE(m.setData(m.index(0, pn), "2026-10-2"));
    ASSERT_TRUE(m.setData(m.index(0, sin), "1 234,5"));
    s.post();
    EXPECT_EQ(stored(1, "PN"), "2026102");
    EXPECT_EQ(stored(1, "SIN"), "1234,5");
    dialogs.expectError("'2026-13' не соответствует маске 0000-00-0");
    EXPECT_FALSE(m.setData(m.index(0, pn), "2026-13"));
    QCoreApplication::processEvents(); // shown once the editor's commit is over
    dialogs.verifyDone();
    EXPECT_EQ(stored(1, "PN"), "2026102");
}

} // namespace
