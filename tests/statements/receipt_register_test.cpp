// The register of receipts: reading it (what is cleaned, what is refused naming the line) and the three rules that
// match an entry with a statement line.
#include "support/gui_support.h"
#include "platform/files/error.h"
#include "platform/text/codepage.h"
#include "statements/receipt_register.h"

#include <gtest/gtest.h>

using statements::RegisterEntry;
using statements::StatementLine;

namespace {

// The parser takes raw bytes in code page 1251, so test text is encoded here; the same text passed
// as UTF-8 is refused.
QByteArray cp1251(const QString& text) { return text::encode(text, text::CodePage::Cp1251); }

// Fills the three fields the matching rules compare, plus DK. KRE stays text with a decimal comma,
// as the matcher has to read the amount itself.
StatementLine registerReceipt(const char* kre, const char* num, const char* osn)
{
    StatementLine l;
    l.DK = QStringLiteral("+");
    l.KRE = QString::fromUtf8(kre);
    l.NUM = QString::fromUtf8(num);
    l.OSN = QString::fromUtf8(osn);
    return l;
}

// Leaves payer, date, amount and line at their defaults. Matching works without them, but
// completeReceipts copies or prints some, so its test sets them by hand.
RegisterEntry entry(double value, const char* number, const char* purpose)
{
    RegisterEntry e;
    e.value = value;
    e.number = QString::fromUtf8(number);
    e.purpose = QString::fromUtf8(purpose);
    return e;
}

} // namespace

TEST(ReceiptRegister, ReadingCleansTheFields)
{
    // In the payer each quote or comma becomes a space and letters go to upper case, which is why
    // two and then four spaces are expected; the outer one is trimmed. In the purpose quotes
    // vanish without a space and case is kept. The row with an empty first field is skipped before
    // its three fields could be refused as too few.
    const QByteArray bytes = cp1251(QStringLiteral(
        "ид\tплательщик\tсумма\tномер\tдата\tназначение\r\n"
        "7\tООО \"Ромашка\", 'Юг'\t1 000,50\t15\t01.02.2008\tОплата \"по счету\" 'N5'\r\n"
        "\tпропущена\tнет\r\n"
        "8\tИП Петров\t20\t\t02.02.2008\tВзнос\tлишнее\r\n"));
    const QList<RegisterEntry> entries = statements::parseReceiptRegister(bytes, QStringLiteral("111.txt"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[0].payer, QStringLiteral("ООО  РОМАШКА    ЮГ"));
    EXPECT_EQ(entries[0].amount, QStringLiteral("1000,50"));
    EXPECT_EQ(entries[0].value, 1000.5);
    EXPECT_EQ(entries[0].number, QStringLiteral("15"));
    EXPECT_EQ(entries[0].date, QStringLiteral("01.02.2008"));
    EXPECT_EQ(entries[0].purpose, QStringLiteral("Оплата по счету N5"));
    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[1].purpose, QStringLiteral("Взнос"));   // the sixth field ends at the next tab
}

TEST(ReceiptRegister, BadFilesAreRefusedNamingTheLine)
{
    const QString head = QStringLiteral("ид\tплательщик\tсумма\tномер\tдата\tназначение\r\n");
    struct Case {
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {cp1251(head + QStringLiteral("1\tА\t10\t5\t01.02.2008\r\n")),
         QStringLiteral("Выписка 111.txt, строка 2: полей 5, а нужно шесть, разделенных табуляцией")},
        {cp1251(head + QStringLiteral("1\tА\t10\t5\t01.02.2008\tX\r\n2\tБ\tдесять\t6\t01.02.2008\tY\r\n")),
         QStringLiteral("Выписка 111.txt, строка 3: сумма 'десять' не является числом")},
        {cp1251(head + QStringLiteral("1\tА\t10\t5\t01.02.2008\tПла\x01теж\r\n")),
         QStringLiteral("Выписка 111.txt, строка 2: управляющий символ (код 1) в значении поля OSN")},
        {(head + QStringLiteral("1\tА\t10\t5\t01.02.2008\tПлатеж\r\n")).toUtf8(), {}},
    };
    for (const Case& c : cases) {
        try {
            statements::parseReceiptRegister(c.bytes, QStringLiteral("111.txt"));
            ADD_FAILURE() << "read " << c.message;
        } catch (const statements::StatementError& e) {
            if (!c.message.isEmpty())
                EXPECT_EQ(e.message(), c.message);
            else
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Выписка 111.txt, строка 1"))) << e.message();
        }
    }
    // A file that cannot be read raises the file layer's error, not StatementError.
    EXPECT_THROW(statements::readReceiptRegister(QStringLiteral("/nonexistent/111.txt")), files::Error);
}

TEST(ReceiptRegister, AmountNumberAndPurposeMustAgree)
{
    struct Case {
        RegisterEntry entry;
        StatementLine line;
        bool matches;
    };
    // Amounts compare as numbers, so 1000,50 and 1000,5 both equal 1000.5, and an empty KRE does
    // not equal 10. Leading zeros may stand on either side of the number, while an empty number
    // fits Б/Н but not 7. The purpose may be a part of OSN in any letter case; quotes in OSN are
    // ignored, but a comma in the entry still counts.
    const Case cases[] = {
        {entry(1000.5, "15", "за свет"), registerReceipt("1000,50", "0015", "Оплата за свет январь"), true},
        {entry(1000.5, "0015", "ЗА СВЕТ"), registerReceipt("1000,5", "15", "оплата за свет"), true},   // number inside
        {entry(1000.5, "15", "за свет"), registerReceipt("1000,51", "15", "за свет"), false},
        {entry(1000.5, "16", "за свет"), registerReceipt("1000,50", "15", "за свет"), false},
        {entry(10, "", "за свет"), registerReceipt("10,00", "Б/Н", "за свет"), true},
        {entry(10, "", "за свет"), registerReceipt("10,00", "7", "за свет"), false},
        {entry(10, "7", "по счету 5"), registerReceipt("10,00", "7", "Оплата \"по счету\" 5"), true},
        {entry(10, "7", "по счету, 5"), registerReceipt("10,00", "7", "по счету 5"), false},
        {entry(10, "7", "ПО СЧЕТУ 5"), registerReceipt("10,00", "7", "Оплата 'по счету 5'"), true},
        {entry(10, "7", "за газ"), registerReceipt("10,00", "7", "за свет"), false},
        {entry(10, "7", "за газ"), registerReceipt("", "7", "за газ"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statements::registerMatches(c.entry, c.line), c.matches)
            << c.entry.number.toStdString() << " " << c.line.NUM.toStdString() << " " << c.line.OSN.toStdString();
}

TEST(ReceiptRegister, EachEntryTakesTheFirstMatchingLine)
{
    QList<StatementLine> lines = {registerReceipt("50,00", "3", "Аванс"), registerReceipt("50,00", "3", "Аванс"),
                                  registerReceipt("70,00", "4", "Взнос")};
    RegisterEntry first = entry(50, "3", "Аванс");
    first.payer = QStringLiteral("ИП ИВАНОВ");
    first.date = QStringLiteral("03.02.2008");
    first.amount = QStringLiteral("50");
    RegisterEntry missing = entry(99, "9", "Долг");
    // The message for a missing entry prints this text, not the numeric value.
    missing.amount = QStringLiteral("99,00");
    const statements::RegisterOutcome out = statements::completeReceipts(lines, {first, first, missing});
    EXPECT_EQ(out.changed, QList<int>{0});
    EXPECT_EQ(lines[0].nmpl, QStringLiteral("ИП ИВАНОВ"));
    EXPECT_EQ(lines[0].dpp, QStringLiteral("03.02.2008"));
    EXPECT_TRUE(lines[1].nmpl.isEmpty());
    EXPECT_EQ(out.notFound, QStringList{QStringLiteral("Документ  9 на сумму 99,00  в выписке не найден")});
    EXPECT_EQ(out.summary(), QStringLiteral("Обработано 3 док. ЗАГРУЖЕНО 2 "));
}
