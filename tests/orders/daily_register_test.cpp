// The daily register with balances: the window's balances from the accounts, the sheet read back by openpyxl with and
// without receipts, the cross-checks, and the refusals before anything is written.
#include "openpyxl.h"
#include "order_fixture.h"
#include "orders/daily_register.h"
#include "orders/tw_galt.h"
#include "platform/sheet/workbook.h"
#include "request_templates.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>

using namespace ordertest;

namespace {

// The two accounts tie the test data together: each stands in a koracc row, in a slot of drgalt (1
// and 3) and in the receipts and write-offs added by the tests.
const char* const accA = "40702810000000000001";
const char* const accC = "40702810000000000003";

// A fixture with one filled parameter row and the window over it. Tests add documents first, then
// call build(), which shows the window, makes the workbook and returns its cells for the checks.
// The member order matters: ws takes the folder and dialogs by which it works, so both are made
// before it and outlive it.
struct DailyRegister : OrderFolder, ::testing::Test {
    // The clock is fixed because the expected titles carry its date, 15.03.2024 for balances and
    // write-offs, and the day before it, 14.03.2024, for receipts.
    text::ScopedClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 30))};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    Tw_galt* w = nullptr;
    // Named for the day before the clock's date, the same day the window proposes for receipts, so
    // the rows added here are the ones the register reads.
    QString archive = tables::receiptArchiveName(QDate(2024, 3, 14));

    // The tables are created and filled before any window is shown. The placements are spread over
    // two tables: 300 and 100 in drgalt and 50 in dr1galt make the 450 expected on the sheet,
    // while the empty row of dr2galt adds nothing.
    DailyRegister()
    {
        ws.state.db_path = db;
        ws.state.user_fio = QString::fromUtf8(kUser);
        tables::createTable(db, "drgalt", tables::dailyRegisterParams);
        tables::createTable(db, "dr1galt", tables::dailyPlacements);
        tables::createTable(db, "dr2galt", tables::dailyPlacements);
        tables::createTable(db, "etdocp", tables::receiptRecord);
        tables::createTable(db, archive, tables::receiptRecord);
        newdb::writeRequestTemplates(db);
        // SUM3 is text, so the balances are written as a user would type them, with a blank
        // between thousands and a decimal comma: they must come out as 1000 and 200.5.
        add("koracc", {{"ACC", accA}, {"SUM3", "1 000,00"}});
        add("koracc", {{"ACC", accC}, {"SUM3", "200,5"}});
        // Slot 2 has no account: its balance is kept as stored; slots 4 to 8 are empty.
        add("drgalt", {{"AC1", accA},        {"BK1", "Банк А"},   {"BK2", "_Касса"},       {"S2", 50.0},
                       {"AC3", accC},        {"BK3", "Банк В"},   {"BR1", "Депозит"},      {"SS1", 300.0},
                       {"DT1", "91"},        {"BR3", "Вексель"},  {"SS3", 100.0},          {"DT3", "30"},
                       {"NM1", "Утверждаю"}, {"NM2", "Директор"}, {"NM3", "Согласовано"},  {"NM4", "Фин.директор"},
                       {"NM5", "Фин.рук."},  {"NM6", "Орлова"},   {"NM7", "Казначейство"}, {"NM8", "Иванова"}});
        add("dr1galt", {{"BR2", "Доп"}, {"SS2", 50.0}, {"DT2", "7"}});
        add("dr2galt", {});
        ws.create(w);
    }
    // Hides the window while the workstation, the dialogs and the folder still exist, as members
    // and bases are destroyed only after this body.
    ~DailyRegister() override { w->hide(); }

    // Adds a receipt that the register takes as it stands: roubles, dated the 14th, with an NBAL
    // that is counted. A test passes the number, sum and account, and overrides a default to make
    // a receipt that must be left out.
    void receipt(const Values& v)
    {
        Values all{{"D1", QDate(2024, 3, 14)}, {"VALZ", "RUR"},      {"NBAL", "20101000000000000"}, {"FIOZ", "Сбыт"},
                   {"NMPL", "ООО Плательщик"}, {"BNKPOL", "Банк А"}, {"GROUND", "Оплата"}};
        // The caller's pairs go after the defaults, so for a field named twice the caller's value
        // is the one left in the record.
        all.insert(all.end(), v.begin(), v.end());
        add(archive, all);
    }
    // Adds a write-off that counts as blocked, with KVIT "O" and ID "V". Changing either one is
    // enough to keep the order off the register.
    void writeOff(const Values& v)
    {
        Values all{{"KVIT", "O"},       {"ID", "V"},           {"FIOZ", "ИТ"}, {"NMPOL", "ООО Получатель"},
                   {"BNKPL", "Банк А"}, {"GROUND", "По счету"}};
        all.insert(all.end(), v.begin(), v.end());
        add("doc", all);
    }
    QString saved() const { return home.file("qel/rgalt.xlsx"); }

    // Shows the window, runs "Сформировать" and reads the workbook back.
    QJsonObject build()
    {
        w->show();
        w->dispatch([&] { w->Button1Click(); });
        QString error;
        const QJsonArray sheets = openpyxlDump(saved(), &error);
        // When the workbook can't be read, the failure carries both the reader's error and the
        // messages the window showed, since a refusal by the window is a likely cause. The empty
        // object returned then makes later cell checks fail instead of indexing an empty array.
        EXPECT_FALSE(sheets.isEmpty()) << error.toStdString() << dialogs.shown().join(u'\n').toStdString();
        return sheets.isEmpty() ? QJsonObject() : sheets[0].toObject()["cells"].toObject();
    }
    // Gives numbers and texts alike as a string, so one table of expectations serves both. A cell
    // absent from the dump gives an empty string, which is how the tests check that a cell is
    // blank.
    static QString v(const QJsonObject& cells, const char* cell)
    {
        return cells[QLatin1String(cell)].toObject()["v"].toVariant().toString();
    }
    static void expectCells(const QJsonObject& cells, std::initializer_list<std::pair<const char*, const char*>> e)
    {
        for (const auto& [cell, value] : e)
            EXPECT_EQ(v(cells, cell), QString::fromUtf8(value)) << cell;
    }
    // True only when all four sides are thin; a partly framed cell or one absent from the dump
    // gives false.
    static bool framed(const QJsonObject& cells, const char* cell)
    {
        return cells[QLatin1String(cell)].toObject()["border"].toArray() == QJsonArray{"thin", "thin", "thin", "thin"};
    }
    static bool flag(const QJsonObject& cells, const char* cell, const char* what)
    {
        return cells[QLatin1String(cell)].toObject()[QLatin1String(what)].toBool();
    }
};

TEST_F(DailyRegister, WithReceipts)
{
    // Number 5 is added before number 3 so that the sheet's order, 3 and then 5, can come only
    // from sorting.
    receipt({{"NP", "5"}, {"SUMZ", 700.0}, {"ACCPOL", accA}});
    receipt({{"NP", "3"}, {"SUMZ", 300.25}, {"ACCPOL", accC}});
    receipt({{"NP", "4"}, {"SUMZ", 9.0}, {"ACCPOL", accA}, {"NBAL", "10305000000000000"}}); // a placement back
    receipt({{"NP", "6"}, {"SUMZ", 9.0}, {"ACCPOL", accA}, {"VALZ", "USD"}});
    // In the archive of the 14th but dated the 13th: the date in the record decides, not the
    // archive it lies in.
    receipt({{"NP", "7"}, {"SUMZ", 9.0}, {"ACCPOL", accA}, {"D1", QDate(2024, 3, 13)}});
    // Numbers 10 and 9 tell the two ways of sorting apart: as text "10" comes first, as numbers 9
    // would.
    writeOff({{"NP", "10"}, {"SUM", 400.0}, {"ACCPL", accA}});
    writeOff({{"NP", "9"}, {"SUM", 99.99}, {"ACCPL", accC}});
    writeOff({{"NP", "8"}, {"SUM", 5.0}, {"ACCPL", accA}, {"ID", ""}}); // not blocked
    // Blocked by its ID but with another KVIT. If it were counted, the write-offs would total
    // 504.99 instead of 499.99.
    writeOff({{"NP", "11"}, {"SUM", 5.0}, {"ACCPL", accA}, {"KVIT", "S"}});

    const QJsonObject c = build();
    // The sums follow from the data above. Incoming: 1000 + 50 + 200.5 = 1250.5. Outgoing by slot:
    // 1000 - 400 = 600 and 200.5 - 99.99 = 100.51. Outgoing in all: 1250.5 - 499.99 = 750.51,
    // which is 50 more than the two slots together because of the "_" slot. The receipts, 1000.25,
    // enter no outgoing balance.
    expectCells(c, {
                       {"C6", "Реестр платежных поручений на 15.03.2024"},
                       {"B2", "Утверждаю"},
                       {"A4", "Директор"},
                       {"F2", "Согласовано"},
                       {"F4", "Фин.директор"},
                       // balances, the "_" slot among them, and their total row
                       {"C10", "Банк А"},
                       {"D10", "1000"},
                       {"C11", "_Касса"},
                       {"D11", "50"},
                       {"C12", "Банк В"},
                       {"D12", "200.5"},
                       {"C13", "Итого входящий остаток на утро 15.03.2024"},
                       {"D13", "1250.5"},
                       {"C9", ""},
                       // placements under their heading
                       {"C15", "На размещ.всего"},
                       {"D15", "450"},
                       {"E15", "Срок размещен."},
                       {"C16", "Депозит"},
                       {"D16", "300"},
                       {"E16", "91"},
                       {"C17", "Вексель"},
                       {"C18", "Доп"},
                       {"E18", "7"},
                       // receipts by number, their slots' totals and the grand total
                       {"C21", "Поступления 14.03.2024"},
                       {"A22", "№"},
                       {"C22", "Получатель плат."},
                       {"G22", "Банк получ."},
                       {"A23", "1"},
                       {"B23", "3"},
                       {"C23", "Сбыт"},
                       {"D23", "ООО Плательщик"},
                       {"E23", "300.25"},
                       {"B24", "5"},
                       {"A25", ""},
                       {"B26", "Всего"},
                       {"E26", "700"},
                       {"G26", "Банк А"},
                       {"E27", "300.25"},
                       {"G27", "Банк В"},
                       {"B28", "ИТОГО"},
                       {"E28", "1000.25"},
                       {"G28", "Итого по банкам"},
                       // write-offs by number as text
                       {"C31", "Списания 15.03.2024"},
                       {"C32", "Заявитель плат."},
                       {"D32", "Получатель"},
                       {"G32", "Банк плат."},
                       {"B33", "10"},
                       {"B34", "9"},
                       {"A35", ""},
                       {"E36", "400"},
                       {"E37", "99.99"},
                       {"B38", "ИТОГО"},
                       {"E38", "499.99"},
                       // outgoing balances: named slots less their write-offs; all balances less all write-offs;
                       // placements
                       {"B40", "Исходящий плановый остаток"},
                       {"E41", "600"},
                       {"G41", "Банк А"},
                       {"E42", "100.51"},
                       {"G42", "Банк В"},
                       {"E43", "750.51"},
                       {"G43", "Итого по банкам"},
                       {"E44", "450"},
                       {"G44", "Итого на размещении"},
                       {"B46", "Фин.рук."},
                       {"G46", "Орлова"},
                       {"B48", "Казначейство"},
                       {"G48", "Иванова"},
                   });
    EXPECT_EQ(v(c, "B50"), QStringLiteral("Исполнитель ") + QString::fromUtf8(kUser));
    EXPECT_EQ(c["D10"].toObject()["fmt"].toString(), "#,##0.00");
    // D9 has the money format in this run too, though the total stands in D13 here; without
    // receipts the total goes into D9.
    EXPECT_EQ(c["D9"].toObject()["fmt"].toString(), "#,##0.00");
    for (const char* cell : {"C13", "D13", "E13", "C15", "E15", "C21"})
        EXPECT_TRUE(flag(c, cell, "bold")) << cell;
    for (const char* cell : {"C13", "D23", "F23", "G26", "B2"})
        EXPECT_TRUE(flag(c, cell, "wrap")) << cell;
    for (const char* cell : {"C10", "D13", "C15", "E18", "A22", "G28", "E41", "G44"})
        EXPECT_TRUE(framed(c, cell)) << cell;
    // Frames stop at the edge of each block: E13 is bold with the rest of its row but has no
    // frame, and in row 44 the sum and its caption are framed while D44 is not.
    for (const char* cell : {"E13", "A29", "D44", "B46"})
        EXPECT_FALSE(framed(c, cell)) << cell;
    // The slots' turnovers agree with the grand totals here, so the register is made without a
    // message.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.shown().join(u'\n').toStdString();
}

// Without receipts the "_" slot is left out of the balances and their total goes beside "ИТОГО" in row 9; with no
// orders blocked the write-offs block is its header and a zero total, and the outgoing balances are the incoming. A "_"
// slot never gets a turnover or outgoing line, but its balance is in the outgoing total.
TEST_F(DailyRegister, WithoutReceiptsOrOrders)
{
    // The box is on unless a test clears it: the test with receipts never touches it.
    w->ccb2->setChecked(false);
    const QJsonObject c = build();
    // The blocks have no fixed rows: with two balances instead of three and no total row under
    // them, the placements start at row 13 instead of 15. The total in D9 is 1000 + 200.5 =
    // 1200.5, while the outgoing total in E27 still has the 50 of the "_" slot, 1250.5.
    expectCells(c, {
                       {"C10", "Банк А"},
                       {"C11", "Банк В"},
                       {"C12", ""},
                       {"C9", "ИТОГО"},
                       {"D9", "1200.5"},
                       {"C13", "На размещ.всего"},
                       {"C16", "Доп"},
                       {"C19", "Списания 15.03.2024"},
                       {"A20", "№"},
                       {"A21", ""},
                       {"B22", "ИТОГО"},
                       {"E22", "0"},
                       {"B24", "Исходящий плановый остаток"},
                       {"E25", "1000"},
                       {"E26", "200.5"},
                       {"G26", "Банк В"},
                       {"E27", "1250.5"},
                       {"G27", "Итого по банкам"},
                       {"E28", "450"},
                   });
    EXPECT_TRUE(framed(c, "D11"));
    EXPECT_FALSE(framed(c, "D9"));
}

// The turnovers of the slots against the grand total: a document on no slot's account, or on an account two slots
// share, puts them apart; a rouble apart is tolerated.
TEST(DailyRegisterCheck, TurnoversAgainstTheTotal)
{
    const QString mismatch = QStringLiteral("Ошибка - обороты по банкам и ИТОГОВЫЕ СУММЫ СПИСАНИЙ "
                                            "рассчитаны неверно");
    // In numbers, slots against total: matched is 15 and 15; the unknown account gives 10 and
    // 11.01, just over the tolerance; a rouble apart gives 10 and 11, just within it. One account
    // in two slots counts the same order twice, 20 against 10, and so does an empty account with
    // two empty slots.
    struct Case {
        const char* name;
        QStringList accounts;
        QList<std::pair<const char*, double>> orders;
        bool message;
    } cases[] = {
        {"matched", {"A", "B"}, {{"A", 10}, {"B", 5}}, false},
        {"unknown account", {"A", "B"}, {{"A", 10}, {"X", 1.01}}, true},
        {"a rouble apart", {"A", "B"}, {{"A", 10}, {"X", 1.0}}, false},
        {"one account in two slots", {"A", "A"}, {{"A", 10}}, true},
        {"empty account into every empty slot", {"A", "", ""}, {{"", 10}}, true},
    };
    for (const Case& k : cases) {
        orders::DailyParams p;
        // The slots a case doesn't name get "-", an account no order has. Left empty, they would
        // take the orders with an empty account and spoil the other cases' meaning.
        for (int i = 0; i < orders::kDailySlots; ++i)
            p.accounts[size_t(i)].account = i < k.accounts.size() ? k.accounts[i] : QStringLiteral("-");
        QList<orders::DailyDocument> docs;
        for (const auto& [account, sum] : k.orders)
            docs << orders::DailyDocument{.account = QString::fromLatin1(account), .sum = sum};
        orders::DailyChoice choice;
        choice.receipts = false;
        sheet::Workbook book;
        // The register is filled directly, with no window, template or tables. It returns its
        // messages instead of showing them, so comparing the whole list also catches an unexpected
        // extra one.
        const QStringList messages = orders::fillDailyRegister(book.sheet(1), p, choice, {}, docs);
        EXPECT_EQ(messages, k.message ? QStringList{mismatch} : QStringList()) << k.name;
    }
}

// One slot for each way a stored balance can go: slot 1 is replaced by the account's, slot 2 has
// no account and stays, slot 4 has a balance that is no number, slot 5 an account koracc doesn't
// have. The last two are emptied, so an old figure can't pass for today's.
TEST_F(DailyRegister, BalancesFromTheAccountsAndCancel)
{
    add("koracc", {{"ACC", "40702810000000000004"}, {"SUM3", "нет"}});
    {
        // The braces end the table's life before the window opens the same file.
        dbf::Table t = dbf::Table::open(db, "drgalt");
        t.first();
        t.edit();
        // An out-of-date balance, so that the 1000 read at the end can only have come from koracc.
        t.field("S1").set(1.0);
        t.field("AC4").set("40702810000000000004");
        t.field("S4").set(4.0);
        t.field("AC5").set("40702810000000000005"); // not in koracc
        t.field("S5").set(5.0);
        t.post();
    }
    // Opened by "Реестр Ормида" of the order window; "Отмена" keeps what was typed.
    ws.state.work_date = "15.03.2024";
    Twnd_rpp& rpp = ws.create(ws.wnd_rpp);
    rpp.show();
    // Set before the click, because the window runs modally inside it: the function is called
    // while the window is open, and the click returns only after Button2Click has closed it.
    dialogs.expectModal("w_galt", [&](ui::Window&) {
        EXPECT_EQ(dialogs.lastShown(), "Остаток в справочнике счетов не является числом, входящий остаток не "
                                       "заполнен: 40702810000000000004");
        EXPECT_EQ(w->dtp1->date(), QDate(2024, 3, 15));
        EXPECT_EQ(w->dtp2->date(), QDate(2024, 3, 14));
        auto* bank = w->findChild<QLineEdit*>("Tm_BK4");
        ASSERT_TRUE(bank);
        testsupport::typeText(bank, "Банк Г");
        w->dispatch([&] { w->Button2Click(); });
    });
    rpp.Button25->click();
    rpp.hide();
    EXPECT_EQ(w->modalResult(), ui::ModalResult::No);
    // Read from the table after the cancel: the refreshed balances stay in the record along with
    // the typed bank name.
    EXPECT_EQ(value("drgalt", 1, "S1").toDouble(), 1000.0);
    EXPECT_EQ(value("drgalt", 1, "S2").toDouble(), 50.0);
    EXPECT_EQ(value("drgalt", 1, "S3").toDouble(), 200.5);
    // Not valid means the field is blank, which is different from a balance of zero.
    EXPECT_FALSE(value("drgalt", 1, "S4").isValid());
    EXPECT_FALSE(value("drgalt", 1, "S5").isValid());
    EXPECT_EQ(value("drgalt", 1, "BK4").toString(), "Банк Г");
    EXPECT_FALSE(QFile::exists(saved()));
}

// What the register needs is looked for before anything is written: a missing template or receipts archive is named,
// and no workbook is saved.
TEST_F(DailyRegister, MissingTemplateOrArchive)
{
    // The archive goes first and is not put back, so at the second press both files are missing.
    // The message then names the template, which shows that it is looked for before the archive.
    ASSERT_TRUE(QFile::remove(db + "/" + archive + ".dbf"));
    w->show();
    dialogs.expectError("Не найден архив поступлений " + db + "/" + archive + ".dbf");
    w->dispatch([&] { w->Button1Click(); });
    EXPECT_FALSE(QFile::exists(saved()));
    ASSERT_TRUE(QFile::remove(db + "/rgalt.xlsx"));
    dialogs.expectError("Не найден шаблон " + db + "/rgalt.xls");
    w->dispatch([&] { w->Button1Click(); });
    EXPECT_FALSE(QFile::exists(saved()));
    // A refusal leaves the window open, so the user can press again once the file is in place.
    EXPECT_TRUE(w->isVisible());
}

} // namespace
