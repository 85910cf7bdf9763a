// Acceptance of prepared requests against the weekly payment schedule: the week a request falls into, the booking of
// its amount with the overrun question, the row added for a week without one, the refusals that leave the request and
// the schedule as they were, copies accepting against one row at once, boxes that keep no other copy waiting, and
// requests sharing their amount (a consolidated head, a parent paid in parts, a part) taken back only once separated.
#include "budget/posting.h"
#include "contracts/payment_schedule.h"
#include "platform/dbf/error.h"
#include "platform/dbf/held_locks.h"
#include "platform/text/clock.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "preparation_fixture.h"
#include "requests/request_acceptance.h"
#include "requests/request_parts.h"
#include "requests/request_payment.h"
#include "requests/request_preparation.h"

#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using preptest::Mode;

const Mode treasury{};
const Mode central{.central = true};
const QString kWeek = QStringLiteral("2024033");   // the week of 20 March, today

// Dialogs that note the locks this copy holds at every box and leave the answers to the test's scripted dialogs;
// `whileOpen` is what happens elsewhere while a box is open.
class LocksAtBoxes : public ui::Dialogs {
public:
    explicit LocksAtBoxes(ui::Dialogs& answers) : answers_(answers) {}

    struct Box {
        QString text;
        std::vector<dbf::LockHeld> held;
    };
    std::vector<Box> boxes;
    std::function<void(const QString&)> whileOpen;

    void message(const QString& text, ui::MessageKind kind) override
    {
        open(text);
        answers_.message(text, kind);
    }
    ui::Answer ask(const QString& question, ui::AskButtons buttons) override
    {
        open(question);
        return answers_.ask(question, buttons);
    }
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value) override
    {
        open(prompt);
        return answers_.input(caption, prompt, value);
    }
    std::optional<QString> openFile(const QString& caption, const QString& filter, const QString& folder) override
    {
        open(caption);
        return answers_.openFile(caption, filter, folder);
    }
    std::optional<QString> saveFile(const QString& caption, const QString& filter, const QString& folder) override
    {
        open(caption);
        return answers_.saveFile(caption, filter, folder);
    }
    std::optional<QString> pickFolder(const QString& caption, const QString& folder) override
    {
        open(caption);
        return answers_.pickFolder(caption, folder);
    }
    ui::ModalResult runModal(ui::Window& window) override
    {
        open(window.objectName());
        return answers_.runModal(window);
    }
    void preview(const report::Document& document) override
    {
        open(QStringLiteral("preview"));
        answers_.preview(document);
    }
    void showFile(const QString& path, const QString& unopened) override { answers_.showFile(path, unopened); }

private:
    void open(const QString& text)
    {
        boxes.push_back({text, dbf::heldLocks()});
        if (whileOpen)
            whileOpen(text);
    }

    ui::Dialogs& answers_;
};

struct Acceptance : preptest::PrepWindow, ::testing::Test {
    text::ScopedClock clock{QDate(2024, 3, 20)};
    const QString plan = home.file(QStringLiteral("plan"));

    Acceptance()
    {
        QDir().mkpath(plan);
        tables::createTable(db, contracts::kPeriodsTable, tables::schedulePeriods);
        tables::createTable(plan, contracts::kPeriodsTable, tables::schedulePeriods);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
        tables::createTable(db, QStringLiteral("finn"), tables::taxpayersOnControl);
        addWeeks(db, QStringLiteral("2024031"), 4);
        use(central);
    }

    void use(const Mode& m)
    {
        setMode(ws.state, m);
        ws.state.inplan_dir = plan;
    }

    static void addWeeks(const QString& folder, const QString& from, int count)
    {
        QString code = from;
        for (int i = 0; i < count; ++i, code = contracts::nextpn(code))
            contracts::appendPeriod(folder, code);
    }

    qint64 addRow(const char* kod, double planned, double booked = 0, const char* week = "2024033")
    {
        return add(contracts::kScheduleTable,
                   {{"PN", week}, {"KOD", kod}, {"ZFO", kod}, {"SP", planned}, {"SPD", booked}});
    }

    qint64 prepared(double amount, const preptest::Values& changes = {})
    {
        preptest::Values v = {{"N", "41/24"}, {"KVIT", "А"}, {"SUMZ", amount}, {"D5", QDate(2024, 3, 12)}};
        v.insert(v.end(), changes.begin(), changes.end());
        return addRequest(v);
    }

    bool accept(qint64 rec, const requests::AcceptanceOptions& options = {})
    {
        return requests::acceptRequest(ws.state, dialogs, rec, options);
    }

    double booked(qint64 row) const { return number(contracts::kScheduleTable, row, "SPD"); }

    // Records a case leaves behind, so that the next one starts without them (0 and records deleted already skipped).
    void removeRecords(std::initializer_list<std::pair<QString, qint64>> records) const
    {
        for (const auto& [table, rec] : records) {
            if (rec == 0)
                continue;
            dbf::Table t = dbf::Table::open(db, table);
            t.go(rec);
            if (!t.isDeleted())
                t.remove();
        }
    }

    // The last record of the table with number N.
    qint64 recOf(const char* table, const char* number) const
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        for (t.last(); !t.bof(); t.prior())
            if (t.field("N").asString().trimmed() == QString::fromUtf8(number))
                return t.recNo();
        ADD_FAILURE() << number << " is not in " << table;
        return 0;
    }

    QStringList logged(const QString& op) const
    {
        QStringList out;
        const QString name = tables::operationLogName(text::today());
        if (!dbf::Table::exists(db, name))
            return out;
        dbf::Table log = dbf::Table::open(db, name);
        for (log.first(); !log.eof(); log.next())
            if (log.field("op").asString() == op)
                out << log.field("kom").asString();
        return out;
    }

    static QString overrunQuestion(const char* left)
    {
        return QStringLiteral("Перерасход по ГРАФИКУ ПЛАТЕЖЕЙ для ЦФО 1302 за "
                              "период 2024033\nОстаток лимита (в руб.) "
                              "составляет ") +
               QString::fromUtf8(left) + QStringLiteral("\nОТМЕНЯЕМ ?");
    }
};

TEST_F(Acceptance, BooksTheRequestIntoItsWeekAndCentre)
{
    const qint64 row = addRow("1302", 100, 10);
    const qint64 rec = prepared(1500, {{"VALZ", "USD"}, {"KURSZ", "2"}, {"VAL", "USD"}, {"GROUND", "старое"}});
    ASSERT_TRUE(accept(rec));
    EXPECT_DOUBLE_EQ(booked(row), 13);   // 1500 x 2 roubles
    EXPECT_EQ(field("docz", rec, "KVIT"), "П");
    EXPECT_EQ(value("docz", rec, "D5").toDate(), QDate(2024, 3, 15));   // the business date
    EXPECT_EQ(value("docz", rec, "D4").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(field("docz", rec, "GROUND"),
              "старое");   // a currency payment keeps its purpose

    const qint64 rouble = prepared(1000, {{"N", "42/24"}, {"VAL", "RUR"}});
    ASSERT_TRUE(accept(rouble));
    EXPECT_EQ(field("docz", rouble, "GROUND"),
              "Счет 12");   // the basis becomes the purpose
    EXPECT_DOUBLE_EQ(booked(row), 14);
}

// The week is that of the latest of the term (the request date when there is none), the request date and today.
TEST_F(Acceptance, WeekOfTheTermTheDateOrToday)
{
    addWeeks(db, QStringLiteral("2024041"), 4);
    struct Case {
        QDate date, term;
        const char* week;
    };
    for (const Case& c :
         {Case{QDate(2024, 3, 10), {}, "2024033"}, Case{QDate(2024, 3, 10), QDate(2024, 3, 25), "2024034"},
          Case{QDate(2024, 3, 10), QDate(2024, 3, 1), "2024033"}, Case{QDate(2024, 4, 2), {}, "2024041"}}) {
        SCOPED_TRACE(c.week);
        requests::ScheduleRequest r;
        r.date = c.date;
        r.term = c.term;
        EXPECT_EQ(requests::getpn(ws.state, dialogs, r), QString::fromLatin1(c.week));
    }
}

// More than 500 roubles beyond the week's limit asks; Yes cancels, No books and logs the overrun.
TEST_F(Acceptance, OverrunOfTheWeekAsks)
{
    struct Case {
        double amount;
        std::optional<ui::Answer> answer;
        bool accepted;
        double booked;
    };
    const Case cases[] = {
        {1000400, std::nullopt, true, 1000.4},
        {1000501, ui::Answer::Yes, false, 0},
        {1000501, ui::Answer::No, true, 1000.501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const qint64 row = addRow("1302", 1000);
        const qint64 rec = prepared(c.amount);
        if (c.answer)
            dialogs.expectAsk(overrunQuestion("1000000,00"), *c.answer);
        EXPECT_EQ(accept(rec), c.accepted);
        dialogs.verifyDone();
        EXPECT_NEAR(booked(row), c.booked, 1e-9);
        EXPECT_EQ(field("docz", rec, "KVIT"), c.accepted ? "П" : "А");
        // The row is done with: the next case books into a fresh one.
        dbf::Table t = dbf::Table::open(db, contracts::kScheduleTable);
        t.go(row);
        t.remove();
    }
    EXPECT_EQ(logged(QStringLiteral("график пл")), QStringList{QStringLiteral("ПереЦфо 1302 № 41/24 1000501")});
}

TEST_F(Acceptance, WeekWithoutARowGetsOneWithoutLimit)
{
    const qint64 rec = prepared(1000);
    // Cancelled at the overrun question: neither the week's row nor a log line is written, not even to be taken back.
    const QByteArray schedule = records(contracts::kScheduleTable);
    dialogs.expectAsk(overrunQuestion("0,00"), ui::Answer::Yes);
    EXPECT_FALSE(accept(rec));
    EXPECT_EQ(records(contracts::kScheduleTable), schedule);
    EXPECT_FALSE(dbf::Table::exists(db, tables::operationLogName(text::today())));
    dialogs.expectAsk(overrunQuestion("0,00"), ui::Answer::No);
    ASSERT_TRUE(accept(rec));
    EXPECT_TRUE(dialogs.shown().contains(QStringLiteral("Внимание : В графике платежей не найден период 2024033 "
                                                        "ЦФО 1302\nПЕРИОД ДОБАВЛЕН АВТОМАТИЧЕСКИ")));
    const QList<contracts::ScheduleRow> rows = contracts::scheduleRows(db, kWeek, QStringLiteral("1302"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().planned, 0);
    EXPECT_DOUBLE_EQ(rows.first().booked, 1);
    EXPECT_EQ(field(contracts::kScheduleTable, rows.first().recNo, "ZFO"), "1302 Капитальное строительство");
    EXPECT_EQ(field(contracts::kScheduleTable, rows.first().recNo, "R3"), " оформлено");
    EXPECT_EQ(logged(QStringLiteral("график пл")), (QStringList{QStringLiteral("ДобЦфо 1302 № 41/24 2024033"),
                                                                QStringLiteral("ПереЦфо 1302 № 41/24 1000")}));
}

// A month whose periods are not four goes on without the schedule; outside the central mode the periods are the plan
// folder's and the centre is the request's department.
TEST_F(Acceptance, OutsideTheCentralModeThePlanFoldersWeeksAndTheDepartment)
{
    use(treasury);
    add(QStringLiteral("dep"), {{"ND", "2"}, {"DEP", "Отдел снабжения"}});
    addWeeks(plan, QStringLiteral("2024031"), 3);
    const QByteArray schedule = records(contracts::kScheduleTable);
    const qint64 first = prepared(1000, {{"DOGFIN", "2"}});
    ASSERT_TRUE(accept(first));
    EXPECT_TRUE(dialogs.shown().contains(QStringLiteral("ЛИМИТ НЕ ПРОВЕРЕН И НЕ ИЗМЕНЕН. Не найден период дат "
                                                        "месяца Графика Платежей для 20.03.2024")));
    EXPECT_EQ(records(contracts::kScheduleTable), schedule);
    EXPECT_EQ(field("docz", first, "KVIT"), "П");
    EXPECT_EQ(logged(QStringLiteral("график пл")), QStringList{QStringLiteral("Нет дат ГП для 202403 №41/24")});

    addWeeks(plan, QStringLiteral("2024034"), 1);
    const qint64 row = addRow("2", 50);
    ASSERT_TRUE(accept(prepared(1000, {{"N", "42/24"}, {"DOGFIN", "2"}})));
    EXPECT_DOUBLE_EQ(booked(row), 1);
    ASSERT_TRUE(accept(prepared(2000, {{"N", "43/24"}, {"FIOZ", "Отдел снабжения"}})));   // found by its name
    EXPECT_DOUBLE_EQ(booked(row), 3);
}

// Every refusal leaves the request and the schedule as they were.
TEST_F(Acceptance, RefusalsChangeNothing)
{
    const qint64 row = addRow("1302", 1000);
    add(QStringLiteral("finn"), {{"INN", "7707083893"}, {"NM", "ООО Поставщик"}, {"R1", "долг"}});
    const qint64 onControl = prepared(1000);
    const qint64 ofACentre = prepared(1000, {{"N", "41/z"}, {"INNPOL", "7707083894"}});
    const qint64 large = prepared(2000000, {{"INNPOL", "7707083894"}});
    const qint64 ordinary = prepared(1000, {{"INNPOL", "7707083894"}});
    struct Case {
        const char* what;
        qint64 rec;
        Mode mode;
        std::function<void()> arrange;
        QString message;
    };
    std::optional<dbf::Table> holder;
    const Case cases[] = {
        {"taxpayer on control",
         onControl,
         central,
         [&] {
             dialogs.expectAsk(QStringLiteral("Контрагент с ИНН 7707083893 ООО Поставщик долг на "
                                              "контроле. Оплачиваем?"),
                               ui::Answer::No);
         },
         {}},
        {"request of a centre in the branch", ofACentre, Mode{.regional = true}, [] {},
         QStringLiteral("ЭТО ЗАЯВКА ЦФО 41/z Ee может оплатить только ЦФО")},
        {"overrun cancelled",
         large,
         central,
         [&] { dialogs.expectAsk(overrunQuestion("1000000,00"), ui::Answer::Yes); },
         {}},
        {"row locked by another copy", ordinary, central,
         [&] {
             holder.emplace(dbf::Table::open(db, contracts::kScheduleTable));
             holder->go(row);
             holder->edit();
         },
         QStringLiteral("Строка графика платежей периода 2024033 ЦФО 1302 занята "
                        "другим пользователем. Данные не "
                        "изменились. Повторите операцию")},
        {"two rows of the week", ordinary, central, [&] { addRow("1302", 5); },
         QStringLiteral("Ошибка контроля : В графике платежей найдено несколько "
                        "периодов 2024033 ЦФО 1302")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use(c.mode);
        c.arrange();
        const QByteArray listed = records(QStringLiteral("docz"));
        const QByteArray schedule = records(contracts::kScheduleTable);
        dialogs.clearShown();
        EXPECT_FALSE(accept(c.rec));
        dialogs.verifyDone();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(dialogs.lastShown(), c.message);
        }
        EXPECT_EQ(records(QStringLiteral("docz")), listed);
        EXPECT_EQ(records(contracts::kScheduleTable), schedule);
        if (holder) {
            holder->cancel();
            holder.reset();
        }
    }
}

// Requests whose amount other records in work share: taking back their acceptance or their preparation would give back
// what those hold (a head holds its paid members' amounts, a parent its parts', a part is booked by its parent). Each
// way of taking it back is refused, under its lock too (not only by the window), and changes nothing in the documents,
// the budget, the limit and the schedule; once the members are separated or the parts given back, only the request's
// own amount leaves the schedule and the budget.
TEST_F(Acceptance, SharedAmountsTakenBackOnlyOnceSeparated)
{
    const qint64 row = addRow("1302", 100, 4); // the head's 1000, its member's 2000, the parent's 1000 roubles
    {
        dbf::Table budget = dbf::Table::open(db, kQuarter);
        budget.go(budgetRow);
        budget.edit();
        budget.field("S1T").set(4250.0); // 250 before, and the three prepared
        budget.post();
    }
    // Accepted on the business date, as an acceptance stores it: the week of 15 March holds their booking.
    const preptest::Values accepted = {
        {"KVIT", "П"}, {"VAL", "RUR"}, {"ACCPOL", "40702810900000000001"}, {"D5", QDate(2024, 3, 15)}};
    const qint64 head = prepared(1000, accepted);
    preptest::Values values = accepted;
    values.push_back({"N", "42/24"});
    ASSERT_TRUE(requests::mergeMember(ws.state, dialogs, head, prepared(2000, values)));
    ASSERT_EQ(field("docz", head, "N"), "41/24-C");
    values.push_back({"N", "43/24"});
    const qint64 parent = prepared(1000, values);
    ASSERT_TRUE(requests::splitPart(ws.state, dialogs, parent, {"1", "300", "RUR", "1", "300", false}));
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    docz.last();
    const qint64 part = docz.recNo();
    ASSERT_EQ(field("docz", part, "N"), "43/24-ч");

    const QString toPay = QStringLiteral("режим ЗАЯВКИ К ОПЛАТЕ, список К ОПЛАТЕ, кнопка ОТМ");
    struct Request {
        const char* what;
        qint64 rec;
        QString refusal;
    };
    const Request sharing[] = {
        {"head", head,
         QStringLiteral("Это сводная заявка. Сначала разъедините ее: ") + toPay +
             QStringLiteral(", команда РАЗЪЕДИНИТЬ")},
        {"parent", parent, QStringLiteral("Необходимо предварительно удалить все частичные оплаты данной заявки ")},
        {"part", part, QStringLiteral("Это частичная оплата. Ее отменяют командой ВЕРНУТЬ ЧАСТЬ: ") + toPay},
    };
    const auto setState = [&](qint64 rec, const char* kvit) {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.go(rec);
        t.edit();
        t.field("KVIT").set(kvit);
        t.post();
    };
    struct Way {
        const char* what;
        const char* state;
        std::function<bool(qint64)> undo;
    };
    const Way ways[] = {
        {"acceptance", "П", [&](qint64 rec) { return requests::undoAcceptance(ws.state, dialogs, rec, false); }},
        {"payment choice", "П", [&](qint64 rec) { return requests::undoAcceptance(ws.state, dialogs, rec, true); }},
        {"preparation of one left prepared", "А",
         [&](qint64 rec) { return requests::undoPreparation(ws.state, dialogs, rec); }},
        {"the acceptance list's button", "П",
         [&](qint64 rec) {
             ws.state.req_mode = 2;
             ws.wnd_z->hide();
             ws.wnd_z->show();
             ws.wnd_z->rg1->setItemIndex(int(requests::RequestList::ToPay));
             select(rec);
             ws.wnd_z->BitBtn6->click();
             return field("docz", rec, "KVIT") != "П";
         }},
    };
    for (const Request& r : sharing) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(r.what) + ", " + w.what);
            setState(r.rec, w.state);
            std::map<QString, QByteArray> before;
            for (const QString& t : {QStringLiteral("docz"), QStringLiteral("doc"), kQuarter, QStringLiteral("limit"),
                                     contracts::kScheduleTable})
                before[t] = records(t);
            dialogs.clearShown();
            EXPECT_FALSE(w.undo(r.rec));
            EXPECT_EQ(dialogs.lastShown(), r.refusal);
            for (const auto& [t, bytes] : before)
                EXPECT_EQ(records(t), bytes) << t.toStdString();
            setState(r.rec, "П");
        }
    }

    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    doc.first();
    ASSERT_TRUE(requests::splitMember(ws.state, dialogs, head, doc.recNo()));
    EXPECT_EQ(dialogs.lastShown(), "Сводная заявка полностью разъединена");
    ASSERT_TRUE(requests::returnPart(ws.state, dialogs, part, parent));
    EXPECT_EQ(dialogs.lastShown(), "Заявка полностью восстановлена");
    for (const qint64 rec : {head, parent}) {
        ASSERT_TRUE(requests::undoAcceptance(ws.state, dialogs, rec, false));
        ASSERT_TRUE(requests::undoPreparation(ws.state, dialogs, rec));
    }
    EXPECT_DOUBLE_EQ(booked(row), 2);                           // the member's, accepted still
    EXPECT_DOUBLE_EQ(number(kQuarter, budgetRow, "S1T"), 2250); // and prepared
}

// A currency request paid at a new rate, its order taken back and its acceptance and preparation undone: the schedule
// and the budget row give back exactly what the acceptance, the preparation and the revaluation booked.
TEST_F(Acceptance, RevaluedPaymentTakenBackGivesBackWhatWasBooked)
{
    struct Case {
        const char* what;
        const char* rate;
        const char* newRate;
    };
    for (const Case& c : {Case{"dearer", "90,1234", "95,4321"}, Case{"cheaper", "95,4321", "90,1234"}}) {
        SCOPED_TRACE(c.what);
        const qint64 row = addRow("1302", 1000, 0.3);
        const double budget = number(kQuarter, budgetRow, "S1T");
        const qint64 rec = prepared(1000.01, {{"VALZ", "USD"}, {"KURSZ", c.rate}, {"VAL", "USD"}});
        {
            dbf::Table b = dbf::Table::open(db, kQuarter);
            b.go(budgetRow);
            b.edit();
            b.field("S1T").set(budget + budget::roubles(1000.01, text::parseNumber(QString::fromLatin1(c.rate)).value()));
            b.post();
        }
        ASSERT_TRUE(accept(rec));
        const QString newRate = QString::fromLatin1(c.newRate);
        ASSERT_TRUE(requests::payRequest(ws.state, dialogs, rec,
                                         {newRate, "1000,01", "USD", newRate, "1000,01", false}));
        EXPECT_NEAR(booked(row), 0.3 + text::roundHalfAway(1000.01 * text::parseNumber(newRate).value() / 1000, 4),
                    1e-9);
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        doc.last();
        ASSERT_TRUE(requests::documentBack(ws.state, dialogs, doc.recNo()));
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        docz.last();
        ASSERT_TRUE(requests::undoAcceptance(ws.state, dialogs, docz.recNo(), false));
        EXPECT_NEAR(booked(row), 0.3, 1e-9);
        ASSERT_TRUE(requests::undoPreparation(ws.state, dialogs, docz.recNo()));
        EXPECT_NEAR(number(kQuarter, budgetRow, "S1T"), budget, 0.001);
        docz.go(docz.recNo());
        docz.remove(); // the next case starts without it
        dbf::Table gp = dbf::Table::open(db, contracts::kScheduleTable);
        gp.go(row);
        gp.remove();
    }
}

// A dollar request with odd kopecks prepared, accepted and paid in parts, the part or the remainder paid at a new rate
// (dearer or cheaper), its order taken back, the part given back to its parent ("Вернуть часть"), then the acceptance
// and the preparation undone: the schedule is back where it started to the unit and the budget row to the kopeck,
// whatever the rates, though the roubles of the part and of the remainder differ from the whole's by a unit (and a
// kopeck) and the part's rate from its parent's.
TEST_F(Acceptance, PartsPaidAtANewRateAndGivenBackLeaveTheBooksWhereTheyStarted)
{
    struct Case {
        const char* what;
        const char* rate;
        const char* newRate;
        bool remainderPaid; // the remainder paid at the new rate, else the part
    };
    const Case cases[] = {
        {"part paid dearer", "90,1234", "95,6789", false},
        {"part paid cheaper", "90,1234", "80,4567", false},
        {"remainder paid dearer", "90,1234", "95,6789", true},
        {"remainder paid cheaper", "90,1234", "80,4567", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 row = addRow("1302", 1000, 0.3);
        const qint64 units = std::llround(booked(row) * 10000);
        const double budget = number(kQuarter, budgetRow, "S1T");
        const QString rate = QString::fromLatin1(c.rate), newRate = QString::fromLatin1(c.newRate);
        // 1 000,04 dollars: their roubles at 90,1234 are a unit of the schedule more than those of 600,05 and 399,99.
        const qint64 parent = prepared(1000.04, {{"VALZ", "USD"}, {"KURSZ", c.rate}, {"VAL", "USD"}});
        {
            dbf::Table b = dbf::Table::open(db, kQuarter);
            b.go(budgetRow);
            b.edit();
            b.field("S1T").set(budget + budget::roubles(1000.04, text::parseNumber(rate).value()));
            b.post();
        }
        ASSERT_TRUE(accept(parent));
        ASSERT_TRUE(requests::splitPart(ws.state, dialogs, parent, {{}, "399,99", "USD", rate, {}, false}));
        const qint64 paid = c.remainderPaid ? parent : recOf("docz", "41/24-ч");
        const char* amount = c.remainderPaid ? "600,05" : "399,99";
        ASSERT_TRUE(requests::payRequest(ws.state, dialogs, paid, {newRate, amount, "USD", newRate, amount, false}));
        ASSERT_TRUE(requests::documentBack(ws.state, dialogs, recOf("doc", c.remainderPaid ? "41/24" : "41/24-ч")));
        const qint64 back = recOf("docz", "41/24");
        dialogs.clearShown();
        ASSERT_TRUE(requests::returnPart(ws.state, dialogs, recOf("docz", "41/24-ч"), back));
        EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Заявка полностью восстановлена"));
        ASSERT_TRUE(requests::undoAcceptance(ws.state, dialogs, back, false));
        EXPECT_EQ(std::llround(booked(row) * 10000), units);
        ASSERT_TRUE(requests::undoPreparation(ws.state, dialogs, back));
        EXPECT_EQ(text::kopecks(number(kQuarter, budgetRow, "S1T")), text::kopecks(budget));
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        docz.go(back);
        docz.remove(); // the next case starts without it
        dbf::Table gp = dbf::Table::open(db, contracts::kScheduleTable);
        gp.go(row);
        gp.remove();
    }
}

// A part paid at a new rate and given back: the payment tells the revaluation of the part's amount and "Вернуть часть"
// tells the same amount given back, without the rounding kopeck that splitting the parent booked; a part whose new rate
// changes none of its roubles tells nothing either way.
TEST_F(Acceptance, RevaluationOfAPartToldAlikeByItsPaymentAndItsReturn)
{
    struct Case {
        double amount;
        const char* rate;
        const char* part;
        const char* newRate;
        QStringList paid, returned; // the revaluation messages of the payment and of the return
    };
    const QString told = QStringLiteral("Переоценка суммы по статье бюджета составляет ");
    const Case cases[] = {
        {999.99, "73,3333", "0,01", "73,3334", {}, {}},
        {1000.04, "90,1234", "399,99", "80,4567", {told + "-3866,58"}, {told + "3866,58"}},
        {1000.04, "90,1234", "399,99", "95,6789", {told + "2222,14"}, {told + "-2222,14"}},
    };
    const auto revaluations = [&] {
        QStringList out;
        for (const QString& text : dialogs.shown())
            if (text.startsWith(told))
                out << text;
        dialogs.clearShown();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const qint64 row = addRow("1302", 100000);
        const qint64 parent = prepared(c.amount, {{"VALZ", "USD"}, {"KURSZ", c.rate}, {"VAL", "USD"}});
        ASSERT_TRUE(accept(parent));
        const QString part = QString::fromLatin1(c.part), newRate = QString::fromLatin1(c.newRate);
        ASSERT_TRUE(
            requests::splitPart(ws.state, dialogs, parent, {{}, part, "USD", QString::fromLatin1(c.rate), {}, false}));
        dialogs.clearShown();
        ASSERT_TRUE(requests::payRequest(ws.state, dialogs, recOf("docz", "41/24-ч"),
                                         {newRate, part, "USD", newRate, part, false}));
        EXPECT_EQ(revaluations(), c.paid);
        ASSERT_TRUE(requests::documentBack(ws.state, dialogs, recOf("doc", "41/24-ч")));
        dialogs.clearShown();
        ASSERT_TRUE(requests::returnPart(ws.state, dialogs, recOf("docz", "41/24-ч"), parent));
        EXPECT_EQ(revaluations(), c.returned);
        removeRecords({{QStringLiteral("docz"), parent}, {contracts::kScheduleTable, row}});
    }
}

// "Вернуть часть" gives back the kopeck its split booked by rounding: a budget row another copy holds past the lock
// wait is told and leaves the part and its parent as they were; an article gone from the budget is told and the part
// given back all the same, for only a parent or a part gone refuses the return.
TEST_F(Acceptance, PartGivenBackUnlessItsBudgetRowIsHeld)
{
    struct Case {
        const char* what;
        bool rowHeld; // else the article is gone from the budget
        bool returned;
        QString told;
    };
    const Case cases[] = {
        {"budget row held", true, false,
         QStringLiteral("Ошибка доступа к базе данных бюджета . Данные не изменились. Повторите операцию")},
        {"article gone", false, true,
         QStringLiteral("Статья 10101000000000000 в бюджете b20241 не найдена. Сумма -0,01 руб. по бюджету не "
                        "проведена")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 row = addRow("1302", 100000);
        const qint64 parent = prepared(1000.04, {{"VALZ", "USD"}, {"KURSZ", "90,1234"}, {"VAL", "USD"}});
        ASSERT_TRUE(accept(parent));
        ASSERT_TRUE(requests::splitPart(ws.state, dialogs, parent, {{}, "399,99", "USD", "90,1234", {}, false}));
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        docz.last();
        const qint64 part = docz.recNo();
        dbf::Table budget = dbf::Table::open(db, kQuarter);
        budget.go(budgetRow);
        budget.edit();
        if (!c.rowHeld) {
            budget.field("TPB").set(QStringLiteral("10101000000000001"));
            budget.post();
        }
        const QByteArray requests = records(QStringLiteral("docz"));
        dialogs.clearShown();
        EXPECT_EQ(requests::returnPart(ws.state, dialogs, part, parent), c.returned);
        EXPECT_TRUE(dialogs.shown().contains(c.told)) << dialogs.shown().join(u'|').toStdString();
        if (!c.returned) {
            EXPECT_EQ(records(QStringLiteral("docz")), requests);
        }
        budget.cancel();
        budget.edit();
        budget.field("TPB").set(preptest::kArticle);
        budget.post();
        removeRecords(
            {{QStringLiteral("docz"), parent}, {QStringLiteral("docz"), part}, {contracts::kScheduleTable, row}});
    }
}

// A request that cannot be stored after its booking takes the booking back.
TEST_F(Acceptance, FailedStoreTakesTheBookingBack)
{
    const qint64 row = addRow("1302", 100, 10);
    const qint64 rec = prepared(1000);
    const QByteArray listed = records(QStringLiteral("docz"));
    EXPECT_THROW(accept(rec, {.beforeStore = [] { throw std::runtime_error("disk full"); }}), std::runtime_error);
    EXPECT_DOUBLE_EQ(booked(row), 10);
    EXPECT_EQ(records(QStringLiteral("docz")), listed);
}

// "Принять" of the acceptance mode accepts the current request of the list "Оформлен", which then leaves it.
TEST_F(Acceptance, AcceptButtonOfTheAcceptanceMode)
{
    const qint64 row = addRow("1302", 100);
    const qint64 rec = prepared(1000);
    ws.state.req_mode = 2;
    ws.wnd_z->hide();
    ws.wnd_z->show();
    Twnd_z& w = *ws.wnd_z;
    ASSERT_TRUE(w.BitBtn5->isVisible());
    ASSERT_EQ(w.DataSource1->rowCount(), 1);
    select(rec);
    w.BitBtn5->click();
    EXPECT_EQ(field("docz", rec, "KVIT"), "П");
    EXPECT_DOUBLE_EQ(booked(row), 1);
    EXPECT_EQ(w.DataSource1->rowCount(), 0);
}

// The undo of an acceptance ("Отм" of the list "К оплате") takes the booking back from the week the acceptance booked
// it into, the week of its acceptance date, on whatever day it is undone: the same day, a later week, a month whose
// weeks are not in the period book. An acceptance in a month without weeks booked nothing and takes nothing back,
// though the day it is undone on has weeks. Each leaves the schedule as it was before the acceptance.
TEST_F(Acceptance, TheUndoTakesBackFromTheWeekTheAcceptanceBookedInto)
{
    addWeeks(db, QStringLiteral("2024051"), 4); // March and May have their weeks, April none
    const qint64 row = addRow("1302", 100, 10);
    struct Case {
        const char* what;
        QDate accepted, undone;
        double booked; // thousands the acceptance books into the row of the week of 20 March
    };
    const QString noWeeks =
        QStringLiteral("ЛИМИТ НЕ ПРОВЕРЕН И НЕ ИЗМЕНЕН. Не найден период дат месяца Графика Платежей для 05.04.2024");
    const Case cases[] = {
        {"the same day", QDate(2024, 3, 20), QDate(2024, 3, 20), 1},
        {"a later week", QDate(2024, 3, 20), QDate(2024, 3, 26), 1},
        {"a month without weeks", QDate(2024, 3, 20), QDate(2024, 4, 5), 1},
        {"a year later", QDate(2024, 3, 20), QDate(2025, 1, 9), 1},
        {"accepted in a month without weeks, undone in one with weeks", QDate(2024, 4, 5), QDate(2024, 5, 6), 0},
    };
    // The clerk on `day` (the program started that day): the request chosen in the list, the button pressed.
    const auto pressOn = [&](const QDate& day, requests::RequestList list, qint64 rec, QPushButton* button) {
        text::setClock(QDateTime(day, QTime(12, 0)));
        ws.state.work_date = day.toString(QStringLiteral("dd.MM.yyyy"));
        ws.state.req_mode = 2;
        ws.wnd_z->hide();
        ws.wnd_z->show();
        ws.wnd_z->rg1->setItemIndex(int(list));
        select(rec);
        dialogs.clearShown();
        button->click();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 rec = prepared(1000);
        const QByteArray schedule = records(contracts::kScheduleTable);

        pressOn(c.accepted, requests::RequestList::Prepared, rec, ws.wnd_z->BitBtn5); // "Принять"
        ASSERT_EQ(field("docz", rec, "KVIT"), "П");
        EXPECT_EQ(value("docz", rec, "D5").toDate(), c.accepted);
        EXPECT_DOUBLE_EQ(booked(row), 10 + c.booked);
        EXPECT_EQ(dialogs.shown(), c.booked ? QStringList{} : QStringList{noWeeks});

        pressOn(c.undone, requests::RequestList::ToPay, rec, ws.wnd_z->BitBtn6); // "Отм"
        EXPECT_EQ(field("docz", rec, "KVIT"), "А");
        EXPECT_EQ(records(contracts::kScheduleTable), schedule);
        EXPECT_EQ(dialogs.shown(), c.booked ? QStringList{} : QStringList{noWeeks});
        removeRecords({{QStringLiteral("docz"), rec}});
    }
    text::setClock(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
}

// Copies accepting against one row at once add up exactly: each adds to the value read under the row's lock. Copies
// accepting into a week without a row add one row between them. On a slow machine a copy may wait for a lock longer
// than a lock is waited for: that acceptance is refused as locked and must then have booked nothing.
TEST_F(Acceptance, CopiesAcceptingAtOnceAddUp)
{
    addRow("1302", 1000000);
    constexpr int kCopies = 4, kEach = 5;
    int number = 41;
    for (const char* centre : {"1302", "1303"}) {
        SCOPED_TRACE(centre);
        std::vector<qint64> recs;
        double expected = 0;
        for (int i = 0; i < kCopies * kEach; ++i, ++number)
            recs.push_back(prepared(10 + i, {{"N", QStringLiteral("%1/24").arg(number)}, {"ZFO", centre}}));
        std::vector<pid_t> children;
        for (int c = 0; c < kCopies; ++c) {
            const pid_t pid = fork();
            if (pid == 0) {
                int failures = 0;
                ui::WorkingState st;
                setMode(st, central);
                bool locked = false;
                ui::ScriptedDialogs quiet([&](const QString& shown) {
                    locked = shown.startsWith(QString::fromUtf8(dbf::recordLockedText));
                    failures += locked ? 0 : 1;
                });
                for (int i = 0; i < kEach; ++i) {
                    locked = false;
                    try {
                        failures += requests::acceptRequest(st, quiet, recs[size_t(c * kEach + i)]) || locked ? 0 : 1;
                    } catch (const dbf::Error& e) {
                        failures += e.fault() == QString::fromUtf8(dbf::recordLockedText) ? 0 : 1;
                    } catch (...) {
                        ++failures; // a child never returns into the test runner
                    }
                }
                _exit(failures);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (size_t i = 0; i < recs.size(); ++i) {
            const QString kvit = field("docz", recs[i], "KVIT");
            EXPECT_TRUE(kvit == u"П" || kvit == u"А") << kvit.toStdString();
            if (kvit == u"П")
                expected += double(10 + i) / 1000.0;
        }
        const QList<contracts::ScheduleRow> rows = contracts::scheduleRows(db, kWeek, QString::fromLatin1(centre));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_NEAR(rows.first().booked, expected, 1e-9);
    }
}

// At every box of an acceptance (the overrun question answered No or Yes, a week without its row) this copy holds no
// lock but that of the request's own record, so other copies book into the schedule meanwhile; a booking another copy
// made while the question was open refuses the acceptance, for the user answered about a remainder that is no more.
TEST_F(Acceptance, BoxesWaitWithNoLockButTheRequestsOwn)
{
    struct Case {
        const char* what;
        bool weekRow;         // the week has its row, with a limit of 1 000 thousand; else none
        ui::Answer answer;    // to "ОТМЕНЯЕМ ?"
        bool bookedMeanwhile; // another copy books 1 thousand into the row while the question is open
        bool accepted;
        double booked; // SPD after
    };
    const Case cases[] = {
        {"overrun answered No", true, ui::Answer::No, false, true, 1000.501},
        {"overrun answered Yes", true, ui::Answer::Yes, false, false, 0},
        {"week without its row", false, ui::Answer::No, false, true, 1000.501},
        {"booked by another copy meanwhile", true, ui::Answer::No, true, false, 1},
    };
    const QString added = QStringLiteral("Внимание : В графике платежей не найден период 2024033 ЦФО 1302\n"
                                         "ПЕРИОД ДОБАВЛЕН АВТОМАТИЧЕСКИ");
    const QString changed = QStringLiteral("Строка графика платежей периода 2024033 ЦФО 1302 изменена другим "
                                           "пользователем. Данные не изменились. Повторите операцию");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 row = c.weekRow ? addRow("1302", 1000) : 0;
        const qint64 rec = prepared(1000501);
        dialogs.clearShown();
        dialogs.expectAsk(overrunQuestion(c.weekRow ? "1000000,00" : "0,00"), c.answer);
        LocksAtBoxes boxes(dialogs);
        if (c.bookedMeanwhile)
            boxes.whileOpen = [&](const QString& text) {
                if (text.endsWith(u"ОТМЕНЯЕМ ?"))
                    std::thread([&] { contracts::addToBooked(db, row, 1); }).join();
            };
        EXPECT_EQ(requests::acceptRequest(ws.state, boxes, rec), c.accepted);
        dialogs.verifyDone();
        ASSERT_FALSE(boxes.boxes.empty());
        for (const LocksAtBoxes::Box& box : boxes.boxes)
            for (const dbf::LockHeld& lock : box.held) {
                EXPECT_TRUE(QFileInfo(lock.path).fileName() == u"docz.dbf" && lock.record == rec)
                    << box.text.toStdString() << ": " << lock.path.toStdString() << " record " << lock.record;
            }
        const QList<contracts::ScheduleRow> rows = contracts::scheduleRows(db, kWeek, QStringLiteral("1302"));
        ASSERT_EQ(rows.size(), c.weekRow || c.accepted ? 1 : 0);
        if (!rows.isEmpty()) {
            EXPECT_NEAR(rows.first().booked, c.booked, 1e-9);
        }
        EXPECT_EQ(field("docz", rec, "KVIT"), c.accepted ? "П" : "А");
        EXPECT_EQ(dialogs.shown().contains(added), !c.weekRow && c.accepted);
        EXPECT_EQ(dialogs.shown().contains(changed), c.bookedMeanwhile);
        removeRecords(
            {{QStringLiteral("docz"), rec}, {contracts::kScheduleTable, rows.isEmpty() ? 0 : rows.first().recNo}});
    }
}

// One copy leaves open the message of a part it split off (the week got its row); another copy prepares a request of
// the same budget row and accepts one of the same week and centre meanwhile: neither is refused, for the box waits
// with no lock held.
TEST_F(Acceptance, AMessageOfAPartLeftOpenHoldsUpNoOtherCopy)
{
    // 1 000,04 dollars at 90,1234 accepted before the week had a row: splitting off 399,99 books the rounding kopeck
    // into the budget row and a unit into the week's row, which it adds.
    const qint64 parent = prepared(1000.04, {{"KVIT", "П"}, {"VALZ", "USD"}, {"KURSZ", "90,1234"}, {"VAL", "USD"}});
    const qint64 toAccept = prepared(100, {{"N", "43/24"}});
    const qint64 toPrepare = addRequest();
    bool preparedThere = false, acceptedThere = false;
    QStringList failuresThere;
    LocksAtBoxes boxes(dialogs);
    boxes.whileOpen = [&](const QString& text) {
        if (!text.contains(QStringLiteral("ПЕРИОД ДОБАВЛЕН АВТОМАТИЧЕСКИ")))
            return;
        std::thread([&] {
            ui::WorkingState st;
            setMode(st, central);
            st.inplan_dir = plan;
            ui::ScriptedDialogs quiet([&](const QString& failure) { failuresThere << failure; });
            preparedThere = requests::prepareRequest(st, quiet, toPrepare).prepared;
            acceptedThere = requests::acceptRequest(st, quiet, toAccept);
        }).join();
    };
    ASSERT_TRUE(requests::splitPart(ws.state, boxes, parent, {{}, "399,99", "USD", "90,1234", {}, false}));
    ASSERT_TRUE(std::any_of(boxes.boxes.begin(), boxes.boxes.end(),
                            [](const LocksAtBoxes::Box& b) { return b.text.contains(u"ПЕРИОД ДОБАВЛЕН"); }));
    EXPECT_TRUE(preparedThere);
    EXPECT_TRUE(acceptedThere);
    EXPECT_EQ(failuresThere, QStringList());
    EXPECT_EQ(field("docz", toPrepare, "KVIT"), "А");
    EXPECT_EQ(field("docz", toAccept, "KVIT"), "П");
}

}   // namespace
