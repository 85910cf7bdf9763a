// The counterparty and bank books as a user drives them: each pick target with its checks and messages, the
// bank pick's refusal for a blocked order, moves between kl and kla, and the banks on control.
#include "shell/reference_picks.h"
#include "shell/twnd_b.h"
#include "shell/twnd_bc.h"
#include "shell/twnd_k.h"

#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "ui/grid.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

using BookValues = QList<std::pair<QString, QString>>;

// A window of a later subsystem: one data source, named as the picks look for it, over one table.
class Target : public ui::Window {
public:
    explicit Target(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("target")) {}
    // The source is a child of the window, so it is deleted after the members, table included.
    // Closing it here ends the cursor while its table still exists.
    ~Target() override
    {
        if (source)
            source->close();
    }
    // The table is emplaced first because the cursor is built on it. A second call would replace
    // the table under the first source, so each window is bound once.
    void bind(const QString& db, const QString& table, const QString& sourceName)
    {
        source = new ui::DataSource(this);
        source->setObjectName(sourceName);
        this->table.emplace(dbf::Table::open(db, table));
        source->open(std::make_unique<ui::TableCursor>(*this->table));
    }
    QString value(const char* field) const { return source->value(QString::fromLatin1(field)).toString(); }

    // Optional because the table to open is known only when bind is called.
    std::optional<dbf::Table> table;
    ui::DataSource* source = nullptr;
};

// These values belong together: the account's ninth digit, 3, passes the key check with this BIC,
// and the cases below break it by turning that digit into 4. Changing one constant means choosing
// the others again.
const char* const kInn = "7707083893";
const char* const kBic = "041234123";
const char* const kAccount = "40702810300000000001";
const char* const kKabp = "30101810400000000123";

// A workstation of its own for each test or case, with both books created but not shown. Tests add
// their records first and show a book afterwards.
struct Books {
    Books()
    {
        QDir().mkpath(db);
        // Both tables share one layout, which lets a record move between them whole.
        for (const char* t : {"kl", "kla"})
            tables::createTable(db, t, tables::counterparty);
        tables::createTable(db, "BNKSEEK", tables::bankDirectory);
        tables::createTable(db, "TNP", tables::placeKinds);
        tables::createTable(db, "bc", tables::banksOnControl);
        for (const char* t : {"docz", "doc"})
            tables::createTable(db, t, tables::paydocRecord);
        ws.state.db_path = db;
        ws.create(ws.Wnd_k);
        ws.create(ws.wnd_b);
    }

    void append(const QString& table, const BookValues& values)
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }
    // Appends a valid counterparty with the given changes laid over it. A field already in the
    // defaults is replaced, so {"N", "1"} turns the "0" into "1"; another, such as R1, is added.
    // Each test thus names only what differs.
    void counterparty(const BookValues& changes = {}, const QString& table = "kl")
    {
        // R2 arrives in the request as KPPL, the last value of kAllWritten.
        BookValues values{{"COMMENT", "ПОСТАВЩИК"}, {"INNPOL", kInn}, {"NMPOL", "ООО \"Поставщик\""},
                      {"ACCPOL", kAccount},    {"BNKPOL", "БАНК"}, {"BICBPOL", kBic}, {"KABP", kKabp},
                      {"N", "0"},              {"R2", "770101001"}};
        for (const auto& change : changes) {
            auto same = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == change.first; });
            if (same == values.end())
                values << change;
            else
                same->second = change.second;
        }
        append(table, values);
    }
    // A window named `name` whose data source `source` stands on one record of `table`.
    Target& target(const QString& name, const QString& table, const QString& source, const BookValues& record = {})
    {
        // The record goes in before the table is bound, so the source opens on a row that a pick
        // can write to. An empty argument still gives a row, holding just a number.
        append(table, record.isEmpty() ? BookValues{{"N", "1/06"}} : record);
        Target* slot = nullptr;
        Target& t = ws.create(slot);
        t.setObjectName(name);
        t.bind(db, table, source);
        return t;
    }
    int rows(const QString& table)
    {
        // Opens the table afresh, so the count is what is on disk and not what a window shows.
        dbf::Table t = dbf::Table::open(db, table);
        return int(t.recordCount());
    }
    // Shows the book and double-clicks its current row, as the user would.
    void pick()
    {
        // Set the flags in ws.state before calling this, since showing the book already reads
        // them. A refused pick still returns here, and the test goes on to check the message.
        ws.Wnd_k->show();
        ws.Wnd_k->dispatch([this] { ws.Wnd_k->DBGrid1DblClick(); });
    }

    // The order of these members matters: db is made from home, and the workstation takes both
    // home and dialogs, so they must be built before it and outlive it.
    testsupport::TempHome home;
    QString db = home.file("db");
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
};

// The order is the order in the joined string; kAllWritten and the check of its first part,
// BNKPOL, depend on it.
const QString kRequestFields[] = {"BNKPOL", "ACCPOL", "BICBPOL", "KABP", "INNPOL", "NMPOL", "KPPL"};

// Joins the seven fields with bars, so a record the pick has not touched reads as six bars and
// nothing else.
QString written(const Target& t)
{
    QStringList values;
    for (const QString& f : kRequestFields)
        values << t.value(f.toLatin1().constData()).trimmed();
    return values.join(u'|');
}

const QString kAllWritten = QStringLiteral("БАНК|%1|%2|%3|%4|ООО \"Поставщик\"|770101001")
                                .arg(kAccount, kBic, kKabp, kInn);

// Each case changes one thing about a valid counterparty or its target and expects either the
// payee written and the book closed, or a message, an untouched document and the book still open.
TEST(CounterpartyPick, ChecksAndMessagesPerTarget)
{
    struct Case {
        const char* what;
        // Chooses the target: the order in wnd_rpp over doc, or else the request in wnd_z over
        // docz.
        bool toOrder;
        bool vayn;
        // Changes over the valid counterparty; empty means it is used as it is.
        BookValues counterparty;
        const char* message;   // the refusal, empty when the payee is written
    };
    // The short values lack one digit: 19 for an account, 8 for a BIC. The account with a letter
    // is 20 characters long, so it passes the length check and fails on the key. The last three
    // cases hold accounts that would otherwise be refused, and pass because the BIC is dashes, the
    // correspondent account is zeros, or vayn_mode is set.
    const Case cases[] = {
        {"request", false, false, {}, ""},
        {"order", true, false, {}, ""},
        {"wrong key", false, false, {{"ACCPOL", "40702810400000000001"}},
         "Неверный контрольный разряд счета  40702810400000000001"},
        {"short account", true, false, {{"ACCPOL", "4070281030000000001"}}, "Неверная длина счета  4070281030000000001"},
        {"short BIC", true, false, {{"BICBPOL", "04123412"}}, "Неверная длина БИК 04123412"},
        {"short correspondent account", false, false, {{"KABP", "3010181040000000012"}},
         "Неверная длина корсчета  3010181040000000012"},
        {"letters in the account", false, false, {{"ACCPOL", "4070281030000000000A"}},
         "Неверный контрольный разряд счета  4070281030000000000A"},
        {"no bank yet", false, false, {{"ACCPOL", "123"}, {"BICBPOL", "---------"}}, ""},
        {"no correspondent account", false, false,
         {{"ACCPOL", "40702810400000000001"}, {"KABP", "00000000000000000000"}}, ""},
        {"regional branch", true, true, {{"ACCPOL", "40702810400000000001"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Books b;
        b.counterparty(c.counterparty);
        Target& doc = c.toOrder ? b.target("wnd_rpp", "doc", "Tabp") : b.target("wnd_z", "docz", "DataSource1");
        b.ws.state.cpty_to_order = c.toOrder;
        b.ws.state.cpty_to_request = !c.toOrder;
        b.ws.state.req_payee_edit = true;
        b.ws.state.vayn_mode = c.vayn;
        b.pick();
        const QString message = QString::fromUtf8(c.message);
        if (message.isEmpty()) {
            // The bank's name is enough here; the next test compares all seven fields.
            EXPECT_EQ(written(doc).section(u'|', 0, 0), "БАНК");
            EXPECT_FALSE(b.ws.Wnd_k->isVisible());
            // A pick into the request clears the flag, a pick into an order leaves it set.
            EXPECT_EQ(b.ws.state.req_payee_edit, c.toOrder);
        } else {
            EXPECT_EQ(b.dialogs.lastShown(), message);
            // Nothing at all may be written on a refusal, not even the fields that passed.
            EXPECT_EQ(written(doc), "||||||");
            EXPECT_TRUE(b.ws.Wnd_k->isVisible());
        }
    }
}

TEST(CounterpartyPick, WritesTheRequestAndStampsTheUse)
{
    Books b;
    b.counterparty();
    Target& request = b.target("wnd_z", "docz", "DataSource1");
    b.ws.state.cpty_to_request = true;
    b.pick();
    EXPECT_EQ(written(request), kAllWritten);
    // Opened after the pick, so the date read back is the one stored on disk.
    dbf::Table kl = dbf::Table::open(b.db, "kl");
    kl.first();
    EXPECT_EQ(kl.field("R1").asString(), text::formatDate(QDate::currentDate()));
}

// Each block has its own Books, because flags and records left by one pick would change the next.
TEST(CounterpartyPick, BlockedViewOnlyContractAndReconciliation)
{
    {
        SCOPED_TRACE("blocked");
        Books b;
        // N decides: the default "0" lets the counterparty be picked, "1" blocks it.
        b.counterparty({{"N", "1"}});
        Target& request = b.target("wnd_z", "docz", "DataSource1");
        b.ws.state.cpty_to_request = true;
        b.pick();
        EXPECT_EQ(b.dialogs.lastShown(), "Эти реквизиты заблокированы для выбора. Операция отменяется");
        EXPECT_EQ(written(request), "||||||");
    }
    {
        SCOPED_TRACE("view only: the use is not even stamped");
        Books b;
        b.counterparty();
        // No target window is made, as a double click in this mode has nothing to write and leaves
        // the book open.
        b.ws.state.cpty_view_only = true;
        b.pick();
        dbf::Table kl = dbf::Table::open(b.db, "kl");
        kl.first();
        EXPECT_TRUE(kl.field("R1").isBlank());
        EXPECT_TRUE(b.ws.Wnd_k->isVisible());
    }
    {
        SCOPED_TRACE("contract: no taxpayer-number check");
        Books b;
        // The last digit is wrong: the weighted sum of the first nine is 279, which leaves 4
        // modulo 11, not 0. The contract takes the number without a question.
        b.counterparty({{"INNPOL", "1234567890"}});
        tables::createTable(b.db, "dgv", tables::counterparty);   // any table with R1 and NMPOL
        Target& contract = b.target("wnd_dgv", "dgv", "Tdg", {{"COMMENT", "договор"}});
        b.ws.state.cpty_to_contract = true;
        b.pick();
        // In the contract the taxpayer number lands in R1, not in a field of its own name.
        EXPECT_EQ(contract.value("R1"), "1234567890");
        EXPECT_EQ(contract.value("NMPOL"), "ООО \"Поставщик\"");
        // The flag serves one pick; left set, it would send a later pick to the contract too.
        EXPECT_FALSE(b.ws.state.cpty_to_contract);
    }
    {
        SCOPED_TRACE("reconciliation: the document and its edit boxes");
        Books b;
        b.counterparty();
        Target& recon = b.target("wnd_kv", "doc", "Tabz");
        // Made under the name the pick looks for, since the account must reach both the record and
        // the box the user sees.
        auto* edit = recon.make<QLineEdit>("Edit10");
        b.ws.state.cpty_to_recon = true;
        b.pick();
        EXPECT_EQ(recon.value("ACCPOL"), kAccount);
        EXPECT_EQ(edit->text(), kAccount);
        EXPECT_FALSE(b.ws.state.cpty_to_recon);
    }
    {
        SCOPED_TRACE("a wrong taxpayer number: the user stops");
        Books b;
        // The valid number with its last digit changed from 3 to 0. This leads to a question
        // rather than a refusal, and the answer No must leave the request empty.
        b.counterparty({{"INNPOL", "7707083890"}});
        Target& request = b.target("wnd_z", "docz", "DataSource1");
        b.ws.state.cpty_to_request = true;
        b.dialogs.expectAsk("Продолжаем ?", ui::Answer::No);
        b.pick();
        EXPECT_EQ(written(request), "||||||");
    }
}

TEST(CounterpartyBook, SearchBoxTakesTheRequestsPayee)
{
    Books b;
    // The numbers on either side of kInn put the wanted row in the middle by taxpayer number, so
    // standing on it takes a search.
    b.counterparty({{"INNPOL", "5000000000"}, {"COMMENT", "ПЕРВЫЙ"}});
    b.counterparty({{"COMMENT", "ВТОРОЙ"}});
    b.counterparty({{"INNPOL", "9000000000"}, {"COMMENT", "ТРЕТИЙ"}});
    b.target("wnd_z", "docz", "DataSource1", {{"INNPOL", kInn}});
    b.ws.state.cpty_to_request = true;
    b.ws.state.req_payee_edit = true;
    b.ws.Wnd_k->show();
    EXPECT_EQ(b.ws.Wnd_k->Edit1->text(), kInn);
    EXPECT_EQ(b.ws.Wnd_k->Tabk->value("COMMENT").toString(), "ВТОРОЙ");
    EXPECT_EQ(b.ws.Wnd_k->Panel1->text(), "Справочник контрагентов (3шт.)");
    b.ws.Wnd_k->hide();
}

// Counting both tables after each move catches a record lost on the way as well as one left behind
// as a copy.
TEST(CounterpartyBook, MovedToTheArchiveAndBackIsInExactlyOneTable)
{
    Books b;
    b.counterparty();
    TWnd_k& k = *b.ws.Wnd_k;
    k.show();
    k.Button3->click();   // "В Архив"
    EXPECT_EQ(b.rows("kl"), 0);
    EXPECT_EQ(b.rows("kla"), 1);
    // The same Button3 now works the other way: its caption changes with the view, and its click
    // moves the row back to kl.
    k.Button2->click();   // the archive view
    EXPECT_EQ(k.Panel1->text(), "Справочник архива контрагентов (1шт.)");
    EXPECT_EQ(k.Button3->text(), "Восстановить");
    k.Button3->click();
    EXPECT_EQ(b.rows("kl"), 1);
    EXPECT_EQ(b.rows("kla"), 0);
    k.hide();
}

TEST(CounterpartyBook, UnusedCounterpartiesGoToTheArchive)
{
    Books b;
    // Three kinds of record: used before the limit, used today, and never used, with R1 blank. The
    // first and third go to the archive, which makes the two in the message.
    b.counterparty({{"R1", "01.01.2020"}, {"COMMENT", "СТАРЫЙ"}});
    b.counterparty({{"R1", text::formatDate(QDate::currentDate())}, {"COMMENT", "НОВЫЙ"}});
    b.counterparty({{"COMMENT", "НИ РАЗУ"}});
    TWnd_k& k = *b.ws.Wnd_k;
    k.show();
    k.CheckBox1->setChecked(true);
    k.DateTimePicker1->setDate(QDate(2024, 1, 1));
    // The expected question must be in place before the click; its date is the one set in
    // DateTimePicker1.
    b.dialogs.expectAsk("Переносим в архив всех контрагентов , последняя дата применения которых меньше "
                        "01.01.2024 ?",
                        ui::Answer::Yes);
    k.Button10->click();
    EXPECT_EQ(b.dialogs.lastShown(), "Перенесено  2 контрагентов");
    EXPECT_EQ(b.rows("kl"), 1);
    EXPECT_EQ(b.rows("kla"), 2);
    // The open book must drop the moved rows as well, not just the table on disk.
    EXPECT_EQ(k.Tabk->rowCount(), 1);
    k.hide();
}

TEST(BankPick, IntoTheCounterpartyOrAnOrderThatIsNotBlocked)
{
    Books b;
    // The bank's TNP points to this row, and its short name is put before the town: Г and
    // НОВОСИБИРСК give "Г.НОВОСИБИРСК" after the bank's name.
    b.append("TNP", {{"TNP", "1"}, {"SHORTNAME", "Г"}});
    b.append("BNKSEEK", {{"NEWNUM", "045004999"}, {"NAMEP", "ПАО \"НОВЫЙ БАНК\""}, {"TNP", "1"}, {"NNP", "НОВОСИБИРСК"}});
    b.counterparty();
    // The counterparty book is opened first, so that it stands on the record the bank is written
    // into.
    b.ws.Wnd_k->show();
    b.ws.state.bank_to_cpty = true;
    b.ws.wnd_b->show();
    b.ws.wnd_b->dispatch([&] { b.ws.wnd_b->DBGrid1DblClick(); });
    EXPECT_FALSE(b.ws.wnd_b->isVisible());
    EXPECT_EQ(b.ws.Wnd_k->Tabk->value("BNKPOL").toString(), "ПАО \"НОВЫЙ БАНК\" Г.НОВОСИБИРСК");
    // This bank has no KSNP, so the correspondent account becomes twenty zeros, the value the
    // counterparty pick accepts without a key check.
    EXPECT_EQ(b.ws.Wnd_k->Tabk->value("KABP").toString(), "00000000000000000000");
    b.ws.Wnd_k->hide();

    struct Case {
        BookValues order;
        bool blocked;
    };
    // An order is blocked by ID "V" or by ZR1 "6"; ZR1 "2" shows that a filled ZR1 does not block
    // by itself.
    for (const Case& c : {Case{{{"ID", "V"}}, true}, Case{{{"ZR1", "6"}}, true}, Case{{{"ZR1", "2"}}, false}}) {
        Books o;
        o.append("BNKSEEK", {{"NEWNUM", "045004999"}, {"NAMEP", "ПАО \"НОВЫЙ БАНК\""}, {"KSNP", "30101810900000000999"}});
        Target& order = o.target("wnd_rpp", "doc", "Tabp", c.order);
        o.ws.wnd_b->show();
        // bank_to_cpty is not set in this new Books, so the pick goes to the order.
        o.ws.wnd_b->dispatch([&] { o.ws.wnd_b->DBGrid1DblClick(); });
        if (c.blocked) {
            EXPECT_EQ(o.dialogs.lastShown(), "П.П. заблокировано.Изменение реквизитов запрещено.");
            EXPECT_EQ(order.value("BICBPOL"), "");
        } else {
            EXPECT_EQ(order.value("KABP"), "30101810900000000999");
        }
        o.ws.wnd_b->hide();
    }
}

TEST(BanksOnControl, ShownModallyAndLeftWithOk)
{
    Books b;
    b.append("bc", {{"BIC", kBic}, {"NMS", "НАДЕЖНЫЙ"}});
    // Books does not create this window, so the test does it, after its row is in the table.
    b.ws.create(b.ws.wnd_bc);
    // Runs inside showModal below; the click on Button1 is what ends it with Ok.
    b.dialogs.expectModal("wnd_bc", [](ui::Window& w) {
        auto& bc = static_cast<Twnd_bc&>(w);
        EXPECT_EQ(bc.Tbc->rowCount(), 1);
        bc.Button1->click();
    });
    EXPECT_EQ(b.ws.wnd_bc->showModal(), ui::ModalResult::Ok);
}

} // namespace
