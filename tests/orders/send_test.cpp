// Sending rouble orders to the bank-client system from the order window: the checks and questions in their
// order with what each answer leaves, the file of the payer account's type, ZR1 and the "SV" mark, failures that
// leave the order unsent, taking a sending back, two copies sending at once, and another program's file at the name of
// the exchange file.
#include "order_fixture.h"
#include "orders/order_sending.h"
#include "platform/text/codepage.h"
#include "shell/interrupted_work.h"
#include "support/played_disk.h"
#include "support/played_links.h"
#include "support/recorded_steps.h"
#include "support/unfinished_text.h"
#include "tables/bank_client_layouts.h"
#include "ui/table_cursor.h"

#include <QFile>
#include <QTest>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace ordertest;

namespace {

const char* const kAcc3 = "40702810000000000001";    // type "3": the exchange file
const char* const kAcc0 = "40702810000000000002";    // type "0": only marked sent
const char* const kAccX = "40702810000000000003";    // a type no writer knows
const char* const kAcc6 = "40702810000000000004";    // type "6": work.dbf, its KBK field too narrow
const char* const kAccGone = "40702810000000000005"; // a folder that is not there
const char* const kAcc2 = "40702810000000000006";    // type "2": dbfnotes.dbf
const char* const kAcc5 = "40702810000000000007";    // type "5": sber.dbf

const QString kSend = "Отправляем документ в систему Клиент-Банк ?";

// A tax order whose fields pass the order checks.
const Values kTax{{"P101", "01"},
                  {"KPPL", "770701001"},
                  {"KBK", "18210101011011000110"},
                  {"OKATO", "45382000"},
                  {"P106", "ТП"},
                  {"P1071", "МС"},
                  {"P1072", "03"},
                  {"P1073", "2024"},
                  {"P108", "0"},
                  {"P109", "0"},
                  {"P110", "0"},
                  {"R20", "0"},
                  {"KPPP", "770201001"},
                  {"GROUND", "Налог. Без НДС"}};

Values with(Values base, const Values& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// One prompt of a case: a question with its answer, a warning, or an error.
struct Prompt {
    enum Kind { Ask, Tell, Error } kind;
    QString text;
    ui::Answer answer = ui::Answer::No;
};
Prompt ask(const QString& q, ui::Answer a)
{
    return {Prompt::Ask, q, a};
}
Prompt tell(const QString& t)
{
    return {Prompt::Tell, t};
}

struct Sending : OrderWindow, ::testing::Test {
    QString bank = home.file("bank");

    Sending()
    {
        QDir().mkpath(bank);
        add("koracc", {{"ACC", kAcc3}, {"TP", "3"}, {"PATH", bank}});
        add("koracc", {{"ACC", kAcc0}, {"TP", "0"}});
        add("koracc", {{"ACC", kAccX}, {"TP", "x"}, {"PATH", bank}});
        add("koracc", {{"ACC", kAcc6}, {"TP", "6"}, {"PATH", bank}});
        add("koracc", {{"ACC", kAccGone}, {"TP", "1"}, {"PATH", home.file("gone")}});
        add("koracc", {{"ACC", kAcc2}, {"TP", "2"}, {"PATH", bank}});
        add("koracc", {{"ACC", kAcc5}, {"TP", "5"}, {"PATH", bank}});
        tables::createTable(db, "bc", tables::banksOnControl);
        add("bc", {{"BIC", "044525999"}, {"NMS", "НАДЕЖНЫЙ"}, {"COMM", "отозвана лицензия"}});
        dbf::FieldList narrow = tables::fieldList(tables::bankWork);
        for (auto& f : narrow)
            if (f.name == u"CODKBK")
                f.width = 19;
        dbf::Table::create(bank, "work", narrow);
        ws.state.right_send_orders = true;
        text::setClock(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    ~Sending() override { text::setClock({}); }

    qint64 order(const Values& changes)
    {
        const Values base{{"NP", "41"}, {"SUMPR", "Сто"}, {"ACCPL", kAcc3},
                          {"OPL", "5"}, {"KV", 1},        {"VPL", "ЭЛЕКТРОННО"}};
        return addOrder(with(base, changes));
    }
    // Runs a handler on the order with the prompts expected, in their order.
    void press(qint64 rec, void (Twnd_rpp::*handler)(), const std::vector<Prompt>& prompts)
    {
        prompted(rec, prompts, [&] { run([&] { (w->*handler)(); }); });
    }
    // Clicks the button on the order as a user does, with the prompts expected, in their order.
    void click(qint64 rec, QAbstractButton* button, const std::vector<Prompt>& prompts)
    {
        prompted(rec, prompts, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    void prompted(qint64 rec, const std::vector<Prompt>& prompts, const std::function<void()>& act)
    {
        listed(rec);
        expecting(prompts, act);
    }
    // Acts on whatever order is current, with the prompts expected, in their order, nothing shown before.
    void expecting(const std::vector<Prompt>& prompts, const std::function<void()>& act)
    {
        dialogs.clearShown();
        QStringList texts;
        for (const Prompt& p : prompts) {
            texts << p.text;
            if (p.kind == Prompt::Ask)
                dialogs.expectAsk(p.text, p.answer);
            else if (p.kind == Prompt::Error)
                dialogs.expectError(p.text);
        }
        act();
        EXPECT_EQ(dialogs.shown(), texts);
        dialogs.verifyDone();
    }
    // The order current in the window's list of every order, nothing shown yet.
    void listed(qint64 rec)
    {
        if (!w->isVisible())
            open();
        w->rg1->setItemIndex(0);
        w->ff14();
        select(rec);
        dialogs.clearShown();
    }
    QString exchangeFile() const
    {
        QFile f(bank + "/klbank.txt");
        return f.open(QIODevice::ReadOnly) ? text::decode(f.readAll()) : QString();
    }
};

TEST_F(Sending, ChecksQuestionsAndOutcome)
{
    struct Mode {
        bool dorn = false, luma = false, status = false;
    };
    const Mode central{true, false, true}, subsidiary{true, true, true};
    struct Case {
        const char* name;
        Values order;
        Mode mode;
        std::vector<Prompt> prompts;
        const char* kvit;
        bool written;
        Values after = {}; // fields the sending leaves
        QDate today = QDate(2024, 3, 15);
    } cases[] = {
        {"priority 5 passes, ZR1 7 becomes 2",
         {{"ZR1", "7"}},
         {},
         {ask(kSend, ui::Answer::Yes)},
         "S",
         true,
         {{"ZR1", "2"}, {"VPL", "ЭЛЕКТРОННО"}}},
        {"priority 6",
         {{"OPL", "6"}},
         {},
         {tell("С 14.12.13 Очередность Платежа 6 не применяется\nОперация отменена")},
         "O",
         false},
        {"priority empty",
         {{"OPL", " "}},
         {},
         {tell("Не указана Очередность Платежа \nОперация отменена")},
         "O",
         false},
        {"fourth quarter's request on 1 January",
         {{"D1", QDate(2024, 12, 20)}, {"KV", 4}},
         {},
         {tell(
             "Отправка отменяется - это заявка другого квартала\nсегодня     1 кв. 2025г.\nа заявка от 4 кв. 2024г.")},
         "O",
         false,
         {},
         QDate(2025, 1, 1)},
        {"order without a request",
         {{"D1", QVariant()}, {"KV", QVariant()}},
         {},
         {tell("Отправка отменяется - это заявка другого квартала\nсегодня     1 кв. 2024г.\nа заявка от  кв. г.")},
         "O",
         false},
        {"bank on control, stopped",
         {{"BICBPOL", "044525999"}},
         {},
         {ask("БИК банка получателя в контрольном списке. Отменяем отправку?\n\n044525999 НАДЕЖНЫЙ\nотозвана лицензия",
              ui::Answer::Yes)},
         "O",
         false},
        {"subsidiary: VAT not computed",
         {},
         subsidiary,
         {tell("Операция отменяется - Сумма НДС не определена (повторно рассчитайте НДС для назначения платежа)")},
         "O",
         false},
        {"subsidiary: blocked",
         {{"GROUND", "Без НДС"}, {"ID", "V"}},
         subsidiary,
         {tell("Этот документ заблокирован. Для отправки сначала снимите блокировку")},
         "O",
         false},
        {"subsidiary: non-resident, stopped",
         {{"GROUND", "Без НДС"}, {"ACCPOL", "40807810000000000001"}},
         subsidiary,
         {ask("Получателем платежа является нерезидент.Продолжаем отправку?", ui::Answer::No)},
         "O",
         false},
        {"central: no VAT in the purpose, stopped",
         {},
         central,
         {ask("В назначении платежа не указан НДС. Отменяем отправку?", ui::Answer::Yes)},
         "O",
         false},
        {"central: status 0 alone passes, electronic kind emptied for a 0445 bank",
         {{"GROUND", "Без НДС"}, {"P101", "0"}},
         central,
         {ask(kSend, ui::Answer::Yes)},
         "S",
         true,
         {{"VPL", ""}}},
        {"central: status 0 with a KBK",
         {{"GROUND", "Без НДС"}, {"P101", "0"}, {"KBK", "18210101011011000110"}},
         central,
         {tell("У п.п. есть налоговые реквизиты но не указан статус п.п. Операция отменяется\n18210101011011000110")},
         "O",
         false},
        {"central: consolidated head loses SV, ZR1 4 kept",
         {{"GROUND", "Без НДС"}, {"KBK", "SV"}, {"ZR1", "4"}},
         central,
         {ask(kSend, ui::Answer::Yes)},
         "S",
         true,
         {{"KBK", ""}, {"ZR1", "4"}}},
        {"central: tax order like its template", kTax, central, {ask(kSend, ui::Answer::Yes)}, "S", true},
        {"central: tax order unlike its template",
         with(kTax, {{"KPPP", "770201002"}}),
         central,
         {ask("В налоговых шаблонах не обнаружен образец. Отменяем отправку?\n\n КБК 18210101011011000110\n "
              "ОКТМО/ОКАТО 45382000\n КПП ПЛАТЕЛЬЩИКА 770201002",
              ui::Answer::Yes)},
         "O",
         false},
        {"central: two templates, sent all the same",
         with(kTax, {{"OKATO", "45301000000"}}),
         central,
         {ask("В налоговых шаблонах обнаружено несколько образцов. Отменяем отправку?\n\n КБК 18210101011011000110\n "
              "ОКТМО/ОКАТО 45301000000\n КПП ПЛАТЕЛЬЩИКА 770201001",
              ui::Answer::No),
          ask(kSend, ui::Answer::Yes)},
         "S",
         true},
        {"central: template differs",
         with(kTax, {{"OKATO", "60701000"}, {"NMPOL", "УФК"}}),
         central,
         {tell("Ошибка налог.рекв.\nНаименование \nУФК по г. Москве\nУФК\n"),
          ask("Обнаружены отличия от налоговых образцов. Отменяем отправку?", ui::Answer::Yes)},
         "O",
         false},
        {"sent already, not again",
         {{"KVIT", "S"}},
         {},
         {ask("Документ уже отправлен.Повторить отправку ?", ui::Answer::No)},
         "S",
         false},
        {"not sent when the user says no", {}, {}, {ask(kSend, ui::Answer::No)}, "O", false},
        {"type 0 asks nothing, ZR1 9 kept", {{"ACCPL", kAcc0}, {"ZR1", "9"}}, {}, {}, "S", false, {{"ZR1", "9"}}},
        {"unknown type",
         {{"ACCPL", kAccX}},
         {},
         {tell(QString("Неизвестный тип клиент-банка \"x\" у счета %1. Операция отменяется").arg(kAccX))},
         "O",
         false},
        {"account missing",
         {{"ACCPL", "40702810999999999999"}},
         {},
         {tell("Счет плательщика 40702810999999999999 не найден в справочнике счетов. Операция отменяется")},
         "O",
         false},
        {"KBK wider than the bank's table",
         with(kTax, {{"ACCPL", kAcc6}}),
         {},
         {ask(kSend, ui::Answer::Yes),
          {Prompt::Error, "Значение 18210101011011000110 не помещается в поле CODKBK (текст из 19 знаков) таблицы "
                          "клиент-банка " +
                              home.file("bank") +
                              "/work.dbf. Операция отменена.\nРасширьте поле CODKBK в этой таблице и повторите "
                              "операцию."}},
         "O",
         false},
        {"folder gone",
         {{"ACCPL", kAccGone}},
         {},
         {ask(kSend, ui::Answer::Yes),
          {Prompt::Error, "Не найдена папка для файлов клиент-банка " + home.file("gone")}},
         "O",
         false},
    };
    // The tax templates: one of Moscow's KBK and OKTMO, two of the centre's.
    for (const char* okato : {"45382000", "45301000000", "45301000000", "60701000"})
        add("nalog", {{"KBK", "18210101011011000110"},
                      {"OKATO", okato},
                      {"KPPP", "770201001"},
                      {"NMPOL", QString::fromUtf8(okato) == "60701000" ? "УФК по г. Москве" : "ооо \"поставщик\""},
                      {"INNPOL", "7707083893"},
                      {"KPPL", "770701001"},
                      {"ACCPOL", "40702810638050013199"},
                      {"BNKPOL", ""},
                      {"BICBPOL", "044525225"},
                      {"KABP", "30101810400000000225"},
                      {"P106", "ТП"},
                      {"P1071", "мс"},
                      {"P110", "0"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bank + "/klbank.txt");
        ws.state.dorn_mode = c.mode.dorn;
        ws.state.luma_mode = c.mode.luma;
        ws.state.right_order_status = c.mode.status;
        text::setClock(QDateTime(c.today, QTime(10, 0)));
        const qint64 rec = order(c.order);
        press(rec, &Twnd_rpp::BitBtn5Click, c.prompts);
        EXPECT_EQ(text(rec, "KVIT"), c.kvit);
        EXPECT_EQ(exchangeFile().contains("\r\nНомер=41\r\n"), c.written);
        for (const auto& [field, value] : c.after)
            EXPECT_EQ(text(rec, field), value.toString()) << field;
    }
    EXPECT_EQ(dbf::Table::open(bank, "work").recordCount(), 0);
}

// "Отменить отправку" with a full disk refusing the header's date or the order's record, through its button: told
// refused only when the order stays sent, naming the table (and record) with the cause; never refused while the order
// is back to "O".
TEST_F(Sending, AnUndoOfASendingIsToldRefusedOnlyWhenTheOrderStaysSent)
{
    open();
    orderPage();
    struct Case {
        const char* name;
        std::function<bool(int write)> refused;
        bool record; // the refusal names the order's record
    };
    const Case cases[] = {
        {"the header's date refused", [](int k) { return k == 1; }, false},
        {"the record refused", [](int k) { return k == 2; }, true},
        {"every write refused", [](int) { return true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 rec = order({{"KVIT", "S"}, {"ZR1", "2"}});
        const QString where = c.record ? QString("таблица doc.dbf, запись %1").arg(rec) : QString("таблица doc.dbf");
        const testsupport::RefusingDisk disk(c.refused, ENOSPC, testsupport::RefusingDisk::Syncs::Taken);
        click(rec, w->BitBtn12, {{Prompt::Error, "Не удалось записать в таблицу: на диске нет места (" + where + ")"}});
        EXPECT_EQ(text(rec, "KVIT"), "S");
    }
    const qint64 rec = order({{"KVIT", "S"}, {"ZR1", "2"}});
    click(rec, w->BitBtn12, {tell("Отправка п.п. отменена , не забудьте удалить его в системе КЛИЕНТ-БАНК ")});
    EXPECT_EQ(text(rec, "KVIT"), "O");
}

TEST_F(Sending, UndoRefusalsAndMessage)
{
    const QString done = "Отправка п.п. отменена , не забудьте удалить его в системе КЛИЕНТ-БАНК ";
    struct Case {
        const char* name;
        Values order;
        QString message;
        const char* kvit;
    } cases[] = {
        {"from a request", {}, done, "O"},
        {"not sent", {{"KVIT", "O"}}, "", "O"},
        {"part of a consolidated order",
         {{"NP", "-1"}},
         "Отмена запрещена - это часть сводного платежного документа.\nОтмена выполняется в модуле ЗАЯВКИ К ОПЛАТЕ "
         "путем открепления от сводного документа",
         "S"},
        {"made by hand", {{"Z", ""}}, "Отмена запрещена - этот документ не был заявкой.\nоперация отменяется", "S"},
        {"reconciled",
         {{"KL", "В123"}},
         "Отмена запрещена - этот документ сквитован по выписке.\nоперация отменяется",
         "S"},
    };
    open();
    orderPage(); // the guard of the order page does not stop the undo
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 rec = order(with({{"KVIT", "S"}, {"ZR1", "2"}}, c.order));
        press(rec, &Twnd_rpp::BitBtn12Click,
              c.message.isEmpty() ? std::vector<Prompt>{} : std::vector<Prompt>{tell(c.message)});
        EXPECT_EQ(text(rec, "KVIT"), c.kvit);
        EXPECT_EQ(text(rec, "ZR1"), "2");
    }
}

TEST_F(Sending, NeedsTheRight)
{
    ws.state.right_send_orders = false;
    open();
    EXPECT_TRUE(w->BitBtn5->isHidden());
    const qint64 rec = order({});
    press(rec, &Twnd_rpp::BitBtn5Click, {tell("Нет права на выгрузку в банк-клиент")});
    EXPECT_EQ(text(rec, "KVIT"), "O");
}

// Two copies at once: two orders both reach the exchange file; one order sent by both is written once, and the
// copy that comes second finds it sent and is asked whether to send it again.
TEST_F(Sending, TwoCopiesAtOnce)
{
    const auto sendInChildren = [&](const std::vector<qint64>& recs) {
        std::vector<pid_t> children;
        for (qint64 rec : recs) {
            const pid_t pid = fork();
            if (pid == 0) {
                QStringList unexpected;
                ui::ScriptedDialogs answers([&](const QString& what) { unexpected << what; });
                answers.expectAsk(kSend, ui::Answer::Yes);
                dbf::Table doc = dbf::Table::open(db, "doc");
                ui::DataSource source;
                source.open(std::make_unique<ui::TableCursor>(doc));
                doc.go(rec);
                int code = 3;
                try {
                    if (orders::sendOrder(ws.state, answers, source, {}))
                        code = unexpected.isEmpty() ? 0 : 3;
                    else if (answers.shown() == QStringList{"Документ уже отправлен.Повторить отправку ?"})
                        code = 1;
                } catch (...) {
                }
                source.close();
                _exit(code);
            }
            children.push_back(pid);
        }
        std::vector<int> codes;
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    const qint64 first = order({{"NP", "51"}}), second = order({{"NP", "52"}});
    EXPECT_EQ(sendInChildren({first, second}), (std::vector<int>{0, 0}));
    const QString both = exchangeFile();
    EXPECT_TRUE(both.contains("\r\nНомер=51\r\n"));
    EXPECT_TRUE(both.contains("\r\nНомер=52\r\n"));
    EXPECT_EQ(both.count("КонецФайла"), 1);

    QFile::remove(bank + "/klbank.txt");
    const qint64 one = order({{"NP", "53"}});
    EXPECT_EQ(sendInChildren({one, one}), (std::vector<int>{0, 1}));
    EXPECT_EQ(exchangeFile().count("\r\nНомер=53\r\n"), 1);
    EXPECT_EQ(text(one, "KVIT"), "S");
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Another program makes its own klbank.txt while the order is being added to ours: the sending is refused in one box
// that names both files and what to do; ours is kept beside the other program's file with the orders sent before, the
// order stays unsent, nothing else is left in the folders, and every table opens. Done as the box says (the other file
// gone, ours given its name back), the sending goes through and each order is in the file once. On every file system a
// bank's folder may be on.
TEST_F(Sending, AFileAnotherProgramMakesAtTheExchangeFilesNameKeepsBoth)
{
    const QString file = bank + "/klbank.txt", kept = file + ".1";
    testsupport::onEachPlacingFileSystem([&] {
        QFile::remove(file);
        press(order({{"NP", "40"}}), &Twnd_rpp::BitBtn5Click, {ask(kSend, ui::Answer::Yes)});
        const QByteArray ours = bytesOf(file);
        const qint64 rec = order({});

        listed(rec);
        dialogs.expectAsk(kSend, ui::Answer::Yes);
        const QString refusal =
            QString("Файл %1 создан другой программой во время записи. Операция отменена.\nПрежний файл сохранен "
                    "рядом под именем %2: документы из него банк еще не забрал. Когда новый файл klbank.txt будет "
                    "забран банком или убран, верните сохраненному файлу имя klbank.txt и повторите операцию.")
                .arg(file, kept);
        dialogs.expectError(refusal);
        {
            const testsupport::FileMadeAtPlacing other(file, "чужой");
            QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
        }
        dialogs.verifyDone();
        EXPECT_EQ(dialogs.shown(), (QStringList{kSend, refusal}));
        EXPECT_EQ(text(rec, "KVIT"), "O");
        EXPECT_EQ(bytesOf(file), "чужой");
        EXPECT_EQ(bytesOf(kept), ours);
        EXPECT_EQ(QDir(bank).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"klbank.txt", "klbank.txt.1", "work.dbf"}));
        for (const QString& folder : {db, bank}) {
            EXPECT_EQ(QDir(folder + "/journal").entryList({"*.jnl", "*.lnk", "*.kept"}, QDir::Files), QStringList())
                << folder; // the refusal shown, nothing is left to tell at the next start
            for (const QString& table : QDir(folder).entryList({"*.dbf"}, QDir::Files))
                EXPECT_NO_THROW(dbf::Table::open(folder, table)) << table;
        }

        QFile::remove(file);
        QFile::rename(kept, file);
        press(rec, &Twnd_rpp::BitBtn5Click, {ask(kSend, ui::Answer::Yes)});
        EXPECT_EQ(text(rec, "KVIT"), "S");
        EXPECT_EQ(exchangeFile().count("\r\nНомер=40\r\n"), 1);
        EXPECT_EQ(exchangeFile().count("\r\nНомер=41\r\n"), 1);
        EXPECT_EQ(exchangeFile().count("КонецФайла"), 1);
    });
}

// Another program's file where no file or table of ours stood: made at the name while ours is being made, or, for the
// bank's table, there before the sending. The sending is refused naming that file and when to repeat; the order stays
// unsent, the other file as it was, and nothing else is left in the folder. Once the file is gone, the sending goes
// through.
TEST_F(Sending, AFileAnotherProgramMadeWhereNoneOfOursStoodIsLeftAsItIs)
{
    tables::createTable(db, "work", tables::bankWork);
    struct Case {
        const char* name;
        const char* account;
        const char* file;
        bool whileWriting;
    } const cases[] = {
        {"the exchange file", kAcc3, "klbank.txt", true},
        {"the bank's table", kAcc6, "work.dbf", true},
        {"the bank's table, the file there before", kAcc6, "work.dbf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = bank + "/" + c.file;
        testsupport::onEachPlacingFileSystem([&] {
            for (const char* name : {"klbank.txt", "work.dbf"})
                QFile::remove(bank + "/" + name);
            const qint64 rec = order({{"NP", "41"}, {"ACCPL", c.account}});
            const QString refusal =
                QString("Файл %1 создан другой программой%2. Операция отменена.\nКогда файл %3 будет забран банком или "
                        "убран, повторите операцию.")
                    .arg(file, c.whileWriting ? " во время записи" : "", c.file);
            std::optional<testsupport::FileMadeAtPlacing> other;
            if (c.whileWriting) {
                other.emplace(file, "чужой");
            } else {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("чужой") > 0);
            }
            press(rec, &Twnd_rpp::BitBtn5Click, {ask(kSend, ui::Answer::Yes), {Prompt::Error, refusal}});
            other.reset();
            EXPECT_EQ(text(rec, "KVIT"), "O");
            EXPECT_EQ(bytesOf(file), "чужой");
            EXPECT_EQ(QDir(bank).entryList(QDir::Files | QDir::Hidden), QStringList{c.file});
            for (const QString& folder : {db, bank})
                EXPECT_EQ(QDir(folder + "/journal").entryList({"*.jnl", "*.lnk", "*.kept"}, QDir::Files), QStringList())
                    << folder;

            QFile::remove(file);
            press(rec, &Twnd_rpp::BitBtn5Click, {ask(kSend, ui::Answer::Yes)});
            EXPECT_EQ(text(rec, "KVIT"), "S");
            if (QString(c.file) == "work.dbf")
                EXPECT_EQ(dbf::Table::open(bank, "work").recordCount(), 1);
            else
                EXPECT_EQ(exchangeFile().count("\r\nНомер=41\r\n"), 1);
        });
    }
}

// A dBase table of another layout at the name of a bank's table: a field the order goes into missing, or of another
// type, or an amount field that would drop the kopecks. It was made by another program (there before the sending, or
// made while ours was): the sending is refused naming it as such, the file is left byte for byte, the order stays
// unsent and nothing else is left in the folders. A table of ours whose amount field is of another number form, or
// whose text fields are of other widths, is written to.
TEST_F(Sending, ABankTableOfAnotherLayoutIsLeftAsItIs)
{
    tables::createTable(db, "work", tables::bankWork);
    struct Case {
        const char* name;
        const char* account;
        const char* table;
        const tables::Layout& layout;
        const char* field;
        std::optional<dbf::FieldDef> as; // none: the field is missing
        bool whileWriting = false;       // made while ours was being made, none there before
        bool ours = false;
    };
    const Case cases[] = {
        {"work.dbf without ACCPAYER", kAcc6, "work", tables::bankWork, "ACCPAYER", {}},
        {"work.dbf with SUMMA as text", kAcc6, "work", tables::bankWork, "SUMMA", dbf::types::text("SUMMA", 20)},
        {"work.dbf with DATEDOC as a number", kAcc6, "work", tables::bankWork, "DATEDOC",
         dbf::types::numeric("DATEDOC", 8, 0)},
        {"work.dbf with SUMMA in whole roubles", kAcc6, "work", tables::bankWork, "SUMMA",
         dbf::types::numeric("SUMMA", 15, 0)},
        {"work.dbf without ACCPAYER, made while ours was", kAcc6, "work", tables::bankWork, "ACCPAYER", {}, true},
        {"dbfnotes.dbf without TEXT70", kAcc2, "dbfnotes", tables::bankNotes, "TEXT70", {}},
        {"sber.dbf with D4 as text", kAcc5, "sber", tables::bankSber, "D4", dbf::types::text("D4", 10)},
        {"work.dbf with a memo field and no memo file beside it", kAcc6, "work", tables::bankWork, "SUBBANK",
         dbf::types::memo("SUBBANK")},
        {"work.dbf with SUMMA as N(15,2), ours", kAcc6, "work", tables::bankWork, "SUMMA",
         dbf::types::numeric("SUMMA", 15, 2), false, true},
        {"work.dbf with PAYER of 40 characters, ours", kAcc6, "work", tables::bankWork, "PAYER",
         dbf::types::text("PAYER", 40), false, true},
    };
    const QString made = home.file("made");
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QDir(bank).removeRecursively();
            QDir(made).removeRecursively();
            QDir().mkpath(bank);
            QDir().mkpath(made);
            dbf::FieldList fields;
            for (const dbf::FieldDef& f : tables::fieldList(c.layout))
                if (f.name != QLatin1String(c.field))
                    fields << f;
                else if (c.as)
                    fields << *c.as;
            dbf::Table::create(made, c.table, fields);
            const QString file = bank + "/" + c.table + ".dbf";
            const QByteArray other = bytesOf(made + "/" + c.table + ".dbf");
            std::optional<testsupport::FileMadeAtPlacing> making;
            if (c.whileWriting)
                making.emplace(file, other);
            else
                ASSERT_TRUE(QFile::copy(made + "/" + c.table + ".dbf", file));
            const qint64 rec = order({{"NP", "41"}, {"ACCPL", c.account}});
            if (c.ours) {
                press(rec, &Twnd_rpp::BitBtn5Click, {ask(kSend, ui::Answer::Yes)});
                EXPECT_EQ(text(rec, "KVIT"), "S");
                EXPECT_EQ(dbf::Table::open(bank, c.table).recordCount(), 1);
                continue;
            }
            const QString refusal = QString("Файл %1 создан другой программой%2. Операция отменена.\nКогда файл %3.dbf "
                                            "будет забран банком или убран, повторите операцию.")
                                        .arg(file, c.whileWriting ? " во время записи" : "", c.table);
            press(rec, &Twnd_rpp::BitBtn5Click, {ask(kSend, ui::Answer::Yes), {Prompt::Error, refusal}});
            making.reset();
            EXPECT_EQ(text(rec, "KVIT"), "O");
            EXPECT_EQ(bytesOf(file), other);
            EXPECT_EQ(QDir(bank).entryList(QDir::Files | QDir::Hidden), QStringList{QString(c.table) + ".dbf"});
            for (const QString& folder : {db, bank})
                EXPECT_EQ(QDir(folder + "/journal").entryList({"*.jnl", "*.lnk", "*.kept"}, QDir::Files), QStringList())
                    << folder;
        }
    });
}

// The database folder's template of a bank's table that cannot take the order (a field it goes into missing or of
// another type, an amount without kopecks, a memo field without its memo file, no table at all), with no table in the
// bank's folder yet: the sending through its button is refused naming the template in the database folder and all it
// lacks, before anything is made in the bank's folder, which stays empty; the order stays unsent, the template as it
// was. A template of other widths, or of another number form, makes the table: the order is sent, and the new table
// is on disk (its folder synced) before the sending's journal goes. On every file system a bank's folder may be on.
TEST_F(Sending, ATemplateThatCannotTakeTheOrderIsRefusedAsTheDatabaseFoldersOwn)
{
    struct Change {
        QString field;                   // a field of ours
        std::optional<dbf::FieldDef> as; // what stands instead; none: the field is missing
    };
    const auto missing = [](const char* field) { return Change{field, {}}; };
    const auto as = [](const dbf::FieldDef& def) { return Change{def.name, def}; };
    enum class Extra { None, MemoFileGone, NoTable };
    struct Case {
        const char* name;
        const char* account;
        const char* templ;
        const char* table;
        const tables::Layout& layout;
        const char* lacks; // empty: the template takes the order
        Extra extra = Extra::None;
        Change first = {};
        Change second = {};
    };
    const Case cases[] = {
        {"work without ACCPAYER", kAcc6, "work", "work", tables::bankWork, "нет поля ACCPAYER", Extra::None,
         missing("ACCPAYER")},
        {"work with SUMMA in whole roubles", kAcc6, "work", "work", tables::bankWork,
         "поле SUMMA без 2 знаков после запятой (копеек)", Extra::None, as(dbf::types::numeric("SUMMA", 15, 0))},
        {"work with DATEDOC a number and without ACCPAYER", kAcc6, "work", "work", tables::bankWork,
         "поле DATEDOC: число вместо даты; нет поля ACCPAYER", Extra::None, missing("ACCPAYER"),
         as(dbf::types::numeric("DATEDOC", 8, 0))},
        {"work with a memo field whose memo file is gone", kAcc6, "work", "work", tables::bankWork,
         "нет файла примечаний work.dbt", Extra::MemoFileGone, as(dbf::types::memo("SUBBANK"))},
        {"work that is no table", kAcc6, "work", "work", tables::bankWork, "файл не является таблицей dBase",
         Extra::NoTable},
        {"dbfnotes with TEXT70 a date", kAcc2, "dbfnotes", "dbfnotes", tables::bankNotes,
         "поле TEXT70: дата вместо текста", Extra::None, as(dbf::types::date("TEXT70"))},
        {"ettab3 without KVIT", kAcc5, "ettab3", "sber", tables::bankSber, "нет поля KVIT", Extra::None,
         missing("KVIT")},
        {"work with SUMMA as N(15,2) and PAYER of 40 characters", kAcc6, "work", "work", tables::bankWork, "",
         Extra::None, as(dbf::types::numeric("SUMMA", 15, 2)), as(dbf::types::text("PAYER", 40))},
        {"ettab3 as ours", kAcc5, "ettab3", "sber", tables::bankSber, ""},
    };
    testsupport::onEachPlacingFileSystem([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QDir(bank).removeRecursively();
            QDir().mkpath(bank);
            dbf::FieldList fields;
            for (const dbf::FieldDef& f : tables::fieldList(c.layout)) {
                const Change* change = nullptr;
                for (const Change* ch : {&c.first, &c.second})
                    if (f.name == ch->field)
                        change = ch;
                if (!change)
                    fields << f;
                else if (change->as)
                    fields << *change->as;
            }
            const QString templ = db + "/" + c.templ + ".dbf";
            dbf::Table::create(db, c.templ, fields);
            if (c.extra == Extra::MemoFileGone) {
                ASSERT_TRUE(QFile::remove(db + "/" + c.templ + ".dbt"));
            }
            if (c.extra == Extra::NoTable) {
                QFile f(templ);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("Шаблон") > 0);
            }
            const QByteArray before = bytesOf(templ);
            const qint64 rec = order({{"NP", "41"}, {"ACCPL", c.account}});
            if (QString(c.lacks).isEmpty()) {
                std::vector<dbf::detail::IoPoint> seen;
                {
                    const testsupport::StepsNoted steps;
                    click(rec, w->BitBtn5, {ask(kSend, ui::Answer::Yes)});
                    seen = steps.seen;
                }
                EXPECT_EQ(text(rec, "KVIT"), "S");
                EXPECT_EQ(dbf::Table::open(bank, c.table).recordCount(), 1);
                EXPECT_EQ(testsupport::syncedBeforeTheJournalGoes(seen, bank + "/" + c.table + ".dbf"), "");
            } else {
                const QString refusal = QString("Шаблон %1 в папке базы данных не подходит для таблицы клиент-банка "
                                                "%2.dbf: %3. Операция отменена.\nКогда шаблон будет исправлен, "
                                                "повторите операцию.")
                                            .arg(templ, c.table, c.lacks);
                click(rec, w->BitBtn5, {ask(kSend, ui::Answer::Yes), {Prompt::Error, refusal}});
                EXPECT_EQ(text(rec, "KVIT"), "O");
                EXPECT_EQ(QDir(bank).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            }
            EXPECT_EQ(bytesOf(templ), before);
            EXPECT_EQ(QDir(db + "/journal").entryList({"*.jnl", "*.lnk", "*.kept"}, QDir::Files), QStringList());
            dbf::Table::remove(db, c.templ);
        }
    });
}

// Another program makes its own klbank.txt while the order is being added to ours, and the disk refuses the sync of
// the bank's folder once ours is kept beside it: the sending through its button is told not finished, naming that
// folder as a folder, the order stays unsent, and the journal of the sending stays, for ours may not yet be on disk
// under its new name. The next start (or the first copy to open a table there) finishes it: the folder synced before
// the journal goes, the user told once which files and what to do, nothing left in the folders. On every file system a
// bank's folder may be on.
TEST_F(Sending, ARefusalWhoseFolderSyncFailsLeavesItsJournalToTheNextStart)
{
    const QString file = bank + "/klbank.txt", kept = file + ".1";
    testsupport::onEachPlacingFileSystem([&] {
        for (const QString& name : {file, kept})
            QFile::remove(name);
        click(order({{"NP", "40"}}), w->BitBtn5, {ask(kSend, ui::Answer::Yes)});
        const QByteArray ours = bytesOf(file);
        const qint64 rec = order({});
        {
            const testsupport::FileMadeAtPlacing other(file, "чужой");
            const testsupport::FolderSyncRefused failing(bank);
            click(rec, w->BitBtn5,
                  {ask(kSend, ui::Answer::Yes),
                   {Prompt::Error, testsupport::unfinishedText(QString("Не удалось записать папку %1 на диск: диск не "
                                                                       "подтвердил запись (ошибка ввода-вывода)")
                                                                   .arg(bank))}});
        }
        // Looked at before any table is opened: the first copy to open one finishes the journal.
        EXPECT_EQ(QDir(db + "/journal").entryList({"*.jnl"}, QDir::Files).size(), 1);
        EXPECT_EQ(bytesOf(file), "чужой");
        EXPECT_EQ(bytesOf(kept), ours);

        std::vector<dbf::detail::IoPoint> seen;
        {
            const testsupport::StepsNoted steps;
            EXPECT_EQ(shell::recoverInterruptedWork(ws.state), QStringList());
            seen = steps.seen;
        }
        EXPECT_EQ(testsupport::syncedBeforeTheJournalGoes(seen, bank, {}), "");
        dialogs.clearShown();
        shell::tellKeptFiles(ws.state, dialogs);
        shell::tellKeptFiles(ws.state, dialogs);
        EXPECT_EQ(dialogs.shown(),
                  QStringList{QString("Операция с файлом %1 отменена, но прежний файл не удалось вернуть на место: "
                                      "другая программа создала там новый файл.\nПрежний файл сохранен рядом под "
                                      "именем %2: документы из него банк еще не забрал. Когда новый файл klbank.txt "
                                      "будет забран банком или убран, верните сохраненному файлу имя klbank.txt.")
                                  .arg(file, kept)});
        EXPECT_EQ(text(rec, "KVIT"), "O");
        EXPECT_EQ(bytesOf(kept), ours);
        EXPECT_EQ(QDir(bank).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"klbank.txt", "klbank.txt.1", "work.dbf"}));
        for (const QString& folder : {db, bank})
            EXPECT_EQ(QDir(folder + "/journal").entryList({"*.jnl", "*.lnk", "*.kept"}, QDir::Files), QStringList())
                << folder;
    });
}

// A sending or its undoing refused through its button, the clerk on an order in the middle of the window's own list
// (the new orders for a sending, the sent ones for an undoing): the order goes out of that list when it is marked and
// comes back when the refusal undoes the mark. The list stays on that order, shown as stored, not on the first one;
// once the cause is gone, the same button clicked again acts on that very order: it is the one in the bank's table or
// file, and no other order is marked.
TEST_F(Sending, ARefusalLeavesTheListOnTheOrderChosen)
{
    const QString made = home.file("made"), table = bank + "/work.dbf", templ = db + "/work.dbf";
    const auto makeTemplate = [&](const char* without) {
        dbf::FieldList fields;
        for (const dbf::FieldDef& f : tables::fieldList(tables::bankWork))
            if (f.name != QLatin1String(without))
                fields << f;
        dbf::Table::remove(db, "work");
        dbf::Table::create(db, "work", fields);
    };
    const auto numbersInTable = [&] {
        QStringList numbers;
        dbf::Table work = dbf::Table::open(bank, "work");
        for (work.first(); !work.eof(); work.next())
            numbers << work.field("NDOC").asString().trimmed();
        return numbers;
    };
    const auto numbersInFile = [&] {
        QStringList numbers;
        for (const QString& line : exchangeFile().split("\r\n"))
            if (line.startsWith("Номер="))
                numbers << line.mid(6);
        return numbers;
    };
    qint64 chosen = 0;
    std::optional<testsupport::FileMadeAtPlacing> making;
    struct Case {
        const char* name;
        const char* account;
        bool undo;
        std::function<void()> cause;
        Prompt refusal;
        std::function<void()> mend;
        std::function<QStringList()> inBank; // the numbers of the orders the bank is given; none for an undoing
    };
    const Case cases[] = {
        {"another program's table at the bank's table's name", kAcc6, false,
         [&] {
             QDir().mkpath(made);
             dbf::Table::create(made, "work", {dbf::types::text("X", 5)});
             ASSERT_TRUE(QFile::copy(made + "/work.dbf", table));
         },
         {Prompt::Error, QString("Файл %1 создан другой программой. Операция отменена.\nКогда файл work.dbf будет "
                                 "забран банком или убран, повторите операцию.")
                             .arg(table)},
         [&] { QFile::remove(table); }, numbersInTable},
        {"a template that cannot take the order", kAcc6, false, [&] { makeTemplate("ACCPAYER"); },
         {Prompt::Error, QString("Шаблон %1 в папке базы данных не подходит для таблицы клиент-банка work.dbf: нет "
                                 "поля ACCPAYER. Операция отменена.\nКогда шаблон будет исправлен, повторите операцию.")
                             .arg(templ)},
         [&] { makeTemplate(""); }, numbersInTable},
        {"another program's exchange file made while ours is placed", kAcc3, false,
         [&] { making.emplace(bank + "/klbank.txt", "чужой"); },
         {Prompt::Error, QString("Файл %1/klbank.txt создан другой программой во время записи. Операция отменена.\n"
                                 "Когда файл klbank.txt будет забран банком или убран, повторите операцию.")
                             .arg(bank)},
         [&] { QFile::remove(bank + "/klbank.txt"); }, numbersInFile},
        {"an undoing of an order reconciled by a statement", kAcc3, true,
         [&] { changeOrders({{"KL", "В123"}}, {chosen}); },
         tell("Отмена запрещена - этот документ сквитован по выписке.\nоперация отменяется"),
         [&] { changeOrders({{"KL", ""}}, {chosen}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bank).removeRecursively();
        QDir().mkpath(bank);
        makeTemplate("");
        changeOrders({{"KVIT", "X"}}); // the orders of the cases before out of every list
        const char* const before = c.undo ? "S" : "O";
        const char* const after = c.undo ? "O" : "S";
        std::vector<qint64> recs;
        for (const char* np : {"61", "62", "63"})
            recs.push_back(order({{"NP", np}, {"ACCPL", c.account}, {"KVIT", before}}));
        chosen = recs[1];
        open();
        w->rg1->setItemIndex(int(c.undo ? orders::OrderList::Sent : orders::OrderList::New));
        w->ff14();
        select(chosen);
        QAbstractButton* const button = c.undo ? w->BitBtn12 : w->BitBtn5;
        c.cause();
        std::vector<Prompt> prompts{c.refusal};
        if (!c.undo)
            prompts.insert(prompts.begin(), ask(kSend, ui::Answer::Yes));
        expecting(prompts, [&] { QTest::mouseClick(button, Qt::LeftButton); });
        making.reset();
        EXPECT_EQ(w->doc->recNo(), chosen);
        EXPECT_EQ(w->Tabp->rowCount(), 3);
        EXPECT_EQ(w->DBGrid1->currentIndex().row(), w->Tabp->currentRow());
        EXPECT_EQ(w->Tabp->value("NP").toString(), "62");
        EXPECT_EQ(w->Tabp->value("KVIT").toString(), before);

        c.mend();
        expecting({c.undo ? tell("Отправка п.п. отменена , не забудьте удалить его в системе КЛИЕНТ-БАНК ")
                          : ask(kSend, ui::Answer::Yes)},
                  [&] { QTest::mouseClick(button, Qt::LeftButton); });
        for (const qint64 rec : recs)
            EXPECT_EQ(text(rec, "KVIT"), rec == chosen ? after : before) << rec;
        if (c.inBank) {
            EXPECT_EQ(c.inBank(), QStringList{"62"});
        }
    }
}

// The files of a folder, hidden ones included, each with its bytes: what the bank's program finds there.
std::map<QString, QByteArray> filesIn(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = bytesOf(folder + "/" + name);
    return out;
}

// Every refusal of a sending through its button, whatever the kind of bank file and whatever refuses it: a template
// that cannot hold the order's amount, the bank's own table too narrow for it, a full disk, a bank folder without the
// right to write, a disk that does not confirm a write. After each the bank's folder is byte for byte as before the
// sending (a table made from the template for it gone again), the order unsent, no journal left, and the clerk told in
// Russian which file or folder and why, never a name of the program's own. A read-only template makes a table that is
// written into, and the order is sent. On every file system a bank's folder may be on.
TEST_F(Sending, ARefusedSendingLeavesTheBankFolderAsItWas)
{
    const char* const kAcc1 = "40702810000000000008";
    add("koracc", {{"ACC", kAcc1}, {"TP", "1"}, {"PATH", bank}});
    struct Kind {
        const char* name;
        const char* account;
        const char* file;
        const char* templ = nullptr; // a table's template in the database folder; none for a text
        const tables::Layout* layout = nullptr;
        const char* amount = nullptr; // the table's field of the order's amount
    };
    const Kind kinds[] = {
        {"tagged text", kAcc1, "41.txt"},
        {"exchange text", kAcc3, "klbank.txt"},
        {"dbfnotes.dbf", kAcc2, "dbfnotes.dbf", "dbfnotes", &tables::bankNotes, "SUMM"},
        {"sber.dbf", kAcc5, "sber.dbf", "ettab3", &tables::bankSber, "SUM"},
        {"work.dbf", kAcc6, "work.dbf", "work", &tables::bankWork, "SUMMA"},
    };
    enum class Fault {
        ReadOnlyTemplate,
        NarrowTemplate,
        NarrowBankTable,
        ReadOnlyBankTable,
        DiskFull,
        NoRightToWrite,
        SyncRefused
    };
    const std::pair<Fault, const char*> faults[] = {
        {Fault::ReadOnlyTemplate, "read-only template"},
        {Fault::NarrowTemplate, "template too narrow"},
        {Fault::NarrowBankTable, "bank table too narrow"},
        {Fault::ReadOnlyBankTable, "bank table read-only"},
        {Fault::DiskFull, "disk full"},
        {Fault::NoRightToWrite, "no right to write"},
        {Fault::SyncRefused, "write not confirmed"},
    };
    const QString notConfirmed = "диск не подтвердил запись (ошибка ввода-вывода)";
    // What the clerk is told; empty: the order is sent.
    const auto refusal = [&](Fault fault, const Kind& k) -> QString {
        const QString file = bank + "/" + k.file;
        switch (fault) {
        case Fault::ReadOnlyTemplate:
            return {};
        case Fault::NarrowTemplate:
            return QString("Значение 1234567,89 не помещается в поле %1 (число 8.2) шаблона %2/%3.dbf, из которого "
                           "делается таблица клиент-банка %4. Операция отменена.\nРасширьте поле %1 в шаблоне и "
                           "повторите операцию.")
                .arg(k.amount, db, k.templ, file);
        case Fault::NarrowBankTable:
            return QString("Значение 1234567,89 не помещается в поле %1 (число 8.2) таблицы клиент-банка %2. Операция "
                           "отменена.\nРасширьте поле %1 в этой таблице и повторите операцию.")
                .arg(k.amount, file);
        case Fault::ReadOnlyBankTable:
            return QString("Таблица клиент-банка %1 доступна только для чтения: нет прав на запись в нее. Операция "
                           "отменена.\nКогда запись в таблицу будет разрешена, повторите операцию.")
                .arg(file);
        case Fault::DiskFull:
            return k.templ ? QString("Не удалось создать таблицу %1: на диске нет места").arg(file)
                           : QString("Не удалось записать журнал операции в папке %1: на диске нет места").arg(bank);
        case Fault::NoRightToWrite:
            return QString("Не удалось записать в папку %1: нет прав на запись (папка или файл закрыты для этого "
                           "пользователя)")
                .arg(bank);
        case Fault::SyncRefused:
            return k.templ ? QString("Не удалось записать папку %1 на диск: %2").arg(bank, notConfirmed)
                           : QString("Не удалось записать файл %1: %2").arg(file, notConfirmed);
        }
        return {};
    };
    testsupport::onEachPlacingFileSystem([&] {
        for (const Kind& k : kinds) {
            for (const auto& [fault, faultName] : faults) {
                const bool forTables = fault == Fault::ReadOnlyTemplate || fault == Fault::NarrowTemplate ||
                                       fault == Fault::NarrowBankTable || fault == Fault::ReadOnlyBankTable;
                if (forTables && !k.templ)
                    continue;
                SCOPED_TRACE(std::string(k.name) + ", " + faultName);
                QDir(bank).removeRecursively();
                QDir().mkpath(bank);
                const bool narrow = fault == Fault::NarrowTemplate || fault == Fault::NarrowBankTable;
                QString templ;
                if (k.templ) {
                    dbf::FieldList fields = tables::fieldList(*k.layout);
                    for (dbf::FieldDef& f : fields)
                        if (narrow && f.name == QLatin1String(k.amount))
                            f = dbf::types::numeric(f.name, 8, 2);
                    if (fault == Fault::NarrowBankTable || fault == Fault::ReadOnlyBankTable) {
                        dbf::Table::create(bank, QFileInfo(k.file).completeBaseName(), fields);
                        dbf::Table::create(db, k.templ, tables::fieldList(*k.layout));
                    } else {
                        dbf::Table::create(db, k.templ, fields);
                    }
                    templ = db + "/" + k.templ + ".dbf";
                    if (fault == Fault::ReadOnlyTemplate) {
                        ASSERT_TRUE(
                            QFile::setPermissions(templ, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
                    }
                }
                const std::map<QString, QByteArray> before = filesIn(bank);
                const qint64 rec = order({{"NP", "41"}, {"ACCPL", k.account}, {"SUM", 1234567.89}});
                const QString told = refusal(fault, k);
                {
                    std::optional<testsupport::PlayedDisk> disk;
                    std::optional<testsupport::FolderSyncRefused> folderSync;
                    if (fault == Fault::DiskFull)
                        disk.emplace(bank, testsupport::DiskFault::Full);
                    if (fault == Fault::NoRightToWrite)
                        disk.emplace(bank, testsupport::DiskFault::NoRightToWrite);
                    if (fault == Fault::ReadOnlyBankTable)
                        disk.emplace(bank, testsupport::DiskFault::ReadOnlyFiles);
                    if (fault == Fault::SyncRefused)
                        dbf::detail::diskRefuses = [&](const dbf::detail::IoPoint& p) {
                            return p.step == dbf::detail::IoStep::FileSync ||
                                           (p.step == dbf::detail::IoStep::FolderSync && p.path == bank)
                                       ? EIO
                                       : 0;
                        };
                    std::vector<Prompt> prompts{ask(kSend, ui::Answer::Yes)};
                    if (!told.isEmpty())
                        prompts.push_back({Prompt::Error, told});
                    click(rec, w->BitBtn5, prompts);
                    dbf::detail::diskRefuses = nullptr;
                }
                if (told.isEmpty()) {
                    EXPECT_EQ(text(rec, "KVIT"), "S");
                    const QString table = bank + "/" + k.file;
                    EXPECT_TRUE(QFileInfo(table).permissions() & QFile::WriteOwner);
                    EXPECT_EQ(dbf::Table::open(bank, k.file).recordCount(), 1);
                    ASSERT_TRUE(QFile::setPermissions(templ, QFile::ReadOwner | QFile::WriteOwner));
                } else {
                    EXPECT_EQ(text(rec, "KVIT"), "O");
                    EXPECT_EQ(filesIn(bank), before);
                }
                for (const QString& folder : {db, bank})
                    EXPECT_EQ(QDir(folder + "/journal").entryList({"*.jnl", "*.lnk", "*.kept"}, QDir::Files),
                              QStringList())
                        << folder;
                if (k.templ)
                    dbf::Table::remove(db, k.templ);
            }
        }
    });
}

} // namespace
