// Deals with bills: what each stage step does to the bills of a purchase, a sale and a pledge, every refusal
// leaving deal and bills as they were, new deals numbered with the payment orders (also from several copies),
// the twenty slots, the list filters and the window's panels.
#include "register_fixture.h"

#include "platform/dbf/error.h"
#include "securities/bill_deals.h"
#include "securities/tw_f_s.h"
#include "shell/settings_record.h"
#include "support/store_elsewhere.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <sys/wait.h>
#include <unistd.h>

using billtest::d;
using billtest::Values;

namespace {

// Field values kept in tables of cases (an initializer list would not outlive its case).
using Fields = std::vector<std::pair<const char*, QVariant>>;

// A bill complete enough to be attached to any deal: on the books, bought by deal 700.
const Values completeBill = {
    {"T", "1"},  {"TP", "др.эмитента"}, {"VV", "процентный"}, {"EMIT", "7701000001 ООО Альфа"}, {"SN", "АА 1"},
    {"S1", 1000.0}, {"S2", 950.0},   {"S3", 50.0},           {"ST", "9%"},  {"UP", "в опред. дату"},
    {"D1", d("10.01.2024")}, {"D2", d("10.02.2024")}, {"D3", d("10.06.2024")}, {"D4", d("15.01.2024")},
    {"IDS", "700"}, {"IDN", "+ покупка"},
};

// Extends the register's fixture with deals. Tests write deals and bills straight into the tables,
// drive the window's handlers, and then compare single fields or the raw bytes of both tables.
class Deals : public billtest::RegisterFolder {
protected:
    Deals()
    {
        dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
        data.first();
        data.edit();
        // The counter holds the last number given out, so the next deal or payment order gets 812.
        data.field("NUMPP2").set(811);
        data.post();
        ws.create(ws.w_f_s);
    }
    // Runs before the base class is torn down, so the window is closed while its workstation and
    // database folder still exist.
    ~Deals() override { ws.w_f_s->hide(); }

    // Writes into the table without going through the window. A list already open may need a
    // refresh before it shows the new values.
    void set(const char* table, qint64 rec, const Fields& values)
    {
        testsupport::storeElsewhere(db, table, rec, values);
    }
    void setDeal(qint64 rec, const Fields& values) { set("vek_s", rec, values); }
    // A bill `id` with the complete fields, then `more`.
    void addBill(const char* id, const Fields& more = {})
    {
        // The bill is appended first, so that billCount() is its record number for the writes that
        // follow. The values in more come last and may override the complete ones.
        addBills({completeBill});
        set("vek_f", billCount(), {{"ID", id}});
        set("vek_f", billCount(), more);
    }
    // Deal 812 of the type with every document filled; fact 05.03.2024, return 20.04.2024.
    void addDeal(const char* type, const char* stage, const Fields& more = {})
    {
        // The code is fixed at 812, so a test that adds several deals has to tell them apart by
        // record number.
        add("vek_s", {{{"ID", "812"}, {"T", stage}, {"TP", type}, {"INN", "7702000002"}, {"NM", "АО Бета"},
                       {"S1", 1000.0}, {"NA", "Д-1"}, {"DA", "01.03.2024"}, {"NP", "15"}, {"DP", "04.03.2024"},
                       {"NF", "А-1"}, {"DF", "05.03.2024"}, {"NF1", "В-1"}, {"DF1", "20.04.2024"}}});
        // Written after the defaults, so a caller can blank or replace any of them.
        setDeal(dealCount(), more);
    }
    QString deal(qint64 rec, const char* field) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("vek_s"));
        t.go(rec);
        return t.field(field).asString();
    }
    qint64 dealCount() const { return dbf::Table::open(db, QStringLiteral("vek_s")).recordCount(); }
    // Makes no move after opening: it relies on a freshly opened table standing on its first
    // record, which holds the counter.
    qint64 numpp2() const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("data"));
        return t.field("NUMPP2").asInt();
    }
    // Returns the raw bytes of the deal and bill tables. Comparing them before and after an action
    // reveals a change in any field of any record, including ones a test did not think to name.
    QByteArray files() const
    {
        QByteArray all;
        for (const char* name : {"vek_s.dbf", "vek_f.dbf"}) {
            QFile f(QDir(db).filePath(QLatin1String(name)));
            f.open(QIODevice::ReadOnly);
            all += f.readAll();
        }
        return all;
    }

    // The window on every deal, standing on deal record `rec`.
    Tw_f_s& window(qint64 rec = 1)
    {
        Tw_f_s& w = *ws.w_f_s;
        if (!w.isVisible())
            w.show();
        // Item 3 lists deals of every stage, so the wanted one is there whatever its stage.
        w.rg1->setItemIndex(3);
        // Called directly so that deals added since the last listing are picked up even if item 3
        // was already chosen.
        w.rg1Click();
        // Searches by record number because deal codes may repeat. If the record is not listed,
        // the window is left on the last row.
        for (int row = 0; row < w.DataSource1->rowCount(); ++row) {
            w.DataSource1->moveTo(row);
            if (w.Tv->recNo() == rec)
                break;
        }
        return w;
    }
    // "+ вексель", then a double click on the bill with code `id`.
    void attach(Tw_f_s& w, const char* id)
    {
        // Fills the lower list with the bills that can be attached to the current deal; the double
        // click then takes the one it stands on. A code that is not found leaves the last bill
        // current.
        w.Button4Click();
        for (int row = 0; row < w.DataSource2->rowCount(); ++row) {
            w.DataSource2->moveTo(row);
            if (w.DataSource2->value(QStringLiteral("ID")).toString().trimmed() == QLatin1String(id))
                break;
        }
        w.dg2DblClick();
    }
};

// One step of a deal's life and the bill's fields after it.
struct Step {
    const char* action;   // "attach", "on", "back", "detach"
    const char* stage;    // the deal's stage after it
    // Fields not named here are not checked after the step.
    Fields bill;          // blank fields as an invalid QVariant
};

TEST_F(Deals, StagesMoveTheBillsOfEachKind)
{
    struct Walk {
        const char* bill;
        const char* type;
        Fields start;
        std::vector<Step> steps;
    };
    // What an ended pledge leaves in R3: deal code, start date and return date on one line,
    // followed by the text the bill had before.
    const QString note = QStringLiteral("812 05.03.24-20.04.24\r\nв сейфе");
    const QVariant blank;
    // The first character of the type decides the kind. A purchase links through IDS, and on
    // reaching stage 2 sets T from 0 to 1 and D4 to the fact date. A sale uses IDS1, takes T from
    // 1 to 2 and sets D5. A pledge uses R2, which gains the date at stage 1 and is cleared at
    // stage 2, when the note goes into R3. Stepping back undoes these, except that the note stays
    // in R3.
    const std::vector<Walk> walks = {
        {"5", "+ покупка", {{"T", "0"}, {"IDS", ""}, {"IDN", ""}, {"D4", QDate()}},
         {{"attach", "0", {{"IDS", "812"}, {"IDN", "+ покупка"}, {"T", "0"}}},
          {"on", "1", {{"T", "0"}, {"D4", blank}}},
          {"on", "2", {{"T", "1"}, {"D4", d("05.03.2024")}}},
          {"back", "1", {{"T", "0"}, {"D4", blank}}},
          {"back", "0", {{"T", "0"}, {"IDS", "812"}}},
          {"detach", "0", {{"IDS", blank}, {"IDN", blank}}}}},
        {"6", "- продажа", {},
         {{"attach", "0", {{"IDS1", "812"}, {"IDN1", "- продажа"}, {"T", "1"}}},
          {"on", "1", {{"T", "1"}, {"D5", blank}}},
          {"on", "2", {{"T", "2"}, {"D5", d("05.03.2024")}}},
          {"back", "1", {{"T", "1"}, {"D5", blank}}},
          {"back", "0", {{"T", "1"}, {"IDS1", "812"}}},
          {"detach", "0", {{"IDS1", blank}, {"IDN1", blank}}}}},
        {"7", ". залог", {{"R3", "в сейфе"}},
         {{"attach", "0", {{"R2", "812"}}},
          {"on", "1", {{"R2", "812 05.03.24"}}},
          {"on", "2", {{"R2", blank}, {"R3", note}}},
          {"back", "1", {{"R2", "812 05.03.24"}, {"R3", note}}},
          {"back", "0", {{"R2", "812"}}},
          {"detach", "0", {{"R2", blank}, {"T", "1"}}}}},
        // A type of no known kind: the bill keeps every field through the whole life of the deal.
        {"8", "обмен", {},
         {{"attach", "0", {{"T", "1"}, {"IDS", "700"}, {"IDS1", blank}, {"R2", blank}}},
          {"on", "1", {{"T", "1"}, {"R2", blank}}},
          {"on", "2", {{"T", "1"}, {"D5", blank}, {"R3", blank}}},
          {"back", "1", {{"T", "1"}, {"D4", d("15.01.2024")}}},
          {"back", "0", {{"R2", blank}}},
          {"detach", "0", {{"T", "1"}, {"IDS", "700"}}}}},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.type);
        addBill(walk.bill, walk.start);
        addDeal(walk.type, "0");
        // Taken after both additions, so they point at this walk's own records; deals and bills of
        // earlier walks are still in the tables.
        const qint64 rec = dealCount(), bill = billCount();
        Tw_f_s& w = window(rec);
        for (const Step& step : walk.steps) {
            SCOPED_TRACE(step.action);
            dialogs.clearShown();
            const QString action = QString::fromLatin1(step.action);
            if (action == "attach") {
                attach(w, walk.bill);
                w.Button8Click();   // the totals, which the first step on requires
            } else if (action == "on") {
                w.Button6Click();
            } else if (action == "back") {
                w.Button5Click();
            } else {
                // The argument selects the slot: 12 stands for V1, just as 14 stands for V3 in the
                // refusals below.
                w.DBEditDblClick(12);
            }
            // A step that succeeds shows no message. The list was cleared above, so a text found
            // here belongs to this step.
            EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastShown();
            EXPECT_EQ(deal(rec, "T"), step.stage);
            // The local variable bill hides the fixture's method of that name, hence the this-> in
            // the check.
            for (const auto& [field, value] : step.bill)
                EXPECT_EQ(this->bill(bill, field), value) << field;
        }
        EXPECT_EQ(deal(rec, "V1"), "");
    }
}

TEST_F(Deals, RefusalsLeaveDealAndBillsAsTheyWere)
{
    struct Case {
        const char* type;
        const char* stage;
        Fields deal;
        // The fault sits in the second bill on purpose: a step that wrote bill 5 before checking
        // bill 6 would be caught by the byte comparison.
        Fields bill;           // of the deal's second bill, 6 (bill 5 is complete)
        const char* action;    // "on", "back", "attach", "detach", "delete", "type"
        const char* message;
    };
    // Some cases blank V1 or V2 to test the slot handling. With V1 empty, bill 6 in V2 must still
    // block deletion and a change of type. "31.02.24" has the form of a date but names no real
    // day. The code 12345678 has eight characters, one more than can be attached.
    const Case cases[] = {
        {"+ покупка", "0", {{"INN", ""}}, {}, "on", "Указаны не все параметры сделки"},
        {"+ покупка", "0", {}, {{"UP", ""}}, "on",
         "Указаны не все параметры прикрепленного векселя - операция отменяется"},
        {". залог", "0", {{"DF", ""}}, {}, "on", "Не указана факт. дата сделки"},
        {". залог", "0", {{"DF", "31.02.24"}}, {}, "on", "Неверная факт. дата сделки '31.02.24', операция отменяется"},
        {"- продажа", "1", {{"NF", ""}}, {}, "on", "Указаны не все необходимые параметры сделки"},
        {"- продажа", "1", {}, {{"S3", QVariant()}}, "on",
         "Указаны не все необходимые параметры прикрепленного векселя"},
        {"+ покупка", "1", {{"DF", "5 марта"}}, {}, "on", "Неверная факт. дата сделки '5 марта', операция отменяется"},
        {". залог", "1", {{"DF1", ""}}, {}, "on", "Не указана факт. дата возвр.сделки"},
        // The bill was pledged again, or (for a purchase) sold, after the deal was archived.
        {". залог", "2", {}, {{"R2", "901 01.05.24"}}, "back", "Отмена невозможна, вексель применен в другой сделке"},
        {"+ покупка", "2", {}, {{"IDS1", "902"}}, "back", "Отмена невозможна, вексель применен в другой сделке"},
        {"+ покупка", "0", {{"V2", ""}}, {{"IDS", ""}, {"SN", ""}}, "attach",
         "Указаны не все параметры прикрепляемого векселя - операция отменяется"},
        {"+ покупка", "0", {{"V2", ""}}, {{"IDS", ""}, {"ID", "12345678"}}, "attach",
         "Код векселя 12345678 длиннее 7 знаков, такой вексель нельзя прикрепить к сделке, операция отменяется"},
        {"+ покупка", "0", {{"V3", "9"}}, {}, "detach", "Вексель с таким ID не найден, операция отменяется id = '9' 0"},
        {"+ покупка", "0", {}, {}, "delete", "Предварительно открепите векселя "},
        {"+ покупка", "0", {{"V1", ""}}, {}, "delete", "Предварительно открепите векселя "},
        {"+ покупка", "0", {{"V1", ""}}, {}, "type", "Тип сделки изменять запрещено, к ней уже прикреплены векселя"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Closes the window's tables before their files are removed. Both are then made anew, so
        // each case has its deal in record 1 and its bills in records 1 and 2.
        ws.w_f_s->hide();
        QFile::remove(QDir(db).filePath("vek_s.dbf"));
        QFile::remove(QDir(db).filePath("vek_f.dbf"));
        tables::createTable(db, "vek_s", tables::billDeals);
        tables::createTable(db, "vek_f", tables::billRecord);
        // A purchase holds its bills through IDS while they are not yet on the books (T is 0); the
        // other kinds start from bills already there and get the link in IDS1.
        const bool purchase = QLatin1String(c.type).startsWith('+');
        const Fields link = purchase ? Fields{{"T", "0"}, {"IDS", "812"}} : Fields{{"IDS1", "812"}};
        addBill("5", link);
        addBill("6", link);
        addDeal(c.type, c.stage, {{"V1", "5"}, {"V2", "6"}});
        // Applied after the slots were filled, so that a case can empty one of them or point it at
        // a bill that does not exist.
        setDeal(1, c.deal);
        set("vek_f", 2, c.bill);
        Tw_f_s& w = window(1);
        // Taken with the window already open, so the comparison covers the action alone.
        const QByteArray before = files();
        dialogs.clearShown();
        const QString action = QString::fromLatin1(c.action);
        // For an attachment the bill to pick is derived from the case: if its last changed field
        // is ID, the bill now goes by the long code, otherwise it is still 6.
        if (action == "on")
            w.Button6Click();
        else if (action == "back")
            w.Button5Click();
        else if (action == "attach")
            attach(w, c.bill.back().first == std::string_view("ID") ? "12345678" : "6");
        else if (action == "detach")
            w.DBEditDblClick(14);
        else if (action == "delete")
            w.Button3Click();
        else {
            w.cb3->setCurrentIndex(1);
            w.cb3Change();
        }
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.message));
        // Whatever the reason for refusal, neither table may differ by a single byte.
        EXPECT_EQ(files(), before);
    }
}

TEST_F(Deals, DeletionOfANewDealWithoutAQuestionOnlyFromNew)
{
    // Stage 1 refuses the deletion. Stage 0 and a blank stage both count as new, so the count
    // falls from 3 to 1.
    add("vek_s", {{{"ID", "1"}, {"T", "1"}}, {{"ID", "2"}, {"T", "0"}}, {{"ID", "3"}}});
    Tw_f_s& w = window(1);
    w.Button3Click();
    EXPECT_EQ(dialogs.lastShown(), "Удалять можно только из состояния НОВЫЙ ");
    window(2).Button3Click();
    window(3).Button3Click();
    EXPECT_EQ(dealCount(), 1);
}

TEST_F(Deals, NewDealTakesTheNextPaymentOrderNumber)
{
    Tw_f_s& w = window();
    w.Button2Click();
    // The window was listing every stage; making a deal switches it to the new ones and leaves it
    // standing on the deal just made.
    EXPECT_EQ(w.rg1->itemIndex(), 0);
    ASSERT_EQ(dealCount(), 1);
    EXPECT_EQ(deal(1, "ID"), "812");
    EXPECT_EQ(deal(1, "T"), "0");
    EXPECT_EQ(w.DataSource1->value("ID").toString(), "812");
    EXPECT_EQ(numpp2(), 812);

    // Another copy holds the settings record: no deal is made without its number.
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    dialogs.expectError("Запись заблокирована другим пользователем (таблица data.dbf, запись 1)");
    // Pressed through the button and not by calling the handler, so the lock error takes the way
    // to the dialog that it takes for a user.
    w.Button2->click();
    data.cancel();
    // The number is drawn before the deal is written, so a failed draw leaves neither a deal
    // without a number nor a gap in the counter.
    EXPECT_EQ(dealCount(), 1);
    EXPECT_EQ(numpp2(), 812);
}

TEST_F(Deals, CopiesCreatingDealsAndNumberingOrdersGetDistinctNumbers)
{
    // Four processes drawing five numbers each move the counter by 20, from 811 to 831. The two
    // with an odd index also write a deal for each number, which makes 10 deals.
    constexpr int copies = 4, each = 5;
    for (int c = 0; c < copies; ++c) {
        if (fork() == 0) {
            int status = 0;
            try {
                // Opened inside the child, so that each process works with a table handle of its
                // own instead of one inherited through the fork.
                dbf::Table deals = dbf::Table::open(db, QStringLiteral("vek_s"));
                for (int i = 0; i < each; ++i) {
                    const qint64 n = shell::raiseCounter(db, QStringLiteral("NUMPP2"));
                    if (c % 2)   // a deal; the other copies number payment orders
                        securities::appendNewDeal(deals, QString::number(n));
                }
            } catch (...) {
                status = 1;
            }
            // Ends the child at once, without destroying the fixture it shares in copy with the
            // parent.
            _exit(status);
        }
    }
    for (int c = 0; c < copies; ++c) {
        int status = -1;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A set drops repeated codes, so a number handed out twice would make it smaller than the
    // number of deals written.
    QSet<QString> ids;
    for (qint64 rec = 1; rec <= dealCount(); ++rec)
        ids.insert(deal(rec, "ID"));
    EXPECT_EQ(ids.size(), 2 * each);
    EXPECT_EQ(numpp2(), 811 + copies * each);
}

TEST_F(Deals, TwentySlotsFillFromTheFirstGapAndNoMore)
{
    addDeal("+ покупка", "0");
    // Owns the field names as bytes, because setDeal takes plain character pointers into them.
    std::vector<QByteArray> names;
    for (int n = 1; n <= securities::kDealSlots; ++n)
        names.push_back(securities::slotField(n).toLatin1());
    addBill("21", {{"T", "0"}, {"IDS", ""}});
    addBill("22", {{"T", "0"}, {"IDS", ""}});
    Tw_f_s& w = window(1);
    // Fills the slots with the codes 101 to 120, none of which belongs to a bill here. Slot 4 is
    // then emptied and is the first gap.
    for (int n = 1; n <= securities::kDealSlots; ++n)
        setDeal(1, {{names[size_t(n - 1)].constData(), QString::number(n + 100)}});
    setDeal(1, {{"V4", ""}});
    // The slots were written past the window, which must reread the deal before it can see the
    // gap.
    w.DataSource1->refresh();
    attach(w, "21");
    EXPECT_EQ(deal(1, "V4"), "21");
    // Attaching a bill clears the deal's total of 1000, since it no longer matches the bills;
    // Button8Click works the totals out again.
    EXPECT_EQ(deal(1, "S1"), "");
    EXPECT_EQ(billText(1, "IDS"), "812");

    // With the gap filled there is no slot left. The extra bill is passed over without a message
    // and without a write to either table.
    const QByteArray before = files();
    attach(w, "22");   // the 21st bill
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastShown();
    EXPECT_EQ(files(), before);
}

TEST_F(Deals, BillTakenElsewhereSinceThePickIsNotAttached)
{
    addBill("5", {{"T", "0"}, {"IDS", ""}});
    addDeal("+ покупка", "0");
    Tw_f_s& w = window(1);
    // Lists the bill while it is still free. The double click comes separately below, because
    // attach would build the list again and no longer offer the bill.
    w.Button4Click();
    ASSERT_EQ(w.DataSource2->rowCount(), 1);
    set("vek_f", 1, {{"IDS", "900"}, {"IDN", "+ покупка"}});   // another copy's purchase took it meanwhile
    // Taken after the other copy's write, so that write is not counted as a change made by the
    // refused attachment.
    const QByteArray before = files();
    w.dg2DblClick();
    EXPECT_EQ(dialogs.lastShown(), "Вексель уже включен в другую сделку, операция отменяется");
    EXPECT_EQ(files(), before);
}

TEST_F(Deals, FirstSlotDetachedLeavesTheOthersCounted)
{
    addBill("5", {{"T", "0"}, {"IDS", "812"}});
    // S1 has half a kopeck on purpose: the deal's total is rounded to two decimals, so 2000.005
    // becomes 2000,01.
    addBill("6", {{"T", "0"}, {"IDS", "812"}, {"S1", 2000.005}, {"S2", 1900.0}});
    addDeal("+ покупка", "0", {{"V1", "5"}, {"V2", "6"}});
    Tw_f_s& w = window(1);
    // Empties V1 while V2 stays filled. An empty first slot must not be read as the end of the
    // deal's bills.
    w.DBEditDblClick(12);
    EXPECT_EQ(deal(1, "V1"), "");
    EXPECT_EQ(billText(1, "IDS"), "");
    EXPECT_EQ(billText(2, "IDS"), "812");

    // The deal still holds bill 6: its bill list and totals show it, and the first step on takes it along.
    w.Button8Click();
    EXPECT_TRUE(w.dg2->isVisible());
    EXPECT_EQ(w.DataSource2->rowCount(), 1);
    EXPECT_EQ(deal(1, "S1"), "2000,01");
    EXPECT_EQ(deal(1, "S2"), "1900");
    // Needs the totals just made, and moves the deal from stage 0 to 1 with bill 6 as its single
    // bill.
    w.Button6Click();
    EXPECT_EQ(deal(1, "T"), "1");
}

TEST_F(Deals, BillLockedByAnotherCopyMidStepChangesNothing)
{
    addBill("5", {{"T", "0"}, {"IDS", "812"}});
    addBill("6", {{"T", "0"}, {"IDS", "812"}});
    addDeal("+ покупка", "1", {{"V1", "5"}, {"V2", "6"}});
    Tw_f_s& w = window(1);
    const QByteArray before = files();
    dbf::Table other = dbf::Table::open(db, QStringLiteral("vek_f"));
    // Locks the second of the two bills. The step must not leave bill 5 entered on the books when
    // bill 6 turns out to be unavailable.
    other.go(2);
    other.edit();
    dialogs.expectError("Запись заблокирована другим пользователем (таблица vek_f.dbf, запись 2)");
    w.Button6->click();
    other.cancel();
    EXPECT_EQ(files(), before);
    // The window, too, must go on showing the old stage and not the one it was about to write.
    EXPECT_EQ(w.DataSource1->value("T").toString(), "1");
}

TEST_F(Deals, EndedPledgeKeepsTheWholeNote)
{
    // The new line takes 21 characters plus 2 for the line break. Of the 230 old ones, 227 still
    // fit into the 250 of R3, so the end of the old text gives way and the new line stays whole.
    const QString old = QString(230, u'ж');
    addBill("5", {{"R2", "812 05.03.24"}, {"R3", old}});
    addDeal(". залог", "1", {{"V1", "5"}});
    window(1).Button6Click();
    const QString r3 = billText(1, "R3");
    EXPECT_EQ(r3.size(), 250);
    EXPECT_EQ(r3, QStringLiteral("812 05.03.24-20.04.24\r\n") + old.left(227));
}

TEST_F(Deals, ListsByStageAndTypeWithTheValuesQuoted)
{
    // Adds a type with quotes in its name to the list of types before the window is first shown,
    // so that the filter has to cope with quotes inside a value.
    QFile kinds(QDir(db).filePath("vks_s.txt"));
    kinds.open(QIODevice::Append);
    kinds.write(text::encode(u"+ покупка 'О'\r\n"));
    kinds.close();
    add("vek_s", {{{"ID", "1"}, {"T", "0"}, {"TP", "+ покупка"}},
                  {{"ID", "2"}, {"T", "0"}, {"TP", "+ покупка 'О'"}},
                  {{"ID", "3"}, {"T", "1"}, {"TP", "+ покупка 'О'"}},
                  {{"ID", "4"}, {"T", "2"}, {"TP", "- продажа"}}});
    Tw_f_s& w = *ws.w_f_s;
    w.show();
    EXPECT_EQ(w.rg1->itemIndex(), 0);
    EXPECT_EQ(w.ln->text(), "2");
    // The window opens on stage 0, which holds deals 1 and 2, and stands on the last of them.
    EXPECT_EQ(w.DataSource1->value("ID").toString(), "2");   // on the last deal
    // Index 4 is the type appended above. Within stage 0 it leaves deal 2 alone.
    w.cb4->setCurrentIndex(4);
    w.Button7Click();
    EXPECT_EQ(w.ln->text(), "1");
    // The button is off while its filter is in force; choosing a stage drops the filter and turns
    // it on again.
    EXPECT_FALSE(w.Button7->isEnabled());
    w.rg1->setItemIndex(3);
    EXPECT_EQ(w.ln->text(), "4");
    EXPECT_TRUE(w.Button7->isEnabled());
    // The same type across every stage: deals 2 and 3.
    w.Button7Click();
    EXPECT_EQ(w.ln->text(), "2");
    // Deal 4 has another type, so finding it shows that the type filter went away with the change
    // of stage.
    w.rg1->setItemIndex(2);
    EXPECT_EQ(w.ln->text(), "1");
}

TEST_F(Deals, PanelsAndFieldsFollowTheDeal)
{
    struct Case {
        const char* type;
        const char* stage;
        bool header, documents, bills, returnShown, billButtons;
    };
    // Stage 0 opens every panel, stage 1 leaves just the documents, and stage 2 closes all three.
    // A blank stage behaves like stage 0. The return date belongs to the pledge alone, and without
    // a type the bill buttons are hidden.
    const Case cases[] = {
        {"+ покупка", "0", true, true, true, false, true},
        {". залог", "1", false, true, false, true, true},
        {"- продажа", "2", false, false, false, false, true},
        {"", "", true, true, true, false, false},
    };
    // Shows the window even though there are no deals yet; isVisible would be false for its
    // controls if the window itself were hidden.
    Tw_f_s& w = window();
    for (const Case& c : cases) {
        add("vek_s", {{{"ID", "1"}, {"T", c.stage}, {"TP", c.type}}});
        // The deal was added past the window, so the list is reread and its last row chosen to
        // bring the panels up to date.
        w.DataSource1->refresh();
        w.DataSource1->last();
        SCOPED_TRACE(c.type);
        EXPECT_EQ(w.Panel1->isEnabled(), c.header);
        EXPECT_EQ(w.Panel2->isEnabled(), c.documents);
        EXPECT_EQ(w.Panel3->isEnabled(), c.bills);
        EXPECT_EQ(w.DBEditDF1->isVisible(), c.returnShown);
        EXPECT_EQ(w.Button4->isVisible(), c.billButtons);
        EXPECT_EQ(w.Button8->isVisible(), c.billButtons);
    }
}

TEST_F(Deals, CalendarsCounterpartyAndTypeWriteIntoTheDeal)
{
    add("v_emit", {{{"INN", "7701000001"}, {"NM", "ООО Альфа"}}});
    // The type is blank and no slot is filled, so the type may still be chosen; with bills
    // attached the change would be refused.
    addDeal("", "0");
    Tw_f_s& w = window(1);
    // Setting the date is enough to write it into the deal, as text in day, month, year order.
    w.dt3->setDate(d("07.03.2024"));
    EXPECT_EQ(deal(1, "DF"), "07.03.2024");
    w.dt24->setDate(d("08.03.2024"));
    EXPECT_EQ(deal(1, "DP4"), "08.03.2024");
    w.cb3->setCurrentIndex(3);
    w.cb3Change();
    EXPECT_EQ(deal(1, "TP"), ". залог");

    // Registered before the press, because the book of counterparties opens modally inside
    // Button9Click. The double click picks the single entry, whose INN and name go into the deal.
    dialogs.expectModal("w_em", [](ui::Window& book) { static_cast<Tw_em&>(book).DBGrid1DblClick(); });
    w.Button9Click();
    EXPECT_EQ(ws.state.em_pick_target, 1);
    EXPECT_EQ(deal(1, "INN"), "7701000001");
    EXPECT_EQ(deal(1, "NM"), "ООО Альфа");
}

TEST_F(Deals, BillsViewNeedsAFilledSlot)
{
    addDeal("+ покупка", "0");
    Tw_f_s& w = window(1);
    w.Button8Click();
    EXPECT_EQ(dialogs.lastShown(), securities::kNoBillsText);
    EXPECT_FALSE(w.dg2->isVisible());
    // The refusal comes before the totals are worked out, so the sum entered for the deal is not
    // overwritten with that of an empty list.
    EXPECT_EQ(deal(1, "S1"), "1000");
}

} // namespace
