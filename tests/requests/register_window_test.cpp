// The register of requests from the requests window: platzayv.txt, the two printed layouts, the spreadsheet,
// the taxpayer number refusal and a register stopped by a work table another copy holds.
#include "openpyxl.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "reports_fixture.h"
#include "requests/tw_r.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "tables/work_table.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace reportstest;

namespace {

class RegisterWindow : public ReportsTest {
protected:
    // Four requests, of which three reach an ordinary register: 3/06 already has the "V" mark. The
    // second one is in currency, 250 at 30,1234 making 7530,85 roubles, with a remainder of 100
    // making 3012,34.
    void addRequests()
    {
        add("docz", {{"Z", "1"}, {"N", "1/06"}, {"KVIT", "А"}, {"SUMZ", 1500.5}, {"D1", QDate(2006, 3, 10)},
                     {"KV", 1}, {"NMPOL", "ООО \"Ромашка\""}, {"FIOZ", "Отдел снабжения"}, {"OSN", "Счет 15 от 01.03.2006"},
                     {"SROKZ", "20.03.2006"}, {"NBAL", "10101000000000000"}});
        add("docz", {{"Z", "1"}, {"N", "2/06"}, {"KVIT", "А"}, {"SUMZ", 250.0}, {"KURSZ", "30,1234"},
                     {"D1", QDate(2006, 3, 11)}, {"KV", 1}, {"NMPOL", "АО Берёзка"}, {"FIOZ", "ИТ"}, {"OSN", "Договор 7"},
                     {"SUM0", 100.0}, {"R3", "срочно"}});
        add("docz", {{"Z", "1"}, {"N", "3/06"}, {"KVIT", "А"}, {"SUMZ", 70.0}, {"D1", QDate(2006, 4, 2)}, {"KV", 2},
                     {"PRINT", "V"}, {"NMPOL", "Отмеченный"}});
        add("docz", {{"Z", "1"}, {"N", "4/06"}, {"KVIT", "А"}, {"SUMZ", 99.99}, {"D1", QDate(2006, 4, 3)}, {"KV", 2},
                     {"NMPOL", "ЗАО Клён"}, {"FIOZ", "Бухгалтерия"}});
    }

    // Runs the register with the dialog set up by `setup`, then "Печать".
    void runRegister(const std::function<void(Tw_r&)>& setup = {})
    {
        // The handler has to be in place before the click below, because that click opens the
        // modal dialog and the handler is what operates it.
        dialogs.expectModal("w_r", [setup](ui::Window& w) {
            auto& d = static_cast<Tw_r&>(w);
            if (setup)
                setup(d);
            d.Button1->click();
        });
        window->b1->click();
        dialogs.verifyDone();
    }

    // Switches the central mode on and never off, so in a test that mixes modes the ordinary cases
    // must run first. The dictionaries go into the folder for 2006, the year of the fixture's
    // working date.
    void centralMode(bool luma)
    {
        ws.state.dorn_mode = true;
        ws.state.luma_mode = luma;
        const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2006));
        QDir().mkpath(spr);
        tables::createTable(spr, tables::centresDictionary, tables::responsibilityCentres);
        tables::createTable(spr, tables::projectsDictionary, tables::projects);
        tables::createTable(spr, tables::activityKindsDictionary, tables::activityKinds);
        add(tables::centresDictionary, {{"ZFO", "Ц01"}, {"ZFON", "Центр один"}}, spr);
        add(tables::activityKindsDictionary, {{"VIDDT", 42.0}, {"VIDDTN", "Инвестиции"}}, spr);
    }

    // The "#" in the second post marks a line break: the layouts print "Главный" and "бухгалтер"
    // on separate lines.
    void addSigners()
    {
        tables::createTable(db, "fiorst", tables::registerSigners);
        add("fiorst", {{"N", 1}, {"FIO", "Иванов И.И."}, {"DG", "Директор"}});
        add("fiorst", {{"N", 2}, {"FIO", "Сидоров С.С."}, {"DG", "Главный # бухгалтер"}});
        add("fiorst", {{"N", 3}, {"FIO", "Петров П.П."}, {"DG", "Казначей"}});
        add("fiorst", {{"N", 4}, {"FIO", "Волков В.В."}, {"DG", "Инвестор"}, {"R1", "47"}});
    }
};

// Text taken from the PDF is padded with spaces to keep its columns, so runs of spaces shrink to
// one before phrases are searched. Line breaks stay, which means a searched phrase must lie on one
// printed line.
QString joined(const QStringList& pages)
{
    QString all = pages.join("\f");
    all.replace(QRegularExpression(" +"), " ");
    return all;
}

TEST_F(RegisterWindow, TextFileOfThePreparedRequests)
{
    addRequests();
    open(2);
    runRegister();
    // АО Берёзка precedes ООО "Ромашка" because the default order is by payee, not by number. Rows
    // round the amount to whole roubles but keep kopecks in the remainder. Quarter totals are
    // exact, 7530,85 + 1500,50 = 9031,35, and the closing line is rounded after adding: 9031,35 +
    // 99,99 = 9131,34, printed as 9 131.
    const QByteArray expected = text::encode(QStringLiteral(
        "Номер з.\tДата з.\tСрок з.\tЗаявитель(департамент)\tНаименование получателя\tОснование \tСумма т.р.\tОстаток т.р.\r\n"
        "\t \t \t \t   Платежи 1 КВАРТАЛА\t \t \t \r\n"
        "2/06\t 11.03.2006\t \t ИТ\t АО Берёзка\t Договор 7\t 7\u00A0531\t 3\u00A0012,34\r\n"
        "1/06\t 10.03.2006\t 20.03.2006\t Отдел снабжения\t ООО \"Ромашка\"\t Счет 15 от 01.03.2006\t 1\u00A0501\t 1\u00A0500,50\r\n"
        "\t \t \t \t   Всего по 1 КВАРТАЛУ 2006\t \t 9\u00A0031,35\t 4\u00A0512,84\r\n"
        "\t \t \t \t   Платежи 2 КВАРТАЛА\t \t \t \r\n"
        "4/06\t 03.04.2006\t \t Бухгалтерия\t ЗАО Клён\t \t 100\t 99,99\r\n"
        "\t \t \t \t   Всего по 2 КВАРТАЛУ 2006\t \t 99,99\t 99,99\r\n"
        " \t \t \t \tИТОГО\t9\u00A0131\t4\u00A0613\r\n"));
    EXPECT_EQ(read(db + "/platzayv.txt"), expected);
    // reestr holds just the selected requests, while r1 holds the printed rows: 3 requests, 2
    // quarter headers and 2 quarter totals make 7.
    EXPECT_EQ(dbf::Table::open(local(""), "reestr").recordCount(), 3);
    EXPECT_EQ(dbf::Table::open(local(""), "r1").recordCount(), 7);
    const QString text = joined(previewText("register"));
    for (const char* part : {"Реестр заявок на осуществление платежей по состоянию на", "15.03.2006",
                             "Заявитель платежа (Департамент)", "Платежи 1 КВАРТАЛА", "АО Берёзка", "ИТОГО :",
                             "Руководитель Казначейства"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// With nothing selected the run still completes: the text file and the preview are produced, the
// totals are left blank rather than zero, and r1 is there with no rows.
TEST_F(RegisterWindow, EmptySelectionGivesHeaderAndTotalLine)
{
    open(2);
    runRegister();
    EXPECT_EQ(readText(db + "/platzayv.txt"),
              "Номер з.\tДата з.\tСрок з.\tЗаявитель(департамент)\tНаименование получателя\tОснование \tСумма т.р.\t"
              "Остаток т.р.\r\n \t \t \t \tИТОГО\t\t\r\n");
    EXPECT_EQ(dbf::Table::open(local(""), "r1").recordCount(), 0);
    EXPECT_TRUE(joined(previewText("empty")).contains("ИТОГО :"));
}

// The titles and captions each layout takes by mode, kind, sort and list.
TEST_F(RegisterWindow, LayoutsByModeKindAndSort)
{
    addRequests();
    // kind and sort are positions in the dialog's radio groups, not enumeration values. Phrases in
    // absent guard against the caption of one layout leaking into another.
    struct Case {
        const char* name;
        bool dorn, luma;
        int kind, sort;
        bool roubles;
        QStringList expected;
        QStringList absent;
    };
    // No request here is a forecast one, so the forecast case expects its titles but no "Платежи"
    // header. Sorts 1 and 2 bring in the term column or a combined number and date heading, which
    // is why "Срок оплаты" is absent from the ordinary case.
    const Case cases[] = {
        {"ordinary", false, false, 0, 0, true,
         {"Реестр заявок на осуществление платежей по состоянию на", "Номер заявки", "Дата заявки",
          "Сумма в заявке (т.р.)", "Казначейство"}, {"Номер и дата", "Срок оплаты"}},
        {"forecast", false, false, 1, 1, true,
         {"Прогнозный реестр платежей по состоянию на", "Номер и дата", "Срок оплаты"}, {"Платежи", "Дата заявки"}},
        {"from forecast", false, false, 2, 3, true, {"Заявки из прогнозного реестра по состоянию на"}, {}},
        {"central in thousands", true, false, 0, 2, false,
         {"Реестр заявок на осуществление платежей по состоянию на", "заявке,т.р.", "платежа,т.р.", "Казначейство",
          "Решен по", "ИТОГО :"}, {"Руководитель Казначейства"}},
        {"central in roubles", true, false, 0, 0, true, {"заявке,руб", "платежа,руб"},
         {"Казначейство"}},
        {"engineering subsidiary", true, true, 0, 0, true,
         {"ИТОГО 3 шт. на сумму:", "Исполнитель Петрова А.А.", "Директор", "Иванов И.И.", "Главный", "бухгалтер",
          "Казначей", "Заявки 1 КВАРТАЛА"}, {}},
    };
    // Added once before the loop, since adding them for each case would append the same four
    // people again.
    addSigners();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden so that open() below really shows the window again and it picks up the mode set
        // for this case.
        window->hide();
        if (c.dorn)
            centralMode(c.luma);
        open(2);
        // previewText reads the last preview, so one left from the previous case could satisfy
        // this case's checks if its own run produced none.
        dialogs.clearPreviews();
        if (c.dorn && !c.luma)
            dialogs.clearShown();
        runRegister([&](Tw_r& d) {
            d.rg2->setItemIndex(c.kind);
            d.rg10->setItemIndex(c.sort);
            d.cb2->setChecked(c.roubles);
            // Turns spreadsheet output off. The subsidiary has it on by default, and there would
            // then be no preview to read.
            d.ce->setChecked(false);
        });
        const QString text = joined(previewText(c.name));
        for (const QString& part : c.expected)
            EXPECT_TRUE(text.contains(part)) << part << "\n" << text;
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << part;
    }
}

TEST_F(RegisterWindow, WrongTaxpayerNumberKeepsTheDialogOpen)
{
    centralMode(false);
    addRequests();
    // The one request that carries a taxpayer number, so it alone can match the search below.
    add("docz", {{"Z", "1"}, {"N", "5/06"}, {"KVIT", "А"}, {"SUMZ", 10.0}, {"D1", QDate(2006, 3, 1)}, {"KV", 1},
                 {"INNPOL", "7701234567"}, {"ZFO", "Ц01"}});
    open(2);
    // Both attempts run inside a single handler: the refusal leaves the dialog open, so the number
    // is corrected and the button pressed again in the same dialog.
    dialogs.expectModal("w_r", [this](ui::Window& w) {
        auto& d = static_cast<Tw_r&>(w);
        d.rg2->setItemIndex(3);
        d.ce->setChecked(false);
        // Five digits are too few for a taxpayer number, and the press must end in the refusal
        // message instead of a register.
        d.e2->setText("12345");
        d.Button1->click();
        EXPECT_EQ(dialogs.lastShown(), requests::kRegisterInnRefusal);
        EXPECT_TRUE(d.isVisible());
        // The spaces around the number are deliberate. The printed title shows it without them and
        // 5/06 is found, so the input must be trimmed before it is checked and used.
        d.e2->setText(" 7701234567 ");
        d.cb10->setCurrentIndex(0);
        d.Button1->click();
    });
    window->b1->click();
    dialogs.verifyDone();
    const QString text = joined(previewText("special"));
    EXPECT_TRUE(text.contains("ИНН получателя 7701234567")) << text;
    EXPECT_TRUE(text.contains("5/06"));
    EXPECT_FALSE(text.contains("1/06"));
}

// Another copy's register holds r1: this one stops with the message, that copy's rows stay, and the window
// keeps its list and filter.
TEST_F(RegisterWindow, WorkTableHeldByAnotherCopy)
{
    addRequests();
    open(2);
    // The filter and row count are taken before the run, because the register works through the
    // window's own data and has to put both back even when it stops halfway.
    const QString filter = window->filterText();
    const int rows = window->DataSource1->rowCount();
    // The table stays open in this variable until the test ends, and that is what keeps r1 busy.
    // Closing it earlier would let the register go ahead.
    dbf::Table held = tables::makeWorkTable(tables::workTableFolder(ws.state.local_db_dir), "r1", tables::registerPrint);
    // One foreign row makes an overwrite visible: a register that cleared or refilled r1 would
    // change the count of 1 checked at the end.
    held.append();
    held.field("N").set(QString("чужая"));
    held.post();
    dialogs.expectModal("w_r", [](ui::Window& w) { static_cast<Tw_r&>(w).Button1->click(); })
        .expectError(tables::kWorkTableBusyText);
    window->b1->click();
    dialogs.verifyDone();
    EXPECT_EQ(window->filterText(), filter);
    EXPECT_EQ(window->DataSource1->rowCount(), rows);
    EXPECT_EQ(held.recordCount(), 1);
    EXPECT_TRUE(dialogs.previews().empty());
    // The text file must not appear either, so a refusal over r1 leaves no half-finished output in
    // the shared folder.
    EXPECT_FALSE(QFile::exists(db + "/platzayv.txt"));
}

TEST_F(RegisterWindow, SpreadsheetWithSigners)
{
    centralMode(true);
    addSigners();
    addRequests();
    // The spreadsheet is built on a template from the database folder; an empty workbook is
    // enough, so the captions checked below are written by the program.
    makeTemplate("rstz.xls");
    open(2);
    runRegister([](Tw_r& d) { d.rg10->setItemIndex(1); });   // "в EXCEL" is the subsidiary's default
    EXPECT_TRUE(dialogs.previews().empty());
    QString error;
    const QJsonArray sheets = openpyxlDump(home.file("qel/rstztmp.xlsx"), &error);
    // Stops the test when the file could not be read, as the first sheet is used right after; the
    // reader's error text goes into the failure message.
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    const QJsonObject s = sheets[0].toObject();
    const QJsonObject cells = s["cells"].toObject();
    // A cell missing from the dump yields a null value rather than a failure, so a wrong position
    // shows up as an unequal comparison.
    const auto v = [&](const char* a1) { return cells[a1].toObject()["v"].toVariant(); };
    EXPECT_EQ(v("B2").toString(), "Реестр заявок на осуществление платежей по состоянию на");
    EXPECT_EQ(v("B3").toString(), "15.03.2006");
    EXPECT_EQ(v("B6").toString(), "Номер и дата заявки");
    EXPECT_EQ(v("C6").toString(), "Срок оплаты");
    // Row 7: the quarter header, no running number; row 10: the first request.
    EXPECT_FALSE(cells.contains("A7") && !v("A7").isNull());
    EXPECT_EQ(v("E7").toString(), "  Заявки 1 КВАРТАЛА");
    EXPECT_EQ(v("A10").toInt(), 1);
    EXPECT_EQ(v("B10").toString(), "2/06");
    // Amounts are stored as numbers with a display format, not as text, and keep their kopecks:
    // 250 × 30,1234 = 7530,85.
    EXPECT_DOUBLE_EQ(v("F10").toDouble(), 7530.85);
    EXPECT_EQ(cells["F10"].toObject()["fmt"].toString(), "#,##0.00");
    // The running number counts requests only. Each printed row takes three sheet rows, so the
    // second request starts at 10 + 3 = 13.
    EXPECT_EQ(v("A13").toInt(), 2);
    EXPECT_EQ(v("B13").toString(), "1/06");
    // The number and date share one column, in the first and second rows of the block, while
    // columns such as D and H are merged over all three.
    EXPECT_EQ(v("B14").toString(), "10.03.2006");
    EXPECT_EQ(v("C13").toString(), "20.03.2006");
    EXPECT_DOUBLE_EQ(v("G13").toDouble(), 1500.5);
    const QJsonArray merges = s["merges"].toArray();
    EXPECT_TRUE(merges.contains("D10:D12"));
    EXPECT_TRUE(merges.contains("H10:H12"));
    EXPECT_EQ(cells["A10"].toObject()["border"].toArray()[0].toString(), "thin");
    // 7 printed rows of three sheet rows: the total at 28.
    EXPECT_EQ(v("E28").toString(), "ИТОГО ");
    // The sum of 7530.85, 1500.5 and 99.99 is compared with a tolerance because adding doubles may
    // leave a tiny error.
    EXPECT_NEAR(v("F28").toDouble(), 9131.34, 0.001);
    EXPECT_TRUE(cells["F28"].toObject()["bold"].toBool());
    EXPECT_EQ(v("B30").toString(), "Директор");
    EXPECT_EQ(v("G30").toString(), "Иванов И.И.");
    // A post split in two takes two rows, and the signer's name stands beside the last of them,
    // here row 32.
    EXPECT_EQ(v("B31").toString(), "Главный");
    EXPECT_EQ(v("B32").toString(), "бухгалтер");
    EXPECT_EQ(v("G32").toString(), "Сидоров С.С.");
    EXPECT_EQ(v("B34").toString(), "Казначей");
    EXPECT_EQ(v("B36").toString(), "Исполнитель          Петрова А.А.");
}

} // namespace
