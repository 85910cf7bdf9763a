// The ВИРС request file: fields of a line into a new request (amount without dots, article, counterparty codes,
// kind "42"), a file with the header only, a bad amount that refuses the whole file, and one file loaded by two
// copies at once.
#include "preparation_fixture.h"

#include "platform/text/codepage.h"
#include "requests/virs_import.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives importVirsFile against a real file and the docz table in a temporary set-up, then checks
// three results together: the returned count, the dialogs shown and what is left on disk. The
// fixture writes virs.csv as a header plus generated lines, the import turns those lines into docz
// records, and the tests reopen the table to read them back. A loaded file is gone afterwards, so
// a test that imports again has to write it again. A refused or failed import must leave the file
// in place and docz without new requests.
const char* const kHeader = "Номер;Позиция;Вид;Основание;Сумма;Валюта;Статья;Наименование;Получатель;ИНН;КПП;Индекс;"
                            "Заказчик;ЦФО;x;ВД;x;Проект;x;Договор;x;Контрагент";

struct Virs : preptest::PrepFolder, ::testing::Test {
    testsupport::TestDialogs dialogs;
    ui::WorkingState st;
    QString file = QDir(db).filePath(QStringLiteral("virs.csv"));

    Virs()
    {
        setMode(st, {});
        // This text is expected in front of the basis for kind "42": "Оплата счета 5" becomes "ИНВ
        // Оплата счета 5", while kind "05" leaves it as it was.
        st.extra_values = QStringLiteral("ИНВ");
    }

    // Replaces the previous contents and ends the last line with eol too. A failed ASSERT_TRUE
    // leaves just this helper, so the calling test still runs on.
    void write(const QStringList& lines, const char* eol = "\r\n") const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::encode(lines.join(QString::fromLatin1(eol)) + QString::fromLatin1(eol)));
    }
    // Builds 22 fields in the order of kHeader: the amount is field 5, viddt field 16 and the
    // counterparty code field 22. Adding or dropping a semicolon shifts the fields after it.
    static QString line(const QString& amount, const QString& code, const char* viddt = "05")
    {
        return QStringLiteral("1234;2;1;Оплата счета 5;") + amount +
               QStringLiteral(";rur;2101010000;Материалы;ООО Ромашка;7707083893;770701001;P-1;Заказчик;1302;x;") +
               QString::fromLatin1(viddt) + QStringLiteral(";x;0102000000;x;Д-77;x;") + code;
    }
    // Records flagged as deleted do not count, so requests that were appended and then taken out
    // again give 0.
    int requests() const
    {
        int n = 0;
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        for (t.first(); !t.eof(); t.next())
            n += t.isDeleted() ? 0 : 1;
        return n;
    }
};

TEST_F(Virs, LinesBecomeNewRequests)
{
    struct Case {
        const char* what;
        QString amount, code;
        const char* viddt;
        double sumz;
        QString zarb;
        bool reported;
        QString osn;
    };
    // The codes show the length rule: 20 characters stay whole; 22 beginning with 000 get "~" for
    // the zeros and fit in 20; 21 without those zeros keep their last 19 and bring up the message.
    const Case cases[] = {
        {"dots between thousands", "1.234.567,89", "K12", "05", 1234567.89, "K12", false, "Оплата счета 5"},
        {"20 characters", "10", "12345678901234567890", "05", 10, "12345678901234567890", false, "Оплата счета 5"},
        {"22 beginning 000", "10", "0001234567890123456789", "05", 10, "~1234567890123456789", false, "Оплата счета 5"},
        {"21 characters", "10", "123456789012345678901", "05", 10, "3456789012345678901", true, "Оплата счета 5"},
        {"kind 42", "10", "K1", "42", 10, "K1", false, "ИНВ Оплата счета 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the code message of the 21-character case would still be listed when the
        // next case expects none.
        dialogs.clearShown();
        write({QString::fromUtf8(kHeader), line(c.amount, c.code, c.viddt)}, c.reported ? "\n" : "\r\n");
        EXPECT_EQ(requests::importVirsFile(st, dialogs, file), 1);
        EXPECT_EQ(dialogs.lastShown(), "Загружено заявок 1");
        EXPECT_EQ(dialogs.shown().contains(requests::kVirsCodeMessage), c.reported);
        EXPECT_FALSE(QFile::exists(file));
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        // Requests of earlier cases stay in docz, so the last record is the one just appended.
        t.last();
        EXPECT_DOUBLE_EQ(t.field("SUMZ").asDouble(), c.sumz);
        EXPECT_EQ(t.field("ZARB").asString(), c.zarb);
        EXPECT_EQ(t.field("OSN").asString(), c.osn);
        // The article 2101010000 appears here without its leading 2 and with six zeros added, 15
        // digits in all.
        EXPECT_EQ(t.field("NBAL").asString(), "101010000000000");
        EXPECT_EQ(t.field("VALZ").asString(), "RUR");
        EXPECT_EQ(t.field("KURSZ").asString(), "1");
        EXPECT_EQ(t.field("KURSO").asString(), "0");
        EXPECT_DOUBLE_EQ(t.field("SEMN").asDouble(), 1234);
        EXPECT_EQ(t.field("SEMP").asInt(), 2);
        EXPECT_EQ(t.field("NOMDOG").asString(), "Д-77");
        EXPECT_EQ(t.field("ZFO").asString(), "1302");
        EXPECT_EQ(t.field("FIOZ").asString(), "");
        EXPECT_EQ(t.field("KVIT").asString(), "");
        EXPECT_EQ(t.field("OPL").asString(), "5");
        EXPECT_EQ(t.field("D1").asDate(), QDate(2024, 3, 15));
    }
}

TEST_F(Virs, HeaderOnly)
{
    write({QString::fromUtf8(kHeader)});
    // An empty load returns 0 and uses up the file, unlike a refusal, which returns nullopt and
    // keeps it.
    EXPECT_EQ(requests::importVirsFile(st, dialogs, file), 0);
    EXPECT_EQ(dialogs.lastShown(), "Загружено заявок 0");
    EXPECT_FALSE(QFile::exists(file));
}

// A bad amount on line 3: nothing loaded, the file kept for a second try.
TEST_F(Virs, BadAmountRefusesTheFile)
{
    write({QString::fromUtf8(kHeader), line("10", "K1"), line("1O0", "K2"), line("30", "K3")});
    EXPECT_EQ(requests::importVirsFile(st, dialogs, file), std::nullopt);
    EXPECT_EQ(dialogs.lastShown(), "Строка 3, поле 5: '1O0' не является числом. Файл заявок ВИРС не загружен");
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(QFile::exists(file));
}

// A failure after the requests were appended takes them out again and keeps the file.
TEST_F(Virs, FailureTakesTheRequestsOut)
{
    write({QString::fromUtf8(kHeader), line("10", "K1"), line("20", "K2")});
    EXPECT_THROW(requests::importVirsFile(
                     st, dialogs, file,
                     {.organisation = {}, .beforeDelete = [] { throw dbf::Error(QStringLiteral("диск"), QString()); }}),
                 dbf::Error);
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(QFile::exists(file));
}

// Two copies load one file: the one that claimed it loads it, the other finds it gone.
TEST_F(Virs, TwoCopiesOneFile)
{
    write({QString::fromUtf8(kHeader), line("10", "K1"), line("20", "K2")});
    const pid_t pid = fork();
    if (pid == 0) {
        ui::ScriptedDialogs quiet([](const QString&) {});
        // _exit skips the fixture's destructors and the test runner's own ending, which belong to
        // the parent process. Status 0 stands for both requests loaded.
        _exit(requests::importVirsFile(st, quiet, file) == 2 ? 0 : 1);
    }
    const std::optional<int> mine = requests::importVirsFile(st, dialogs, file);
    int status = 0;
    waitpid(pid, &status, 0);
    const bool childLoaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Exactly one side may report a load; which one wins depends on timing.
    EXPECT_NE(childLoaded, mine.has_value());
    // Counted after waitpid, when the child has finished writing; a double load would give 4.
    EXPECT_EQ(requests(), 2);
}

} // namespace
