// The bill appendices from one set of bills, read back by openpyxl: which bills each appendix lists and under
// which group, subtotals and totals, fills, merges, comments, the technical columns, appendix 5's deal texts
// and quarter lines, an empty selection, and missing or damaged inputs leaving no workbook.
#include "register_fixture.h"

#include "openpyxl.h"
#include "platform/dbf/scan.h"
#include "platform/message_error.h"
#include "platform/sheet/workbook.h"
#include "securities/appendices.h"
#include "support/message_of.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using billtest::d;

namespace {

// Issuer texts stored in EMIT. The expected layouts subtotal by them inside each section and list
// the 7701 group before the 7702 one, so changing either text can reorder the rows and move the
// cell addresses the tests use.
const char* alpha = "7701000001 ООО Альфа";
const char* beta = "7702000002 АО Бета";

// Each test starts from the same nine bills, so the expected row numbers and totals depend on the
// whole set: adding a bill or changing a date can shift several tests at once. A test calls
// build() first and then looks at the returned cells, plus the messages and sheet data that
// build() leaves in the fixture.
class Appendices : public billtest::RegisterFolder {
protected:
    Appendices()
    {
        const QString vks = QDir(db).filePath("vks");
        QDir().mkpath(vks);
        // An empty table in the layout of the work copy. A run refuses to start without it, which
        // the missing-template test provokes by deleting this file.
        tables::createTable(vks, "vek_f0", tables::billWorkCopy);
        // One template per appendix number. Each holds a single cell, so the titles, rows, fills
        // and merges the tests find on the sheet come from the build and not from the template.
        for (int n = 1; n <= 5; ++n) {
            sheet::Workbook t;
            t.sheet(1).set(2, 1, QStringLiteral("Приложение %1").arg(n));
            t.save(QDir(vks).filePath(QStringLiteral("pr%1.xlsx").arg(n)));
        }
        // Taken on at the report date; matures in March.
        addBills({{{"ID", "1"}, {"T", "1"}, {"EMIT", alpha}, {"SN", "A-1"}, {"S1", 1000.0}, {"S2", 900.0},
                   {"S3", 100.0}, {"VV", "процентный"}, {"ST", "12%"}, {"UP", "в опред. дату"},
                   {"D1", d("10.01.2024")}, {"D3", d("20.03.2024")}, {"D4", d("15.03.2024")}, {"IDN", "+ покупка"},
                   {"R3", "в сейфе"}},
                  // A discount bill redeemed at the report date by a deal found once.
                  {{"ID", "2"}, {"T", "2"}, {"EMIT", alpha}, {"SN", "A-2"}, {"S1", 2000.0}, {"S2", 1800.0},
                   {"S3", 200.0}, {"VV", "дисконтный"}, {"ST", "5"}, {"UP", "в опред. дату"},
                   {"D3", d("15.03.2024")}, {"D4", d("10.01.2024")}, {"D5", d("15.03.2024")}, {"IDN", "+ покупка"},
                   {"IDS1", "7"}, {"IDN1", "- погашение"}},
                  // Booked after March.
                  {{"ID", "3"}, {"T", "1"}, {"EMIT", beta}, {"SN", "B-1"}, {"S1", 500.0}, {"S3", 50.0},
                   {"UP", "по предъявлении"}, {"D3", d("20.06.2024")}, {"D4", d("01.04.2024")}},
                  // At sight, maturing in June: listed under June in the March appendix.
                  {{"ID", "4"}, {"T", "1"}, {"EMIT", beta}, {"SN", "B-2"}, {"S1", 3000.0}, {"S2", 2900.0},
                   {"S3", 300.0}, {"UP", "по предъявлении"}, {"D3", d("20.06.2024")}, {"D4", d("01.02.2024")}},
                  // The new bill's condition, never picked.
                  {{"ID", "5"}, {"T", "1"}, {"EMIT", beta}, {"SN", "B-3"}, {"S1", 400.0}, {"S2", 350.0},
                   {"S3", 40.0}, {"UP", "в опред.дату"}, {"D3", d("20.03.2024")}, {"D4", d("01.02.2024")}},
                  // Bought and sold in March.
                  {{"ID", "6"}, {"T", "2"}, {"EMIT", alpha}, {"SN", "A-3"}, {"S1", 700.0}, {"S3", 70.0},
                   {"UP", "в опред. дату"}, {"D3", d("12.03.2024")}, {"D4", d("05.03.2024")},
                   {"D5", d("12.03.2024")}, {"IDN", "+ покупка"}, {"IDN1", "- продажа"}},
                  // Redeemed later in the year: one deal found twice, one not at all.
                  {{"ID", "7"}, {"T", "2"}, {"EMIT", beta}, {"SN", "B-4"}, {"S1", 1500.0}, {"S3", 150.0},
                   {"D4", d("01.04.2024")}, {"D5", d("10.05.2024")}, {"IDS1", "8"}, {"IDN1", "- погашение"}},
                  {{"ID", "8"}, {"T", "2"}, {"EMIT", beta}, {"SN", "B-5"}, {"S1", 800.0}, {"S3", 80.0},
                   {"D4", d("01.04.2024")}, {"D5", d("01.10.2024")}, {"IDS1", "9"}, {"IDN1", "- погашение"}},
                  // New: never in any appendix.
                  {{"ID", "9"}, {"T", "0"}, {"EMIT", alpha}, {"SN", "A-9"}, {"S1", 99.0}, {"UP", "по предъявлении"},
                   {"D3", d("20.03.2024")}, {"D4", d("01.03.2024")}}});
        // Deals looked up by the IDS1 of a redeemed bill. Code 7 has exactly one row and supplies
        // texts, code 8 has two rows and code 9 has none; the last two must both count as not
        // found. The row for code 7 fills the NP and DP pairs without suffix and with 1 and 4,
        // leaving gaps between them on purpose for appendix 5.
        add("vek_s", {{{"ID", "7"}, {"NA", "12"}, {"DA", "01.03.2024"}, {"NP", "101"}, {"DP", "14.03.2024"},
                       {"NP1", "102"}, {"DP1", "15.03.2024"}, {"NP4", "105"}, {"DP4", "16.03.2024"}},
                      {{"ID", "8"}, {"NA", "13"}}, {{"ID", "8"}, {"NA", "14"}}});
    }

    // Builds the appendix and returns the cells of its first sheet as openpyxl reads them.
    QJsonObject build(int n, const char* x, bool technical = false)
    {
        // Messages from an earlier build in the same test would otherwise break the exact list
        // comparisons.
        messages.clear();
        securities::AppendixRun run;
        run.appendix = n;
        run.reportDate = d(x);
        run.technicalColumns = technical;
        run.dbPath = db;
        run.localFolder = home.file("qel");
        run.user = QStringLiteral("Петрова А.А.");
        // A fixed clock, separate from the report date, makes the stamp in A1 predictable:
        // 16.03.24 09:05:07.
        run.now = QDateTime(d("16.03.2024"), QTime(9, 5, 7));
        const QString path = securities::buildAppendix(run, [this](const QString& m) { messages << m; });
        EXPECT_EQ(path, home.file(QStringLiteral("qel/pr%1.xlsx").arg(n)));
        QString error;
        const QJsonArray sheets = openpyxlDump(path, &error);
        // A fatal assertion cannot be used in a function that returns a value. The check is
        // therefore non-fatal, and the next line falls back to an empty object, so an unreadable
        // workbook shows up as failed cell comparisons instead of an index out of range.
        EXPECT_FALSE(sheets.isEmpty()) << error;
        sheet_ = sheets.isEmpty() ? QJsonObject() : sheets[0].toObject();
        return sheet_["cells"].toObject();
    }

    // Numbers, dates and texts are all compared as strings, so a numeric 1000 reads as "1000". A
    // cell absent from the dump goes through empty JSON values to an empty string, which is why ""
    // can stand for an empty cell.
    QString value(const QJsonObject& cells, const char* cell) const
    {
        return cells[QLatin1String(cell)].toObject()["v"].toVariant().toString();
    }

    // Expected cell values, "" for a cell left empty.
    void expectCells(const QJsonObject& cells, std::initializer_list<std::pair<const char*, const char*>> expected)
    {
        for (const auto& [cell, v] : expected)
            EXPECT_EQ(value(cells, cell), QString::fromUtf8(v)) << cell;
    }

    // Gives a palette colour in the form the dump uses: six upper-case hexadecimal digits. The
    // zero padding matters for colours with a small red part, for example 0xFF becomes "0000FF".
    static QString fillOf(int palette)
    {
        return QStringLiteral("%1").arg(sheet::Color::palette(palette).rgbValue(), 6, 16, QLatin1Char('0')).toUpper();
    }

    QStringList messages;
    // The whole sheet of the latest build, kept because merges belong to the sheet and are not
    // part of the cells that build() returns.
    QJsonObject sheet_;
};

// A bill counts when D4 is not after the date and D5 is empty or later. At 15.03.2024 this keeps
// A-1, taken on that very day, with B-2 and B-3, and drops A-3, sold on 12.03, and B-1, booked on
// 01.04. Beta's nominal is 3000 + 400 = 3400, and with Alpha's 1000 the grand total is 4400; the E
// column gives 900 + 3250 = 4150.
TEST_F(Appendices, OnTheBooksAtTheDate)
{
    const QJsonObject cells = build(1, "15.03.2024", true);
    expectCells(cells, {
        {"A1", "16.03.24 09:05:07"},
        {"A4", "Отчет о наличии векселей, находящихся на балансе ОАО \"ДОРН ЦЭЛ\" на 15.03.2024"},
        {"B7", alpha}, {"C7", "A-1"}, {"D7", "1000"}, {"E7", "900"}, {"F7", "2024-01-10T00:00:00"},
        {"G7", "в опред. дату 20.03.2024"}, {"H7", "12%"}, {"I7", "в сейфе"},
        {"J7", "2024-03-15T00:00:00"}, {"L7", "7701000001 ООО Альфа0"},
        {"A8", "1"}, {"B8", "Итого:"}, {"D8", "1000"}, {"E8", "900"},
        {"B9", beta}, {"C9", "B-2"}, {"C10", "B-3"},     // taken off on the date: A-2 is not listed
        {"A11", "2"}, {"B11", "Итого:"}, {"D11", "3400"}, {"E11", "3250"},
        {"A12", "3"}, {"B12", "Всего:"}, {"D12", "4400"}, {"E12", "4150"}, {"A13", ""},
        {"A15", "Ответственный исполнитель __________________ Петрова А.А."},
    });
    EXPECT_TRUE(messages.isEmpty());
    // The R3 text appears twice, as the wrapped cell value and as a cell comment.
    EXPECT_EQ(cells["I7"].toObject()["comment"].toString().trimmed(), "в сейфе");
    EXPECT_TRUE(cells["I7"].toObject()["wrap"].toBool());
    EXPECT_EQ(cells["A8"].toObject()["fill"].toString(), fillOf(35));
    EXPECT_EQ(cells["H8"].toObject()["fill"].toString(), fillOf(35));
    EXPECT_EQ(cells["H12"].toObject()["fill"].toString(), fillOf(44));
    EXPECT_FALSE(cells["I8"].toObject().contains("fill"));
    EXPECT_EQ(cells["H12"].toObject()["border"].toArray()[3].toString(), "thin");
    EXPECT_EQ(cells["A7"].toObject()["border"].toArray()[0].toString(), "thin");
}

// Bills with a fixed date are chosen by D3: A-1, A-2 and A-3 mature in March, and being already
// redeemed or sold does not remove the last two. The at-sight B-2 gets in through its February D4
// and is grouped by its June D3, while B-1, taken on only on 01.04, stays out. March gives 1000 +
// 2000 + 700 = 3700, and B-2 raises the total to 6700; column H gives 370 + 300 = 670.
TEST_F(Appendices, MaturingInTheMonthByMonthOfMaturity)
{
    const QJsonObject cells = build(2, "15.03.2024", true);
    expectCells(cells, {
        {"A4", "Справка о векселях, планируемых к погашению в марте 2024 г."},
        {"A9", "В МАРТЕ"},
        {"C10", "A-1"}, {"C11", "A-2"}, {"C12", "A-3"},
        {"G11", "дисконтный"}, {"H10", "100"}, {"F10", "в опред. дату 20.03.2024"}, {"E10", "2024-01-10T00:00:00"},
        {"M10", "03_в марте"}, {"J10", "2024-03-15T00:00:00"},
        {"A13", "3"}, {"B13", "Итого:"}, {"D13", "3700"}, {"H13", "370"},
        {"B14", "Всего в марте:"}, {"A14", "3"}, {"D14", "3700"},
        {"A15", "В ИЮНЕ"}, {"C16", "B-2"},                   // at sight: under the month of its second date
        {"B18", "Всего в июне:"},
        {"B19", "Всего:"}, {"A19", "4"}, {"D19", "6700"}, {"H19", "670"}, {"A20", ""},
        {"A22", "Ответственный исполнитель __________________ Петрова А.А."},
    });
    // The whole list is compared, so an additional message fails the test as well as a wrong date
    // range.
    EXPECT_EQ(messages, QStringList{"Диапазон факт.дат в марте 01.03.2024 31.03.2024"});
    const QJsonArray merges = sheet_["merges"].toArray();
    EXPECT_TRUE(merges.contains(QJsonValue("A9:H9")) && merges.contains(QJsonValue("A15:H15")));
    EXPECT_TRUE(cells["A9"].toObject()["bold"].toBool());
    // Only the section total is bold; the issuer subtotal right above it is not, and the two also
    // differ in fill, 44 against 35.
    EXPECT_TRUE(cells["B14"].toObject()["bold"].toBool());
    EXPECT_FALSE(cells["B13"].toObject()["bold"].toBool());
    EXPECT_EQ(cells["H14"].toObject()["fill"].toString(), fillOf(44));
    EXPECT_EQ(cells["A13"].toObject()["fill"].toString(), fillOf(35));
}

// The report date lies in February, but the range covers the whole first quarter, so the March
// bills are found. The selection and row numbers match the March appendix, with the total again in
// row 19. Without technical columns, J and M must stay empty.
TEST_F(Appendices, MaturingInTheQuarter)
{
    const QJsonObject cells = build(4, "15.02.2024");
    expectCells(cells, {
        {"A4", "Справка о векселях, планируемых к погашению в 1 квартале 2024 г."},
        {"A9", "В МАРТЕ"}, {"A15", "В ИЮНЕ"}, {"B19", "Всего:"}, {"A19", "4"}, {"M10", ""}, {"J10", ""},
    });
    EXPECT_EQ(messages, QStringList{"Диапазон факт.дат 1 01.01.2024 31.03.2024"});
}

// A bill is listed once for each of its deals dated in the month: the IDN deal by D4 and the IDN1
// deal by D5. A-3 was bought on 05.03 and sold on 12.03, so it appears in two sections and counts
// twice: 1700 bought + 2000 redeemed + 700 sold = 4400. A-2 was bought in January, so only its
// redemption is shown.
TEST_F(Appendices, MovementsOfTheMonthByDealKind)
{
    const QJsonObject cells = build(3, "15.03.2024", true);
    expectCells(cells, {
        {"A4", "Отчет о движении векселей (покупка/выпуск/погашение) в марте 2024 г."},
        {"A9", "ПОКУПКА"},
        {"C10", "A-1"}, {"I10", "2024-03-15T00:00:00"}, {"C11", "A-3"}, {"I11", "2024-03-05T00:00:00"},
        {"M10", "+ покупка"}, {"B12", "Итого:"}, {"B13", "Всего покупка:"}, {"A13", "2"},
        {"A14", "ПОГАШЕНИЕ"}, {"C15", "A-2"}, {"I15", "2024-03-15T00:00:00"}, {"M15", "- погашение"},
        {"B17", "Всего погашение:"},
        {"A18", "ПРОДАЖА"}, {"C19", "A-3"}, {"I19", "2024-03-12T00:00:00"}, {"B21", "Всего продажа:"},
        {"B22", "Всего:"}, {"A22", "4"}, {"D22", "4400"}, {"H22", "440"},
    });
    EXPECT_EQ(messages, QStringList{"Диапазон факт.дат в марте 01.03.2024 31.03.2024"});
    EXPECT_TRUE(sheet_["merges"].toArray().contains(QJsonValue("A9:I9")));
    EXPECT_EQ(cells["I12"].toObject()["fill"].toString(), fillOf(35));
    EXPECT_EQ(cells["I22"].toObject()["border"].toArray()[1].toString(), "thin");
}

// Redemptions with D5 from 1 January to the report date are listed; A-3 left by sale and is not.
// The quarter lines add interest to the nominal: 2000 + 200 = 2200 in the first, 1500 + 150 = 1650
// in the second and 800 + 80 = 880 in the fourth. The third has no bill but still prints 0. In J10
// the unused NP2 and NP3 pairs leave no gap between 102 and 105.
TEST_F(Appendices, RedeemedSinceTheStartOfTheYear)
{
    const QJsonObject cells = build(5, "15.11.2024", false);
    expectCells(cells, {
        {"A4", "Отчет о погашенных векселях с начала года по состоянию на 15.11.2024 г."},
        {"A9", "ПОГАШЕНИЕ"},
        {"C10", "A-2"}, {"I10", "12 01.03.2024"}, {"J10", "101 14.03.2024 102 15.03.2024 105 16.03.2024"},
        {"B11", "Итого:"}, {"C12", "B-4"}, {"I12", ""}, {"C13", "B-5"}, {"I13", ""}, {"B14", "Итого:"},
        {"B15", "Всего погашение:"}, {"B16", "Всего:"}, {"A16", "3"}, {"D16", "4300"}, {"H16", "430"},
        {"K10", ""},
        {"A19", "Справочно "},
        {"A20", "в I квартале"}, {"B20", "2200"}, {"C20", "рублей, включая %"},
        {"A21", "в II квартале"}, {"B21", "1650"}, {"B22", "0"}, {"A23", "в IV квартале"}, {"B23", "880"},
        {"A25", "Ответственный исполнитель __________________ Петрова А.А."},
    });
    // An ambiguous code and an unknown one get the same message and an empty deal text, but their
    // bills stay in the list and in the totals. These messages come before the one about the
    // period.
    EXPECT_EQ(messages, (QStringList{"Не найдена сделка погашения КОД 8", "Не найдена сделка погашения КОД 9",
                                     "Период 01.01.2024 - 15.11.2024"}));
    EXPECT_TRUE(cells["A19"].toObject()["bold"].toBool());
    EXPECT_EQ(cells["J11"].toObject()["fill"].toString(), fillOf(35));
}

// No bill had been taken on by this date. The total moves up to row 7, where the first bill would
// stand, with zeros instead of blanks, and the signature line keeps its distance of three rows
// below it.
TEST_F(Appendices, EmptySelectionGivesTheGrandTotalAlone)
{
    const QJsonObject cells = build(1, "01.01.2000");
    expectCells(cells, {{"A7", "0"}, {"B7", "Всего:"}, {"D7", "0"}, {"E7", "0"}, {"A8", ""},
                        {"A10", "Ответственный исполнитель __________________ Петрова А.А."}});
}

TEST_F(Appendices, MissingTemplateOrDamagedRegisterWritesNothing)
{
    const QString work = home.file("qel/db/vek_f0.dbf");
    const QString book = home.file("qel/pr2.xlsx");
    securities::AppendixRun run;
    run.appendix = 2;
    run.reportDate = d("15.03.2024");
    run.dbPath = db;
    run.localFolder = home.file("qel");
    // Captures run by reference, so changing run.appendix between calls is enough to aim the next
    // attempt at another template. It returns the text of the error, which lets each step compare
    // the refusal itself.
    const auto failure = [&] {
        const auto noMessages = [](const QString&) {};
        return testsupport::messageOf<platform::MessageError>([&] { securities::buildAppendix(run, noMessages); });
    };

    ASSERT_TRUE(QFile::remove(QDir(db).filePath("vks/pr2.xlsx")));
    EXPECT_EQ(failure(), "Не найден шаблон " + QDir::toNativeSeparators(QDir(db).filePath("vks/pr2.xlsx")));
    // A refused run must leave neither the work copy nor a workbook behind, since a leftover could
    // be taken for a finished result.
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(book));

    run.appendix = 3;
    ASSERT_TRUE(QFile::remove(QDir(db).filePath("vks/vek_f0.dbf")));
    EXPECT_EQ(failure(), "Не найден шаблон " + QDir::toNativeSeparators(QDir(db).filePath("vks/vek_f0.dbf")));
    EXPECT_FALSE(QFileInfo::exists(work));

    // Puts the template back so that the next run gets past that check and fails on the damaged
    // data instead.
    tables::createTable(QDir(db).filePath("vks"), "vek_f0", tables::billWorkCopy);
    {
        // A nominal that is not a number in the fourth bill.
        const dbf::Scan scan(db, "vek_f");
        const dbf::Layout& l = scan.layout();
        // Byte position of S1 in the fourth record: the header, then three whole records, then the
        // offset of the field inside its record. Taking these from the scanned layout keeps the
        // test valid when the table's columns change.
        const qint64 at = l.headerSize() + 3 * l.recordSize() + l.field(l.indexOf(u"S1")).offset;
        QFile f(QDir(db).filePath("vek_f.dbf"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        // Twenty characters, padded on the left as a right-aligned number, with a letter among the
        // digits. The end of this block closes the file and flushes the bytes before the build
        // reads the table.
        f.write("           12x4.0000");
    }
    run.appendix = 1;
    const QString damaged = failure();
    EXPECT_TRUE(damaged.contains("vek_f.dbf") && damaged.contains("4")) << damaged;
    EXPECT_FALSE(QFileInfo::exists(home.file("qel/pr1.xlsx")));
}

// Opens the dialog three times from the same window. The handler passed to expectModal acts as the
// user and runs during Button6Click, so it has to be registered before each press.
TEST_F(Appendices, ReportDialogChoosesTheAppendixAndKeepsItsChoices)
{
    Tw_f_v& w = open(3);
    Tw_f_o& o = *ws.w_f_o;
    dialogs.expectModal("w_f_o", [](ui::Window& dialog) {
        auto& f = static_cast<Tw_f_o&>(dialog);
        EXPECT_EQ(f.rg1->itemIndex(), 0);   // the first item when none was chosen
        EXPECT_TRUE(f.dtp2->isVisible());
        EXPECT_FALSE(f.dtp1->isVisible());
        f.rg1->setItemIndex(3);
        EXPECT_TRUE(f.Panel2->isVisible());
        f.rg1->setItemIndex(1);
        EXPECT_FALSE(f.Panel2->isVisible());
        f.dtp2->setDate(d("15.03.2024"));
        f.Button3Click();
        f.Button1Click();
    });
    w.Button6Click();
    EXPECT_EQ(dialogs.shown().first(), "\n");
    // Item index 1 produced pr2.xlsx, so the appendix number is the item index plus one.
    EXPECT_EQ(shownWorkbooks, QStringList{home.file("qel/pr2.xlsx")});

    // Clearing the shown texts lets the later comparison cover the second opening alone.
    dialogs.clearShown();
    dialogs.expectModal("w_f_o", [](ui::Window& dialog) {
        auto& f = static_cast<Tw_f_o&>(dialog);
        EXPECT_EQ(f.rg1->itemIndex(), 1);
        EXPECT_EQ(f.dtp2->date(), d("15.03.2024"));
        f.rg1->setItemIndex(0);
        f.Button3Click();
        f.rg1->setItemIndex(5);   // the initial load: the date stays as it was, nothing is built
        EXPECT_TRUE(f.dtp2->isVisible());
        f.Button3Click();
        f.Button1Click();
    });
    w.Button6Click();
    // The text states the selection of appendix 1: taken off after the date or not at all, and
    // taken on no later than the date. It is the only text shown in this opening, although
    // Button3Click ran twice.
    EXPECT_EQ(dialogs.shown(), QStringList{"СНЯТИЕ С УЧЕТА больше даты \"ПО\" или НЕ УКАЗАНО\n"
                                           "и ПРИЕМ НА УЧЕТ меньше/равно даты \"ПО\" "});
    EXPECT_EQ(shownWorkbooks.size(), 1);

    // Leaving through Button2Click builds nothing, so the workbook count stays at one, and the
    // item chosen in the previous opening is still selected afterwards.
    dialogs.expectModal("w_f_o", [](ui::Window& dialog) { static_cast<Tw_f_o&>(dialog).Button2Click(); });
    w.Button6Click();
    EXPECT_EQ(shownWorkbooks.size(), 1);
    EXPECT_EQ(o.rg1->itemIndex(), 5);
}

} // namespace
