// The KBK and OKATO directory: what each caller's selectors list and where the pick goes, the new-row rule,
// the prefix search and the control sum.
#include "order_fixture.h"

#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"

#include <QLineEdit>
#include <QPushButton>

using namespace ordertest;

namespace {

// A stand-in of the requests window: its data source on one request.
class Requests : public ui::Window {
public:
    // The directory gets no pointer to this window from the test, so the window's name and its
    // data source's object name must stay as they are for a pick to reach the request.
    explicit Requests(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_z"))
    {
        source = new ui::DataSource(this);
        source->setObjectName(QStringLiteral("DataSource1"));
    }
    // Closes the source before the table goes. Its cursor works on the table, and the source, a
    // child object, is deleted only in the base destructor, after the members.
    ~Requests() override { source->close(); }
    ui::DataSource* source;
    // Empty until the test has added its request and opens docz.
    std::optional<dbf::Table> table;
};

// The directory over four codes and one territory. Tests open it through directory() or an order
// button, read the list with codes() and choose with pick(). Three codes have "ЕСН" in T1 and form
// the list for a request; two of them have a control sum in R1.
struct Kbk : OrderWindow, ::testing::Test {
    Kbk()
    {
        add("kbkf", {{"TP", "0"}, {"VD", "0"}, {"KBK", "18210101011011000110"}, {"KOMMENT", "Налог на прибыль"}});
        add("kbkf", {{"TP", "2"}, {"VD", "0"}, {"KBK", "39310202010061000160"}, {"KOMMENT", "Взносы в ПФ"},
                     {"R1", "1000,50"}, {"T1", "ЕСН"}});
        add("kbkf", {{"TP", "2"}, {"VD", "1"}, {"KBK", "18210202010062100160"}, {"KOMMENT", "Пени ПФ"},
                     {"R1", "20"}, {"T1", "ЕСН"}});
        add("kbkf", {{"TP", "2"}, {"VD", "0"}, {"KBK", "39310202090071000160"}, {"KOMMENT", "Взносы ОМС"},
                     {"T1", "ЕСН"}});
        add("okato", {{"TP", "-"}, {"VD", "-"}, {"KBK", "45382000"}, {"KOMMENT", "Москва"}});
    }
    // Opens the directory as a caller would: the target and the request flag are set first,
    // because the list is chosen when the window is shown. Hiding it first makes a window that is
    // already open choose again.
    Twnd_kbk& directory(int target, bool forRequest)
    {
        ws.state.kbk_target = target;
        ws.state.kbk_for_request = forRequest;
        ws.wnd_kbk->hide();
        ws.wnd_kbk->show();
        return *ws.wnd_kbk;
    }
    // The codes in the order of the rows, so the comparisons check the sorting as well as the
    // choice.
    QStringList codes()
    {
        QStringList list;
        ui::DataSource& s = *ws.wnd_kbk->DataSource1;
        for (int row = 0; row < s.rowCount(); ++row)
            list << s.value(row, s.requireField("KBK")).toString();
        return list;
    }
    // Moves to the row with the code and double-clicks the grid there. A code that isn't listed
    // leaves the position where it was, and that row is picked.
    void pick(const QString& code)
    {
        ui::DataSource& s = *ws.wnd_kbk->DataSource1;
        for (int row = 0; row < s.rowCount(); ++row)
            if (s.value(row, s.requireField("KBK")).toString() == code)
                s.moveTo(row);
        ws.wnd_kbk->dispatch([this] { ws.wnd_kbk->DBGrid1DblClick(); });
    }
};

TEST_F(Kbk, EachCallerListsItsDirectoryAndGetsThePick)
{
    const qint64 order = addOrder();
    open();
    select(order);

    // The order's KBK from the whole kbkf.
    run([this] { w->Button17Click(); });
    ASSERT_TRUE(ws.wnd_kbk->isVisible());
    EXPECT_EQ(codes(), (QStringList{"18210101011011000110", "18210202010062100160", "39310202010061000160",
                                    "39310202090071000160"}));
    EXPECT_TRUE(ws.wnd_kbk->kbkPanel->isVisibleTo(ws.wnd_kbk));
    EXPECT_FALSE(ws.wnd_kbk->Button3->isVisibleTo(ws.wnd_kbk));
    pick("18210101011011000110");
    EXPECT_FALSE(ws.wnd_kbk->isVisible());
    EXPECT_EQ(text(order, "KBK"), "18210101011011000110");

    // A request of the social tax: only its codes, by name; the pick writes the request's basis.
    Requests* requests = nullptr;
    ws.create(requests);
    const qint64 request = add("docz", {{"N", "5/24"}, {"OSN", "прежнее"}});
    // The table is opened only now, with the request already in it, and the source's cursor is
    // then built over it; both stay open until the window is destroyed.
    requests->table.emplace(dbf::Table::open(db, "docz"));
    requests->source->open(std::make_unique<ui::TableCursor>(*requests->table));
    directory(0, true);
    // Sorted by KOMMENT, unlike the order's list, which goes by code: "Взносы ОМС" comes before
    // "Взносы в ПФ" because a capital letter sorts before a small one.
    EXPECT_EQ(codes(), (QStringList{"39310202090071000160", "39310202010061000160", "18210202010062100160"}));
    EXPECT_FALSE(ws.wnd_kbk->rg1->isVisibleTo(ws.wnd_kbk));
    EXPECT_TRUE(ws.wnd_kbk->Button3->isVisibleTo(ws.wnd_kbk));
    pick("39310202010061000160");
    EXPECT_EQ(value("docz", request, "OSN").toString(), "КБК 39310202010061000160.Перечисление ЕСН.");
    // The order is still selected in its own window, but a pick for a request must not touch it.
    EXPECT_EQ(text(order, "KBK"), "18210101011011000110");

    // Right after it, the order's OKTMO lists okato with the kind and type panel hidden.
    run([this] { w->Button22Click(); });
    EXPECT_EQ(codes(), QStringList{"45382000"});
    EXPECT_FALSE(ws.wnd_kbk->kbkPanel->isVisibleTo(ws.wnd_kbk));
    pick("45382000");
    EXPECT_EQ(text(order, "OKATO"), "45382000");
    // The request flag was on for the pick before; the order's button must turn the target back to
    // the order, or this pick would have overwritten the request's basis.
    EXPECT_EQ(value("docz", request, "OSN").toString(), "КБК 39310202010061000160.Перечисление ЕСН.");
}

TEST_F(Kbk, KindAndTypeSelectionsAndNewRows)
{
    Twnd_kbk& k = directory(0, false);
    k.rg1->setItemIndex(2);
    EXPECT_TRUE(codes().isEmpty());   // a type not chosen yet matches nothing
    // With both chosen the list narrows to TP "2" and VD "0", which leaves out the code with VD
    // "1".
    k.rg2->setItemIndex(0);
    EXPECT_EQ(codes(), (QStringList{"39310202010061000160", "39310202090071000160"}));
    k.DBNavigator1->press(ui::Navigator::Insert);
    // Only the code is typed: TP and VD of the new row come from the two selections, as the stored
    // record shows.
    k.DataSource1->setValue("KBK", "39310202020071000160");
    k.DataSource1->post();
    dbf::Table kbkf = dbf::Table::open(db, "kbkf");
    kbkf.last();
    EXPECT_EQ(kbkf.field("TP").asString(), "2");
    EXPECT_EQ(kbkf.field("VD").asString(), "0");

    k.Button2Click();
    EXPECT_EQ(k.rg1->itemIndex(), -1);
    // With the selections cleared the whole directory is listed, the four codes of the fixture and
    // the one just added.
    EXPECT_EQ(codes().size(), 5);
    k.DBNavigator1->press(ui::Navigator::Insert);
    EXPECT_EQ(dialogs.lastShown(), "Предварительно укажите ВИД и ТИП КБК");
    // The refused insert must not leave an empty row open for editing.
    EXPECT_FALSE(k.DataSource1->editing());

    // The territory list asks for nothing and marks both with "-".
    directory(2, false);
    k.DBNavigator1->press(ui::Navigator::Insert);
    k.DataSource1->setValue("KBK", "45000000");
    k.DataSource1->post();
    dbf::Table okato = dbf::Table::open(db, "okato");
    okato.last();
    EXPECT_EQ(okato.field("TP").asString() + okato.field("VD").asString(), "--");
}

TEST_F(Kbk, PrefixSearchAndControlSum)
{
    Twnd_kbk& k = directory(0, false);
    const auto type = [&](const QString& text) {
        k.Edit1->setText(text);
        k.dispatch([&] { k.Edit1Change(); });
        return k.DataSource1->value("KBK").toString();
    };
    // The first nine digits suit both codes of the pension and medical payments; the tenth, 9 and
    // not 1, decides.
    EXPECT_EQ(type("3931020209"), "39310202090071000160");
    // Two codes begin with 1821, and the first in the list's order is taken.
    EXPECT_EQ(type("1821"), "18210101011011000110");
    EXPECT_EQ(type("9"), "18210101011011000110");   // no code begins so: the position stays

    directory(0, true);
    k.dispatch([&] { k.Button3Click(); });
    // 1000,50 + 20 = 1020,50: only the listed rows are added up, and the one without R1 adds
    // nothing. The thousands are parted by a no-break space, so an ordinary blank would not match.
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Общая контрольная сумма 1\u00A0020,50"));
    add("kbkf", {{"KBK", "39310202099999999999"}, {"R1", "много"}, {"T1", "ЕСН"}});
    // Shown anew so that the row just added is in the list; its T1 is enough for that, with no TP
    // or VD.
    directory(0, true);
    dialogs.expectError("Контрольная сумма 'много' не является числом");
    k.dispatch([&] { k.Button3Click(); });
}

} // namespace
