// Payment marks in the departments' request tables, the cash-flow tables for the computing centre and the
// department finance file: partial then full payment, over-payment, a rerun after a stop before marking, the
// request's first department, payments without a department request, and what each file holds.
#include "dbf_read.h"
#include "platform/files/paths.h"
#include "requests/department_files.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/finance_file.h"
#include "tables/layouts.h"
#include "ui/working_state.h"

#include <QDir>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Sets up two folders: db holds the payment archive doc0603 and the department list, plan holds
// the request tables of departments 12 and 7. The tests append payments to doc0603, run a marking
// or export function and compare what the tables then hold. The helpers open a table anew in each
// call and share no cursor, so their order matters only through the records they change.
struct DepartmentFiles : ::testing::Test {
    testsupport::TempHome home;
    testsupport::TestDialogs dialogs;
    ui::WorkingState st;
    QString db = home.file("db"), plan = home.file("inplan");

    DepartmentFiles()
    {
        QDir().mkpath(db);
        QDir().mkpath(plan);
        st.db_path = db;
        st.inplan_dir = plan;
        st.out_sbud_dir = home.file("out_sbud");
        st.user_fio = "Петрова А.А.";
        // The digits 0603 are year and month, matching the March 2006 dates the tests use.
        for (const char* t : {"doc0603", "etdoc"})
            tables::createTable(db, t, tables::paydocRecord);
        for (const char* t : {"docp0603", "etdocp"})
            tables::createTable(db, t, tables::receiptRecord);
        tables::createTable(db, "dep", tables::departments);
        tables::createTable(db, tables::financeFileTemplate, tables::financeFile);
        add(db, "dep", {{"ND", 12}, {"DEP", "Отдел снабжения"}});
        for (const char* t : {"docdpz12", "docdpz7"})
            tables::createTable(plan, t, tables::departmentRequests);
        // Number 77 stands in both request tables, and NSO "7" in department 12's row leads to
        // department 7's table. One payment against 77 can therefore change a row in docdpz12 and
        // one in docdpz7.
        add(plan, "docdpz12", {{"NUM", "77"}, {"ND1", 12}, {"KURSZ", 1.0}, {"SUMZ", 1000.0}, {"NSO", "7"}});
        add(plan, "docdpz7", {{"NUM", "77"}, {"ND1", 7}, {"KURSZ", 1.0}, {"SUMZ", 1000.0}});
    }

    static void add(const QString& folder, const QString& table, Values values)
    {
        dbf::Table t = dbf::Table::open(folder, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
    }
    // Appends one rouble payment at rate 1, so SUM and SUMZ are equal. The id also gives NP and N:
    // "101" becomes number "101/06". zr3 is the number of the department request being paid, with
    // an empty string for a payment that names none; fioz must equal a DEP value in the dep table
    // for the department to be found.
    void payment(const char* id, double sum, const char* zr3, const char* fioz = "Отдел снабжения")
    {
        add(db, "doc0603",
            {{"ID", id},
             {"N", QString("%1/06").arg(id)},
             {"NP", id},
             {"ZR3", zr3},
             {"DOGFIN", "12"},
             {"FIOZ", fioz},
             {"SUM", sum},
             {"KURSO", "1"},
             {"SUMZ", sum},
             {"VALZ", "RUR"},
             {"KNNOMER", "1"},
             {"KVIT", "S"},
             {"D3", QDate(2006, 3, 5)},
             {"D4", QDate(2006, 3, 4)},
             {"D1", QDate(2006, 3, 1)},
             {"NBAL", "20101000000000000"}});
    }
    // Runs the marking for the whole of March 2006. The archive table is local to the call, so a
    // test reads the outcome through a newly opened one.
    requests::DepartmentMarkTotals mark()
    {
        dbf::Table docs = dbf::Table::open(db, "doc0603");
        return requests::markDepartmentPayments(st, dialogs, docs, QDate(2006, 3, 1), QDate(2006, 3, 31));
    }
    QString request(const char* table, const char* field, qint64 rec = 1)
    {
        dbf::Table t = dbf::Table::open(plan, table);
        t.go(rec);
        return t.field(field).asString();
    }
    // Reads the first record, which is request 77 from the constructor; requests appended by a
    // marking run come after it.
    double sumo()
    {
        dbf::Table t = dbf::Table::open(plan, "docdpz12");
        t.first();
        return t.field("SUMO").asDouble();
    }
    // Lists TIPP in record order with "" for an empty mark, so position 0 in an expected list is
    // record 1.
    QStringList marks()
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(db, "doc0603");
        for (t.first(); !t.eof(); t.next())
            out << t.field("TIPP").asString();
        return out;
    }
    // A null QVariant empties the mark. That is how the tests stage a run that booked a payment
    // but stopped before marking it.
    void setMark(qint64 rec, QVariant value)
    {
        dbf::Table t = dbf::Table::open(db, "doc0603");
        t.go(rec);
        t.edit();
        t.field("TIPP").set(value);
        t.post();
    }
};

TEST_F(DepartmentFiles, PartialThenFullPaymentThenOverpaymentAndARerun)
{
    // 400 of the 1000 requested is a part payment: SUMO becomes 400 and SR2 starts its list of
    // booked ids, with a comma before the id.
    payment("101", 400, "77");
    requests::DepartmentMarkTotals t = mark();
    EXPECT_EQ(request("docdpz12", "NUMPP"), "101");
    EXPECT_EQ(sumo(), 400);
    EXPECT_EQ(request("docdpz12", "SSOGL"), "ЧАСТ.ОПЛ.");
    EXPECT_EQ(request("docdpz12", "SR2"), ",101");
    EXPECT_EQ(request("docdpz12", "STAT"), "5");
    // Department 7's row reads as paid after this first part, while department 12's row still says
    // ЧАСТ.ОПЛ.
    EXPECT_EQ(request("docdpz7", "SSOGL"), "ОПЛАЧЕНО"); // the department the request came from
    EXPECT_EQ(request("docdpz7", "NUMPP"), "101");
    EXPECT_EQ(t.exported, 1);
    EXPECT_EQ(t.approved, 1);
    EXPECT_EQ(marks(), QStringList{"1"});

    // 400 + 600 reaches the requested 1000 exactly, which turns the state to ОПЛАЧЕНО. SPRPP then
    // describes payment 102 alone, with D4 after "от" and D3 after "опл", whereas SR2 keeps both
    // ids.
    payment("102", 600, "77");
    mark();
    EXPECT_EQ(request("docdpz12", "SPRPP"), " № 102 от 04.03.2006 опл 05.03.2006;");
    EXPECT_EQ(sumo(), 1000);
    EXPECT_EQ(request("docdpz12", "SSOGL"), "ОПЛАЧЕНО");
    EXPECT_EQ(request("docdpz12", "SR2"), ",101,102");

    // The run stopped after booking 102 but before marking it: the next run marks it, counting nothing again.
    setMark(2, QVariant());
    mark();
    // Booking 102 a second time would have given 1600.
    EXPECT_EQ(sumo(), 1000);
    EXPECT_EQ(marks(), QStringList({"1", "1"}));

    // 1000 + 100 exceeds the requested 1000, so payment 103 is reported and stays unmarked. That
    // leaves it open to a later run.
    payment("103", 100, "77");
    dialogs.clearShown();
    t = mark();
    EXPECT_TRUE(dialogs.shown().contains(requests::kOverpaidMessage));
    EXPECT_EQ(sumo(), 1000); // the over-payment is not booked
    EXPECT_EQ(request("docdpz12", "SR2"), ",101,102");
    EXPECT_EQ(marks(), QStringList({"1", "1", ""}));
    EXPECT_EQ(t.exported, 0);
    // Just the unmarked 103 is considered, while listed counts the three payments of the period,
    // marked ones included.
    EXPECT_EQ(t.considered, 1);
    EXPECT_EQ(t.listed, 3);
}

TEST_F(DepartmentFiles, PaymentsWithoutADepartmentRequest)
{
    // zr3 and customer go into the payment, customer as FIOZ. An empty message means that no
    // particular message is checked.
    struct Case {
        const char* what;
        const char* zr3;
        const char* customer;
        QString message;
        bool marked;
    };
    const Case cases[] = {
        {"a department's payment", "", "Отдел снабжения", {}, true},
        {"no such department", "", "Прочие", requests::kCustomerUnknown, false},
        {"request not found", "99", "Отдел снабжения", requests::kRequestNotFound, false},
    };
    int rec = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid throughout payment(). The ids come out as 200, 201 and 202.
        payment(QString::number(200 + rec).toLatin1().constData(), 50, c.zr3, c.customer);
        ++rec;
        dialogs.clearShown();
        // The payments pile up in doc0603 across the cases, so a later run also meets the earlier
        // ones left unmarked. The message is therefore looked for among those shown instead of
        // being compared with the whole list.
        mark();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.shown().contains(c.message));
        }
        // rec was raised after the append, so rec - 1 is the position of the payment just added.
        EXPECT_EQ(marks().at(rec - 1), c.marked ? "1" : "");
    }
    dbf::Table t = dbf::Table::open(plan, "docdpz12");
    // The two records are request 77 and the one entered for payment 200; the two failing cases
    // add nothing. The new request's number is "К/" followed by the payment's N, 200/06.
    ASSERT_EQ(t.recordCount(), 2);
    t.last();
    EXPECT_EQ(t.field("NUM").asString(), "К/200/06");
    EXPECT_EQ(t.field("SSOGL").asString(), "ОПЛАЧЕНО БЕЗ ЭЛ.ЗАЯВКИ");
    EXPECT_EQ(t.field("TIPP").asString(), "2");
    EXPECT_EQ(t.field("SR2").asString(), ",200");
    EXPECT_EQ(t.field("ND1").asString(), "12");

    // A rerun after a stop before marking finds the request it entered and adds none.
    setMark(1, QVariant());
    mark();
    EXPECT_EQ(dbf::Table::open(plan, "docdpz12").recordCount(), 2);
}

TEST_F(DepartmentFiles, CashFlowFileTakesTheMonthOfTheFromDateAndMarksAfterWriting)
{
    const auto archived = [this](const char* np, QDate d3, QVariant mark) {
        add(db, "doc0603", {{"NP", np}, {"D3", d3}, {"TIPP", mark}, {"SUM", 10.0}});
    };
    // The four rows cover an empty mark, a 1, a 5 and a date outside the period. The first two are
    // written and their marks go from empty to 5 and from 1 to 6. The third already carries 5, so
    // it counts towards the total of 3 but not towards the 2 written.
    archived("1", QDate(2006, 3, 5), QVariant());
    archived("2", QDate(2006, 3, 6), 1);
    archived("3", QDate(2006, 3, 7), 5);
    archived("4", QDate(2006, 3, 25), QVariant()); // after the period
    ASSERT_TRUE(requests::writeCashFlowFile(st, dialogs, requests::CashFlowKind::Payments, true, QDate(2006, 3, 1),
                                            QDate(2006, 3, 20)));
    // 0603 in the file name is the year and month of the period's first day.
    const QString file = files::join(st.out_sbud_dir, "doc/qel_r0603.dbf");
    const QList<QJsonObject> rows = testsupport::readBackRecords(file);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["NP"].toString(), "1");
    EXPECT_EQ(rows[1]["NP"].toString(), "2");
    EXPECT_EQ(marks(), QStringList({"5", "6", "5", ""}));
    EXPECT_EQ(QDir(st.out_sbud_dir + "/arh").entryList({"rd_*.dbf"}, QDir::Files).size(), 1);
    EXPECT_TRUE(dialogs.lastShown().contains("Всего документов 3 Выгружено документов 2"));

    // The file waits in the sending folder: a second one is refused and nothing is marked.
    const std::optional<QString> waiting =
        requests::waitingCashFlowFile(st.out_sbud_dir, requests::CashFlowKind::Payments, false);
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(requests::waitingCashFlowMessage(st.out_sbud_dir, *waiting).contains("qel_r0603.dbf"));
    // The check goes by kind: a waiting payments file does not hold up receipts.
    EXPECT_FALSE(requests::waitingCashFlowFile(st.out_sbud_dir, requests::CashFlowKind::Receipts, false));
    // Emptying the mark makes record 1 eligible again. Without this, the last check could not tell
    // a refused run from one that had nothing to write.
    setMark(1, QVariant());
    EXPECT_FALSE(requests::writeCashFlowFile(st, dialogs, requests::CashFlowKind::Payments, true, QDate(2006, 3, 1),
                                             QDate(2006, 3, 20)));
    EXPECT_EQ(marks().front(), "");
}

TEST_F(DepartmentFiles, FinanceFileTakesArticlesOtherThanEightAndNineAndRefusesABadId)
{
    payment("101", 400, "77");
    // This article starts with 8, so the first run appends one record, for payment 101, out of two
    // payments.
    add(db, "doc0603", {{"ID", "102"}, {"NBAL", "80101000000000000"}, {"SUM", 5.0}});
    {
        dbf::Table docs = dbf::Table::open(db, "doc0603");
        EXPECT_EQ(requests::appendToFinanceFile(st, dialogs, docs), 1);
    }
    EXPECT_EQ(dialogs.lastShown(), "Завершена выгрузка заявок");
    const QList<QJsonObject> rows = testsupport::readBackRecords(tables::financeFileDir(db) + "/depfin.dbf");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["IDENT"].toDouble(), 101);
    // The expected STATIA is NBAL with a zero in front, cut to 14 characters: 20101000000000000
    // gives 02010100000000.
    EXPECT_EQ(rows[0]["STATIA"].toString(), "02010100000000");
    EXPECT_EQ(rows[0]["SUMMA"].toDouble(), 400);
    EXPECT_EQ(rows[0]["FLAGPR"].toDouble(), 1);
    EXPECT_EQ(rows[0]["NOMDOK"].toString(), "12");

    // IDENT is read back as a number, and "1X3" cannot become one. The run names the id in its
    // message, returns 0 and leaves the file at its single record.
    add(db, "doc0603", {{"ID", "1X3"}, {"N", "9/06"}, {"NBAL", "20101000000000000"}});
    dbf::Table docs = dbf::Table::open(db, "doc0603");
    EXPECT_EQ(requests::appendToFinanceFile(st, dialogs, docs), 0);
    EXPECT_TRUE(dialogs.lastShown().contains("'1X3'"));
    EXPECT_EQ(testsupport::readBackRecords(tables::financeFileDir(db) + "/depfin.dbf").size(), 1);
}

} // namespace
