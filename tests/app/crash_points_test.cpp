// Every operation that changes more than one record, stopped at each of its writes and syncs in turn (the process
// ends there, no clean-up): the start-up recovery a second copy runs finds the books as they were before or as
// the operation leaves them, never between; repeating the user's step then ends as one run does; no journal is
// left; the budget, the limits and the schedule agree with the documents; the counters are beyond every number used.
// Sending an order to the bank leaves it in the bank's file once and sent, or in none and not sent.
#include "budget/budget_picks.h"
#include "budget/posting.h"
#include "budget_reports/budget_load.h"
#include "contracts/payment_schedule.h"
#include "orders/currency_orders.h"
#include "orders/order_sending.h"
#include "planning/plan_load.h"
#include "platform/dbf/transaction.h"
#include "platform/files/local_folder.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "preparation_fixture.h"
#include "requests/request_acceptance.h"
#include "requests/request_parts.h"
#include "requests/request_payment.h"
#include "requests/request_preparation.h"
#include "requests/request_return.h"
#include "shell/interrupted_work.h"
#include "shell/pick_fixture.h"
#include "statements/branch_processing.h"
#include "statements/consolidation.h"
#include "statements/corrections.h"
#include "statements/offsets.h"
#include "statements/receipts.h"
#include "statements/reconciliation.h"
#include "statements/reconciliation_rules.h"
#include "statements/register_split.h"
#include "statements/statement.h"
#include "statements/statement_lines.h"
#include "statements/statement_posting.h"
#include "statements/work_tables.h"
#include "support/case_name.h"
#include "support/crash_points.h"
#include "support/played_links.h"
#include "support/recorded_steps.h"
#include "support/temp_home.h"
#include "tables/bank_client_layouts.h"
#include "ui/data_source.h"
#include "ui/scripted_dialogs.h"
#include "ui/table_cursor.h"
#include "ui/window.h"
#include "ui/yes_dialogs.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using preptest::Values;

const QString kAccount = QStringLiteral("40702810900000000001");
const QString kArticle = preptest::kArticle;

// The books of the central company mode, with the tables every operation below works on.
// Dialogs of an unattended run that note what they show.
struct NotingDialogs : ui::YesDialogs {
    QStringList shown;
    void message(const QString& text, ui::MessageKind) override { shown << text; }
};

struct Books : preptest::PrepFolder {
    QString plan = home.file(QStringLiteral("plan"));
    ui::WorkingState st;
    NotingDialogs dialogs;

    Books()
    {
        QDir().mkpath(plan);
        setMode(st, {.central = true});
        st.inplan_dir = plan;
        st.plan_db_path = plan;
        tables::createTable(db, contracts::kPeriodsTable, tables::schedulePeriods);
        tables::createTable(db, contracts::kScheduleTable, tables::paymentSchedule);
        tables::createTable(db, QStringLiteral("finn"), tables::taxpayersOnControl);
        QString week = QStringLiteral("2024031");
        for (int i = 0; i < 4; ++i, week = contracts::nextpn(week))
            contracts::appendPeriod(db, week);
        add(contracts::kScheduleTable, {{"PN", "2024033"}, {"KOD", "1302"}, {"ZFO", "1302"}, {"SP", 900.0}});
        add(QStringLiteral("limst"), {{"IDL", 1}, {"TPB", "101"}});
        add(QStringLiteral("limit"), {{"IDL", 1}, {"NML", "Материалы"}, {"STEK", 500000.0}});
        tables::createTable(plan, tables::departmentRequestTemplate, tables::departmentRequests);
        tables::createTable(plan, QStringLiteral("docdpz27"), tables::departmentRequests);
        for (const auto& [name, layout] : {std::pair{QStringLiteral("koracc"), &tables::accountRecord},
                                           {QStringLiteral("arxkacc"), &tables::accountHistory},
                                           {tables::operationsPoolName, &tables::statementLine},
                                           {QStringLiteral("docp"), &tables::receiptRecord},
                                           {QStringLiteral("etdocp"), &tables::receiptRecord},
                                           {QStringLiteral("bp20241"), &tables::budgetRow}})
            tables::createTable(db, name, *layout);
        dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
        data.first();
        data.edit();
        data.field("R2").set(QStringLiteral("100"));
        data.post();
    }

    // A record of a table of the plan folder (the departments' requests).
    void addToPlan(const QString& table, const Values& values) const
    {
        dbf::Table t = dbf::Table::open(plan, table);
        preptest::appendRecord(t, {}, values);
    }
    // A rouble request of the article, `values` over the defaults.
    qint64 request(const Values& values) const { return addRequest(values); }
    qint64 accepted(const char* number, double amount, const Values& more = {}) const
    {
        // Accepted on the business date, as an acceptance stores it: its booking stands in the week of 15 March.
        Values v = {{"N", number}, {"KVIT", "П"}, {"SUMZ", amount}, {"D5", QDate(2024, 3, 15)}};
        v.insert(v.end(), more.begin(), more.end());
        return request(v);
    }
    // 100 dollars accepted at 90, its 9,000.00 roubles booked in the schedule; and their payment at 95.
    qint64 acceptedDollars() const
    {
        const qint64 rec = accepted("40/24", 100.0, {{"VALZ", "USD"}, {"KURSZ", "90"}});
        setScheduled(9.0);
        return rec;
    }
    void payDollars(qint64 rec)
    {
        requests::payRequest(st, dialogs, rec,
                             {.requestRate = QStringLiteral("95"),
                              .amountToPay = QStringLiteral("100"),
                              .paymentCurrency = QStringLiteral("USD"),
                              .paymentRate = QStringLiteral("95"),
                              .actualAmount = QStringLiteral("100")});
    }
    // 1 000,04 dollars accepted at 90,1234 (odd kopecks: the roubles of a part and of the remainder differ from the
    // whole's by a unit of the schedule), and the part of 399,99 split off it and paid at 80,4567.
    qint64 acceptedDollarsToSplit() const
    {
        return accepted("40/24", 1000.04, {{"VALZ", "USD"}, {"KURSZ", "90,1234"}, {"VAL", "USD"}});
    }
    void splitDollars(qint64 parent) { splitOff(parent, "399,99", "USD", "90,1234"); }
    // "Част": `amount` of the accepted request at `parent` split off, the part to be paid in `currency` at `rate`.
    void splitOff(qint64 parent, const char* amount, const char* currency, const char* rate)
    {
        requests::splitPart(st, dialogs, parent,
                            {.requestRate = {},
                             .amountToPay = QString::fromUtf8(amount),
                             .paymentCurrency = QString::fromUtf8(currency),
                             .paymentRate = QString::fromUtf8(rate),
                             .actualAmount = {},
                             .bills = false});
    }
    void payPart(qint64 part)
    {
        requests::payRequest(st, dialogs, part,
                             {.requestRate = QStringLiteral("80,4567"),
                              .amountToPay = QStringLiteral("399,99"),
                              .paymentCurrency = QStringLiteral("USD"),
                              .paymentRate = QStringLiteral("80,4567"),
                              .actualAmount = QStringLiteral("399,99"),
                              .bills = false});
    }
    // The last record of a table of the folder.
    qint64 last(const QString& table) const
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.last();
        return t.recNo();
    }
    // What the schedule row holds booked, in thousands: the acceptances of the requests put in accepted.
    void setScheduled(double thousands) const
    {
        dbf::Table gp = dbf::Table::open(db, contracts::kScheduleTable);
        gp.first();
        gp.edit();
        gp.field("SPD").set(thousands);
        gp.post();
    }
    qint64 poolLine(const Values& values) const
    {
        dbf::Table t = dbf::Table::open(db, tables::operationsPoolName);
        const std::pair<const char*, QVariant> defaults[] = {
            {"DATA", "24-03-15"},           {"ACCOR", kAccount},       {"OSN", "Оплата по счету 5"},
            {"NAZN", "ПАО БАНК"},           {"DPP", "24-03-14"},       {"NMPL", "ЗАО Отправитель"},
            {"R2", "40702810000000000888"}, {"POL", "ООО Получатель"}, {"PAC", "40702810000000000777"},
            {"INNPOL", "7701000001"}};
        return preptest::appendRecord(t, defaults, values);
    }
    // A document of doc paid and classified as the budget row.
    qint64 paidDocument(const char* np, double sum, const Values& more = {}) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
        const std::pair<const char*, QVariant> defaults[] = {{"KVIT", "S"},
                                                             {"NP", np},
                                                             {"SUM", sum},
                                                             {"SUMZ", sum},
                                                             {"VALZ", "RUR"},
                                                             {"VAL", "RUR"},
                                                             {"KURSZ", "1"},
                                                             {"KURSO", "1"},
                                                             {"NBAL", kArticle},
                                                             {"ZFO", "1302"},
                                                             {"PROEKT", "0102000000"},
                                                             {"VIDDT", "05"},
                                                             {"TBUD", 1},
                                                             {"N", "7/24"},
                                                             {"NMPOL", "ООО Получатель"},
                                                             {"ACCPL", kAccount},
                                                             {"FIOZ", "Казначейство"},
                                                             {"D4", QDate(2024, 3, 14)},
                                                             {"Z", "1"}};
        return preptest::appendRecord(t, defaults, more);
    }
    statements::Reconciler reconciler()
    {
        return {st, dialogs, [this](const budget::Posting& p) { return budget::addbddg(st, dialogs, p); }};
    }
};

// The budget window's pick of the receipts article `row` of bp20241 into the document `rec` of `table`, made in a
// window standing in for the one the clerk picks for (the receipts window, or the offsets window with its list open),
// its data source on the document. Repeated by the user once it was done, the pick is refused: the document holds
// its article.
void pickReceiptsArticle(Books& b, const QString& window, const QString& source, const QString& table, qint64 rec,
                         qint64 row)
{
    ui::Workstation ws(b.home.path(), b.dialogs);
    ws.state = b.st;
    picktest::Caller* slot = nullptr;
    picktest::Caller& caller = ws.create(slot);
    caller.setObjectName(window);
    for (const char* edit : {"ee4", "ee5", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8"})
        caller.make<QLineEdit>(QString::fromLatin1(edit));
    auto* document = new ui::DataSource(&caller);
    document->setObjectName(source);
    document->open(std::make_unique<ui::TableCursor>(dbf::Table::open(b.db, table)));
    document->moveTo(document->cursor()->rowOfRecord(rec));
    dbf::Table budget = dbf::Table::open(b.db, QStringLiteral("bp20241"));
    budget.go(row);
    const auto text = [&budget](const char* field) { return budget.field(field).asString().trimmed(); };
    const budget::PickedRow picked{text("t"),
                                   text("KV"),
                                   text("TPB"),
                                   text("NMB"),
                                   text("DEP"),
                                   text("VAYN"),
                                   text("ZFO"),
                                   text("PROEKT"),
                                   text("VIDDT"),
                                   text("TIPP"),
                                   QStringLiteral("Казначейство"),
                                   QString(),
                                   b.db,
                                   QStringLiteral("bp20241"),
                                   row};
    try {
        budget::pickReceiptArticle(ws, picked);
    } catch (const ui::Abort&) {
    }
}

// A leaf of the receipts budget of the quarter, with a limit of its own that receipts of it raise.
qint64 receiptsArticle(Books& b)
{
    b.add(QStringLiteral("limst"), {{"IDL", 2}, {"TPB", "201"}});
    b.add(QStringLiteral("limit"), {{"IDL", 2}, {"NML", "Поступления"}, {"STEK", 1000.0}});
    return b.add(QStringLiteral("bp20241"), {{"t", 0},
                                             {"KV", "1"},
                                             {"TPB", "20101000000000000"},
                                             {"NMB", "Поступления от абонентов"},
                                             {"S2TR", 5000.0},
                                             {"S2ZV", 700.0},
                                             {"DEP", "1"},
                                             {"VAYN", "2"},
                                             {"ZFO", "1302"},
                                             {"PROEKT", "0102000000"},
                                             {"VIDDT", "05"}});
}

// A receipt of 400 roubles of 15 March classified into the receipts article of receiptsArticle(), its amount
// standing in that row (its key: the article, ЦФО, project and activity kind), in the table `table`.
qint64 classifiedReceipt(Books& b, const QString& table, const Values& more = {})
{
    Values v = {{"NP", "42"},
                {"ID", "70"},
                {"D1", QDate(2024, 3, 15)},
                {"KV", "1"},
                {"SUMZ", 400.0},
                {"VALZ", "RUR"},
                {"KURS", "1"},
                {"NMPL", "ЗАО Отправитель"},
                {"GROUND", "Оплата по счету 9"},
                {"NBAL", "20101000000000000"},
                {"NMBAL", "Поступления от абонентов"},
                {"ZFO", "1302"},
                {"PROEKT", "0102000000"},
                {"VIDDT", "05"}};
    v.insert(v.end(), more.begin(), more.end());
    dbf::Table t = dbf::Table::open(b.db, table);
    preptest::appendRecord(t, {}, v);
    return t.recNo();
}

// An offset of 500 roubles whose receipts article of receiptsArticle() was picked: its SUM stands in S2ZV there.
qint64 bookedOffset(Books& b)
{
    receiptsArticle(b);
    return b.paidDocument("15", 500.0,
                          {{"KVIT", "X"},
                           {"D1", QDate(2024, 3, 10)},
                           {"KV", "1"},
                           {"BICBPOL", "1"},
                           {"KABP", "20101000000000000"},
                           {"BNKPOL", "Поступления от абонентов"},
                           {"OSN", "Зачет по акту 5"}});
}

// The quarter's plan entries of the departments (inplan202401): a receipt and an expense of the first quarter.
void planEntries(Books& b)
{
    const QString entries = tables::planEntriesName(2024, 1);
    tables::createTable(b.plan, entries, tables::planEntries);
    tables::createTable(b.plan, tables::departmentPlanName(2024), tables::departmentPlan);
    b.add(QStringLiteral("bp20241"), {{"t", 0}, {"KV", "1"}, {"TPB", "10101000000000000"}, {"DEP", "1"}});
    b.add(preptest::PrepFolder::kQuarter,
          {{"t", 0}, {"KV", "1"}, {"TPB", "20201000000000000"}, {"DEP", "1"}, {"SM2T", 3.0}});
    b.addToPlan(entries, {{"DEP", 2}, {"NBAL", "10101000000000000"}, {"NMBAL", "Поступления"}, {"SUMMA", 12.5}});
    b.addToPlan(entries, {{"DEP", 2}, {"NBAL", "20201000000000000"}, {"NMBAL", "Расходы"}, {"SUMMA", 7.25}});
}

// One operation of the table: the rows it works on, and the user's step (repeated after a stop).
struct Operation {
    const char* name;
    std::function<std::function<void(Books&)>(Books&)> setUp; // adds rows, returns the step
    // Done, the step repeated is a new operation of its own (a further part or split of the remainder): the user
    // repeats it only when the stop left it not done.
    bool repeatIsAnother = false;
    // The operation code of the log line the step writes, none when it writes none.
    const char* logged = nullptr;
};

// Lines dated in the fixture's quarter.
statements::StatementLine statementLine(const char* dk, const char* amount, const char* num)
{
    return statementtest::line(dk, amount, num, "Оплата", "24-03-14", "24-03-15");
}

const Operation operations[] = {
    {"preparation",
     [](Books& b) {
         const qint64 rec = b.request({{"SUMZ", 1500.0}});
         return [rec](Books& b) { requests::prepareRequest(b.st, b.dialogs, rec, {}); };
     }},
    {"undo of a preparation",
     [](Books& b) {
         const qint64 rec = b.request({{"N", "40/24"}, {"KVIT", "А"}, {"SUMZ", 250.0}});
         return [rec](Books& b) { requests::undoPreparation(b.st, b.dialogs, rec, {}); };
     }},
    {"acceptance",
     [](Books& b) {
         const qint64 rec = b.request({{"N", "40/24"}, {"KVIT", "А"}, {"SUMZ", 250.0}});
         return [rec](Books& b) { requests::acceptRequest(b.st, b.dialogs, rec); };
     }},
    {"undo of an acceptance",
     [](Books& b) {
         const qint64 rec = b.accepted("40/24", 250.0);
         b.setScheduled(0.25);
         return [rec](Books& b) { requests::undoAcceptance(b.st, b.dialogs, rec, false); };
     }},
    {"payment with revaluation",
     [](Books& b) {
         const qint64 rec = b.acceptedDollars();
         return [rec](Books& b) { b.payDollars(rec); };
     }},
    {"consolidation",
     [](Books& b) {
         const Values payee = {{"ACCPOL", "40702810000000000777"}, {"VAL", "RUR"}};
         const qint64 head = b.accepted("38/24", 300.0, payee);
         const qint64 member = b.accepted("39/24", 200.0, payee);
         return [head, member](Books& b) { requests::mergeMember(b.st, b.dialogs, head, member); };
     },
     false, "свод.опл."},
    {"part payment",
     [](Books& b) {
         const qint64 parent = b.accepted("40/24", 1000.0);
         return [parent](Books& b) { b.splitOff(parent, "300", "RUR", "1"); };
     },
     true, "част.опл."},
    {"separation",
     [](Books& b) {
         const Values payee = {{"ACCPOL", "40702810000000000777"}, {"VAL", "RUR"}};
         const qint64 head = b.accepted("38/24", 300.0, payee);
         requests::mergeMember(b.st, b.dialogs, head, b.accepted("39/24", 200.0, payee));
         const qint64 member = b.last(QStringLiteral("doc"));
         return [head, member](Books& b) { requests::splitMember(b.st, b.dialogs, head, member); };
     },
     false, "отм.свод.опл."},
    {"return of a part",
     [](Books& b) {
         const qint64 parent = b.accepted("40/24", 1000.0);
         b.splitOff(parent, "300", "RUR", "1");
         const qint64 part = b.last(QStringLiteral("docz"));
         return [part, parent](Books& b) { requests::returnPart(b.st, b.dialogs, part, parent); };
     },
     false, "отм.част.опл."},
    {"revalued order taken back",
     [](Books& b) {
         const qint64 rec = b.acceptedDollars();
         b.payDollars(rec);
         const qint64 order = b.last(QStringLiteral("doc"));
         return [order](Books& b) { requests::documentBack(b.st, b.dialogs, order); };
     },
     false, "отм.п.п.в заявку"},
    {"part of a dollar request",
     [](Books& b) {
         const qint64 parent = b.acceptedDollarsToSplit();
         return [parent](Books& b) { b.splitDollars(parent); };
     },
     true, "част.опл."},
    {"part paid at a new rate",
     [](Books& b) {
         b.splitDollars(b.acceptedDollarsToSplit());
         const qint64 part = b.last(QStringLiteral("docz"));
         return [part](Books& b) { b.payPart(part); };
     }},
    {"revalued part taken back",
     [](Books& b) {
         b.splitDollars(b.acceptedDollarsToSplit());
         b.payPart(b.last(QStringLiteral("docz")));
         const qint64 order = b.last(QStringLiteral("doc"));
         return [order](Books& b) { requests::documentBack(b.st, b.dialogs, order); };
     },
     false, "отм.п.п.в заявку"},
    {"return of a revalued part",
     [](Books& b) {
         const qint64 parent = b.acceptedDollarsToSplit();
         b.splitDollars(parent);
         b.payPart(b.last(QStringLiteral("docz")));
         requests::documentBack(b.st, b.dialogs, b.last(QStringLiteral("doc")));
         const qint64 part = b.last(QStringLiteral("docz"));
         return [part, parent](Books& b) { requests::returnPart(b.st, b.dialogs, part, parent); };
     },
     false, "отм.част.опл."},
    {"separation of a revalued consolidation",
     [](Books& b) {
         const Values payee = {{"ACCPOL", "40702810000000000777"}, {"VALZ", "USD"}, {"VAL", "RUR"}};
         Values memberRate = payee;
         memberRate.push_back({"KURSZ", "91"});
         Values headRate = payee;
         headRate.push_back({"KURSZ", "90"});
         const qint64 head = b.accepted("38/24", 300.0, headRate);
         requests::mergeMember(b.st, b.dialogs, head, b.accepted("39/24", 200.0, memberRate));
         const qint64 member = b.last(QStringLiteral("doc"));
         // The head paid in roubles at a new rate of its dollars, its order taken back.
         requests::payRequest(b.st, b.dialogs, head,
                              {.requestRate = QStringLiteral("95"),
                               .amountToPay = QStringLiteral("500"),
                               .paymentCurrency = QStringLiteral("RUR"),
                               .paymentRate = QStringLiteral("1"),
                               .actualAmount = QStringLiteral("47700"),
                               .bills = false});
         requests::documentBack(b.st, b.dialogs, b.last(QStringLiteral("doc")));
         const qint64 back = b.last(QStringLiteral("docz"));
         return [back, member](Books& b) { requests::splitMember(b.st, b.dialogs, back, member); };
     },
     false, "отм.свод.опл."},
    {"return of a department request",
     [](Books& b) {
         const Values position = {{"ZR3", "27/24/5"}, {"DOGFIN", "27"}, {"ZARB", "2"}};
         Values first = position, second = position;
         first.push_back({"N", "30/24"});
         second.push_back({"N", "31/24"});
         const qint64 rec = b.request(first);
         b.request(second);
         b.addToPlan(QStringLiteral("docdpz27"), {{"NUM", "27/24/5"}, {"ND1", 27}, {"STAT", 4}, {"SUMZ", 2000.0}});
         return [rec](Books& b) {
             requests::returnDepartmentRequest(
                 b.st, b.dialogs, {rec, QStringLiteral("27/24/5"), QStringLiteral("27"), QStringLiteral("2")},
                 QStringLiteral("Нет лимита"));
         };
     },
     false, "отм.Казн.з. "},
    {"restore of a deleted request",
     [](Books& b) {
         const qint64 rec = b.add(QStringLiteral("docdel"), {{"N", "32/24"}, {"SUMZ", 75.0}, {"Z", "1"}});
         return [rec](Books& b) { requests::restoreDeleted(b.st, b.dialogs, rec); };
     }},
    {"receipts intake",
     [](Books& b) {
         b.poolLine({{"DK", "+"}, {"NUM", "11"}, {"KRE", "500,00"}});
         b.poolLine({{"DK", "+"}, {"NUM", "12"}, {"KRE", "700,00"}});
         return [](Books& b) { statements::takeInReceipts(b.db); };
     }},
    {"statement posting",
     [](Books& b) {
         b.add(QStringLiteral("koracc"), {{"ACC", kAccount},
                                          {"NAME", "ПАО БАНК"},
                                          {"VAL", "RUR"},
                                          {"SUM3", "1000"},
                                          {"DT2", "24-03-01"},
                                          {"SUM2", "7"},
                                          {"DT", "24-03-14"}});
         statements::StatementRead read;
         read.balance = statements::StatementBalance{QStringLiteral("24-03-15"), 1000, 1150};
         read.lines = {statementLine("+", "200,00", "1"), statementLine("-", "50,00", "2")};
         statements::writeWorkTables(b.db, kAccount, read);
         return [](Books& b) { statements::postStatement(b.st, b.dialogs, kAccount); };
     }},
    {"reconciliation",
     [](Books& b) {
         const qint64 doc = b.paidDocument("15", 700.0);
         const qint64 line = b.poolLine({{"DK", "-"}, {"NUM", "15"}, {"DEB", "700"}, {"KRE", "0"}});
         return [doc, line](Books& b) { statements::reconcileManually(b.reconciler(), doc, line, false); };
     }},
    {"expense recorded from a statement line",
     [](Books& b) {
         const qint64 line = b.poolLine({{"DK", "-"}, {"NUM", "16"}, {"DEB", "300"}, {"KRE", "0"}});
         return [line](Books& b) {
             statements::ExpenseDocument d;
             d.quarter = QStringLiteral("1");
             d.article = kArticle;
             d.articleName = QStringLiteral("Материалы");
             d.currency = QStringLiteral("RUR");
             d.rate = QStringLiteral("1");
             d.vayn = QStringLiteral("1");
             d.zfo = QStringLiteral("1302");
             d.proekt = QStringLiteral("0102000000");
             d.viddt = QStringLiteral("05");
             d.fioz = QStringLiteral("Казначейство");
             statements::recordExpense(b.reconciler(), line, d);
         };
     }},
    {"archive transfer of reconciled documents",
     [](Books& b) {
         for (const char* np : {"21", "22"})
             b.paidDocument(np, 100.0, {{"KL", "1 15.03.2024 10:00"}, {"D3", QDate(2024, 3, 15)}});
         return [](Books& b) { statements::archiveReconciled(b.reconciler(), false); };
     }},
    {"archive transfer of receipts",
     [](Books& b) {
         for (const char* np : {"31", "32"})
             b.add(QStringLiteral("docp"), {{"NP", np},
                                            {"D1", QDate(2024, 3, 15)},
                                            {"SUMZ", 400.0},
                                            {"KURS", "1"},
                                            {"NBAL", "20101"},
                                            {"NMPL", "ЗАО Отправитель"},
                                            {"ZFO", "1302"}});
         return [](Books& b) { statements::archiveReceipts(b.st); };
     }},
    {"article pick into a receipt",
     [](Books& b) {
         const qint64 row = receiptsArticle(b);
         const qint64 rec = b.add(QStringLiteral("docp"), {{"NP", "41"},
                                                           {"D1", QDate(2024, 3, 15)},
                                                           {"KV", "1"},
                                                           {"SUMZ", 400.0},
                                                           {"VALZ", "RUR"},
                                                           {"KURS", "1"},
                                                           {"NMPL", "ЗАО Отправитель"}});
         return [rec, row](Books& b) {
             pickReceiptsArticle(b, QStringLiteral("wnd_pos"), QStringLiteral("Tabpos"), QStringLiteral("docp"), rec,
                                 row);
         };
     }},
    {"receipts article pick into an offset",
     [](Books& b) {
         const qint64 row = receiptsArticle(b);
         const qint64 rec = b.paidDocument("15", 500.0, {{"KVIT", "X"}, {"D1", QDate(2024, 3, 10)}, {"KV", "1"}});
         return [rec, row](Books& b) {
             pickReceiptsArticle(b, QStringLiteral("wnd_zz"), QStringLiteral("qz"), QStringLiteral("doc"), rec, row);
         };
     }},
    {"receipt taken out of the receipts budget",
     [](Books& b) {
         receiptsArticle(b);
         const qint64 rec = classifiedReceipt(b, QStringLiteral("docp"));
         return [rec](Books& b) { statements::takeOutOfBudget(b.st, b.dialogs, rec); };
     }},
    {"receipts article taken back from an offset",
     [](Books& b) {
         const qint64 rec = bookedOffset(b);
         return [rec](Books& b) { statements::takeReceiptArticleBack(b.st, b.dialogs, rec); };
     }},
    // "Отм" on an offset whose receipts article was taken back ("---"): it goes back among the requests.
    {"offset taken back among the requests",
     [](Books& b) {
         const qint64 rec = b.paidDocument("15", 500.0, {{"KVIT", "X"}, {"D1", QDate(2024, 3, 10)}, {"KV", "1"}});
         return [rec](Books& b) { requests::documentBack(b.st, b.dialogs, rec); };
     },
     false, "отм.п.п.в заявку"},
    {"execution of an offset",
     [](Books& b) {
         const qint64 rec = bookedOffset(b);
         return [rec](Books& b) { statements::executeOffset(b.reconciler(), rec); };
     }},
    // Two lines of a register: one into the receipt's row, one into a row the split makes for its project.
    {"register split of a receipt",
     [](Books& b) {
         receiptsArticle(b);
         const qint64 rec = b.add(QStringLiteral("docp"), {{"NP", "43"},
                                                           {"D1", QDate(2024, 3, 15)},
                                                           {"KV", "1"},
                                                           {"SUMZ", 1000.0},
                                                           {"VALZ", "RUR"},
                                                           {"KURS", "1"},
                                                           {"NMPL", "ЗАО Отправитель"},
                                                           {"GROUND", "Оплата по реестру"}});
         statements::RegisterList list;
         list.lines = {{"43", "0102000000", 300.0, "Абонент 1"}, {"43", "0103000000", 200.0, "Абонент 2"}};
         list.total = 500.0;
         return [rec, list](Books& b) {
             statements::splitReceipt(b.st, b.dialogs, rec, {"5", "20101000000000000", "05", "1302"}, list);
         };
     },
     true},
    {"change of an archived receipt's article",
     [](Books& b) {
         receiptsArticle(b);
         b.add(QStringLiteral("bp20241"), {{"t", 0},
                                           {"KV", "1"},
                                           {"TPB", "20102000000000000"},
                                           {"DEP", "1"},
                                           {"ZFO", "1302"},
                                           {"PROEKT", "0102000000"},
                                           {"VIDDT", "05"}});
         const QString table = QStringLiteral("docp2403");
         tables::createTable(b.db, table, tables::receiptRecord);
         const qint64 rec = classifiedReceipt(b, table);
         dbf::Table t = dbf::Table::open(b.db, table);
         t.go(rec);
         const statements::CorrectionTarget target{false, b.db, table, rec,
                                                   statements::takeSnapshot(t.current(), false)};
         return [target](Books& b) {
             statements::changeDocument(b.st, b.dialogs, target, {{QStringLiteral("NBAL"), "20102000000000000"}}, {});
         };
     }},
    {"receipts plan load",
     [](Books& b) {
         planEntries(b);
         return [](Books& b) { planning::PlanLoad(b.db, b.plan, 2024, 1, true).write(); };
     }},
    {"expense plan load",
     [](Books& b) {
         planEntries(b);
         return [](Books& b) { planning::PlanLoad(b.db, b.plan, 2024, 1, false).write(); };
     }},
    // The budgeting system's amounts loaded into the quarter: a row's plan changed, a row appended, t_bnew changed.
    {"budget load",
     [](Books& b) {
         tables::createTable(b.db, QStringLiteral("t_bnew"), tables::correspondenceTable);
         b.add(QStringLiteral("t_bnew"), {{"NBAL", kArticle}, {"NBALF", "90000000000000001"}});
         return [](Books& b) {
             const QString table = preptest::PrepFolder::kQuarter;
             const std::vector<budget_reports::LoadRow> rows = budget_reports::readLoadRows(b.db, table);
             const std::vector<budget_reports::CorrespondenceRow> links = budget_reports::readCorrespondence(b.db);
             budget_reports::LoadResult result{{}, rows, links};
             const QString added = QStringLiteral("20201010000000000");
             for (budget_reports::LoadRow& row : result.rows)
                 if (row.tpb == kArticle)
                     row.a[budget_reports::SM2T] = 42;
             if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.tpb == added; })) {
                 budget_reports::LoadRow row;
                 row.tpb = added;
                 row.nmb = QStringLiteral("Новая статья");
                 row.dep = QStringLiteral("1");
                 row.a[budget_reports::SM1T] = 5;
                 result.rows.push_back(row);
             }
             result.correspondence.front().b[0] = 7;
             budget_reports::writeLoad(b.db, table, rows, result, links, QStringLiteral("1"));
         };
     }},
    {"split of a statement line",
     [](Books& b) {
         const qint64 line = b.poolLine({{"DK", "-"}, {"NUM", "17"}, {"DEB", "900,00"}, {"KRE", "0"}});
         return [line](Books& b) { statements::branch::splitLine(b.db, line, false, 250); };
     },
     true},
    // The schedule's paid amounts of March: a week's row cleared and written, rows of weeks and centres added.
    {"calculation of the schedule's paid amounts",
     [](Books& b) {
         b.add(contracts::kScheduleTable, {{"PN", "2024033"}, {"KOD", "1303"}, {"ZFO", "1303"}, {"SO", 5.0}});
         const QString collected = b.home.file(QStringLiteral("collection"));
         QDir().mkpath(collected);
         tables::createTable(collected, QStringLiteral("docot"), tables::periodCollection);
         dbf::Table docot = dbf::Table::open(collected, QStringLiteral("docot"));
         for (const auto& [zfo, day, roubles] :
              {std::tuple{"1302", 4, 1500.0}, {"1302", 13, 250.0}, {"1304", 20, 700.0}})
             preptest::appendRecord(docot, {},
                                    {{"ZFO", zfo}, {"D3", QDate(2024, 3, day)}, {"sumrur", roubles}, {"pr", "-"}});
         return [collected](Books& b) {
             contracts::Calculation c;
             c.from = QStringLiteral("2024031");
             c.to = QStringLiteral("2024034");
             c.today = QDate(2024, 4, 2);
             c.collect = [collected](const QDate&, const QDate&) { return collected; };
             ASSERT_EQ(contracts::calculateActuals(b.db, c).refusal, QString());
         };
     }},
};

// The live records of a table as stored (without their deletion mark), sorted; the fields that read the clock as it
// runs on are blanked: the time of day of the operation log and the time a preparation took. A run on a loaded
// machine writes other values there, and what the test compares is whether a record is there.
QByteArray withoutTimes(dbf::Table& t)
{
    const std::string_view bytes = t.current().bytes();
    QByteArray record(bytes.data() + 1, qsizetype(bytes.size() - 1));
    if (const int i = t.fieldIndex(u"TM"); i >= 0)
        record.replace(t.layout().field(i).offset - 1, t.layout().field(i).width,
                       QByteArray(t.layout().field(i).width, ' '));
    return record;
}

QList<QByteArray> storedRecords(const QString& folder, const QString& file)
{
    QList<QByteArray> records;
    dbf::Table t = dbf::Table::open(folder, file);
    for (t.first(); !t.eof(); t.next())
        records << withoutTimes(t);
    std::sort(records.begin(), records.end());
    return records;
}

// The live records of every table of the database and plan folders per table; the operation log is left out (its
// lines are compared on their own), and so are tables with no live record. The statistics of preparations are in.
using Snapshot = std::map<QString, QList<QByteArray>>;

Snapshot snapshot(const Books& b)
{
    Snapshot s;
    const QRegularExpression logTable(QStringLiteral("^lg\\d{4}$"));
    for (const QString& folder : {b.db, b.plan}) {
        for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.dbf")}, QDir::Files)) {
            const QString name = f.completeBaseName().toLower();
            if (logTable.match(name).hasMatch())
                continue;
            const QList<QByteArray> records = storedRecords(folder, f.fileName());
            if (!records.isEmpty())
                s[folder == b.db ? name : QStringLiteral("plan/") + name] = records;
        }
    }
    return s;
}

// The live lines of the operation log (every month's table), their time of day blanked; sorted.
QList<QByteArray> logLines(const Books& b)
{
    QList<QByteArray> lines;
    const QRegularExpression logTable(QStringLiteral("^lg\\d{4}$"));
    for (const QFileInfo& f : QDir(b.db).entryInfoList({QStringLiteral("*.dbf")}, QDir::Files))
        if (logTable.match(f.completeBaseName().toLower()).hasMatch())
            lines += storedRecords(b.db, f.fileName());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The operation codes of the lines `after` holds beyond `before`.
QStringList loggedCodes(const Books& b, const QList<QByteArray>& before)
{
    QStringList codes;
    dbf::Table log = dbf::Table::open(b.db, tables::operationLogName(text::today()));
    for (log.first(); !log.eof(); log.next())
        if (!before.contains(withoutTimes(log)))
            codes << log.field("op").asString().trimmed();
    return codes;
}

QString differences(const Snapshot& a, const Snapshot& b)
{
    QStringList out;
    for (const auto& [table, records] : a)
        if (!b.count(table) || b.at(table) != records)
            out << table;
    for (const auto& [table, records] : b)
        if (!a.count(table))
            out << table;
    return out.join(u' ');
}

// Sum of the rouble amounts of the requests and documents that stand booked as prepared, and of what stands booked in
// the schedule. Both carry every record's own share at the rate it carries: a consolidated head its own amount SUM0
// (its members in doc theirs), a parent paid in parts its remainder, a part its amount, any other request its amount.
struct BookedSums {
    double prepared = 0;  // roubles
    qint64 scheduled = 0; // SPD units (ten-thousandths of thousands) of the requests accepted, at their rates
};

BookedSums booked(const Books& b)
{
    BookedSums out;
    const QRegularExpression documents(QStringLiteral("^(docz|doc|doc\\d{4})$"));
    for (const QFileInfo& f : QDir(b.db).entryInfoList({QStringLiteral("*.dbf")}, QDir::Files)) {
        const QString name = f.completeBaseName().toLower();
        if (!documents.match(name).hasMatch())
            continue;
        dbf::Table t = dbf::Table::open(b.db, f.fileName());
        for (t.first(); !t.eof(); t.next()) {
            const QString kvit = t.field("KVIT").asString().trimmed();
            if (name == u"docz" && kvit != u"А" && kvit != u"П")
                continue;
            const QString kind = t.field("TPOPL").asString().trimmed();
            const bool ownShare = t.field("KBK").asString().trimmed() == u"SV" || kind == u"Д" || kind == u"Ф";
            const double share = std::abs(t.field(ownShare ? "SUM0" : "SUMZ").asDouble());
            const double roubles = budget::roubles(share, text::parseNumber(t.field("KURSZ").asString()).value_or(0));
            out.prepared += roubles;
            // A document recorded from a statement line (no request behind it, N "НЕТ") was never accepted.
            const bool accepted = name == u"docz" ? kvit == u"П" : t.field("N").asString().trimmed() != u"НЕТ";
            if (accepted)
                out.scheduled += std::llround(text::roundHalfAway(double(text::kopecks(roubles)) / 100000, 4) * 10000);
        }
    }
    return out;
}

struct Sums {
    double prepared = 0; // S1T of the budget row less the documents' prepared roubles
    double limit = 0;    // STEK of the limit plus them
    qint64 schedule = 0; // SPD units less the accepted requests' units
};

Sums sums(const Books& b)
{
    const BookedSums d = booked(b);
    return {text::roundHalfAway(b.number(preptest::PrepFolder::kQuarter, b.budgetRow, "S1T") - d.prepared, 2),
            text::roundHalfAway(b.number(QStringLiteral("limit"), 1, "STEK") + d.prepared, 2),
            std::llround(b.number(contracts::kScheduleTable, 1, "SPD") * 10000) - d.scheduled};
}

// Every number handed out lies below its counter (the next free one), every identifier at or below its own (the
// last one given).
void expectCountersBeyondUse(const Books& b, const char* op, int k)
{
    dbf::Table data = dbf::Table::open(b.db, QStringLiteral("data"));
    data.first();
    const qint64 num = data.field("NUM").asInt();
    const qint64 r2 = data.field("R2").asString().trimmed().toLongLong();
    const QRegularExpression documents(QStringLiteral("^(docz|doc|docdel|doc\\d{4}|docp|docp\\d{4})$"));
    for (const QFileInfo& f : QDir(b.db).entryInfoList({QStringLiteral("*.dbf")}, QDir::Files)) {
        if (!documents.match(f.completeBaseName().toLower()).hasMatch())
            continue;
        dbf::Table t = dbf::Table::open(b.db, f.fileName());
        const int n = t.fieldIndex(u"N"), id = t.fieldIndex(u"ID");
        for (t.first(); !t.eof(); t.next()) {
            if (n >= 0) {
                EXPECT_LT(t.field(n).asString().section(u'/', 0, 0).toLongLong(), num) << op << " point " << k;
            }
            if (id >= 0) {
                EXPECT_LE(t.field(id).asString().trimmed().toLongLong(), r2) << op << " point " << k;
            }
        }
    }
}

bool journalsLeft(const Books& b)
{
    for (const QString& folder : {b.db, b.plan})
        if (!QDir(QDir(folder).filePath(QStringLiteral("journal")))
                 .entryList({QStringLiteral("*.jnl"), QStringLiteral("*.lnk")}, QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

// Each operation of the table is a case of its own, so that the cases run side by side.
void PrintTo(const Operation& op, std::ostream* os)
{
    *os << op.name;
}

class OperationCrashPoints : public ::testing::TestWithParam<Operation> {};

TEST_P(OperationCrashPoints, WholeOrNotAtAllAfterAStopAtAnyWriteOrSync)
{
    // Stops of the process, not of the machine: what was written stays in the page cache.
    dbf::detail::syncToDisk = false;
    const QDateTime moment(QDate(2024, 3, 20), QTime(10, 0));
    const Operation& op = GetParam();
    // The books before and after one run that is not stopped.
    Snapshot before, after;
    QList<QByteArray> logBefore, logAfter;
    Sums balance;
    {
        Books b;
        // Set up on the day of the step: the log lines of the setting up are the same in every run.
        const auto step = [&] {
            text::ScopedClock clock(moment);
            return op.setUp(b);
        }();
        before = snapshot(b);
        logBefore = logLines(b);
        balance = sums(b);
        text::ScopedClock clock(moment);
        step(b);
        after = snapshot(b);
        logAfter = logLines(b);
        ASSERT_NE(before, after) << op.name << ": the operation changed nothing";
        // The step's own log line, once; none for a step that logs nothing.
        if (op.logged)
            EXPECT_EQ(loggedCodes(b, logBefore), QStringList{QString::fromUtf8(op.logged).trimmed()}) << op.name;
        else
            EXPECT_EQ(logAfter, logBefore) << op.name;
        const Sums s = sums(b);
        EXPECT_EQ(s.prepared, balance.prepared) << op.name;
        EXPECT_EQ(s.limit, balance.limit) << op.name;
        EXPECT_EQ(s.schedule, balance.schedule) << op.name;
    }
    std::unique_ptr<Books> books;
    std::function<void(Books&)> step;
    const int points = testsupport::forEachCrashPoint(
        [&] {
            books.reset();
            books = std::make_unique<Books>();
            text::ScopedClock clock(moment);
            step = op.setUp(*books);
        },
        [&] {
            text::ScopedClock clock(moment);
            step(*books);
        },
        [&](int k) {
            Books& b = *books;
            // What the next copy does first at its start.
            dbf::recoverJournals(b.db);
            dbf::recoverJournals(b.plan);
            const Snapshot found = snapshot(b);
            EXPECT_TRUE(found == before || found == after)
                << op.name << " stopped at point " << k << ": differs in " << differences(found, before).toStdString()
                << " from before and in " << differences(found, after).toStdString() << " from after";
            const Sums s = sums(b);
            EXPECT_EQ(s.prepared, balance.prepared) << op.name << " point " << k;
            EXPECT_EQ(s.limit, balance.limit) << op.name << " point " << k;
            EXPECT_EQ(s.schedule, balance.schedule) << op.name << " point " << k;
            // The log line is there exactly when the step is.
            EXPECT_TRUE(logLines(b) == (found == after ? logAfter : logBefore))
                << op.name << " stopped at point " << k << ": the log does not agree with the books";
            // The user repeats the step: done once, never twice.
            if (!(op.repeatIsAnother && found == after)) {
                text::ScopedClock clock(moment);
                step(b);
            }
            EXPECT_EQ(differences(snapshot(b), after), QString()) << op.name << " repeated after point " << k;
            EXPECT_TRUE(logLines(b) == logAfter) << op.name << " repeated after point " << k;
            expectCountersBeyondUse(b, op.name, k);
            EXPECT_FALSE(journalsLeft(b)) << op.name << " point " << k;
        });
    dbf::detail::syncToDisk = true;
    std::printf("%-45s %3d points\n", op.name, points);
    EXPECT_GT(points, 3) << op.name;
}

INSTANTIATE_TEST_SUITE_P(Every, OperationCrashPoints, ::testing::ValuesIn(operations),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

} // namespace

// ---- A disk that refuses from some write on ----
// Each money step with the disk refusing every write from its n-th on, for every n (a disk failed and staying so, a
// share gone: its syncs refused too; a full disk: what is written still syncs; the write and whatever would undo it
// refused), or the n-th call and the next only (a write and its undo, the disk well again after): the step is told
// refused with nothing changed, or told not finished with its journal kept, or it is done and told nothing of a
// refusal; a start on a healthy disk then finds the books before or after, never between, the log agreeing, one order
// at most; the user's repeat ends as one run does.

namespace {

struct DiskFault {
    const char* name;
    int err;
    testsupport::RefusingDisk::Syncs syncs;
    bool repeats = true; // from the n-th call on; otherwise the n-th and the next only (the write and its undo)
    bool refuses(int n, int k) const { return repeats ? k >= n : k == n || k == n + 1; }
};
void PrintTo(const DiskFault& fault, std::ostream* os)
{
    *os << fault.name;
}

const DiskFault diskFaults[] = {{"failing", EIO, testsupport::RefusingDisk::Syncs::Refused},
                                {"full", ENOSPC, testsupport::RefusingDisk::Syncs::Taken},
                                {"failing twice", EIO, testsupport::RefusingDisk::Syncs::Refused, false}};

void payRoubles(Books& b, qint64 rec)
{
    requests::payRequest(b.st, b.dialogs, rec,
                         {.requestRate = QStringLiteral("1"),
                          .amountToPay = QStringLiteral("250"),
                          .paymentCurrency = QStringLiteral("RUR"),
                          .paymentRate = QStringLiteral("1"),
                          .actualAmount = QStringLiteral("250")});
}

// Payment of a rouble request, its order taken back ("Отменить"), and the steps of the crash table the issue of a
// refusing disk showed at fault.
std::vector<Operation> stepsOnARefusingDisk()
{
    std::vector<Operation> out = {
        {"payment",
         [](Books& b) {
             const qint64 rec = b.accepted("40/24", 250.0);
             return [rec](Books& b) { payRoubles(b, rec); };
         }},
        {"order taken back",
         [](Books& b) {
             payRoubles(b, b.accepted("40/24", 250.0));
             const qint64 order = b.last(QStringLiteral("doc"));
             return [order](Books& b) { requests::documentBack(b.st, b.dialogs, order); };
         },
         false, "отм.п.п.в заявку"},
    };
    for (const char* name : {"preparation", "payment with revaluation"})
        for (const Operation& op : operations)
            if (std::string_view(op.name) == name)
                out.push_back(op);
    return out;
}

// A text of a disk fault names the user's files and folders, never the program's own: its journals, scratch tables.
void expectOwnNamesHidden(const QString& text, const std::string& where)
{
    EXPECT_FALSE(text.contains(u"journal") || text.contains(u"/~") || text.contains(u" ~") ||
                 text.contains(QStringLiteral(".jnl")) || text.contains(QStringLiteral(".lnk")))
        << where << ": " << text.toStdString();
}

class RefusingDiskSteps : public ::testing::TestWithParam<std::tuple<Operation, DiskFault>> {};

TEST_P(RefusingDiskSteps, BeforeOrAfterOnceAStartOnAHealthyDiskFinishesIt)
{
    const auto& [op, fault] = GetParam();
    const QDateTime moment(QDate(2024, 3, 20), QTime(10, 0));
    Snapshot before, after;
    QList<QByteArray> logBefore, logAfter;
    Sums balance;
    int calls = 0;
    {
        Books b;
        text::ScopedClock clock(moment);
        const auto step = op.setUp(b);
        before = snapshot(b);
        logBefore = logLines(b);
        balance = sums(b);
        const testsupport::RefusingDisk counting([](int) { return false; }, 0, fault.syncs);
        step(b);
        calls = counting.calls();
        after = snapshot(b);
        logAfter = logLines(b);
    }
    int refused = 0, unfinished = 0, done = 0;
    for (int n = 1; n <= calls; ++n) {
        const std::string where = std::string(op.name) + ", the disk " + fault.name + " from call " + std::to_string(n);
        Books b;
        text::ScopedClock clock(moment);
        const auto step = op.setUp(b);
        b.dialogs.shown.clear();
        QString failure;
        {
            const testsupport::RefusingDisk disk([&, n](int k) { return fault.refuses(n, k); }, fault.err, fault.syncs);
            try {
                step(b);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }
        const QString told = dbf::Transaction::takeUnfinished();
        const QString shown = b.dialogs.shown.join(u'\n');
        const bool journal = journalsLeft(b);
        EXPECT_EQ(journal, !told.isEmpty()) << where;
        // A start on a healthy disk.
        dbf::recoverJournals(b.db);
        dbf::recoverJournals(b.plan);
        const Snapshot found = snapshot(b);
        EXPECT_TRUE(found == before || found == after)
            << where << ": differs in " << differences(found, before).toStdString() << " from before and in "
            << differences(found, after).toStdString() << " from after";
        const Sums s = sums(b);
        EXPECT_EQ(s.prepared, balance.prepared) << where;
        EXPECT_EQ(s.limit, balance.limit) << where;
        EXPECT_EQ(s.schedule, balance.schedule) << where;
        EXPECT_TRUE(logLines(b) == (found == after ? logAfter : logBefore)) << where << ": the log disagrees";
        if (journal) {
            ++unfinished;
            EXPECT_TRUE(found == before) << where << ": finished forward";
            EXPECT_TRUE(told.contains(files::reasonOf(fault.err)) && told.contains(b.home.path() + u'/'))
                << where << ": " << told.toStdString();
            expectOwnNamesHidden(told, where);
        } else if (found == before) {
            ++refused;
            EXPECT_FALSE(failure.isEmpty() && shown.isEmpty()) << where << ": refused untold";
            expectOwnNamesHidden(failure + shown, where);
            if (!failure.isEmpty()) {
                EXPECT_TRUE(failure.contains(files::reasonOf(fault.err))) << where << ": " << failure.toStdString();
            }
        } else {
            ++done;
            EXPECT_EQ(failure, QString()) << where << ": done, told refused";
        }
        // The user repeats the step: done once, never twice.
        if (!(op.repeatIsAnother && found == after))
            step(b);
        EXPECT_EQ(differences(snapshot(b), after), QString()) << where << ", repeated";
        EXPECT_TRUE(logLines(b) == logAfter) << where << ", repeated";
        EXPECT_FALSE(journalsLeft(b)) << where;
    }
    std::printf("%-30s disk %-8s %3d calls: %d refused, %d unfinished, %d done\n", op.name, fault.name, calls, refused,
                unfinished, done);
    EXPECT_GT(unfinished, 0) << op.name;
}

INSTANTIATE_TEST_SUITE_P(Every, RefusingDiskSteps,
                         ::testing::Combine(::testing::ValuesIn(stepsOnARefusingDisk()),
                                            ::testing::ValuesIn(diskFaults)),
                         [](const auto& info) {
                             return testsupport::caseName(std::get<0>(info.param).name) + "_" +
                                    testsupport::caseName(std::get<1>(info.param).name);
                         });

} // namespace

// Copy A stops in the middle of a payment; copy B, its list open all along, takes the acceptance back before A
// starts again: B first rolls back what A left, so the request is either paid (and B's step finds nothing to take
// back) or still accepted (and B takes it back); never both in docz and in doc.
TEST(CrashPoints, ASecondCopyActingBeforeTheFirstRestartsSeesTheOperationWholeOrNotAtAll)
{
    dbf::detail::syncToDisk = false;
    const QDateTime moment(QDate(2024, 3, 20), QTime(10, 0));
    for (int k = 1; k < 40; ++k) {
        Books b;
        const qint64 rec = b.acceptedDollars();
        dbf::Table list = dbf::Table::open(b.db, QStringLiteral("docz")); // B's list, open before A stops
        const int code = testsupport::runStoppedAt(k, [&] {
            text::ScopedClock clock(moment);
            b.payDollars(rec);
        });
        ASSERT_TRUE(code == testsupport::kStopped || code == testsupport::kRanThrough) << k;
        {
            text::ScopedClock clock(moment);
            requests::undoAcceptance(b.st, b.dialogs, rec, true); // B's "Отм", no start-up in between
        }
        int inDocz = 0;
        for (list.first(); !list.eof(); list.next())
            inDocz += list.field("N").asString().trimmed() == u"40/24";
        dbf::Table doc = dbf::Table::open(b.db, QStringLiteral("doc"));
        EXPECT_EQ(inDocz + doc.recordCount(), 1) << "point " << k;
        EXPECT_FALSE(journalsLeft(b)) << k;
        if (code == testsupport::kRanThrough)
            break;
    }
    dbf::detail::syncToDisk = true;
}

// ---- Sending orders to the bank ----
// Sending an order into each kind of bank file (a text file of its own, the exchange file that collects orders, the
// bank's table), and taking back a sending that wrote a file, stopped at each write and sync of tables, journals and
// the bank's files: after what start-up does, the order is in the bank's file once and marked sent, or in none and
// not marked; an order sent there before stays there once; nothing but the bank's files is left in its folder; the
// user's repeat after a rollback asks what a first sending asks and leaves the order in the file once.

namespace {

const QString kBankAccount = QStringLiteral("40702810900000000001");
const QString kSendQuestion = QStringLiteral("Отправляем документ в систему Клиент-Банк ?");
const QString kSendAgainQuestion = QStringLiteral("Документ уже отправлен.Повторить отправку ?");

// A database folder with doc, the settings record and the bank tables' templates; the payer account of the kind
// of bank file at hand, whose folder is `bank`.
struct BankSending {
    testsupport::TempHome home;
    QString db = home.file(QStringLiteral("db"));
    QString bank = home.file(QStringLiteral("bank"));
    QString currency = files::localFolder() + QStringLiteral("/1"); // the currency orders' bank files
    ui::WorkingState st;

    explicit BankSending(const char* type)
    {
        for (const QString& folder : {db, bank, currency})
            QDir().mkpath(folder);
        tables::createTable(db, QStringLiteral("data"), tables::settingsRecord);
        tables::createTable(db, QStringLiteral("doc"), tables::paydocRecord);
        tables::createTable(db, QStringLiteral("koracc"), tables::accountRecord);
        tables::createTable(db, QStringLiteral("work"), tables::bankWork);
        dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
        preptest::appendRecord(accounts, {}, {{"ACC", kBankAccount}, {"TP", type}, {"PATH", bank}});
        st.db_path = db;
    }

    qint64 order(const char* np, const preptest::Values& more = {}) const
    {
        const std::pair<const char*, QVariant> defaults[] = {{"NP", np},
                                                             {"KVIT", "O"},
                                                             {"Z", "1"},
                                                             {"VAL", "RUR"},
                                                             {"D4", QDate(2024, 3, 15)},
                                                             {"SUM", 1500.0},
                                                             {"ACCPL", kBankAccount},
                                                             {"NMPL", "АО \"Сети\""},
                                                             {"INNPL", "7702070139"},
                                                             {"BNKPL", "ПАО БАНК Г.МОСКВА"},
                                                             {"BICBPL", "044525225"},
                                                             {"NMPOL", "ООО \"Поставщик\""},
                                                             {"INNPOL", "7707083893"},
                                                             {"ACCPOL", "40702810638050013199"},
                                                             {"BICBPOL", "044525101"},
                                                             {"KABP", "30101810100000000101"},
                                                             {"BNKPOL", "АО БАНК СЕВЕРНЫЙ Г. МОСКВА"},
                                                             {"OPL", "5"},
                                                             {"VPL", "ЭЛЕКТРОННО"},
                                                             {"GROUND", "Оплата по счету 5"},
                                                             {"ZR1", "7"}};
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        return preptest::appendRecord(doc, defaults, more);
    }
    QString field(qint64 rec, const char* name) const
    {
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        doc.go(rec);
        return doc.field(QString::fromLatin1(name)).asString().trimmed();
    }

    // The current order of a data source over doc, as the order window hands it to its buttons.
    template <typename Step> void onOrder(qint64 rec, const Step& step) const
    {
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        ui::DataSource source;
        source.open(std::make_unique<ui::TableCursor>(doc));
        doc.go(rec);
        step(source);
        source.close();
    }
    void send(qint64 rec, ui::Dialogs& dialogs) const
    {
        onOrder(rec, [&](ui::DataSource& order) { orders::sendOrder(st, dialogs, order, {}); });
    }

    // Names in a folder left by the program beside what it writes (hidden scratch names, scratch tables).
    static QStringList scratchIn(const QString& folder)
    {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(u'.') || name.startsWith(u'~'))
                out << name;
        for (const QString& name :
             QDir(folder + QStringLiteral("/journal")).entryList({QStringLiteral("*.jnl"), QStringLiteral("*.lnk")}))
            out << QStringLiteral("journal/") + name;
        return out;
    }
};

QByteArray bankFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many times the order numbered `np` stands in each kind of bank file; a file not whole fails the test.
int inTextFile(const BankSending& s, const char* np)
{
    const QByteArray bytes = bankFileBytes(s.bank + u'/' + QString::fromLatin1(np) + QStringLiteral(".txt"));
    if (bytes.isEmpty())
        return 0;
    EXPECT_TRUE(bytes.startsWith(" 61#") && bytes.endsWith("#\r\n\r\n")) << np;
    return 1;
}
int inExchangeFile(const BankSending& s, const char* np)
{
    const QString text = text::decode(bankFileBytes(s.bank + QStringLiteral("/klbank.txt")));
    if (text.isEmpty())
        return 0;
    EXPECT_TRUE(text.startsWith(QStringLiteral("1CClientBankExchange\r\n")) &&
                text.endsWith(QStringLiteral("\r\nКонецФайла\r\n")) && text.count(QStringLiteral("КонецФайла")) == 1)
        << np;
    return int(text.count(QStringLiteral("\r\nНомер=") + QString::fromLatin1(np) + QStringLiteral("\r\n")));
}
int inBankTable(const BankSending& s, const char* np)
{
    if (!dbf::Table::exists(s.bank, QStringLiteral("work")))
        return 0;
    int n = 0;
    dbf::Table work = dbf::Table::open(s.bank, QStringLiteral("work"));
    for (work.first(); !work.eof(); work.next())
        n += work.field("NDOC").asString().trimmed() == QLatin1String(np);
    return n;
}
int inCurrencyFile(const BankSending& s, const char* np)
{
    return QFile::exists(s.currency + u'/' + QString::fromLatin1(np) + QStringLiteral(".txt")) ? 1 : 0;
}

// One step of the table: where its order stands and what the user is asked when repeating it after a rollback.
struct BankStep {
    const char* name;
    const char* type; // of the payer's account
    int (*inFile)(const BankSending&, const char* np);
    bool undo = false; // taking back the sending of a currency order, whose bank file goes
};

const BankStep bankSteps[] = {
    {"sending into a text file of its own", "1", inTextFile},
    {"sending into the exchange file", "3", inExchangeFile},
    {"sending into the bank's table", "6", inBankTable},
    {"taking back the sending of a currency order", "1", inCurrencyFile, true},
};

// The order 40 sent before (into the same file), and the order 41 the step works on.
qint64 setUpBankStep(const BankSending& s, const BankStep& step)
{
    if (step.undo) {
        for (const char* np : {"40", "41"}) {
            QFile f(s.currency + u'/' + QString::fromLatin1(np) + QStringLiteral(".txt"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("платеж") > 0);
        }
        return s.order("41", {{"KVIT", "S"}, {"R2", "1"}, {"VAL", "USD"}});
    }
    ui::YesDialogs yes;
    s.send(s.order("40"), yes);
    return s.order("41");
}

void runBankStep(const BankSending& s, const BankStep& step, qint64 rec, ui::Dialogs& dialogs)
{
    if (step.undo)
        s.onOrder(rec, [](ui::DataSource& order) { orders::undoCurrencySending(order, files::localFolder()); });
    else
        s.send(rec, dialogs);
}

// The step stopped at each of its writes and syncs in turn, on the file system `links` plays; returns the number of
// points.
int stopBankStepAnywhere(const BankStep& step, testsupport::Links links)
{
    const testsupport::PlayedLinks played(links);
    dbf::detail::syncToDisk = false;
    const QDateTime moment(QDate(2024, 3, 20), QTime(10, 0));
    {
        std::unique_ptr<BankSending> s;
        qint64 rec = 0;
        QByteArray tableBefore; // the bank's table holding the order sent before, as the bank's program reads it
        const int points = testsupport::forEachCrashPoint(
            [&] {
                s.reset();
                s = std::make_unique<BankSending>(step.type);
                text::ScopedClock clock(moment);
                rec = setUpBankStep(*s, step);
                tableBefore = bankFileBytes(s->bank + QStringLiteral("/work.dbf"));
            },
            [&] {
                text::ScopedClock clock(moment);
                ui::YesDialogs yes;
                runBankStep(*s, step, rec, yes);
            },
            [&](int k) {
                const std::string where = std::string(step.name) + " stopped at point " + std::to_string(k);
                // What the next copy does first at its start.
                EXPECT_EQ(shell::recoverInterruptedWork(s->st), QStringList()) << where;
                const bool sent = s->field(rec, "KVIT") == u"S";
                const bool done = sent != step.undo;
                EXPECT_EQ(step.inFile(*s, "41"), sent ? 1 : 0) << where << (sent ? ": sent" : ": not sent");
                if (!sent && !tableBefore.isEmpty()) {
                    EXPECT_EQ(bankFileBytes(s->bank + QStringLiteral("/work.dbf")), tableBefore) << where;
                }
                EXPECT_EQ(s->field(rec, "ZR1"), step.undo || !done ? "7" : "2") << where;
                EXPECT_EQ(step.inFile(*s, "40"), 1) << where << ": the order sent before";
                EXPECT_EQ(BankSending::scratchIn(s->bank), QStringList()) << where;
                EXPECT_EQ(BankSending::scratchIn(s->currency), QStringList()) << where;
                EXPECT_EQ(BankSending::scratchIn(s->db), QStringList()) << where;
                // The user repeats the step: a rolled back sending asks as a first one does; one done asks whether
                // to send again, and No leaves it as it is.
                const auto failure = [&](const QString& what) { ADD_FAILURE() << where << ": " << what.toStdString(); };
                ui::ScriptedDialogs dialogs(failure);
                if (!step.undo)
                    dialogs.expectAsk(done ? kSendAgainQuestion : kSendQuestion,
                                      done ? ui::Answer::No : ui::Answer::Yes);
                {
                    text::ScopedClock clock(moment);
                    runBankStep(*s, step, rec, dialogs);
                }
                dialogs.verifyDone();
                EXPECT_EQ(s->field(rec, "KVIT"), step.undo ? "O" : "S") << where << ", repeated";
                EXPECT_EQ(step.inFile(*s, "41"), step.undo ? 0 : 1) << where << ", repeated";
                EXPECT_EQ(step.inFile(*s, "40"), 1) << where << ", repeated";
            });
        dbf::detail::syncToDisk = true;
        std::printf("%-45s %3d points (%s)\n", step.name, points, testsupport::linksName(links));
        return points;
    }
}

// Each step is a case of its own, on a file system that makes hard links and on one that makes none (FAT, exFAT, a
// share mounted without them), where the new file goes into place by rename.
using BankCase = std::tuple<BankStep, testsupport::Links>;

void PrintTo(const BankStep& step, std::ostream* os)
{
    *os << step.name;
}

class BankCrashPoints : public ::testing::TestWithParam<BankCase> {};

TEST_P(BankCrashPoints, TheOrderIsInTheBanksFileOnceAndSentOrInNoneAndNotSent)
{
    const auto& [step, links] = GetParam();
    EXPECT_GT(stopBankStepAnywhere(step, links), 3) << step.name;
}

// The name of a case of a step on a file system: the step's words, and whether that file system makes hard links.
template <typename Info> std::string stepOnLinksName(const Info& info)
{
    return testsupport::caseName(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == testsupport::Links::Made ? "" : "_without_hard_links");
}

INSTANTIATE_TEST_SUITE_P(Every, BankCrashPoints,
                         ::testing::Combine(::testing::ValuesIn(bankSteps),
                                            ::testing::Values(testsupport::Links::Made, testsupport::Links::NotMade)),
                         [](const auto& info) { return stepOnLinksName(info); });

// A sending into a bank's table that holds an order sent before, with the disk refusing every write from the sending's
// n-th on: the table byte for byte as before the sending, its length, record count and end-of-file mark included (the
// bank's program reads it), with the order unsent; or the order in it once and sent. A start on a healthy disk finishes
// what the disk did not take; the user's repeat sends the order once.
struct BankTableKind {
    const char* type;
    const char* table;
    const char* templ; // in the database folder
    const tables::Layout& layout;
    const char* number; // the field the order's number goes into
};
const BankTableKind bankTableKinds[] = {{"2", "dbfnotes", "dbfnotes", tables::bankNotes, "NUMBER"},
                                        {"5", "sber", "ettab3", tables::bankSber, "NP"},
                                        {"6", "work", "work", tables::bankWork, "NDOC"}};

void PrintTo(const BankTableKind& kind, std::ostream* os)
{
    *os << kind.table;
}

int inBankTable(const BankSending& s, const BankTableKind& kind, const char* np)
{
    dbf::Table t = dbf::Table::open(s.bank, QString::fromLatin1(kind.table));
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        n += t.field(kind.number).asString().trimmed() == QLatin1String(np);
    return n;
}

class RefusingDiskSends : public ::testing::TestWithParam<std::tuple<BankTableKind, DiskFault>> {};

TEST_P(RefusingDiskSends, AnExistingBankTableIsAsItWasOrHoldsTheOrderOnce)
{
    const auto& [kind, fault] = GetParam();
    const QDateTime moment(QDate(2024, 3, 20), QTime(10, 0));
    const QString table = QStringLiteral("%1.dbf").arg(QString::fromLatin1(kind.table));
    const auto setUp = [&](std::unique_ptr<BankSending>& s) {
        s = std::make_unique<BankSending>(kind.type);
        if (QLatin1String(kind.templ) != u"work")
            tables::createTable(s->db, QString::fromLatin1(kind.templ), kind.layout);
        ui::YesDialogs yes;
        s->send(s->order("40"), yes);
        return s->order("41");
    };
    int calls = 0;
    {
        std::unique_ptr<BankSending> s;
        text::ScopedClock clock(moment);
        const qint64 rec = setUp(s);
        const testsupport::RefusingDisk counting([](int) { return false; }, 0, fault.syncs);
        ui::YesDialogs yes;
        s->send(rec, yes);
        calls = counting.calls();
        ASSERT_EQ(inBankTable(*s, kind, "41"), 1);
    }
    int asItWas = 0, unfinished = 0;
    for (int n = 1; n <= calls; ++n) {
        const std::string where =
            std::string(kind.table) + ", the disk " + fault.name + " from call " + std::to_string(n);
        std::unique_ptr<BankSending> s;
        text::ScopedClock clock(moment);
        const qint64 rec = setUp(s);
        const QByteArray before = bankFileBytes(s->bank + u'/' + table);
        QString failure;
        {
            const testsupport::RefusingDisk disk([&, n](int k) { return fault.refuses(n, k); }, fault.err, fault.syncs);
            NotingDialogs dialogs;
            try {
                s->send(rec, dialogs);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }
        const QString told = dbf::Transaction::takeUnfinished();
        unfinished += !told.isEmpty();
        expectOwnNamesHidden(told + failure, where);
        // A start on a healthy disk.
        EXPECT_EQ(shell::recoverInterruptedWork(s->st), QStringList()) << where;
        const bool sent = s->field(rec, "KVIT") == u"S";
        EXPECT_EQ(failure.isEmpty() && told.isEmpty(), sent) << where << ": told " << (failure + told).toStdString();
        if (sent) {
            EXPECT_EQ(inBankTable(*s, kind, "41"), 1) << where;
        } else {
            ++asItWas;
            EXPECT_EQ(bankFileBytes(s->bank + u'/' + table), before) << where;
        }
        EXPECT_EQ(inBankTable(*s, kind, "40"), 1) << where;
        EXPECT_EQ(BankSending::scratchIn(s->bank), QStringList()) << where;
        EXPECT_EQ(BankSending::scratchIn(s->db), QStringList()) << where;
        if (!sent) {
            ui::YesDialogs yes;
            s->send(rec, yes);
        }
        EXPECT_EQ(inBankTable(*s, kind, "41"), 1) << where << ", repeated";
    }
    std::printf("%-10s disk %-8s %3d calls: %d as it was, %d unfinished\n", kind.table, fault.name, calls, asItWas,
                unfinished);
    EXPECT_GT(asItWas, 1);
}

INSTANTIATE_TEST_SUITE_P(Every, RefusingDiskSends,
                         ::testing::Combine(::testing::ValuesIn(bankTableKinds), ::testing::ValuesIn(diskFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).table) + "_" +
                                    testsupport::caseName(std::get<1>(info.param).name);
                         });

} // namespace

// ---- Our bank file kept beside another program's ----
// Another program makes its own klbank.txt while order 41 is being added to ours, which holds order 40: at the moment
// ours is to be placed (the sending is then refused), or, where the copy stopped with ours taken aside, before the
// next start. The sending is stopped at each of its writes, and so is the start-up that undoes a sending stopped so.
// Wherever ours ends up kept beside the other program's file (klbank.txt.1), the user is told once: by the stopped copy
// when it got that far, otherwise by the next start; a second start tells nothing. The orders stand as before, each
// in one file, and done as the box says, the sending goes through once.

namespace {

const QByteArray kOtherProgramsFile = "чужой";

// The dialogs of a copy that may stop: every question answered yes, every message noted in the file `notes`, so that
// what the copy told before it stopped can be read after.
class NoteTaking : public ui::YesDialogs {
public:
    explicit NoteTaking(QString notes) : notes_(std::move(notes)) {}
    void message(const QString& text, ui::MessageKind) override
    {
        QFile f(notes_);
        if (f.open(QIODevice::Append))
            f.write(text.toUtf8() + '\0');
    }

private:
    QString notes_;
};

QStringList notesTaken(const QString& notes)
{
    QFile f(notes);
    QStringList out;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& note : f.readAll().split('\0'))
            if (!note.isEmpty())
                out << QString::fromUtf8(note);
    return out;
}

// What a copy does at its start, as the program does it: the operations of stopped copies undone, the files kept
// beside that stopped copies did not tell told, then, once the event loop runs, what its own undoing kept beside.
void startCopy(const ui::WorkingState& st, ui::Dialogs& dialogs)
{
    {
        const std::unique_ptr<QObject> teller = shell::tellKeptFilesLater(dialogs);
        EXPECT_EQ(shell::recoverInterruptedWork(st), QStringList());
        shell::tellKeptFiles(st, dialogs);
        QCoreApplication::processEvents();
    }
    dbf::whenFileKeptBeside({});
}

// A start whose messages are returned.
QStringList startTelling(const ui::WorkingState& st, const std::string& where)
{
    ui::ScriptedDialogs dialogs([&](const QString& what) { ADD_FAILURE() << where << ": " << what.toStdString(); });
    startCopy(st, dialogs);
    return dialogs.shown();
}

int numberedIn(const QString& path, const char* np)
{
    return int(text::decode(bankFileBytes(path))
                   .count(QStringLiteral("\r\nНомер=") + QString::fromLatin1(np) + QStringLiteral("\r\n")));
}

// The sending of order 41 stopped once ours is taken aside (at the new file's first write).
void stopWithOursAside(const BankSending& s, qint64 rec, const QDateTime& moment)
{
    const auto firstWrite = [](dbf::detail::IoStep step) { return step == dbf::detail::IoStep::FileWrite; };
    const auto send = [&] {
        text::ScopedClock clock(moment);
        ui::YesDialogs yes;
        s.send(rec, yes);
    };
    ASSERT_EQ(testsupport::runStoppedWhere(firstWrite, send), testsupport::kStopped);
}

struct KeptStep {
    const char* name;
    bool startUp; // the start-up after a sending stopped with ours aside and the other program's file made
};

const KeptStep keptSteps[] = {{"sending", false}, {"start-up after a stopped sending", true}};

void PrintTo(const KeptStep& step, std::ostream* os)
{
    *os << step.name;
}

class KeptBesideCrashPoints : public ::testing::TestWithParam<std::tuple<KeptStep, testsupport::Links>> {};

TEST_P(KeptBesideCrashPoints, OursKeptBesideIsToldOnceWhereverTheCopyStops)
{
    const auto& [step, links] = GetParam();
    const testsupport::PlayedLinks played(links);
    dbf::detail::syncToDisk = false;
    const QDateTime moment(QDate(2024, 3, 20), QTime(10, 0));
    std::unique_ptr<BankSending> s;
    qint64 rec = 0;
    QString file, kept, notes;
    int keptUntold = 0, toldTwice = 0;
    const int points = testsupport::forEachCrashPoint(
        [&] {
            s.reset();
            s = std::make_unique<BankSending>("3");
            file = s->bank + QStringLiteral("/klbank.txt");
            kept = file + QStringLiteral(".1");
            notes = s->home.file(QStringLiteral("told"));
            {
                text::ScopedClock clock(moment);
                rec = setUpBankStep(*s, bankSteps[1]);
            }
            if (step.startUp) {
                stopWithOursAside(*s, rec, moment);
                QFile other(file);
                ASSERT_TRUE(other.open(QIODevice::NewOnly) && other.write(kOtherProgramsFile) > 0);
            }
        },
        [&] {
            text::ScopedClock clock(moment);
            NoteTaking dialogs(notes);
            if (step.startUp) {
                startCopy(s->st, dialogs);
                return;
            }
            const testsupport::FileMadeAtPlacing other(file, kOtherProgramsFile);
            try {
                s->send(rec, dialogs);
            } catch (...) {
                ui::showFailureBeingHandled(dialogs); // as the send button's handler shows its failure
            }
        },
        [&](int k) {
            const std::string where = std::string(step.name) + " stopped at point " + std::to_string(k);
            // Where the copy stopped with ours aside, the other program makes its file before the next start.
            if (!QFile::exists(file)) {
                QFile other(file);
                ASSERT_TRUE(other.open(QIODevice::NewOnly) && other.write(kOtherProgramsFile) > 0) << where;
            }
            const QStringList toldByStopped = notesTaken(notes);
            // Ours kept beside by the stopped copy, which stopped before the user saw it.
            keptUntold += int(QFile::exists(kept) && toldByStopped.isEmpty());
            const QStringList first = startTelling(s->st, where), second = startTelling(s->st, where + ", again");
            EXPECT_EQ(second, QStringList()) << where;
            const bool keptBeside = QFile::exists(kept);
            if (keptBeside) {
                const QString undone =
                    QStringLiteral("Операция с файлом %1 отменена, но прежний файл не удалось вернуть на место: "
                                   "другая программа создала там новый файл.\nПрежний файл сохранен рядом под именем "
                                   "%2: документы из него банк еще не забрал. Когда новый файл klbank.txt будет "
                                   "забран банком или убран, верните сохраненному файлу имя klbank.txt")
                        .arg(file, kept);
                const QString refused =
                    QStringLiteral("Файл %1 создан другой программой во время записи. Операция отменена.\nПрежний "
                                   "файл сохранен рядом под именем %2: документы из него банк еще не забрал. Когда "
                                   "новый файл klbank.txt будет забран банком или убран, верните сохраненному файлу "
                                   "имя klbank.txt и повторите операцию.")
                        .arg(file, kept);
                EXPECT_EQ(bankFileBytes(file), kOtherProgramsFile) << where;
                if (toldByStopped.isEmpty()) {
                    EXPECT_EQ(first, QStringList{undone + u'.'}) << where;
                } else {
                    EXPECT_EQ(toldByStopped, QStringList{step.startUp ? undone + u'.' : refused}) << where;
                    EXPECT_LE(first.size(), 1) << where;
                    toldTwice += int(first.size());
                }
            } else {
                EXPECT_EQ(toldByStopped, QStringList()) << where;
                EXPECT_EQ(first, QStringList()) << where;
            }
            // Money before: order 41 unsent and in no file, order 40 in ours once.
            EXPECT_EQ(s->field(rec, "KVIT"), "O") << where;
            EXPECT_EQ(s->field(rec, "ZR1"), "7") << where;
            EXPECT_EQ(numberedIn(keptBeside ? kept : file, "40"), 1) << where;
            EXPECT_EQ(numberedIn(file, "41") + numberedIn(kept, "41"), 0) << where;
            for (const QString& folder : {s->bank, s->db}) {
                EXPECT_EQ(BankSending::scratchIn(folder), QStringList()) << where;
                EXPECT_EQ(QDir(folder + QStringLiteral("/journal")).entryList({QStringLiteral("*.kept")}),
                          QStringList())
                    << where;
            }
            // Done as the box says (the other program's file taken, ours given its name back), the sending goes
            // through once.
            if (keptBeside) {
                QFile::remove(file);
                QFile::rename(kept, file);
            }
            {
                text::ScopedClock clock(moment);
                ui::YesDialogs yes;
                s->send(rec, yes);
            }
            EXPECT_EQ(s->field(rec, "KVIT"), "S") << where << ", repeated";
            EXPECT_EQ(inExchangeFile(*s, "40"), 1) << where << ", repeated";
            EXPECT_EQ(inExchangeFile(*s, "41"), 1) << where << ", repeated";
        });
    dbf::detail::syncToDisk = true;
    std::printf("%-45s %3d points (%s), %d kept beside untold, %d told twice\n", step.name, points,
                testsupport::linksName(links), keptUntold, toldTwice);
    EXPECT_GT(points, 3);
    EXPECT_GT(keptUntold, 1); // stops between keeping ours beside and telling
    EXPECT_LE(toldTwice, 1);  // only a stop after the box was shown and before its record went
}

INSTANTIATE_TEST_SUITE_P(Every, KeptBesideCrashPoints,
                         ::testing::Combine(::testing::ValuesIn(keptSteps),
                                            ::testing::Values(testsupport::Links::Made, testsupport::Links::NotMade)),
                         [](const auto& info) { return stepOnLinksName(info); });

} // namespace
