// The business-unit summary, the act of transfer and the primary-document check, read back with openpyxl.
#include "openpyxl.h"
#include "platform/dbf/scan.h"
#include "platform/text/clock.h"
#include "reports_fixture.h"
#include "requests/twnd_dep.h"
#include "requests/unit_reports.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

using namespace reportstest;

namespace {

// Runs three reports from the window's buttons over one set of March 2006 payments and reads the
// workbooks back. The summary groups roubles by unit, article, project and payee for chosen
// departments, the act lists payments and receipts in groups, and the document check lists
// payments with a remark. The constructor fills the directories and the archive before it opens
// the window, so the tests add just their template and extra rows. Each test queues the answers to
// the expected dialogs, clicks, and then compares messages, cells and files.
class UnitReports : public ReportsTest {
protected:
    UnitReports()
    {
        ws.create(ws.wnd_dep);
        // Unit 2 is added before unit 1 to show that the report sorts by number, and its name has
        // a slash, which a sheet name cannot contain.
        add("bizp", {{"NUM", "2"}, {"NAME", "Филиал/Юг"}});
        add("bizp", {{"NUM", "1"}, {"NAME", "Филиал Север"}});
        QDir().mkpath(db + "/budspr");
        tables::createTable(db + "/budspr", "Проекты_Казн", tables::projects);
        // Only P1 is in the directory; P2, used by a payment below, stays without a name.
        add("Проекты_Казн", {{"PROEKT", "P1"}, {"PROEKTN", "Ремонт"}}, db + "/budspr");
        tables::createTable(db, "doc0603", tables::paydocRecord);
        // In roubles unit 1 gets 100 × 2 + 50 × 1 + 0 = 250 and unit 2 gets 30. The 1000 of
        // department 20 is added on top only if the department filter fails.
        payment("1", "12", "Аренда", "P1", "ООО А", 100, "2,0000", "501", "05", "Счет 1");
        payment("1", "12", "Аренда", "P1", "ООО А", 50, "1,0000", "502", "42", "Счет 2");
        payment("1", "15", "Аренда", "P2", "ООО Б", 10, "", "503", "05", "Счет 3");   // no rate: 0
        payment("2", "15", "Связь", "P1", "ООО В", 30, "1,0000", "504", "05", "Счет 4");
        payment("2", "20", "Связь", "P1", "ООО Г", 1000, "1,0000", "505", "05", "Счет 5");   // another department
        open(4);
    }

    // The number N is built from np, and all payments share the day D3. Only 502 gets a remark in
    // ZR2, which the primary-document check looks for.
    void payment(const char* unit, const char* dep, const char* article, const char* project, const char* payee,
                 double sum, const char* rate, const char* np, const char* viddt, const char* osn)
    {
        add("doc0603", {{"Z", "1"}, {"KVIT", "S"}, {"N", QString("%1/06").arg(np)}, {"NP", np}, {"VAYN", unit},
                        {"DEP", dep}, {"NMBAL", article}, {"NBAL", "10101000000000000"}, {"PROEKT", project},
                        {"NMPOL", payee}, {"SUM", sum}, {"KURSO", rate}, {"D3", QDate(2006, 3, 5)},
                        {"VIDDT", viddt}, {"OSN", osn}, {"ZR2", QString(np) == "502" ? "нет акта" : ""}});
    }

    // An unreadable file is recorded as a failure with the reader's error, and the empty array is
    // still returned, so a caller that needs certain sheets has to assert their count itself.
    QJsonArray dump(const QString& path)
    {
        QString error;
        const QJsonArray sheets = openpyxlDump(path, &error);
        EXPECT_FALSE(sheets.isEmpty()) << error.toStdString();
        return sheets;
    }
};

// A sheet or cell that is not there ends as a null QVariant, so a comparison fails instead of
// crashing.
QVariant value(const QJsonArray& sheets, int sheet, const char* a1)
{
    return sheets[sheet].toObject()["cells"].toObject()[a1].toObject()["v"].toVariant();
}

QJsonObject cell(const QJsonArray& sheets, int sheet, const char* a1)
{
    return sheets[sheet].toObject()["cells"].toObject()[a1].toObject();
}

TEST_F(UnitReports, SummaryByBusinessUnitForChosenDepartments)
{
    makeTemplate("otch.xls");
    // The answers must be queued before the click, because the click runs the whole report,
    // including the question and the modal dialog.
    dialogs.expectAsk(requests::unitSummaryQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes)
        .expectModal("wnd_dep", [](ui::Window& w) {
            auto& d = static_cast<Twnd_dep&>(w);
            // The list is typed with a space after the comma, and both departments must still be
            // found. Department 20 is left out.
            d.Edit1->setText("12, 15");
            d.Button1->click();
        });
    window->Button25->click();
    dialogs.verifyDone();
    EXPECT_EQ(dialogs.shown().mid(1), QStringList({requests::kCloseExcelWaitText, requests::kSummaryDoneText}));

    // The name comes from the last day of the period, 15.03.2006, and no clock is set in this
    // test.
    const QJsonArray sheets = dump(db + "/excel/150306_VAYN.xlsx");
    // One summary sheet and one sheet for each of the two units.
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(value(sheets, 0, "A4").toString(), "01.03.2006 - 15.03.2006");
    // Units in number order; each unit's sum is its payments' roubles, by its number on both sheets.
    EXPECT_EQ(value(sheets, 0, "A7").toString(), "Филиал Север");
    EXPECT_DOUBLE_EQ(value(sheets, 0, "B7").toDouble(), 250);
    EXPECT_EQ(value(sheets, 0, "A8").toString(), "Филиал/Юг");
    EXPECT_DOUBLE_EQ(value(sheets, 0, "B8").toDouble(), 30);
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Филиал Север");
    EXPECT_EQ(sheets[2].toObject()["name"].toString(), "Филиал_Юг");
    EXPECT_DOUBLE_EQ(value(sheets, 1, "D6").toDouble(), 250);
    EXPECT_EQ(value(sheets, 1, "A2").toString(), "Филиал Север за 01.03.2006 - 15.03.2006");
    // Article total, project total, payee total, then the payments; totals bold in three sizes.
    struct Row { const char* a; const char* b; double d; double size; };
    // A size of 0 marks a payment row, whose font is not checked. P2 has no name, so its title
    // ends in a space, and its payment without a rate is still listed with 0 roubles.
    const Row rows[] = {{"Аренда", "", 250, 14}, {"P1 Ремонт", "", 250, 12}, {"ООО А", "", 250, 10},
                        {"", "501", 200, 0},     {"", "502", 50, 0},         {"P2 ", "", 0, 12},
                        {"ООО Б", "", 0, 10},    {"", "503", 0, 0}};
    // The block starts at row 8, so payment 501, the fourth entry, is in row 11, where its date
    // and basis are checked below.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const QByteArray r = QByteArray::number(8 + i);
        EXPECT_EQ(value(sheets, 1, "A" + r).toString(), rows[i].a) << i;
        EXPECT_EQ(value(sheets, 1, "B" + r).toString(), rows[i].b) << i;
        EXPECT_DOUBLE_EQ(value(sheets, 1, "D" + r).toDouble(), rows[i].d) << i;
        if (rows[i].size) {
            EXPECT_TRUE(cell(sheets, 1, "A" + r)["bold"].toBool()) << i;
            EXPECT_EQ(cell(sheets, 1, "A" + r)["size"].toDouble(), rows[i].size) << i;
        }
    }
    EXPECT_EQ(value(sheets, 1, "C11").toString().left(10), "2006-03-05");
    EXPECT_EQ(value(sheets, 1, "E11").toString(), "Счет 1");
    // zdoc holds one record per printed row: 4 payments, 2 article totals, 3 project totals and 3
    // payee totals. Unit 1 takes eight of the twelve and unit 2 four.
    EXPECT_EQ(dbf::Scan(local(""), "zdoc").recordCount(), 4 + 2 + 3 + 3);
}

TEST_F(UnitReports, CancelledDepartmentDialogWritesNothing)
{
    makeTemplate("otch.xls");
    dialogs.expectAsk(requests::unitSummaryQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes)
        .expectModal("wnd_dep", [](ui::Window& w) { static_cast<Twnd_dep&>(w).Button2->click(); });
    window->Button25->click();
    dialogs.verifyDone();
    // Cancelling must leave neither the workbook nor the working table, so nothing may be written
    // before the dialog is confirmed.
    EXPECT_FALSE(QFile::exists(db + "/excel/150306_VAYN.xlsx"));
    EXPECT_FALSE(QFile::exists(local("zdoc.dbf")));
}

TEST_F(UnitReports, MissingTemplateNamesItself)
{
    // No template is made here. The user is still asked and picks the departments first, and the
    // error then gives the full path of the missing file.
    dialogs.expectAsk(requests::unitSummaryQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes)
        .expectModal("wnd_dep", [](ui::Window& w) { static_cast<Twnd_dep&>(w).Button1->click(); })
        .expectError("Не найден шаблон " + db + "/otch.xlsx");
    window->Button25->click();
    dialogs.verifyDone();
}

// Payments and receipts of the collection in groups of day, sign and order series, each after a grey row.
TEST_F(UnitReports, ActOfTransfer)
{
    // The act is dated by the clock, 20.03.2006, while its period comes from the window.
    text::ScopedClock clock(QDate(2006, 3, 20));
    makeTemplate("akt.xls");
    tables::createTable(db, "docp0603", tables::receiptRecord);
    // The receipt is dated 6 March and the payments 5 March, so it differs from them in both day
    // and sign.
    add("docp0603", {{"D1", QDate(2006, 3, 6)}, {"NP", "77"}, {"SUMZ", 40.0}, {"KURS", "1"}, {"NBAL", "20101000000000000"},
                     {"NMPL", "Плательщик"}});
    dialogs.expectAsk(requests::actQuestion(QDate(2006, 3, 1), QDate(2006, 3, 15)), ui::Answer::Yes);
    window->Button42->click();
    dialogs.verifyDone();
    const QJsonArray sheets = dump(home.file("qel/akt.xlsx"));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(value(sheets, 0, "D2").toString(), "20.03.2006");
    EXPECT_EQ(value(sheets, 0, "A5").toString(), "c 01.03.2006 по 15.03.2006");
    EXPECT_EQ(cell(sheets, 0, "A18")["fill"].toString(), "808080");
    EXPECT_EQ(value(sheets, 0, "A19").toInt(), 1);
    EXPECT_EQ(value(sheets, 0, "C19").toString(), "501");
    EXPECT_EQ(value(sheets, 0, "E19").toString(), "Счет 1");
    // Payments are negative and receipts positive, both in roubles: 100 at a rate of 2 gives -200,
    // and the receipt below gives +40.
    EXPECT_DOUBLE_EQ(value(sheets, 0, "F19").toDouble(), -200);
    // This is payment 502 with VIDDT 42: the column shows this word in place of the basis "Счет
    // 2".
    EXPECT_EQ(value(sheets, 0, "E20").toString(), "инвест");
    EXPECT_EQ(value(sheets, 0, "A20").toInt(), 2);
    // The receipt, on another day: a new group.
    const int receipt = 19 + 5 + 1;
    const QByteArray r = QByteArray::number(receipt);
    EXPECT_EQ(cell(sheets, 0, "A" + QByteArray::number(receipt - 1))["fill"].toString(), "808080");
    // A receipt has no values for these two columns and gets a filler word in each, in capitals in
    // the first.
    EXPECT_EQ(value(sheets, 0, "D" + r).toString(), "НЕТ");
    EXPECT_EQ(value(sheets, 0, "E" + r).toString(), "нет");
    EXPECT_DOUBLE_EQ(value(sheets, 0, "F" + r).toDouble(), 40);
    // The signature block moves with the data and begins three rows below the last entry.
    EXPECT_EQ(value(sheets, 0, "B" + QByteArray::number(receipt + 3)).toString(), "От Казначейства АО \"ЛЮМА ЦЭЛ\"");
}

TEST_F(UnitReports, PrimaryDocumentCheck)
{
    text::ScopedClock clock(QDate(2006, 3, 20));
    makeTemplate("akt_er.xls");
    window->Button43->click();
    // The period starts and ends in the same month, so the archive doc0603 is enough for this
    // check.
    EXPECT_EQ(dialogs.lastShown(), "Просмотр документов \n с 03-2006\n по 03-2006");
    const QJsonArray sheets = dump(home.file("qel/akt_er.xlsx"));
    EXPECT_EQ(value(sheets, 0, "A5").toString(), "c 03.2006 по 03.2006");
    EXPECT_EQ(value(sheets, 0, "A6").toString(), "Замечание");
    EXPECT_EQ(value(sheets, 0, "J6").toString(), "Основание");
    // The remark from ZR2 comes first in the row, and payment 502 is the only one that has it.
    EXPECT_EQ(value(sheets, 0, "A7").toString(), "нет акта");
    EXPECT_EQ(value(sheets, 0, "C7").toString(), "502");
    EXPECT_DOUBLE_EQ(value(sheets, 0, "E7").toDouble(), 50);
    // Row 8 must be empty, so the list ends after one payment. A cell without a value and a cell
    // with a null value both pass.
    EXPECT_FALSE(cell(sheets, 0, "A8").contains("v") && !value(sheets, 0, "A8").isNull());
}

} // namespace
