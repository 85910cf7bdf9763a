// Around the preparation: "Отмена" gives the booking back, "Копия" starts a new request, failures after the
// booking leave the budget and the counter's use consistent, four copies number at once, the simplified control
// books the contract, the duplicate warnings, priorities, a new request's values and the standard texts.
#include "preparation_fixture.h"

#include "platform/text/dates.h"
#include "requests/request_entry.h"
#include "requests/request_preparation.h"
#include "requests/tw_prim.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using preptest::Mode;

// An all-default Mode leaves the mode flags false and orgKind at 1, and setMode then gives a
// budget scale of 1000. The fixture's plan of 100.0 therefore counts as 100 000 roubles; 250 are
// already prepared, so 99 750 remain.
const Mode flowTreasury{};
const Mode flowCentral{.central = true};

// Googletest builds a new Flow for each test, so the counter starts at 41 and the article's
// prepared sum at 250 whatever ran before. Some tests drive the window's handlers after open() and
// select(). Others call prepareRequest or undoPreparation directly and have to call setMode
// themselves, since otherwise it is open() that fills the working state.
struct Flow : preptest::PrepWindow, ::testing::Test {
    // Collects the "kom" texts of the log records whose "op" equals the argument, in table order.
    // The log is looked up by the real current date, not by the work date 15.03.2024 of the state.
    // A log table that does not exist counts as no entries.
    QStringList logged(const QString& op)
    {
        QStringList out;
        const QString name = tables::operationLogName(QDate::currentDate());
        if (!dbf::Table::exists(db, name))
            return out;
        dbf::Table log = dbf::Table::open(db, name);
        for (log.first(); !log.eof(); log.next())
            if (log.field("op").asString() == op)
                out << log.field("kom").asString();
        return out;
    }
};

TEST_F(Flow, UndoGivesTheBookingBackAndKeepsTheNumber)
{
    // The amount passes the remainder by 750 roubles: 100 000 - 250 = 99 750, and 99 750 - 100 500
    // = -750, shown as -0,750 thousand in the question and in BUD.
    const qint64 rec = addRequest({{"SUMZ", 100500.0}});   // beyond the plan: an overrun, told in the treasury
    Twnd_z& w = open(flowTreasury);
    select(rec);
    // The answer is registered before oform() because the question comes up while that call is
    // running.
    dialogs.expectAsk(QStringLiteral("ПРИНИМАЕМ ? : ПЕРЕРАСХОД  -0,750тыс.руб. по статье бюджета ") + preptest::kArticle
                          + QStringLiteral("\r\nОстаток,руб 99750,00\r\nCумма заявки,руб 100500,00"),
                      ui::Answer::Yes);
    ASSERT_TRUE(w.oform());
    EXPECT_EQ(field("docz", rec, "BUD"), "Перерасход -0,750");
    // An accepted overrun books the whole amount and not just the part that was left: 250 + 100
    // 500 = 100 750.
    EXPECT_DOUBLE_EQ(prepared(), 100750);

    w.rg1->setItemIndex(int(requests::RequestList::Prepared));
    ASSERT_TRUE(w.BitBtn17->isVisible());
    // Switching the list changes its rows, so the request has to be selected again before the
    // button handler acts on the current record.
    select(rec);
    w.BitBtn17Click();
    // Undo subtracts exactly what was booked, 100 750 - 100 500 = 250, so the second preparation
    // below meets the same remainder and asks the same question.
    EXPECT_DOUBLE_EQ(prepared(), 250);
    EXPECT_EQ(field("docz", rec, "KVIT"), "");
    EXPECT_EQ(field("docz", rec, "BUD"), "Перерасхода нет");   // its closing blank is not read back
    EXPECT_EQ(field("docz", rec, "N"), "41/24");
    EXPECT_EQ(value("docz", rec, "D5").toDate(), QDate(2024, 3, 15));   // the acceptance list's "Отм" clears it

    // Prepared again, it keeps its number and takes none.
    w.rg1->setItemIndex(int(requests::RequestList::New));
    select(rec);
    dialogs.expectAsk(QStringLiteral("ПРИНИМАЕМ ? : ПЕРЕРАСХОД  -0,750тыс.руб. по статье бюджета ") + preptest::kArticle
                          + QStringLiteral("\r\nОстаток,руб 99750,00\r\nCумма заявки,руб 100500,00"),
                      ui::Answer::Yes);
    ASSERT_TRUE(w.oform());
    EXPECT_EQ(field("docz", rec, "N"), "41/24");
    // Two preparations moved the counter once, from 41 to 42: the second found the number already
    // in the request.
    EXPECT_EQ(counter(), 42);
}

// The central company mode names an empty customer by the request's ЦФО and its name.
TEST_F(Flow, EmptyCustomerBecomesTheCentreInTheCentralMode)
{
    const qint64 rec = addRequest({{"FIOZ", ""}});
    setMode(ws.state, flowCentral);
    ASSERT_TRUE(requests::prepareRequest(ws.state, dialogs, rec).prepared);
    // The name is joined from the request's ZFO and the ZFON text of the matching row in the 2024
    // centres dictionary.
    EXPECT_EQ(field("docz", rec, "FIOZ"), "1302 Капитальное строительство");
    // This is the PRI of the fixture's priority row for the request's article; preparing in the
    // central mode stores it in the request.
    EXPECT_EQ(field("docz", rec, "FPROG"), "01");
}

TEST_F(Flow, UndoOfARequestNotPreparedChangesNothing)
{
    const qint64 rec = addRequest();
    ws.state.db_path = db;
    setMode(ws.state, flowTreasury);
    // Comparing the table's records as one byte array catches a change in a field that no single
    // check names.
    const QByteArray before = records("docz");
    // The refusal is a false result plus a shown message, not an exception. Taking the amount off
    // here would leave the article below its 250 roubles, as nothing was booked for this request.
    EXPECT_FALSE(requests::undoPreparation(ws.state, dialogs, rec));
    EXPECT_EQ(dialogs.lastShown(), "Заявка не в состоянии \"оформлена\". Операция отменяется");
    EXPECT_EQ(records("docz"), before);
    EXPECT_DOUBLE_EQ(prepared(), 250);
}

TEST_F(Flow, CopyOfAPreparedRequestIsANewRequest)
{
    // The prepared state is written straight into the record, so no booking or counter step stands
    // behind it. That is enough here, because copying is judged by the fields of the two requests
    // alone.
    const qint64 rec = addRequest({{"N", "9/24"}, {"KVIT", "А"}, {"BUD", "Перерасхода нет "}, {"D5", QDate(2024, 3, 12)},
                                   {"PRINT", "V"}, {"FPROG", "01"}, {"D1", QDate(2024, 2, 1)}, {"KV", 1}});
    Twnd_z& w = open(flowTreasury, requests::RequestList::Prepared);
    select(rec);
    w.Button31Click();
    EXPECT_EQ(w.currentList(), requests::RequestList::New);
    // A single row proves that the original, still marked as prepared, is not in the new list, so
    // the current record read next is the copy.
    ASSERT_EQ(w.DataSource1->rowCount(), 1);
    const qint64 copy = w.Tabz->recNo();
    EXPECT_NE(copy, rec);
    for (const char* blank : {"N", "KVIT", "BUD", "D5", "PRINT"})
        EXPECT_EQ(field("docz", copy, blank), "") << blank;
    EXPECT_DOUBLE_EQ(number("docz", copy, "SUMZ"), 0);
    // The copy is dated with the work date, not with the original's 1 February; the basis text in
    // OSN is carried over.
    EXPECT_EQ(value("docz", copy, "D1").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(field("docz", copy, "OSN"), "Счет 12");
    EXPECT_EQ(field("docz", copy, "FIOKV"), "Петрова А.А.");
    EXPECT_EQ(field("docz", rec, "KVIT"), "А");   // the original stays as it was

    // A request with ZR3 filled is treated as external in the subsidiary mode. The record count is
    // taken after adding it, so an equal count afterwards means the refused copy appended nothing.
    const qint64 external = addRequest({{"ZR3", "ДЗ-15"}});
    open({.subsidiary = true});
    select(external);
    const qint64 rows = dbf::Table::open(db, "docz").recordCount();
    w.Button31Click();
    EXPECT_EQ(dialogs.lastShown(), "Копирование внешней заявки запрещено");
    EXPECT_EQ(dbf::Table::open(db, "docz").recordCount(), rows);
}

// The settings record held by another copy past the wait: the booking is given back, no number is taken.
TEST_F(Flow, SettingsLockedAfterTheBookingLeavesEverythingAsItWas)
{
    const qint64 rec = addRequest();
    setMode(ws.state, flowTreasury);
    // Both snapshots are taken before the attempt, so they show the state that must come back
    // after a booking that could not be completed.
    const QByteArray requestsBefore = records("docz"), budgetBefore = records(kQuarter);
    dbf::Table other = dbf::Table::open(db, "data");
    other.first();
    // An open edit on the settings record keeps it locked through a second table object, so the
    // preparation can book but cannot advance the counter.
    other.edit();
    const requests::PreparationResult r = requests::prepareRequest(ws.state, dialogs, rec);
    // A lock that outlasts the wait is reported in a dialog and returned as not prepared; the
    // failed write in the next test reaches the caller as an exception instead.
    EXPECT_FALSE(r.prepared);
    EXPECT_EQ(dialogs.lastShown(), "Запись заблокирована другим пользователем");
    // The holder drops its edit without posting, so the 41 read below is not a value it wrote.
    other.cancel();
    EXPECT_EQ(records("docz"), requestsBefore);
    EXPECT_EQ(records(kQuarter), budgetBefore);
    EXPECT_EQ(counter(), 41);
}

// The request not written after the number was taken: the preparation is one transaction, so the booking and
// the number are not kept either.
TEST_F(Flow, RequestNotWrittenKeepsNeitherTheBookingNorTheNumber)
{
    const qint64 rec = addRequest();
    setMode(ws.state, flowTreasury);
    const QByteArray requestsBefore = records("docz"), budgetBefore = records(kQuarter);
    requests::PreparationOptions o;
    // The hook throws just before the request is stored, when the booking and the number are
    // already done, which is the latest point where all three tables could disagree.
    o.beforeStore = [] { throw dbf::Error(QStringLiteral("Нет места на диске"), QStringLiteral("docz.dbf")); };
    EXPECT_THROW(requests::prepareRequest(ws.state, dialogs, rec, o), dbf::Error);
    EXPECT_EQ(records("docz"), requestsBefore);
    EXPECT_EQ(records(kQuarter), budgetBefore);
    EXPECT_EQ(counter(), 41);
    // The failed attempt must not leave a log entry under this operation either.
    EXPECT_TRUE(logged("номер").isEmpty());
}

TEST_F(Flow, UndoNotWrittenBooksTheAmountAgain)
{
    const qint64 rec = addRequest();
    setMode(ws.state, flowTreasury);
    ASSERT_TRUE(requests::prepareRequest(ws.state, dialogs, rec).prepared);
    // Taken after the preparation, so it holds the request in its prepared state; a failed undo
    // has to leave it that way.
    const QByteArray requestsBefore = records("docz");
    requests::UndoOptions o;
    o.beforeStore = [] { throw dbf::Error(QStringLiteral("Нет места на диске"), QStringLiteral("docz.dbf")); };
    EXPECT_THROW(requests::undoPreparation(ws.state, dialogs, rec, o), dbf::Error);
    EXPECT_EQ(records("docz"), requestsBefore);
    // The failed undo leaves the sum at 250 + 1000 = 1250, matching a request that is still
    // prepared. A result of 250 would mean the money was released while the request still claimed
    // it.
    EXPECT_DOUBLE_EQ(prepared(), 1250);
}

// Four copies prepare five requests each at the same moment: twenty distinct, consecutive numbers, every
// amount booked, no number left unused.
TEST_F(Flow, FourCopiesPreparingAtOnceGetConsecutiveNumbers)
{
    constexpr int kCopies = 4, kEach = 5;
    std::vector<qint64> recs;
    // The requests are added before the fork so that every child already knows the record numbers.
    // Together they take 20 000 roubles, well inside the 99 750 left, so no overrun question can
    // come up.
    for (int i = 0; i < kCopies * kEach; ++i)
        recs.push_back(addRequest());
    std::vector<pid_t> children;
    for (int c = 0; c < kCopies; ++c) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            // Each child works with its own state and dialogs, so the processes meet only in the
            // tables on disk.
            ui::WorkingState st;
            setMode(st, flowTreasury);
            ui::ScriptedDialogs quiet([&](const QString&) { ++failures; });
            // Each child takes its own block of five: child 2 handles indexes 10 to 14. An
            // unprepared request adds one to the failures, as does a call of the dialogs'
            // callback.
            for (int i = 0; i < kEach; ++i)
                failures += requests::prepareRequest(st, quiet, recs[size_t(c * kEach + i)]).prepared ? 0 : 1;
            // The exit status carries the failure count to the parent. Using _exit skips
            // destructors and exit handlers; a plain return would let the child carry on as a
            // second test runner over the same folder.
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // WIFEXITED is tested first because the exit status means nothing for a child ended by a
        // signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A set drops repeats, so a number given twice would leave fewer than twenty entries and fail
    // the comparison with 41/24 to 60/24.
    std::set<QString> numbers;
    for (qint64 rec : recs)
        numbers.insert(field("docz", rec, "N"));
    std::set<QString> expected;
    for (int n = 41; n < 41 + kCopies * kEach; ++n)
        expected.insert(QStringLiteral("%1/24").arg(n));
    EXPECT_EQ(numbers, expected);
    // The counter holds the next free number: 41 + 20 = 61.
    EXPECT_EQ(counter(), 41 + kCopies * kEach);
    EXPECT_DOUBLE_EQ(prepared(), 250 + 1000.0 * kCopies * kEach);
    EXPECT_TRUE(logged("номер").isEmpty());
}

// Organisation variant 2 under the simplified control books the contract's and stage's prepared sums in
// register 8 and nothing into the budget; undoing takes the same amount off them.
TEST_F(Flow, SimplifiedControlBooksTheContractOfRegisterEight)
{
    tables::createTable(db, "dgvr8", tables::contractRecord);
    tables::createTable(db, "edgvr8", tables::contractRecord);
    const qint64 head = add("dgvr8", {{"COD", 77.0}, {"SPLAN", 5000.0}, {"SPOD", 100.0}});
    const qint64 stage = add("edgvr8", {{"COD", 77.0}, {"ET", 2}, {"SPLAN", 3000.0}, {"SPOD", 40.0}});
    // KDG selects the contract by its COD and EDG the stage by its ET, so this request points at
    // both rows above.
    const qint64 rec = addRequest({{"KDG", 77.0}, {"EDG", 2}});
    // All three settings are needed together: the central mode makes setMode mark the organisation
    // kind as set, and kind 2 with the simplified control moves the booking from the budget to the
    // contract.
    const Mode variant2{.central = true, .simpleControl = true, .orgKind = 2};
    setMode(ws.state, variant2);
    const QByteArray budgetBefore = records(kQuarter);
    ASSERT_TRUE(requests::prepareRequest(ws.state, dialogs, rec).prepared);
    EXPECT_EQ(records(kQuarter), budgetBefore);
    // The 1000 roubles are added to both levels, 100 to 1100 on the contract and 40 to 1040 on the
    // stage. Both stay below their plans of 5000 and 3000, so BUD reports no overrun.
    EXPECT_DOUBLE_EQ(number("dgvr8", head, "SPOD"), 1100);
    EXPECT_DOUBLE_EQ(number("edgvr8", stage, "SPOD"), 1040);
    EXPECT_EQ(field("docz", rec, "BUD"), "Перерасхода нет");   // its closing blank is not read back
    dbf::Table stat = dbf::Table::open(db, "stat");
    stat.first();
    // This way of preparing has its own statistics kind, 5.
    EXPECT_EQ(stat.field("N").asInt(), 5);

    ASSERT_TRUE(requests::undoPreparation(ws.state, dialogs, rec));
    EXPECT_DOUBLE_EQ(number("dgvr8", head, "SPOD"), 100);
    EXPECT_DOUBLE_EQ(number("edgvr8", stage, "SPOD"), 40);
    EXPECT_EQ(records(kQuarter), budgetBefore);

    // No contract has code 78, so the preparation stops with the register named in the message and
    // the request unmarked.
    const qint64 unknown = addRequest({{"KDG", 78.0}, {"EDG", -1}});
    EXPECT_FALSE(requests::prepareRequest(ws.state, dialogs, unknown).prepared);
    EXPECT_EQ(dialogs.lastShown(), "Договор с кодом 78 не найден в dgvr8. Данные не изменились. Операция отменяется");
    EXPECT_EQ(field("docz", unknown, "KVIT"), "");
}

TEST_F(Flow, DuplicateWarningsByPlace)
{
    const QString number = QStringLiteral("41/24");
    for (const char* t : {"doc2402", "doc2403"})
        tables::createTable(db, t, tables::paydocRecord);
    const QDate d1(2024, 3, 10);
    const QString twice = QStringLiteral("Этот номер заявки задвоился. Другая заявка находится ");
    const QString maybe = QStringLiteral("Эта инвестзаявка по сумме может быть задвоена. Другая заявка находится ");
    // The request itself only: no warning.
    add("docz", {{"N", number}, {"SUMZ", 500.0}});
    EXPECT_TRUE(requests::duplicateWarnings(db, number, 500, d1, true).isEmpty());

    add("docz", {{"N", number}, {"SUMZ", 1.0}});
    // The closing blank in this number must not hide the match.
    add("doc", {{"N", "41/24 "}, {"SUMZ", 2.0}});
    // This number merely contains 41/24, so it must not count as the same one. Its amount of 500
    // does match, which gives the single warning about the sum, from the month before the
    // request's date.
    add("doc2402", {{"N", "141/24"}, {"SUMZ", 500.0}});
    add("doc2403", {{"N", number}, {"SUMZ", 3.0}});
    // Number and amount both match here, yet the deleted requests are reported for the number
    // only.
    add("docdel", {{"N", number}, {"SUMZ", 500.0}});
    EXPECT_EQ(requests::duplicateWarnings(db, number, 500, d1, true),
              (QStringList{twice + "в списке заявок на оплату", twice + "в списке оформленных заявок",
                           twice + "в архиве", twice + "в удаленных", maybe + "в архиве прошлого мес."}));
    // The last argument turns the check by amount on; without it the four warnings about the
    // number remain.
    EXPECT_EQ(requests::duplicateWarnings(db, number, 500, d1, false).size(), 4);
    // A quote in a number is a character of it.
    EXPECT_TRUE(requests::duplicateWarnings(db, "41/24' or n<>'", 7, d1, false).isEmpty());
}

TEST_F(Flow, PriorityOfTheArticleOrThePayee)
{
    add("prioritet", {{"PRI", "05"}, {"INN", "7707083893"}, {"COMM", "поставщик"}});
    add("prioritet", {{"PRI", ""}, {"NBAL", preptest::kArticle}});
    const requests::Priority p = requests::findPriority(db, preptest::kArticle, "7707083893");
    EXPECT_EQ(p.priority, "01");
    // The rows returned include every match, by article, by payee and the one with a blank
    // priority, while the priority itself is the article's 01 and not the payee's 05.
    EXPECT_EQ(p.rows.size(), 3);
    // This article has no row, so the payee's INN decides.
    EXPECT_EQ(requests::findPriority(db, "10300000000000000", "7707083893").priority, "05");
    EXPECT_FALSE(requests::findPriority(db, "10300000000000000", "").priority);

    const qint64 rec = addRequest({{"NBAL", ""}});
    Twnd_z& w = open(flowCentral);
    select(rec);
    EXPECT_FALSE(w.fpri(false));
    EXPECT_EQ(dialogs.lastShown(),
              "Ошибка определения ПРИОРИТЕТА оплаты заявки.НЕ УКАЗАНА СТАТЬЯ,Операция отменяется");
    w.DataSource1->setValue("NBAL", preptest::kArticle);
    // No post() follows, so the FPROG read from the table next was stored by this call itself.
    EXPECT_TRUE(w.fpri(true));
    EXPECT_EQ(field("docz", rec, "FPROG"), "01");
}

TEST_F(Flow, NewRequestStartsWithItsDefaults)
{
    Twnd_z& w = open(flowCentral);
    // The choice is made before the button is pressed because the new request takes its NOMDOC
    // from it, index 2 giving "2".
    w.rg14->setItemIndex(2);   // "ЛЮМА"
    w.BitBtn1Click();
    EXPECT_EQ(w.currentList(), requests::RequestList::New);
    ASSERT_EQ(w.DataSource1->rowCount(), 1);
    const qint64 rec = w.Tabz->recNo();
    EXPECT_EQ(value("docz", rec, "D1").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(value("docz", rec, "KV").toInt(), 1);
    EXPECT_EQ(field("docz", rec, "VPL"), "ЭЛЕКТРОННО");
    EXPECT_EQ(field("docz", rec, "OPL"), "5");
    EXPECT_EQ(value("docz", rec, "TBUD").toInt(), 1);
    EXPECT_EQ(field("docz", rec, "NOMDOC"), "2");
    EXPECT_EQ(field("docz", rec, "FIOKV"), "Петрова А.А.");
}

TEST_F(Flow, TypedRequestTakesTheSalaryDepartment)
{
    // This department comes first in the table and must be passed over; the salary one differs
    // from it in R1, R2 and name.
    add("dep", {{"ND", "4"}, {"DEP", "Служба персонала"}, {"R1", "3"}, {"R2", "1"}});
    add("dep", {{"ND", "7"}, {"DEP", "Бухгалтерия (зарплата)"}, {"R1", "1"}, {"R2", "0"}});
    const qint64 rec = addRequest();
    Twnd_z& w = open(flowCentral);
    select(rec);
    w.DataSource1->setValue("KPROG", "");
    w.requestTypeLeft();   // no type: the customer stays
    EXPECT_EQ(w.DataSource1->value("FIOZ").toString(), "Казначейство");
    w.DataSource1->setValue("KPROG", "зарплата");
    w.requestTypeLeft();
    // The handler changes the record being edited, so it is posted before the values are read from
    // the table.
    w.DataSource1->post();
    EXPECT_EQ(field("docz", rec, "FIOZ"), "Бухгалтерия (зарплата)");
    EXPECT_EQ(field("docz", rec, "DEP"), "7");
}

TEST_F(Flow, StandardTextsAppendOrReplace)
{
    add("prim1", {{"PRIM", "по договору поставки"}});
    add("prim", {{"PRIM", "срочно"}});
    // The fixture creates only the requests window, so the texts window has to exist before a
    // button tries to show it.
    ws.create(ws.w_prim);
    const qint64 rec = addRequest({{"R3", "оплатить"}});
    Twnd_z& w = open(flowTreasury);
    select(rec);
    w.basisButtonClick();
    ASSERT_TRUE(ws.w_prim->isVisible());
    EXPECT_EQ(ws.w_prim->listName(), "prim1");
    // A double click joins the chosen text to the field after a blank: "Счет 12" becomes "Счет 12
    // по договору поставки".
    ws.w_prim->DBGrid1DblClick();
    EXPECT_FALSE(ws.w_prim->isVisible());
    EXPECT_EQ(field("docz", rec, "OSN"), "Счет 12 по договору поставки");

    w.noteButtonClick();
    EXPECT_EQ(ws.w_prim->listName(), "prim");
    // The basis and the note share this window, and the button that opens it decides both the
    // list, prim1 or prim, and the field that receives the text.
    ws.w_prim->Button1Click();   // "ОК" replaces
    EXPECT_EQ(field("docz", rec, "R3"), "срочно");
}

} // namespace
