// Exports of paid documents to ВИРС and the accounting system, and the ВИРС refusal notice: which documents each
// mode takes and how it marks them, the lines byte for byte, the copies and what a failed copy keeps.
#include "platform/files/local_folder.h"
#include "platform/text/codepage.h"
#include "reports_fixture.h"
#include "requests/document_exports.h"
#include "requests/report_values.h"
#include "shell/export_mode_dialog.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/radio_group.h"

#include <QDir>
#include <QPushButton>

using namespace reportstest;

// Runs the selection rule and the marking rule over a table of cases, without files or windows.
// The marks add up by system: 1 stands for budgeting, 5 for accounting and 6 for both. An empty
// mark thus becomes 1 or 5, and a document marked for one system becomes 6 once the other has
// taken it. A document whose mark already covers the asking system is skipped when only new ones
// are wanted.
TEST(ExportSelection, ModeAndOldMarkDecideWhatIsWrittenAndTheNewMark)
{
    // rights is passed on as articles0305: it lets article 30101 through to budgeting, while 10101
    // stays out even with it. Accounting takes 10101 without it. Mark 2 keeps a document out for
    // both systems, even when the whole period is asked for.
    struct Case {
        bool accounting, onlyNew;
        const char* nbal;
        std::optional<double> mark;
        bool rights;
        bool takes;
        int newMark;
    };
    const Case cases[] = {
        {false, true, "20101", std::nullopt, false, true, 1},
        {false, true, "20101", 5, false, true, 6}, // sent to accounting before: both now
        {false, true, "20101", 1, false, false, 0},
        {false, true, "20101", 6, false, false, 0},
        {false, false, "20101", 6, false, true, 0}, // "все за период" takes it and marks nothing
        {false, true, "30101", std::nullopt, false, false, 0},
        {false, true, "30101", std::nullopt, true, true, 1},
        {false, true, "10101", std::nullopt, true, false, 0},
        {false, false, "20101", 2, false, false, 0}, // never exported
        {true, true, "10101", std::nullopt, false, true, 5},
        {true, true, "10101", 1, false, true, 6},
        {true, true, "10101", 5, false, false, 0},
        {true, true, "99999", std::nullopt, false, false, 0}, // listed in extra_values
        {true, false, "10101", 2, false, false, 0},
    };
    for (const Case& c : cases) {
        // The trace gives article and system only, and several cases share both, so a failure may
        // need the mark and mode to tell which row it was.
        SCOPED_TRACE(std::string(c.nbal) + (c.accounting ? " accounting" : " budgeting"));
        requests::ExportDocument d;
        d.nbal = c.nbal;
        d.tipp = c.mark;
        requests::ExportOptions o;
        o.accounting = c.accounting;
        o.onlyNew = c.onlyNew;
        o.articles0305 = c.rights;
        o.extraValues = "ИНВ 99999";
        EXPECT_EQ(requests::exportTakes(d, o), c.takes);
        // newMark is compared just for documents taken in the only-new mode; its value in the
        // other rows has no effect.
        if (c.takes && c.onlyNew) {
            EXPECT_EQ(requests::markAfterExport(d.tipp, c.accounting), c.newMark);
        }
    }
}

// Compares one document's complete line in both layouts, so a change in column order, padding or
// number format shows up here. The second half reuses the same document with a few fields altered.
TEST(ExportLine, BothSystemsByteForByte)
{
    requests::ExportDocument d;
    d.id = "17";
    d.zfo = "1402";
    d.nbal = "20101000000000000";
    d.proekt = "0102";
    d.viddt = "42";
    d.semn = 12345;
    // Comes out padded to two digits, as 02.
    d.semp = 2;
    d.zr1 = "01";
    d.nomdog = "Д-1";
    d.nmpol = "ООО Ромашка";
    d.innpol = "7707083893";
    d.kppl = "770701001";
    d.knnomer = "3";
    // The line break turns into one space, and so does "!" together with the letter after it,
    // which is why the expected text reads "Оплата чета". A tab or line break left in a text would
    // split the record.
    d.osn = "Оплата!счета\r\nпо договору";
    d.np = "15";
    d.d3 = QDate(2006, 3, 5);
    d.d4 = QDate(2006, 3, 4);
    // The rouble amount is SUM times KURSO: 1234.5 * 30.5 = 37652.25, written with a decimal
    // comma. KURSO itself already arrives with a comma.
    d.sum = 1234.5;
    d.kurso = "30,5";
    d.val = "USD";
    // The sign is dropped and two decimals are written: -1234.5 becomes 1234,50.
    d.sumz = -1234.5;
    d.tpopl = "Ч";
    d.valz = "USD";
    d.tbud = 1;
    d.ground = "Счет 5\r\nот 01.03";
    // The tilde is removed and the 19 digits are filled with zeros to 22.
    d.zarb = "~1234567890123456789";
    d.accpl = "40702810000000000123";
    d.kbk = "SVV";
    d.okato = "45";
    d.kppp = "770101001";
    // The accounting line puts the customer in brackets before the payment's purpose, without the
    // eight leading digits.
    d.fioz = "00123456Отдел снабжения";
    requests::ExportOptions o;
    EXPECT_EQ(requests::exportLine(d, o),
              "17\t1402\t020101000000000000\t0102\t42\t12345\t02\t01\tД-1\tООО Ромашка\t7707083893\t770701001\t3\t"
              "Оплата чета по договору\t15\t05.03.2006\t37652,25\t1234,5\tUSD\t1234,50\tUSD\t1\t1\tЧ\t04.03.2006\t"
              "Счет 5 от 01.03\t0\t0001234567890123456789");
    // Both switches are set together, so the expected line does not show which of them causes a
    // given difference, such as 1402 becoming 4402 or 42 becoming 1040.
    o.accounting = true;
    o.luma = true;
    // With this kind of payment the amount column takes SUM0, 100,00, in place of SUMZ.
    d.tpopl = "Ф";
    d.sum0 = 100;
    EXPECT_EQ(requests::exportLine(d, o),
              "17\t4402\t020101000000000000\t0102\t1040\t12345\t02\t01\tД-1\tООО Ромашка\t7707083893\t770701001\t3\t"
              "(Отдел снабжения)Оплата чета по договору\t15\t05.03.2006\t37652,25\t1234,5\tUSD\t100,00\tUSD\t1\t1\tФ\t"
              "04.03.2006\tСчет 5 от 01.03\t0\t0001234567890123456789\t40702810000000000123\t0\t\t\t770101001");
    // 27 tabs make 28 columns, the same as in the budgeting line above; accounting appends five
    // more, hence 32 tabs. Header and line have to change together.
    EXPECT_EQ(requests::exportHeader(false).count('\t'), 27);
    EXPECT_EQ(requests::exportHeader(true).count('\t'), 32);
}

namespace {

// Gives the export tests three paid documents in March 2006: article 20101 unmarked, article 20101
// already marked 5, and article 10101 unmarked. Budgeting can take the first two and accounting
// the first and third, so the marks show which system ran. Tests press the window's buttons and
// then read the marks and the files in the two exchange folders.
class Exports : public ReportsTest {
protected:
    Exports()
    {
        ws.create(ws.wnd_esim);
        ws.state.exchange_dir = home.file("fin");
        ws.state.accounting_dir = home.file("buh");
        QDir().mkpath(ws.state.exchange_dir);
        QDir().mkpath(ws.state.accounting_dir);
        tables::createTable(db, "doc0603", tables::paydocRecord);
        const auto payment = [this](const char* id, const char* nbal, QVariant mark) {
            add("doc0603", {{"Z", "1"},
                            {"KVIT", "S"},
                            {"ID", id},
                            {"N", QString("%1/06").arg(id)},
                            {"NP", id},
                            {"NBAL", nbal},
                            {"KV", 1},
                            {"D3", QDate(2006, 3, 5)},
                            {"D4", QDate(2006, 3, 4)},
                            {"SUM", 100.0},
                            {"KURSO", "1"},
                            {"VAL", "RUR"},
                            {"SUMZ", 100.0},
                            {"VALZ", "RUR"},
                            {"TIPP", mark}});
        };
        payment("1", "20101000000000000", QVariant());
        payment("2", "20101000000000000", 5);
        payment("3", "10101000000000000", QVariant());
        open(4);
        window->Button2->click();
    }

    // Presses an export button and answers its mode dialog: 0 takes new documents only, 1 the
    // whole period, which also brings a question to confirm. The answers are set up before the
    // click because the dialogs open while click() is still running.
    void run(QPushButton* button, int mode)
    {
        dialogs.expectModal("wnd_esim", [mode](ui::Window& w) {
            // The cast is unchecked: it relies on the form named wnd_esim being a Twnd_esim.
            auto& e = static_cast<Twnd_esim&>(w);
            e.rg1->setItemIndex(mode);
            e.Button1Click();
        });
        if (mode == 1)
            dialogs.expectAsk(QString::fromUtf16(shell::kExportAllQuestion), ui::Answer::Yes);
        button->click();
        dialogs.verifyDone();
    }

    QStringList marks()
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(db, "doc0603");
        for (t.first(); !t.eof(); t.next())
            out << t.field("TIPP").asString();
        return out;
    }

    // Moves the window's data source to the first row with this number, since the buttons act on
    // the current request. If there is none, ADD_FAILURE records the failure but the test goes on
    // with whatever row was current.
    void selectRequest(const QString& number)
    {
        ui::DataSource& source = *window->DataSource1;
        for (int row = 0; row < source.rowCount(); ++row)
            if (source.value(row, source.fieldIndex("N")).toString().trimmed() == number) {
                source.moveTo(row);
                return;
            }
        ADD_FAILURE() << "request " << number.toStdString() << " is not listed";
    }

    static QStringList files(const QString& folder, const char* pattern)
    {
        return QDir(folder).entryList({QString::fromLatin1(pattern)}, QDir::Files);
    }
};

TEST_F(Exports, OnlyNewWritesCopiesAndMarksOnceThenNothingMore)
{
    dialogs.clearShown();
    run(window->Button23, 0);
    // Empty becomes 1 and 5 becomes 6; the third document's article is not for budgeting, so its
    // mark stays empty.
    EXPECT_EQ(marks(), QStringList({"1", "6", ""}));
    const QStringList sent = files(ws.state.exchange_dir, "expsim_r_060301-060315_*.txt");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(files(ws.state.exchange_dir + "/arh", "sim_r_060301-060315_*.txt").size(), 1);
    EXPECT_FALSE(QFile::exists(ws.state.exp_file)); // both copies made: the local file goes
    const QStringList lines = readText(ws.state.exchange_dir + "/" + sent.front()).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // header, two documents, the end of the last line
    EXPECT_TRUE(lines[1].startsWith("1\t"));
    EXPECT_TRUE(lines[2].startsWith("2\t"));
    EXPECT_EQ(dialogs.shown().first(), "Завершена выгрузка заявок  для системы Бюджетирования. Количество 2\r\n"
                                       "Создан файл документов\r\nСоздан файл архива документов\r\n");

    run(window->Button19, 0); // accounting: every article, marks 5 or 6
    // Accounting adds its share to the first document, 1 to 6, and gives the third 5. The second
    // was at 6 already and is not written again, so the next run finds nothing.
    EXPECT_EQ(marks(), QStringList({"6", "6", "5"}));
    dialogs.clearShown();
    run(window->Button19, 0);
    EXPECT_TRUE(dialogs.shown().first().contains("Количество 0"));
}

TEST_F(Exports, AllOfThePeriodKeepsTheMarks)
{
    run(window->Button23, 1);
    EXPECT_EQ(marks(), QStringList({"", "5", ""}));
    // The whole-period mode names its files doc_r_ in both folders, where the only-new mode uses
    // expsim_r_ and sim_r_.
    EXPECT_EQ(files(ws.state.exchange_dir, "doc_r_*.txt").size(), 1);
    EXPECT_EQ(files(ws.state.exchange_dir + "/arh", "doc_r_*.txt").size(), 1);
}

TEST_F(Exports, AFailedCopyKeepsTheLocalFile)
{
    // The accounting folder is a file: neither copy can be made.
    QDir(ws.state.accounting_dir).removeRecursively();
    // A file under the folder's name keeps anything from being created below that path, for the
    // exchange copy and the archive copy alike.
    QFile blocker(ws.state.accounting_dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs.clearShown();
    run(window->Button19, 0);
    EXPECT_TRUE(QFile::exists(ws.state.exp_file));
    EXPECT_EQ(dialogs.lastShown(), "Копия файла сохранена в " + ws.state.exp_file);
    EXPECT_TRUE(dialogs.shown().first().contains("ОШИБКА создания файла для вн.системы"));
    // The second document had its 5 from the fixture; this run changes the first and third.
    EXPECT_EQ(marks(), QStringList({"5", "5", "5"})); // the file holds them: they were exported
}

TEST_F(Exports, AFailedWriteMarksNothing)
{
    // Works on a copy of the state, so the window's own state keeps its local folder.
    ui::WorkingState st = ws.state;
    st.local_db_dir = home.file("local"); // a file: the export cannot be written there
    QFile blocker(st.local_db_dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dbf::Table docs = dbf::Table::open(db, "doc0603");
    EXPECT_THROW(requests::exportDocuments(st, dialogs, docs, {}, QDate(2006, 3, 1), QDate(2006, 3, 15)),
                 requests::ReportError);
    // The marks equal those of the fixture, so no document is marked ahead of a successful write.
    EXPECT_EQ(marks(), QStringList({"", "5", ""}));
}

TEST_F(Exports, RefusalNoticeThenTheNewRequestGoesWithoutACopy)
{
    window->hide();
    // The empty KVIT makes 5/06 a new request, while "А" makes 6/06 a prepared one. The two SEMN
    // values differ so that their notices can be told apart by file name.
    add("docz", {{"Z", "1"}, {"N", "5/06"}, {"SEMN", 12345.0}, {"SEMP", 2}, {"SUMZ", 10.0}});
    add("docz", {{"Z", "1"}, {"N", "6/06"}, {"KVIT", "А"}, {"SEMN", 777.0}, {"SEMP", 1}, {"SUMZ", 10.0}});
    open(0, 0);
    selectRequest("5/06");
    dialogs.expectAsk("Отказать в платеже по заявке ВИРС 12345 ? Заявка будет удалена", ui::Answer::Yes);
    window->Button24->click();
    dialogs.verifyDone();
    // The name starts with SEMN filled to 12 digits, 12345 giving 000000012345, and its extension
    // matches the request's SEMP of 2.
    const QStringList notices = files(ws.state.exchange_dir, "000000012345_*.2");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(read(ws.state.exchange_dir + "/" + notices.front()), text::encode(u"ОТКАЗ В ПЛАТЕЖЕ") + "\r\n");
    // The archive listing equals the first one, so the copy bears the same file name.
    EXPECT_EQ(files(ws.state.exchange_dir + "/arh", "000000012345_*.2"), notices);
    dbf::Table docz = dbf::Table::open(db, "docz"), docdel = dbf::Table::open(db, "docdel");
    EXPECT_EQ(docz.recordCount(), 1);
    // The refused request leaves docz without being entered in docdel; the one record left in docz
    // is 6/06.
    EXPECT_EQ(docdel.recordCount(), 0);

    // A prepared request is not refused: ВИРС hears nothing, the request stays.
    selectRequest("6/06");
    window->Button24->click();
    EXPECT_EQ(dialogs.lastShown(), requests::kRefusalNotNew);
    EXPECT_EQ(files(ws.state.exchange_dir, "000000000777_*").size(), 0);
    EXPECT_EQ(dbf::Table::open(db, "docz").recordCount(), 1);
}

} // namespace
