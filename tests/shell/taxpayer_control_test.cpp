// Taxpayers on control: the check asks once per number and logs only a confirmation; the list is loaded from
// the workbook from row 3 on, and a workbook that cannot be read, or a list held elsewhere, leaves the old list.
#include "shell/taxpayer_control.h"
#include "shell/tw_finn.h"

#include "pick_fixture.h"
#include "platform/sheet/workbook.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "platform/text/dates.h"

#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Puts a three-record finn table into a test database and drives checkTaxpayerControl and the
// Tw_finn window against it. A confirmed check adds a record to today's operation log.
// Button1Click reads inn.xlsx, replaces finn and passes the path to showWorkbook, which the
// fixture diverts into shownWorkbook. The load tests prepare the workbook first, then show the
// window and click, and compare the list before and after.
struct TaxpayerControl : ::testing::Test {
    TaxpayerControl()
    {
        b.ws.state.user_fio = "Петрова А.А.";
        tables::createTable(b.db, "finn", tables::taxpayersOnControl);
        tables::createTable(b.db, "finn0", tables::taxpayersOnControl);
        addControlled("7701234567", "ООО \"Рога\"", "по письму 12");
        // The same number a second time: the question is expected to quote the name and note of
        // the first record, and to come only once.
        addControlled("7701234567", "ООО \"Копыта\"", "второй раз");
        addControlled("12'3", "ИП Кавычкин", "");
    }
    void addControlled(const char* inn, const char* name, const char* note)
    {
        // The table is a local, so it is released on return. One left open would make Button1Click
        // refuse to replace the list.
        dbf::Table t = dbf::Table::open(b.db, "finn");
        t.append();
        t.field("INN").set(inn);
        t.field("NM").set(name);
        t.field("R1").set(note);
        t.post();
    }
    QStringList list(const char* field = "INN")
    {
        QStringList out;
        dbf::Table t = dbf::Table::open(b.db, "finn");
        for (t.first(); !t.eof(); t.next())
            out << t.field(field).asString();
        return out;
    }
    qint64 logged()
    {
        const QString name = tables::operationLogName(QDate::currentDate());
        // A log table that does not exist yet counts as zero records, which is the expected state
        // until a first confirmation.
        return dbf::Table::exists(b.db, name) ? dbf::Table::open(b.db, name).recordCount() : 0;
    }
    QString workbook(const char* name = "inn.xlsx")
    {
        QDir().mkpath(b.db + "/inn");
        return b.db + "/inn/" + name;
    }
    void writeWorkbook(std::initializer_list<std::array<const char*, 3>> rows)
    {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        s.set(1, 1, "Список контрагентов на контроле");
        s.set(2, 1, "Контрагент");
        s.set(2, 2, "ИНН");
        // Rows 1 and 2 hold the title and the headings, so the first entry of the argument lands
        // in row 3, where loading starts.
        int row = 3;
        for (const auto& r : rows) {
            // An empty string leaves its cell unset, so a row without a number has no cell in
            // column 2.
            for (int c = 0; c < 3; ++c)
                if (*r[c])
                    s.set(row, c + 1, r[c]);
            ++row;
        }
        book.save(workbook());
    }
    Tw_finn& window()
    {
        // The window is created once, on first use. Tests may use w directly only after they have
        // called window(), since it is null until then.
        if (!w) {
            b.ws.create(w);
            w->showWorkbook = [this](const QString& path) { shownWorkbook = path; };
        }
        return *w;
    }

    picktest::PickBench b;
    Tw_finn* w = nullptr;
    QString shownWorkbook;
};

TEST_F(TaxpayerControl, CheckAsksOnceAndLogsOnlyAConfirmation)
{
    struct Case {
        const char* inn;
        std::optional<ui::Answer> answer;   // none: not on the list, nothing asked
        const char* question;
        bool result;
        qint64 logRecords;
    };
    // The cases share one log, so logRecords is a running total: 0 for the unlisted number, 1
    // after the Yes, and still 1 after both refusals.
    const Case cases[] = {
        {"7707083893", std::nullopt, "", true, 0},
        {"7701234567", ui::Answer::Yes, "Контрагент с ИНН 7701234567 ООО \"Рога\" по письму 12 на контроле. Оплачиваем?",
         true, 1},
        {"7701234567", ui::Answer::No, "Контрагент с ИНН 7701234567 ООО \"Рога\" по письму 12 на контроле. Оплачиваем?",
         false, 1},
        // A quote in the number is only a character of it.
        {"12'3", ui::Answer::No, "Контрагент с ИНН 12'3 ИП Кавычкин  на контроле. Оплачиваем?", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inn);
        if (c.answer)
            b.dialogs.expectAsk(c.question, *c.answer);
        EXPECT_EQ(shell::checkTaxpayerControl(b.ws.state, b.dialogs, c.inn), c.result);
        // Checks after each case that the question registered above was really asked, so a listed
        // number that passes silently fails here.
        b.dialogs.verifyDone();
        EXPECT_EQ(logged(), c.logRecords);
    }
    dbf::Table log = dbf::Table::open(b.db, tables::operationLogName(QDate::currentDate()));
    // Just one record was written by the cases, so the first one is the confirmation; its text
    // joins the number and the user's name.
    log.first();
    EXPECT_EQ(log.field("op").asString(), "инн");
    EXPECT_EQ(log.field("kom").asString(), "инн 7701234567  Петрова А.А.");
}

TEST_F(TaxpayerControl, LoadReplacesTheListFromRowThree)
{
    // The third row has no number and ends the reading, so "5000000000" in the fourth is not
    // loaded and the count is 2, not 3.
    writeWorkbook({{"АО \"Новый\"", "5001234567", "проверять"}, {"ООО \"Второй\"", "5007654321", ""},
                   {"без номера", "", "дальше не читается"}, {"ООО \"Третий\"", "5000000000", ""}});
    window().show();
    w->Button1Click();
    EXPECT_EQ(b.dialogs.lastShown(), "загружено инн 2");
    EXPECT_EQ(list(), (QStringList{"5001234567", "5007654321"}));
    EXPECT_EQ(list("NM"), (QStringList{"АО \"Новый\"", "ООО \"Второй\""}));
    EXPECT_EQ(list("R2").first(), text::formatDate(QDate::currentDate()));
    EXPECT_EQ(shownWorkbook, workbook());
    EXPECT_EQ(w->Tfinn->rowCount(), 2);   // the window shows the new list
    w->hide();
}

// The old list stays unless a workbook was read; a readable one without rows empties it.
TEST_F(TaxpayerControl, LoadKeepsTheListUnlessTheWorkbookWasRead)
{
    const QStringList before = list();
    window().show();
    w->Button1Click();   // no workbook at all
    EXPECT_TRUE(b.dialogs.lastShown().endsWith("Список ИНН на контроле не изменен")) << b.dialogs.lastShown();
    EXPECT_EQ(list(), before);

    {
        // The block closes the file before the click, so the bytes are on disk. They begin like
        // the ZIP container of an xlsx but hold no workbook.
        QFile damaged(workbook());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("PK\x03\x04 not a workbook");
    }
    w->Button1Click();
    EXPECT_TRUE(b.dialogs.lastShown().endsWith("Список ИНН на контроле не изменен")) << b.dialogs.lastShown();
    EXPECT_EQ(list(), before);
    EXPECT_TRUE(shownWorkbook.isEmpty());

    // Row 3 has a name but no number, so the workbook is readable with nothing to load: the count
    // is 0 and the old list goes.
    writeWorkbook({{"без номера", "", ""}});
    w->Button1Click();
    EXPECT_EQ(b.dialogs.lastShown(), "загружено инн 0");
    EXPECT_TRUE(list().isEmpty());
    w->hide();
}

TEST_F(TaxpayerControl, ListHeldByAnotherCopyIsNotReplaced)
{
    writeWorkbook({{"АО \"Новый\"", "5001234567", ""}});
    const QStringList before = list();
    window().show();
    // Stays open until the test ends. The later list() call can still open the table for reading,
    // while replacing its file is refused.
    dbf::Table other = dbf::Table::open(b.db, "finn");   // another copy's check has it open
    w->Button1Click();
    EXPECT_EQ(b.dialogs.lastShown(), "Ошибка удаления предыдущего справочника " + b.db + "/finn.dbf");
    EXPECT_EQ(list(), before);
    w->hide();
}

TEST_F(TaxpayerControl, MissingListIsMadeFromItsTemplate)
{
    QFile::remove(b.db + "/finn.dbf");
    window().show();
    // The fixture puts no records into finn0, and the list that appears after finn.dbf was removed
    // is empty as well.
    EXPECT_EQ(w->Tfinn->rowCount(), 0);
    EXPECT_EQ(w->Label1->text(), "   " + b.db + "/inn/INN.XLS, нач. с 3 строки");
    w->Button2Click();
    EXPECT_FALSE(w->isVisible());
}

} // namespace
