// The daily rates window: its three orders, the forms a new row starts with, and a rate that is no number.
#include "shell/twnd_valdn.h"

#include "pick_fixture.h"
#include "shell/currency_rates.h"
#include "tables/create.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"

#include <gtest/gtest.h>

namespace {

struct ValdnWindow : ::testing::Test {
    ValdnWindow()
    {
        tables::createTable(b.db, "valdn", tables::dailyRates);
        dbf::Table t = dbf::Table::open(b.db, "valdn");
        for (auto [day, val, rate] : {std::tuple{"24-03-02", "978", "99,10"}, {"24-03-01", "840", "91,20"},
                                      {"24-03-02", "840", "91,30"}}) {
            t.append();
            t.field("DATA").set(day);
            t.field("VAL").set(val);
            t.field("R3").set(rate);
            t.post();
        }
        b.ws.create(wnd);
    }
    QStringList column(const char* field)
    {
        QStringList out;
        for (int row = 0; row < wnd->Qvval->rowCount(); ++row)
            out << wnd->Qvval->value(row, wnd->Qvval->fieldIndex(field)).toString();
        return out;
    }

    picktest::PickBench b;
    Twnd_valdn* wnd = nullptr;
};

TEST_F(ValdnWindow, ThreeOrdersFirstOnShow)
{
    wnd->rg1->setItemIndex(2);
    wnd->show();
    EXPECT_EQ(wnd->rg1->itemIndex(), 0);
    EXPECT_EQ(column("R3"), (QStringList{"99,10", "91,20", "91,30"}));
    wnd->rg1->setItemIndex(1);
    EXPECT_EQ(column("DATA"), (QStringList{"24-03-01", "24-03-02", "24-03-02"}));
    wnd->rg1->setItemIndex(2);
    EXPECT_EQ(column("VAL"), (QStringList{"840", "840", "978"}));
    wnd->Button1->click();
    EXPECT_FALSE(wnd->Qvval->active());
}

TEST_F(ValdnWindow, NewRowStartsWithFormsAndNeedsANumberForRate)
{
    wnd->show();
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    EXPECT_EQ(wnd->Qvval->value("DATA").toString(), "yy-mm-dd");
    EXPECT_EQ(wnd->Qvval->value("R3").toString(), "#,#");
    EXPECT_EQ(wnd->Qvval->value("VAL").toString(), "840");
    // The forms alone are nobody's rate: leaving the row drops it.
    wnd->DBNavigator1->press(ui::Navigator::Next);
    EXPECT_EQ(b.dialogs.shown(), QStringList{});
    EXPECT_FALSE(wnd->Qvval->editing());
    EXPECT_EQ(wnd->Qvval->rowCount(), 3);

    // A row typed into with the rate's form left in it is refused; it stays in edit and nothing is written.
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    wnd->Qvval->setValue("DATA", "24-03-03");
    wnd->DBNavigator1->press(ui::Navigator::Next);
    EXPECT_EQ(b.dialogs.shown(), QStringList{shell::rateNotNumberText("#,#")});
    EXPECT_TRUE(wnd->Qvval->editing());
    EXPECT_EQ(dbf::Table::open(b.db, "valdn").recordCount(), 3);

    wnd->Qvval->setValue("R3", "92,05");
    wnd->DBNavigator1->press(ui::Navigator::Next);
    EXPECT_EQ(wnd->Qvval->rowCount(), 4);
    EXPECT_EQ(dbf::Table::open(b.db, "valdn").recordCount(), 4);
}

// The rate of a day is looked up by its "yy-mm-dd" text: a date typed in full is stored in that form, one that is no
// date is refused and the row stays in edit.
TEST_F(ValdnWindow, DateIsStoredAsTheRatesAreLookedUp)
{
    const QString notADate = QStringLiteral("Дата '%1' не является датой");
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused
    };
    for (const Case& c : {Case{"15.12.2026", "26-12-15"}, Case{"1.2.2027", "27-02-01"}, Case{"24-03-05", "24-03-05"},
                          Case{"", ""}, Case{"yy-mm-dd", nullptr}, Case{"31.02.2026", nullptr},
                          Case{"15/12", nullptr}}) {
        SCOPED_TRACE(c.typed);
        wnd->hide();
        wnd->show();
        const int before = dbf::Table::open(b.db, "valdn").recordCount();
        wnd->DBNavigator1->press(ui::Navigator::Insert);
        wnd->Qvval->setValue("DATA", QString::fromUtf8(c.typed));
        wnd->Qvval->setValue("R3", "95,1234");
        wnd->DBNavigator1->press(ui::Navigator::Post);
        dbf::Table t = dbf::Table::open(b.db, "valdn");
        if (c.stored) {
            EXPECT_EQ(b.dialogs.shown(), QStringList{});
            ASSERT_EQ(t.recordCount(), before + 1);
            t.last();
            EXPECT_EQ(t.field("DATA").asString().trimmed(), QString::fromUtf8(c.stored));
        } else {
            EXPECT_EQ(b.dialogs.shown(), QStringList{notADate.arg(QString::fromUtf8(c.typed))});
            EXPECT_TRUE(wnd->Qvval->editing());
            EXPECT_EQ(t.recordCount(), before);
            wnd->DBNavigator1->press(ui::Navigator::Cancel);
        }
        b.dialogs.clearShown();
    }
}

// "ВЫХОД" drops a new row nobody typed into; one whose rate is refused keeps the book open with what was typed
// until the user corrects or cancels it, and the file stays as it was.
TEST_F(ValdnWindow, LeavingWithARefusedRateKeepsTheBookOpen)
{
    wnd->show();
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    wnd->Button1->click();
    EXPECT_EQ(b.dialogs.shown(), QStringList{});
    EXPECT_FALSE(wnd->isVisible());

    wnd->show();
    wnd->DBNavigator1->press(ui::Navigator::Insert);
    wnd->Qvval->setValue("DATA", "14.12.2026");
    wnd->Qvval->setValue("R3", "9x,5");
    wnd->Button1->click();
    EXPECT_EQ(b.dialogs.shown(), QStringList{shell::rateNotNumberText("9x,5")});
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_TRUE(wnd->Qvval->editing());
    EXPECT_EQ(wnd->Qvval->value("R3").toString().trimmed(), "9x,5");
    wnd->DBNavigator1->press(ui::Navigator::Cancel);
    wnd->Button1->click();
    EXPECT_FALSE(wnd->isVisible());
    EXPECT_EQ(b.dialogs.shown().size(), 1);
    EXPECT_EQ(dbf::Table::open(b.db, "valdn").recordCount(), 3);
}

} // namespace
