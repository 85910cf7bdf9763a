// Texts of the securities cash desk: the act's body and signature block, the printed act, the list total check,
// the bill list kept in OSN, the cash orders' register, amounts, count and date in words, the installation texts.
#include "pdf_tools.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/text/codepage.h"
#include "securities/act_layout.h"
#include "securities/cash_order_layouts.h"
#include "securities/cash_desk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace securities;

namespace {

// Separates thousands in formatted amounts. It is joined in by name because in a literal it looks
// just like an ordinary space, and a mismatch would be hard to spot.
const QString nbsp = QStringLiteral("\u00A0");

// Sample texts in member order: the three organisation lines, the director's name in the form used
// after "Нами", his name for the signature, and the date of the power of attorney.
CashDeskTexts texts()
{
    return {{"ПАО А", "Б", "В"},
            QStringLiteral("Петровым П.П."),
            QStringLiteral("Петров П.П."),
            QStringLiteral("01.02.2025")};
}

} // namespace

TEST(CashDeskAct, BodyAndSignatureLines)
{
    // The amount in figures and the amount in words are independent inputs. The words are split at
    // "руб": the part before it goes into the parentheses with its trailing space, giving "(Сто
    // тысяч )", and the rest follows them.
    ActDocument doc{QStringLiteral("ООО Получатель"), QStringLiteral("Сидоров"), 100000.4,
                    QStringLiteral("Сто тысяч рублей 40 копеек"), QStringLiteral("Оплата по договору 5")};
    const QStringList body = actBodyLines(doc, texts());
    const QStringList expected{
        "          Нами , представителем ЖУВ \"ЦЭЛ России\" Финансовым Директором ",
        "Петровым П.П. (доверенность б/н от 01.02.2025),с одной стороны,и представителем",
        "ООО Получатель Сидоров",
        "с другой стороны , составлен настоящий акт в том , что ЖУВ \"ЦЭЛ России\"",
        "передает , а ООО Получатель принимает векселя в количестве __ шт.",
        "на общую сумму 100" + nbsp + "000,40 (Сто тысяч ) рублей 40 копеек",
        "Оплата по договору 5",
        "в составе :",
    };
    EXPECT_EQ(body, expected);

    doc.words = QStringLiteral("Сорок две тысячи триста двадцать пять и 00");
    EXPECT_EQ(actBodyLines(doc, texts())[5], "на общую сумму 100" + nbsp + "000,40 () Сорок две тысячи триста двадца")
        << "without \"руб\": empty parentheses and the first 30 characters";

    const QStringList sign = actSignatureLines(doc, texts());
    ASSERT_EQ(sign.size(), 3);
    // Each line has its own padding: 19 characters and 53 spaces put the right-hand text at column
    // 72, while 16 characters and 51 spaces put it at column 67.
    EXPECT_EQ(sign[0], "Финансовый директор" + QString(53, u' ') + "Представитель");
    EXPECT_EQ(sign[1], "ЖУВ \"ЦЭЛ России\"" + QString(51, u' ') + "ООО Получатель");
    EXPECT_EQ(sign[2].size(), 85);
    EXPECT_TRUE(sign[2].startsWith("Петров П.П.   ") && sign[2].endsWith(" /ФИО/")) << sign[2].toStdString();
}

// Both totals are rounded to whole roubles before they are compared, and an empty string means
// they agree. So 100000.40 matches 100000.00, but 100000.60 becomes 100001 and is refused. With 0
// against 0.5 the second rounds up to 1, and the message pads both to three digits: 000 and 001.
TEST(CashDeskAct, ListTotalInWholeRoubles)
{
    struct Case {
        double list, act;
        QString refusal;
    };
    const Case cases[] = {
        {100000.40, 100000.00, ""},
        {100000.60, 100000.00,
         "Не совпадают сумма заявки и сумма списка векселей 100" + nbsp + "001  100" + nbsp + "000"},
        {12.0, 12.49, ""},
        {0, 0.4, ""},
        {0, 0.5, "Не совпадают сумма заявки и сумма списка векселей 000  001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actTotalRefusal(c.list, c.act), c.refusal) << c.list << " " << c.act;
}

TEST(CashDeskAct, BillListKeepsTwoHundredCharacters)
{
    // An entry holds the first five characters of the name, the series, the number and the
    // ungrouped amount with a decimal comma, and ends with two hyphens.
    EXPECT_EQ(actBillList({{"Сбербанк РФ", "АБ", "123", 50000}, {"ВТБ", "В", "7", 1234.5}}),
              "Сберб АБ 123 50000,00--ВТБ В 7 1234,50--");
    // Each of these entries is 41 characters long, so twelve make 492 and have to be cut. The
    // limit counts characters, not bills: 200 leaves four whole entries (164) and 36 characters of
    // the fifth, which breaks off inside its amount.
    std::vector<ActBill> many(12, ActBill{"Сбербанк РФ", "АБВГДЕ", "123456789012345", 1000000});
    const QString list = actBillList(many);
    EXPECT_EQ(list.size(), 200);
    EXPECT_TRUE(list.startsWith("Сберб АБВГДЕ 123456789012345 1000000,00--Сберб"));
}

TEST(CashDeskOrders, RegisterOfBills)
{
    std::vector<OrderBill> bills;
    for (int i = 1; i <= 5; ++i)
        bills.push_back({QStringLiteral("ООО \"Альфа-Инвест\""), QStringLiteral("АВ"), QString::number(i)});
    // Each entry starts with a space and takes ten characters of the name, here up to "Альфа",
    // followed by a slash, the series, a hyphen and the number.
    EXPECT_EQ(orderRegister({bills[0], bills[1]}), " ООО \"Альфа/АВ-1 ООО \"Альфа/АВ-2");
    // Five is the largest number of bills still listed one by one; the sixth, added below, empties
    // the text altogether.
    EXPECT_EQ(orderRegister(bills).count(u'/'), 5);
    bills.push_back(bills[0]);
    EXPECT_EQ(orderRegister(bills), QString()) << "six bills are listed by the register number alone";
}

TEST(CashDeskOrders, AmountsAndCountInWords)
{
    // Amounts are typed with a dot and come back grouped, with a comma and two decimals. The words
    // are made from the second amount, 1234.5, and not from the first.
    const OrderWordsResult first = orderWords("1000.00", "1234.5", "5");
    ASSERT_TRUE(first.words) << first.refusal.toStdString();
    EXPECT_EQ(first.words->sp, "1" + nbsp + "000,00");
    EXPECT_EQ(first.words->sn, "1" + nbsp + "234,50");
    EXPECT_EQ(first.words->snpr, "Одна тысяча двести тридцать четыре рубля 50 копеек");
    EXPECT_EQ(first.words->kolpr, "Пять  шт.");
    // The formatted results are fed back as input, so the parser must accept the no-break space
    // and the comma it produced itself; otherwise pressing the button twice would be refused.
    const OrderWordsResult second = orderWords(first.words->sp, first.words->sn, "5");
    ASSERT_TRUE(second.words) << "a second press reads the grouped amounts";
    EXPECT_EQ(second.words->sn, first.words->sn);
    EXPECT_EQ(second.words->snpr, first.words->snpr);

    // One unreadable amount withholds the whole result, and the refusal quotes the text as it was
    // typed.
    const OrderWordsResult bad = orderWords("10", "1x", "5");
    EXPECT_FALSE(bad.words);
    EXPECT_EQ(bad.refusal, "'1x' не является числом");
}

// Day, month name and year are joined as pieces. When the month is not a number from 1 to 12 its
// name and the spaces around it disappear, so 05.13.2003 gives "052003 г.", while an empty date
// gives an empty text.
TEST(CashDeskOrders, DateInWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"05.03.2003", "05 марта 2003 г."},
        {"31.12.2024", "31 декабря 2024 г."},
        {"05.13.2003", "052003 г."},
        {"05.ab.2003", "052003 г."},
        {"", ""},
    };
    for (const auto& [date, words] : cases)
        EXPECT_EQ(orderDateWords(QString::fromUtf8(date)), QString::fromUtf8(words)) << date;
}

TEST(CashDeskTexts, InstallationFile)
{
    testsupport::TempHome home;
    // Without the file the organisation still has three entries, so code that takes its lines by
    // index stays within range.
    EXPECT_EQ(readCashDeskTexts(home.path()).organisation, QStringList({"", "", ""})) << "no file: empty texts";
    QFile f(QDir(home.path()).filePath(kCashDeskTextsFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Values are read by line position: three lines for the organisation, then the two forms of
    // the director's name, then the date of the power of attorney, left out here. The carriage
    // returns must not end up in the values.
    f.write(text::encode(QStringLiteral("ПАО \"ЖУВ\"\r\nгород\r\nстрана\r\nИвановым И.И.\r\nИванов И.И.\r\n")));
    // Closing flushes the text to disk before it is read back by path.
    f.close();
    const CashDeskTexts t = readCashDeskTexts(home.path());
    EXPECT_EQ(t.organisation, QStringList({"ПАО \"ЖУВ\"", "город", "страна"}));
    EXPECT_EQ(t.directorBy, "Ивановым И.И.");
    EXPECT_EQ(t.director, "Иванов И.И.");
    EXPECT_EQ(t.powerOfAttorney, QString()) << "a missing line prints empty";
}

namespace {

// The act over its bill list, as pdftotext -layout reads it.
QString actText(const ActPrint& act, std::vector<QVariantList> rows)
{
    // The PDF lives in a temporary folder that exists until the function returns, so the text is
    // extracted before then.
    testsupport::TempHome home;
    report::MemoryRowSource source({"NM", "SER", "NOMER", "NOM", "MS", "DS", "DP"}, std::move(rows));
    const QString pdf = home.file(QStringLiteral("act.pdf"));
    report::writePdf(report::buildDocument(actLayout(act), source), pdf);
    return reporttest::pdfPages(pdf).join(u'\f');
}

} // namespace

TEST(CashDeskAct, PrintedAct)
{
    // The amount in words is left empty, so the body prints the sum followed by empty parentheses.
    // "150 000,00 рублей" can therefore only come from the total line under the list.
    ActPrint act{QStringLiteral("17"), QStringLiteral("12.03.2025"),
                 actBodyLines({QStringLiteral("ООО Получатель"), QStringLiteral("Сидоров"), 150000, {}, {}}, texts()),
                 actSignatureLines({QStringLiteral("ООО Получатель"), {}, 0, {}, {}}, texts())};
    const std::vector<QVariantList> rows{
        {"Сбербанк РФ", "АБ", "1001", 100000.0, "Москва", "03.02.2025", "01.08.2025"},
        {"ВТБ", "В", "77", 50000.0, QVariant(), QVariant(), QVariant()},
    };
    // The rows go in reversed, so the expression further down, which looks for "Сбербанк РФ" after
    // the number 2, shows that bills are numbered in the order supplied.
    const QString with = actText(act, {rows[1], rows[0]});
    for (const char* text :
         {"о приеме-передаче векселей", "г.Москва", "12.03.2025", "Нами , представителем",
          "в составе :", "Наименование", "Место сост.", "Д.сост.", "Д.погаш.", "Сбербанк РФ", "100 000,00",
          "01.08.2025", "ИТОГО:", "150 000,00 рублей", "ПЕРЕДАЛ :", "ПРИНЯЛ :", "Финансовый директор", "/ФИО/"})
        EXPECT_TRUE(with.contains(QString::fromUtf8(text))) << text << "\n" << with.toStdString();
    EXPECT_TRUE(with.contains(QRegularExpression(QStringLiteral("АКТ\\s+17"))));
    EXPECT_TRUE(with.contains(QRegularExpression(QStringLiteral("\\n\\s*2\\s+Сбербанк РФ")))) << with.toStdString();

    // One flag removes the place, the drawing date and the maturity date together, even for the
    // bill that has them, while the total stays.
    act.withDrawing = false; // the last bill has no date of drawing
    const QString without = actText(act, rows);
    for (const char* text : {"Место сост.", "Д.сост.", "Д.погаш.", "01.08.2025", "03.02.2025"})
        EXPECT_FALSE(without.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(without.contains(QStringLiteral("150 000,00 рублей")));
}

TEST(CashDeskOrders, PrintedOrders)
{
    const QStringList fields{"NM",  "D1",  "SP",  "SN",  "SNPR", "KOL", "KOLPR", "ORG",  "FIO",   "RST", "KOD",
                             "PDR", "FGB", "FKK", "FII", "R1",   "R3",  "FRK",   "PASP", "RUKOV", "DK",  "d1pr"};
    // Values are matched to the field names above by position, so a field added or moved there
    // needs the same change here.
    const QVariantList row{"15", "05.03.2025",      "95 000,00",     "100 000,00",   "Сто тысяч рублей",
                           "2",  "Два  шт.",        "ООО Продавец",  "Смирнов С.С.", " Альфа/АВ-1",
                           "",   "Казначейство",    "Главбух Г.Г.",  "Кассир К.К.",  "Исполнитель И.И.",
                           "77", "в т.ч. дисконт",  "Директор Д.Д.", "паспорт 1234", "Генеральный директор",
                           0,    "05 марта 2025 г."};
    struct Case {
        int kind;
        QPageLayout::Orientation orientation;
        QStringList expected;
        QStringList absent;
    };
    // The number picks the form: 0 is the receipt order with its tear-off slip, 1 the expense
    // order. The absent texts guard against mixing them up; the passport, for instance, is in the
    // row both times but may appear only on the expense order.
    const Case cases[] = {
        {0,
         QPageLayout::Landscape,
         {"Унифицированная форма № КО-1", "ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР", "Весель в количестве", "КВИТАНЦИЯ",
          "к приходному кассовому ордеру №", "Принято от", "Принять от", "М.П.(штампа)", "Получил кассир",
          "ООО Продавец", "95 000,00", "05 марта 2025 г.", "ПАО Демо", "(организация)", "Главбух Г.Г."},
         {"Расходный", "паспорт 1234"}},
        {1,
         QPageLayout::Portrait,
         {"Унифицированная форма № КО-2", "Расходный кассовый ордер", "Вексель в количестве", "Выдать",
          "Получил вексель в количестве", "паспорт 1234", "Генеральный директор", "Директор Д.Д.", "(должность)",
          "Выдал кассир", "05 марта 2025 г.", "ПАО Демо"},
         {"КВИТАНЦИЯ", "ПРИХОДНЫЙ"}},
    };
    for (const Case& c : cases) {
        testsupport::TempHome home;
        report::MemoryRowSource source(fields, {row});
        // Only the organisation lines are filled in; the names on the printed orders come from the
        // row.
        const CashDeskTexts t{{"ПАО Демо", "строка 2", "строка 3"}, {}, {}, {}};
        const report::Document doc = report::buildDocument(cashOrderLayout(c.kind, t), source);
        EXPECT_EQ(doc.pageLayout.orientation(), c.orientation);
        // The order has to fit on a single page, and for the receipt form that page includes the
        // slip.
        EXPECT_EQ(doc.pages.size(), 1u);
        const QString pdf = home.file(QStringLiteral("order.pdf"));
        report::writePdf(doc, pdf);
        const QString page = reporttest::pdfPages(pdf).join(u'\f');
        for (const QString& text : c.expected)
            EXPECT_TRUE(page.contains(text)) << c.kind << " lacks " << text.toStdString() << "\n" << page.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(page.contains(text)) << c.kind << " shows " << text.toStdString();
    }
}
