// The statement readers on small bank files: balance row and lines per format, conversions, and refusals of
// cut, garbled and wrongly encoded files naming the line.
#include "platform/text/codepage.h"
#include "printing.h"
#include "reader_support.h"
#include "statements/readers.h"
#include "statements/receipt_register.h"
#include "statements/statement_source.h"
#include "statements/statement_text.h"
#include "support/damaged_text.h"
#include "support/gui_support.h"
#include "support/played_disk.h"
#include "support/temp_home.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using namespace statements;
using namespace readertest;

TEST(StatementConversions, DatesAndAmounts)
{
    struct DateCase { const char* in; const char* out; };
    for (const DateCase& c : std::initializer_list<DateCase>{
             {"01.02.2008", "08-02-01"}, {"31.12.1999", "99-12-31"}, {"05.02.08", "08-02-05"},
             {"01.02.2008  ", "08-02-01"}, {"", "--"}, {"  ", "--"}, {"31.02.2008", nullptr}, {"1.2.2008", nullptr},
             {"xx.02.2008", nullptr}}) {
        const std::optional<QString> d = statementDate(QString::fromUtf8(c.in));
        EXPECT_EQ(d.value_or(QStringLiteral("refused")), c.out ? QString::fromUtf8(c.out) : QStringLiteral("refused"))
            << c.in;
    }
    struct AmountCase { const char* in; const char* out; };
    for (const AmountCase& c : std::initializer_list<AmountCase>{
             {"-150.00", "150,00"}, {"1000.5", "1000,50"}, {"250", "250,00"}, {"12,34", "12,34"},
             {"0.005", "0,01"}, {"1.234.56", nullptr}, {"abc", nullptr}, {"", nullptr}, {"1e300", nullptr}}) {
        const std::optional<double> n = statementNumber(QString::fromUtf8(c.in));
        EXPECT_EQ(n ? amountText(*n) : QStringLiteral("refused"), c.out ? QString::fromUtf8(c.out) : QStringLiteral("refused"))
            << c.in;
    }
    EXPECT_EQ(kopecks(QStringLiteral(" 1 234,56")), 1234.56);
    EXPECT_EQ(kopecks(QStringLiteral("1234")), 12.34);
    EXPECT_FALSE(kopecks(QStringLiteral("  --  ")));
}

TEST(StatementText, LinesEndAtEveryLineEndWhereverItStandsAndAreCut)
{
    EXPECT_EQ(splitLines("a\r\nb\nc"), (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (QList<QByteArray>{"a", ""}));   // a final line end starts no line
    EXPECT_EQ(splitLines("a\rb\n"), (QList<QByteArray>{"a", "b"}));      // a lone CR in a file with LF
    EXPECT_EQ(splitLines("a\rb\r\nc\r"), (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(splitLines("a\r\r\nb\r\r\n"), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(splitLines("a\rb\r\rc\r"), (QList<QByteArray>{"a", "b", "", "c"})); // CR-only line ends
    EXPECT_EQ(splitLines("a\rb\r\r\r"), (QList<QByteArray>{"a", "b", "", ""}));   // blank lines at the end
    EXPECT_EQ(splitLines("a\n\rb\r\n\nc"), (QList<QByteArray>{"a", "", "b", "", "c"}));
    EXPECT_EQ(splitLines("abcdef\rxy\n", 4), (QList<QByteArray>{"abcd", "xy"}));
    EXPECT_TRUE(splitLines("").isEmpty());
}

TEST(KeyReader99, OwnSectionsTransitReceiptsAndTheClosingCount)
{
    StatementAccount a = account(99);
    a.transit = QStringLiteral("40702810000000000099");
    const StatementRead r = read1cKeys(fixture("k99.txt"), a, QStringLiteral("k99.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-01 1000.5 900.5"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|08-02-05|15|0|150,00|08-02-01||||40702810500000000777|ООО Поставщик|Оплата по договору 12 за январь",
        "+|08-02-01|7|250,00|0|08-01-31|40702810300000000333|~7703000003 ЗАО Покупатель|770301001|||"
        "Оплата за электроэнергию",
        "+|08-02-01|8|50,00|0|08-02-01|" + kReaderAcc + "|~7701000001 ОАО Энергия||||Перевод собственных средств",
    }).join(u'\n'));
    EXPECT_EQ(r.lines[0].PAC, QStringLiteral("40702810500000000777"));
    EXPECT_EQ(r.lines[0].PKS, QStringLiteral("30101810400000000225"));
    EXPECT_EQ(r.lines[0].PBN, QStringLiteral("ПАО СБЕРБАНК"));
    EXPECT_EQ(r.lines[0].NAZN, QStringLiteral("ПАО БАНК ТЕСТ"));
    // The section's outgoing balance does not follow from its documents (the transfer from the account to itself
    // in both of its totals, the receipt on the transit account in neither): the file is read as written, and
    // said so.
    EXPECT_EQ(r.closingMessage, QStringLiteral("По выбранному счету загружено 3 документов\nвключая поступления по "
                                               "транзитному счету.\n\nВсего в этом файле содержатся документы\nпо "
                                               "счетам :\n\n") +
                                    kReaderAcc + QStringLiteral("\n40702810100000000002") +
                                    QStringLiteral("\n\nИтоги файла выписки k99.txt не сходятся с его документами: "
                                                   "КонечныйОстаток=900.50 (строка 18), а по начальному остатку и "
                                                   "документам 850,50. Файл загружен так, как его записал банк; "
                                                   "сверьте выписку с банком."));
    // Without the transit account the receipt on it is not the account's.
    EXPECT_EQ(read1cKeys(fixture("k99.txt"), account(99), QStringLiteral("k99.txt")).lines.size(), 2);
}

TEST(KeyReader99, OnlyDocumentsAfterTheAccountsOwnSectionAndNoBalanceWithoutOne)
{
    StatementAccount a = account(99);
    a.acc = QStringLiteral("40702810100000000002");
    const StatementRead r = read1cKeys(fixture("k99.txt"), a, QStringLiteral("k99.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-01 5 5"));
    EXPECT_EQ(summaries(r), QStringLiteral("+|08-02-01|10|10,00|0|08-02-01|40702810900000000001|~ ||||"));
    a.acc = QStringLiteral("40702810700000000009");
    const StatementRead none = read1cKeys(fixture("k99.txt"), a, QStringLiteral("k99.txt"));
    EXPECT_EQ(balanceOf(none), QStringLiteral("none"));
    EXPECT_TRUE(none.lines.isEmpty());
}

// A bank repeats the name in "Плательщик1="/"Получатель1=" and the purpose in "НазначениеПлатежа1=": stored once;
// a purpose that goes on there is still joined. The same file without its closing line reads the same.
TEST(KeyReader99, RepeatedContinuationsAreNotDoubledAndTheClosingLineMayBeMissing)
{
    const StatementRead r = read1cKeys(fixture("k99_bank.txt"), account(99), QStringLiteral("k99_bank.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("24-02-01 125000 169400"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|24-02-01|412|0|3600,00|24-02-01||||40702810500000000777|ООО \"Поставщик\"|"
        "Оплата по счету 15 от 25.01.2024. Сумма 3600-00 В т.ч. НДС (20%) 600-00",
        "+|24-02-01|87|48000,00|0|24-01-31|40702810300000000333|~6166000003 ИНН 6166000003 АО \"ПОКУПАТЕЛЬ\"|"
        "616601001|||Оплата за электроэнергию по договору 7 за январь 2024 г. Сумма 48000-00 В т.ч. НДС (20%) "
        "8000-00",
    }).join(u'\n'));
    EXPECT_EQ(r.lines[0].INNPOL, QStringLiteral("6165000002"));
    EXPECT_FALSE(r.closingMessage.contains(QStringLiteral("КонецФайла")));

    const StatementRead open = read1cKeys(fixture("k99_no_end.txt"), account(99), QStringLiteral("k99_no_end.txt"));
    EXPECT_EQ(summaries(open), summaries(r));
    EXPECT_EQ(balanceOf(open), balanceOf(r));
    EXPECT_EQ(open.closingMessage, r.closingMessage + QStringLiteral("\n\nВ файле выписки k99_no_end.txt нет последней "
                                                                     "строки КонецФайла; все документы в нем "
                                                                     "закончены и сходятся с итогами файла "
                                                                     "(ВсегоПоступило, ВсегоСписано, "
                                                                     "КонечныйОстаток)."));
    const StatementRead l90 = read1cLines(fixture("l90_no_end.txt"), account(90), QStringLiteral("l.txt"));
    EXPECT_EQ(summaries(l90), summaries(read1cLines(fixture("l90.txt"), account(90), QStringLiteral("l.txt"))));
    EXPECT_EQ(l90.closingMessage, QStringLiteral("В файле выписки l.txt нет последней строки КонецФайла; все "
                                                 "документы в нем закончены, но итогов счета, с которыми их можно "
                                                 "сверить, в файле нет: проверьте, все ли документы загружены."));
}

TEST(KeyReader88, FirstOwnIncomingLastOwnOutgoingEveryDocumentRead)
{
    const StatementRead r = read1cKeys(fixture("k88.txt"), account(88), QStringLiteral("k88.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-03 1000 1100"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|08-02-01|21|0|200,00|08-02-01||||40702810500000000777|ООО Поставщик|Аренда",
        // read after another account's section; ПолучательРасчСчет= is not a key of this format
        "+|08-02-01|22|300,00|0|08-02-02|40702810300000000333|~7703000003 ЗАО Покупатель||||Оплата",
    }).join(u'\n'));
    EXPECT_TRUE(r.closingMessage.startsWith(QStringLiteral("По выбранному счету загружено 2 документов.\n\n")));
    EXPECT_TRUE(r.closingMessage.endsWith(QStringLiteral("\nВх.остаток (проверьте правильность) 1000")));
}

TEST(LineOrderReaders, Code90ByFixedLinesAndTheOwnAccountSwitch)
{
    StatementAccount a = account(90);
    const StatementRead all = read1cLines(fixture("l90.txt"), a, QStringLiteral("l90.txt"));
    EXPECT_EQ(balanceOf(all), QStringLiteral("08-02-01 0 0"));
    ASSERT_EQ(all.lines.size(), 3);
    EXPECT_EQ(summary(all.lines[0]),
              QStringLiteral("-|08-02-04|101|0|1250,00|08-02-01||||40702810500000000777|ООО Поставщик|Оплата услуг связи"));
    // line 15 is not "СтатусСоставителя=": the KPP stands on line 17
    EXPECT_EQ(summary(all.lines[1]), QStringLiteral("+|08-02-01|102|1250,00|0|08-01-30|40702810300000000333|"
                                                    "~7703000003  ЗАО Покупатель|770301001|||Возврат займа"));
    EXPECT_EQ(all.lines[0].PBIC, QStringLiteral("044525225"));
    EXPECT_EQ(all.lines[0].PBN, QStringLiteral("ПАО БАНК"));
    EXPECT_TRUE(all.closingMessage.isEmpty());
    a.ownOnly = true;
    const StatementRead own = read1cLines(fixture("l90.txt"), a, QStringLiteral("l90.txt"));
    EXPECT_EQ(own.lines.size(), 2);
    EXPECT_EQ(own.closingMessage, QStringLiteral("Загружено 2 документов"));
}

TEST(LineOrderReaders, Code91ExpenseAndReceiptWithItsNameOverSeveralLines)
{
    const StatementRead r = read1cOld(fixture("o91.txt"), account(91), QStringLiteral("o91.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-01 1000 1200"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|08-02-04|31|0,00|100,00|||||||Оплата по счету 5за февраль",
        "+|08-01-31|32|300,00|0,00||40702810300000000333| ЗАО Покупатель||||Оплата по договору 7",
    }).join(u'\n'));
    // A name line that repeats what came before adds nothing.
    QByteArray repeated = fixture("o91.txt");
    repeated.replace(text::encode(u"Плательщик2=Покупатель"), text::encode(u"Плательщик2=ЗАО"));
    EXPECT_EQ(read1cOld(repeated, account(91), QStringLiteral("o91.txt")).lines[1].nmpl, QStringLiteral(" ЗАО"));
}

TEST(LineOrderReaders, ImpexAsksPerDocumentAfterTheWholeFileWasRead)
{
    QStringList asked;
    const StatementRead r = readImpex(fixture("impex92.txt"), account(92), QStringLiteral("impex92.txt"),
                                      [&](const QString& q) {
                                          asked << q;
                                          return asked.size() == 1;
                                      });
    EXPECT_EQ(asked.join(u'#'), QStringList({
        "Обнаружен документ на сумму 500.00 Счет корреспонденции 40702810300000000333/30102810900000000762 БИК "
        "Банка-корреспондента 044525225\n ЭТО ПОСТУПЛЕНИЕ СРЕДСТВ ?.ВЫ УВЕРЕНЫ?",
        "Обнаружен документ на сумму 75.50 Счет корреспонденции 40702810500000000777 БИК Банка-корреспондента \n"
        " ЭТО ПОСТУПЛЕНИЕ СРЕДСТВ ?.ВЫ УВЕРЕНЫ?",
    }).join(u'#'));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-02 0 0"));
    EXPECT_EQ(summaries(r), QStringList({
        "+|08-02-01|41|500,00|0,00||40702810300000000333|044525225 40702810300000000333/30102810900000000762||||",
        "-|08-02-02|42|0,00|75,50|||||||",
    }).join(u'\n'));
    // A cut block is refused before any question.
    QByteArray cut = fixture("impex92.txt");
    cut.chop(40);
    asked.clear();
    EXPECT_EQ(refusal([&] {
                  readImpex(cut, account(92), QStringLiteral("i.txt"), [&](const QString& q) {
                      asked << q;
                      return true;
                  });
              }),
              QStringLiteral("Выписка i.txt, строка 15: документ обрывается: файл кончился раньше, чем он"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(PositionalReader, ColumnsLinesKopecksAndDroppedTrailingLines)
{
    const StatementRead r = readPositional(fixture("pos866.txt"), account(10), posSettings(), QStringLiteral("p.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-01 1000 253.1"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|08-02-01|00015||1234,56|||||||Оплата по договору поставки",
        "+|08-02-01|00016|500,00||||||||Поступление от покупателя",
        "-|08-02-01|Б/Н||12,34|||||||Комиссия банка",
    }).join(u'\n'));
    // The same statement saved in 1251 or UTF-8 is refused, naming the first line with Cyrillic text.
    for (const char* name : {"pos1251.txt", "pos_utf8.txt"}) {
        const QString m = refusal([&] { readPositional(fixture(name), account(10), posSettings(), QStringLiteral("p.txt")); });
        EXPECT_TRUE(m.startsWith(QStringLiteral("Выписка p.txt, строка 1: текст записан в кодировке "))) << m;
        EXPECT_TRUE(m.endsWith(QStringLiteral("читается в кодировке DOS (866)"))) << m;
    }
}

TEST(PositionalReader, Code70TakesTheDateLineAndTheSender)
{
    const QByteArray sender = text::encode(QStringLiteral("ООО Отправитель"), text::CodePage::Cp866);
    QByteArray file = "in 12345\r\n15.03.2008\r\n";
    file += QByteArray("x").leftJustified(9, ' ') + "00001" + QByteArray(5, ' ') + "100" +
            QByteArray(141 - 22, ' ') + sender + "\r\nout 777\r\nend\r\n";
    PositionalSettings s;
    s.X0 = 1; s.Y0 = 4; s.X1 = 0; s.Y1 = 5; s.D0 = 20; s.K0 = 60; s.KOM = 9; s.DT = 1; s.LD = 10; s.LN = 100;
    s.STR = 1; s.E = 2;
    const StatementRead r = readPositional(file, account(70), s, QStringLiteral("p70.txt"));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-03-15 123.45 7.77"));
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0].nmpl.trimmed(), QStringLiteral("ООО Отправитель"));
    EXPECT_EQ(r.lines[0].DEB, QStringLiteral("1,00"));
    EXPECT_EQ(r.lines[0].NUM, QStringLiteral("00001"));
}

TEST(PositionalReader, BadSettingsAndShortFilesAreRefused)
{
    PositionalSettings s = posSettings();
    s.STR = 0;
    EXPECT_EQ(refusal([&] { readPositional(fixture("pos866.txt"), account(10), s, QStringLiteral("p.txt")); }),
              QStringLiteral("Выписка p.txt: в строке настройки формата 10 (таблица NVIP) поле STR = 0, а должно быть "
                             "не меньше 1"));
    s = posSettings();
    s.X0 = 40;
    EXPECT_EQ(refusal([&] { readPositional(fixture("pos866.txt"), account(10), s, QStringLiteral("p.txt")); }),
              QStringLiteral("Выписка p.txt, строка 12: нет строки 40 с входящим остатком: файл выписки короче, чем "
                             "указано в настройке"));
    s = posSettings();
    s.Y0 = 1;   // the balance column holds words, no digit
    EXPECT_EQ(refusal([&] { readPositional(fixture("pos866.txt"), account(10), s, QStringLiteral("p.txt")); }),
              QStringLiteral("Выписка p.txt, строка 3: в колонке 1 нет суммы (входящим остатком): «Входящий остаток»"));
}

TEST(BankTables, Statmnt98)
{
    const QString path = testsupport::fixturePath(QStringLiteral("statements/statmnt.dbf"));
    const StatementRead r = readStatmnt(path, account(98));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-01 10000 9000"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|08-02-01|0015|0,00|1500,50|31.01.2008|40702810500000000777|044525225 40702810500000000777||||Оплата по счету 15",
        "+|08-02-01|16|500,00|0,00|01.02.2008|40702810300000000333|044525225 40702810300000000333||||"
        "Поступление от покупателя",
    }).join(u'\n'));
    const QString noOper = testsupport::fixturePath(QStringLiteral("statements/statmnt_no_oper.dbf"));
    EXPECT_EQ(refusal([&] { readStatmnt(noOper, account(98)); }),
              QStringLiteral("Выписка %1: в таблице банка нет поля OPER0").arg(noOper));
}

TEST(BankTables, Statment80And81)
{
    const StatementRead r = readStatment(testsupport::fixturePath(QStringLiteral("statements/statment80")), account(80));
    EXPECT_EQ(balanceOf(r), QStringLiteral("08-02-01 10000 9500"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|08-02-01|12|0,00|1500,50|||||||Оплата по счету 12",
        "+|08-02-01|Б/Н|1000,00|0,00|||40702810300000000333||||Поступление",
    }).join(u'\n'));
    EXPECT_EQ(r.closingMessage, QStringLiteral("Не забудьте вручную указать вх и исх остатки по счету"));
}

TEST(StatementSources, MissingFilesAndSettingsSayWhich)
{
    testsupport::TempHome home;
    const QString missing = home.path() + QStringLiteral("/nope.txt");
    const auto no = [](const QString&) { return false; };
    FormatSettings settings{missing, posSettings()};
    struct Case { int code; bool withSettings; QString message; };
    const Case cases[] = {
        {99, false, "Выписка в формате 1С не найдена " + missing},
        {88, false, "Выписка в формате 1С не найдена " + missing},
        {90, false, "Выписка в формате 1С не найдена " + missing},
        {91, true, "Выписка в формате 1С не найдена " + missing},
        {92, true, "Выписка в формате ИМПЕКС не найдена " + missing},
        {10, true, "Не найден файл выписки " + missing},
        {10, false, noSettingsText(kReaderAcc, QStringLiteral("ПАО БАНК ТЕСТ"))},
    };
    for (const Case& c : cases) {
        const auto s = c.withSettings ? std::optional<FormatSettings>(settings) : std::nullopt;
        EXPECT_EQ(refusal([&] { readStatement(account(c.code), missing, s, no); }), c.message) << c.code;
    }
}

// A statement the disk will not give is told with the cause in Russian, whatever the language of the system.
TEST(StatementSources, AFileThatCannotBeReadIsToldWhy)
{
    testsupport::TempHome home;
    const QString path = home.path() + QStringLiteral("/vip.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1CClientBankExchange\r\n");
    file.close();
    const auto no = [](const QString&) { return false; };
    const testsupport::PlayedDisk unreadable(home.path(), testsupport::DiskFault::Unreadable);
    for (const int code : {99, 10}) {
        const auto s = std::optional<FormatSettings>(FormatSettings{path, posSettings()});
        EXPECT_EQ(refusal([&] { readStatement(account(code), path, s, no); }),
                  "Не удалось прочитать файл выписки " + path +
                      ": нет прав на чтение (папка или файл закрыты для этого пользователя)")
            << code;
    }
}

TEST(StatementRefusals, OneCFilesInAnotherCodePageNameTheirFirstCyrillicLine)
{
    for (const char* name : {"k99_utf8.txt", "k99_866.txt"}) {
        const QString m = refusal([&] { read1cKeys(fixture(name), account(99), QStringLiteral("k.txt")); });
        EXPECT_TRUE(m.startsWith(QStringLiteral("Выписка k.txt, строка 2: текст записан в кодировке "))) << m;
    }
}

// A 1C file may end without its closing line once its last part is closed and its documents agree with the totals
// of its account section; any other cut is refused naming a line it holds, or the totals that disagree.
TEST(StatementRefusals, EveryCutOfAFileIsRefusedNamingALineOrReadWhole)
{
    struct Case { const char* name; int code; bool closingLine; };
    const Case cases[] = {
        {"k99.txt", 99, true}, {"k88.txt", 88, true}, {"l90.txt", 90, true}, {"k99_bank.txt", 99, true},
        {"o91.txt", 91, false}, {"impex92.txt", 92, false}, {"pos866.txt", 10, false},
    };
    for (const Case& c : cases) {
        const QByteArray whole = fixture(c.name);
        const QList<QByteArray> lines = splitLines(whole);
        QByteArray cut;
        for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
            cut += lines[k] + "\r\n";
            const QString last = text::decode(lines[k]);
            const bool closed = last.startsWith(u"КонецДокумента") || last == u"КонецРасчСчет";
            StatementRead read;
            const QString m = refusal([&] {
                StatementAccount a = account(c.code);
                a.transit = QStringLiteral("40702810000000000099");
                read = readStatementBytes(cut, a, posSettings(), QStringLiteral("f"), [](const QString&) { return true; });
            });
            const std::string where = std::string(c.name) + " cut after line " + std::to_string(k + 1) + ": ";
            if (m == u"(read)") {
                EXPECT_TRUE(!c.closingLine || closed) << where;
                if (c.closingLine) {
                    EXPECT_TRUE(read.closingMessage.contains(QStringLiteral(
                        "В файле выписки f нет последней строки КонецФайла; все документы в нем закончены")))
                        << where << read.closingMessage.toStdString();
                }
                continue;
            }
            if (m.startsWith(QStringLiteral("Выписка f: нет строки КонецФайла, и документы файла не сходятся с его "
                                            "итогами: "))) {
                EXPECT_TRUE(c.closingLine && closed) << where << m.toStdString();
                continue;
            }
            EXPECT_FALSE(c.closingLine && closed) << where << m.toStdString();
            bool ok = false;
            const int line = m.section(QStringLiteral("строка "), 1).section(u':', 0, 0).toInt(&ok);
            EXPECT_TRUE(m.startsWith(QStringLiteral("Выписка f, строка ")) && ok && line >= 1 && line <= k + 1)
                << where << m.toStdString();
        }
    }
}

// Bank files as they come damaged: each refused whole with the file and the line (or the part of the file) that
// shows the fault.
TEST(StatementRefusals, DamagedFilesNameTheirLine)
{
    std::mt19937 random(74);
    QByteArray noise(3000, '\0');
    for (char& c : noise)
        c = char(random());
    // Code 90 holds the account section's totals against its own documents too.
    QByteArray l90Section = fixture("l90_no_end.txt");
    l90Section.insert(l90Section.indexOf("40702810900000000001\r\n") + 22,
                      text::encode(u"СекцияРасчСчет\r\nРасчСчет=40702810900000000001\r\nВсегоСписано=1.00\r\n"
                                   u"КонецРасчСчет\r\n"));
    struct Case {
        QByteArray file;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {fixture("k99_cut.txt"), 99, ", строка 21: документ обрывается: файл кончился раньше, чем он"},
        {fixture("k99_cut_other.txt"), 99, ", строка 96: документ обрывается: файл кончился раньше, чем он"},
        {fixture("k99_cut_header.txt"), 99, ", строка 8: нет строки КонецФайла: файл выписки обрезан"},
        {fixture("k99_utf16.txt"), 99,
         ", строка 1: текст записан в кодировке UTF-16, а выписка этого формата читается "
         "в кодировке Windows (1251)"},
        {fixture("k99_utf16.txt"), 90,
         ", строка 1: текст записан в кодировке UTF-16, а выписка этого формата читается "
         "в кодировке Windows (1251)"},
        {fixture("k99_utf16.txt"), 10,
         ", строка 1: текст записан в кодировке UTF-16, а выписка этого формата читается "
         "в кодировке DOS (866)"},
        {fixture("k99_866.txt"), 99,
         ", строка 2: текст записан в кодировке DOS (866), а выписка этого формата "
         "читается в кодировке Windows (1251)"},
        {fixture("k99_bad_sum.txt"), 99, ", строка 64: сумма «48 OOO.00» не является числом"},
        {fixture("k99_bad_date.txt"), 99, ", строка 63: неверная дата «31.13.2024»"},
        {fixture("l90_bad_sum.txt"), 90, ", строка 13: сумма «-12,50.00» не является числом"},
        // Cut right after a closed document: only the totals of its account section tell.
        {fixture("k99_cut_totals.txt"), 99,
         ": нет строки КонецФайла, и документы файла не сходятся с его итогами: ВсегоПоступило=48000.00 (строка 17), "
         "а поступлений в документах на 0,00; КонечныйОстаток=169400.00 (строка 19), а по начальному остатку и "
         "документам 121400,00. Файл выписки обрезан; ничего не загружено"},
        {fixture("k99_end_utf8.txt"), 99,
         ", строка 90: строка КонецФайла записана в кодировке UTF-8, а выписка этого "
         "формата читается в кодировке Windows (1251)"},
        {l90Section, 90,
         ": нет строки КонецФайла, и документы файла не сходятся с его итогами: ВсегоСписано=1.00 (строка 12), а "
         "списаний в документах на 1250,00. Файл выписки обрезан; ничего не загружено"},
        {QByteArray(), 99, ": файл выписки пуст"},
        {" \r\n\r\n", 90, ": файл выписки пуст"},
        {QByteArray(), 10, ": файл выписки пуст"},
        {noise, 99, ": файл не является выпиской этого формата: в нем двоичные данные, а не текст"},
        {noise, 91, ": файл не является выпиской этого формата: в нем двоичные данные, а не текст"},
        {noise, 10, ": файл не является выпиской этого формата: в нем двоичные данные, а не текст"},
    };
    for (const Case& c : cases) {
        StatementAccount a = account(c.code);
        EXPECT_EQ(refusal([&] {
                      readStatementBytes(c.file, a, posSettings(), QStringLiteral("f"),
                                         [](const QString&) { return true; });
                  }),
                  QStringLiteral("Выписка f") + QString::fromUtf8(c.message))
            << c.message << " " << c.code;
    }
    // Without its byte order mark a UTF-16 text is still told by its zero bytes.
    EXPECT_EQ(detectEncoding(fixture("k99_utf16.txt").mid(2)), Encoding::Utf16);
    EXPECT_EQ(detectEncoding(fixture("k99_bank.txt")), Encoding::Cp1251);
}

// Bank files read whole in spite of what is odd in them, the load's message saying what it must.
TEST(StatementReads, OddButWholeFilesLoadAsTheBankWroteThem)
{
    const StatementRead bank = read1cKeys(fixture("k99_bank.txt"), account(99), QStringLiteral("f"));
    QByteArray crCrLf = fixture("k99_bank.txt");
    crCrLf.replace("\r\n", "\r\r\n");
    QByteArray tab = fixture("k99_bank.txt");
    tab.replace(text::encode(u"КонецФайла"), text::encode(u"КонецФайла\t"));
    struct Case {
        const char* what;
        QByteArray file;
        QString note;
    };
    const Case cases[] = {
        {"CR-only line ends", fixture("k99_cr.txt"), {}},
        {"CR CR LF line ends", crCrLf, {}},
        {"a tab after КонецФайла", tab, {}},
        {"totals that disagree, closing line present", fixture("k99_totals_off.txt"),
         QStringLiteral("Итоги файла выписки f не сходятся с его документами: ВсегоСписано=3700.00 (строка 18), а "
                        "списаний в документах на 3600,00. Файл загружен так, как его записал банк; сверьте выписку с "
                        "банком.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatementRead r = read1cKeys(c.file, account(99), QStringLiteral("f"));
        EXPECT_EQ(summaries(r), summaries(bank));
        EXPECT_EQ(balanceOf(r), balanceOf(bank));
        EXPECT_EQ(r.closingMessage, c.note.isEmpty() ? bank.closingMessage : bank.closingMessage + "\n\n" + c.note);
    }
}

// Line ends as banks mix them: a lone CR in a CR LF file and in an LF file, CR-only lines whose last ends in CR LF,
// a run of lines (a document) ended by CR in an LF file. Every reader takes each as the same file in CR LF; in a 1C
// text a lone CR is a line end where a key or a section word follows it.
TEST(StatementReads, EveryLineEndIsReadWhereverItStands)
{
    struct Source {
        const char* name;
        int code;
    };
    const Source sources[] = {{"k99_transit.txt", 99}, {"k88.txt", 88}, {"l90.txt", 90}, {"o91.txt", 91},
                              {"impex92.txt", 92}, {"pos866.txt", 10}};
    for (const Source& source : sources) {
        const QList<QByteArray> lines = splitLines(fixture(source.name));
        const qsizetype n = lines.size();
        const auto read = [&](const QByteArray& bytes) {
            StatementAccount a = account(source.code);
            a.transit = QStringLiteral("40702810000000000099");
            StatementRead r;
            const QString refused = refusal([&] {
                r = readStatementBytes(bytes, a, posSettings(), QStringLiteral("f"),
                                       [](const QString&) { return true; });
            });
            return refused + u'\n' + summaries(r) + u'\n' + balanceOf(r) + u'\n' + r.closingMessage;
        };
        // The file with line k ended by ends(k). A CR before an empty line ended by LF or CR LF would make one line
        // end of the two (CR LF, CR CR LF), so such a file is not made.
        const auto join = [&](const std::function<const char*(qsizetype)>& ends) {
            QByteArray bytes;
            for (qsizetype k = 0; k < n; ++k) {
                if (k > 0 && qstrcmp(ends(k - 1), "\r") == 0 && lines[k].isEmpty() && qstrcmp(ends(k), "\r") != 0)
                    return QByteArray();
                bytes += lines[k] + ends(k);
            }
            return bytes;
        };
        const QString expected = read(join([](qsizetype) { return "\r\n"; }));
        ASSERT_TRUE(expected.startsWith(QStringLiteral("(read)\n-")) ||
                    expected.startsWith(QStringLiteral("(read)\n+")))
            << source.name;
        const auto check = [&](const std::string& what, const QByteArray& bytes) {
            if (!bytes.isEmpty()) {
                EXPECT_EQ(read(bytes), expected) << source.name << ": " << what;
            }
        };
        check("CR-only, the last line in CR LF", join([&](qsizetype k) { return k + 1 == n ? "\r\n" : "\r"; }));
        if (source.code == 92 || source.code == 10)
            continue;
        // Lines from..to-1 each followed by a line that opens with a key or a section word.
        const auto keyedAfter = [&](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to && k + 1 < n; ++k) {
                const QString next = text::decode(lines[k + 1]);
                if (!next.contains(u'=') && !next.startsWith(u"Конец") && !next.startsWith(u"Секция"))
                    return false;
            }
            return true;
        };
        for (qsizetype at = 0; at + 1 < n; ++at) {
            const std::string after = " after line " + std::to_string(at + 1);
            if (keyedAfter(at, at + 1)) {
                check("a lone CR in a CR LF file" + after, join([&](qsizetype k) { return k == at ? "\r" : "\r\n"; }));
                check("a lone CR in an LF file" + after, join([&](qsizetype k) { return k == at ? "\r" : "\n"; }));
            }
            if (keyedAfter(at, at + 14))
                check("14 lines in CR in an LF file from line " + std::to_string(at + 1),
                      join([&](qsizetype k) { return k >= at && k < at + 14 && k + 1 < n ? "\r" : "\n"; }));
        }
    }
}

// A line break that is not the file's own line end, as a bank's program or a clerk's editor leaves it inside a
// value (a bare LF in a CR LF file, a lone CR in either), and in the key formats a line without a key after a line
// end: the value is read whole, joined with a blank, and every later field stays in its place. Each damaged file
// reads every field of every line as its whole twin; code 90 tells the clerk in central mode of a purpose so read.
TEST(StatementReads, ALineBreakInsideAValueNeitherCutsItNorMovesTheFieldsAfterIt)
{
    struct Source {
        const char* name;
        int code;
        QList<const char16_t*> places;   // each broken at its first blank
        const char16_t* from = nullptr;  // a text of the fixture made `to` in both twins
        const char16_t* to = nullptr;
    };
    const QList<const char16_t*> bankPlaces{u"Оплата по счету 15", u"Получатель=ООО \"", u"Плательщик=ИНН 6166000003",
                                            u"ПолучательБанк1=ПАО \"", u"Оплата за электроэнергию"};
    const Source sources[] = {
        {"k99_transit.txt", 99, bankPlaces},
        {"k88_own.txt", 88, bankPlaces},
        // The first document states "СтатусСоставителя=", the second does not (its KPP two lines after the purpose).
        {"l90.txt", 90, {u"Оплата услуг связи", u"Возврат займа", u"Получатель1=ООО Поставщик",
                         u"Плательщик1=ЗАО Покупатель", u"ПолучательБанк1=ПАО БАНК"}},
        {"o91.txt", 91, {u"Оплата по счету", u"Оплата по договору", u"Покупатель Север"}, u"Плательщик2=Покупатель",
         u"Плательщик2=Покупатель Север"},
        {"impex92.txt", 92, {u"Номер: 41", u"Дата докум: 02", u"Корр.счет:    30102810900000000762"}},
        {"pos866.txt", 10, {u"Оплата по договору", u"Поступление от", u"Комиссия банка"}},
    };
    const QString notice = QStringLiteral("В тексте назначения платежа есть управляющие символы ");
    for (const Source& source : sources) {
        const text::CodePage cp = source.code == 10 ? text::CodePage::Cp866 : text::CodePage::Cp1251;
        QByteArray fixed = fixture(source.name);
        if (source.from)
            fixed.replace(text::encode(source.from, cp), text::encode(source.to, cp));
        const auto read = [&](const QByteArray& bytes) {
            StatementAccount a = account(source.code);
            a.transit = QStringLiteral("40702810000000000099");
            a.central = true;
            StatementRead r;
            const QString refused = refusal([&] {
                r = readStatementBytes(bytes, a, posSettings(), QStringLiteral("f"),
                                       [](const QString&) { return true; });
            });
            return refused + u'\n' + wholeRead(r);
        };
        const bool keys = source.code == 99 || source.code == 88;
        for (const char* own : {"\r\n", "\n"}) {
            const QByteArray whole = splitLines(fixed).join(own) + own;
            const QString expected = read(whole);
            ASSERT_TRUE(expected.startsWith(QStringLiteral("(read)\n"))) << source.name << expected.toStdString();
            ASSERT_GE(expected.count(u'\n'), 3) << source.name;
            struct Damage {
                const char* what;
                QByteArray bytes;
                bool applies;
            };
            const Damage damages[] = {
                {"a bare LF", "\n", qstrcmp(own, "\r\n") == 0},
                {"a lone CR", "\r", true},
                {"a line without a key", own, keys},
            };
            for (const char16_t* place : source.places) {
                const QByteArray at = text::encode(place, cp);
                const qsizetype where = whole.indexOf(at);
                ASSERT_GE(where, 0) << source.name << " " << QString::fromUtf16(place).toStdString();
                ASSERT_GT(at.indexOf(' '), 0);
                const qsizetype blank = where + at.indexOf(' ');
                const bool purpose = source.code == 90 && !QString::fromUtf16(place).contains(u'=');
                for (const Damage& d : damages) {
                    if (!d.applies)
                        continue;
                    SCOPED_TRACE(std::string(source.name) + (own[0] == '\r' ? " in CR LF: " : " in LF: ") + d.what +
                                 " in " + QString::fromUtf16(place).toStdString());
                    QByteArray damaged = whole;
                    damaged.replace(blank, 1, d.bytes);
                    QString got = read(damaged);
                    if (purpose) {
                        ASSERT_TRUE(got.endsWith(u'\n' + notice));
                        got.chop(notice.size() + 1);
                    }
                    EXPECT_EQ(got, expected);
                }
            }
        }
    }
    // Outside central mode the purpose is read the same, without a word.
    QByteArray l90 = fixture("l90.txt");
    l90.replace(text::encode(u"Оплата услуг"), text::encode(u"Оплата\nуслуг"));
    const StatementRead r = read1cLines(l90, account(90), QStringLiteral("f"));
    EXPECT_TRUE(r.notices.isEmpty());
    EXPECT_EQ(r.lines.value(0).OSN, QStringLiteral("Оплата услуг связи"));
}

// A CR-only file keeps the blank lines at its end, as its CR LF twin does; a positional file, whose outgoing balance
// and dropped rows count from its last line, reads in both as the same file without them, whether its layout counts
// over the blank lines (the outgoing balance three lines further from the end, three more rows dropped, as a site
// sets it up for its bank's files) or not.
TEST(StatementReads, ACrOnlyFileKeepsItsBlankLinesAtTheEnd)
{
    PositionalSettings overBlanks = posSettings();
    overBlanks.X1 += 3;
    overBlanks.E += 3;
    for (const auto& [name, code] : {std::pair{"pos866.txt", 10}, {"impex92.txt", 92}, {"k99_bank.txt", 99},
                                     {"l90.txt", 90}, {"o91.txt", 91}}) {
        const QList<QByteArray> lines = splitLines(fixture(QString::fromLatin1(name)));
        for (const PositionalSettings& settings : {posSettings(), overBlanks}) {
            if (code != 10 && settings.X1 != posSettings().X1)
                continue;
            const auto read = [&, code = code](const char* end) {
                StatementRead r;
                const QString refused = refusal([&] {
                    r = readStatementBytes((lines + QList<QByteArray>{"", "", ""}).join(end) + end, account(code),
                                           settings, QStringLiteral("f"), [](const QString&) { return false; });
                });
                return refused + u'\n' + summaries(r) + u'\n' + balanceOf(r) + u'\n' + r.closingMessage;
            };
            const QString crLf = read("\r\n");
            EXPECT_TRUE(crLf.startsWith(QStringLiteral("(read)\n"))) << name << crLf.toStdString();
            EXPECT_EQ(read("\r"), crLf) << name;
            if (code == 10) {
                EXPECT_TRUE(crLf.endsWith(QStringLiteral("\n08-02-01 1000 253.1\n"))) << crLf.toStdString();
                EXPECT_EQ(crLf.count(QStringLiteral("|08-02-01|")), 3);
            }
        }
    }
}

// Each account section is held against the documents of its own account: the transit account's section against
// the receipts on the transit account, the account's own against its own documents, where a transfer from the
// account to itself counts in both totals as the bank counts it (and loads as one receipt). A whole file loads
// with no note, with or without its closing line; a missing receipt on the transit account is named.
TEST(StatementReads, EachSectionIsHeldAgainstItsOwnAccountsDocuments)
{
    const QString transitAcc = QStringLiteral("40702810000000000099");
    const auto withoutClosingLine = [](QByteArray bytes) {
        bytes.chop(text::encode(u"КонецФайла\r\n").size());
        return bytes;
    };
    // The receipts on the transit account without the transit account's section: held against nothing.
    QByteArray noTransitSection = fixture("k99_transit.txt");
    const qsizetype section = noTransitSection.indexOf(text::encode(u"СекцияРасчСчет"));
    noTransitSection.remove(section, noTransitSection.indexOf(text::encode(u"КонецРасчСчет\r\n")) + 15 - section);
    const QString missing = QStringLiteral("ВсегоПоступило=1650.00 (строка 17), а поступлений на транзитный счет в "
                                           "документах на 1500,00");
    struct Case {
        const char* what;
        QByteArray file;
        int code;
        QString message;   // the closing message, or the refusal
    };
    const Case cases[] = {
        {"transit section", fixture("k99_transit.txt"), 99, loaded99(4) + u'\n' + transitAcc + u'\n' + kReaderAcc},
        {"transit section, no closing line", withoutClosingLine(fixture("k99_transit.txt")), 99,
         loaded99(4) + u'\n' + transitAcc + u'\n' + kReaderAcc + kNoClosingLine +
             "ВсегоПоступило, ВсегоСписано, КонечныйОстаток, ВсегоПоступило транзитного счета)."},
        {"no transit section, no closing line", withoutClosingLine(noTransitSection), 99,
         loaded99(4) + u'\n' + kReaderAcc + kNoClosingLine + "ВсегоПоступило, ВсегоСписано, КонечныйОстаток)."},
        {"a receipt on the transit account missing", fixture("k99_transit_short.txt"), 99,
         loaded99(3) + u'\n' + transitAcc + u'\n' + kReaderAcc +
             "\n\nИтоги файла выписки f не сходятся с его документами: " + missing +
             ". Файл загружен так, как его записал банк; сверьте выписку с банком."},
        {"a receipt on the transit account missing, no closing line",
         withoutClosingLine(fixture("k99_transit_short.txt")), 99,
         "Выписка f: нет строки КонецФайла, и документы файла не сходятся с его итогами: " + missing +
             ". Файл выписки обрезан; ничего не загружено"},
        {"code 88, a transfer to itself", fixture("k88_own.txt"), 88, {}},
        {"code 88, a transfer to itself, no closing line", withoutClosingLine(fixture("k88_own.txt")), 88,
         kNoClosingLine + "ВсегоПоступило, ВсегоСписано, КонечныйОстаток)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatementAccount a = account(c.code);
        a.transit = transitAcc;
        StatementRead r;
        const QString refused = refusal([&] { r = read1cKeys(c.file, a, QStringLiteral("f")); });
        if (c.message.startsWith(QStringLiteral("Выписка f"))) {
            EXPECT_EQ(refused, c.message);
            continue;
        }
        EXPECT_EQ(refused, QStringLiteral("(read)"));
        if (c.code == 99) {
            EXPECT_EQ(r.closingMessage, c.message);
            continue;
        }
        const QString loaded88 = QStringLiteral("По выбранному счету загружено 3 документов.\n\nВсего в этом файле "
                                                "содержатся документы\nпо счетам :\n\n") +
                                 kReaderAcc + QStringLiteral("\nВх.остаток (проверьте правильность) 125000");
        EXPECT_EQ(r.closingMessage, loaded88 + c.message);
        ASSERT_EQ(r.lines.size(), 3);
        EXPECT_EQ(summary(r.lines[2]), QStringLiteral("+|24-02-01|415|500,00|0|24-02-01|") + kReaderAcc +
                                           QStringLiteral("|~6164000001 ИНН 6164000001 ПАО \"ЭНЕРГОСЕТЬ\"||||Перевод "
                                                          "собственных средств"));
    }
}

// Code 99 reads the documents that follow the account's own section, whatever section comes after it: with its own
// section before the transit account's, a bank's file loads the documents it loads with the transit section first,
// with no disagreement, its closing line there or not. Receipts listed under the transit account's own section load
// wherever that section stands.
TEST(KeyReader99, TheOwnSectionBeforeTheTransitSectionLoadsItsDocuments)
{
    const QString transitAcc = QStringLiteral("40702810000000000099");
    // k99_transit.txt: its header, the transit account's section, the account's own, the documents 412, 87 (the
    // account's) and 300, 301 (on the transit account), the closing line.
    const QByteArray file = fixture("k99_transit.txt");
    const auto at = [&](const char16_t* marker, qsizetype from = 0) {
        return file.indexOf(text::encode(marker), from);
    };
    const qsizetype transitFrom = at(u"СекцияРасчСчет"), ownFrom = at(u"СекцияРасчСчет", transitFrom + 1);
    const qsizetype documentsFrom = at(u"СекцияДокумент"), closingFrom = at(u"КонецФайла");
    const QByteArray header = file.left(transitFrom), transit = file.mid(transitFrom, ownFrom - transitFrom),
                     own = file.mid(ownFrom, documentsFrom - ownFrom), closing = file.mid(closingFrom);
    QList<QByteArray> documents;
    for (qsizetype from = documentsFrom; from < closingFrom;) {
        const qsizetype next = at(u"СекцияДокумент", from + 1);
        const qsizetype to = next < 0 || next > closingFrom ? closingFrom : next;
        documents << file.mid(from, to - from);
        from = to;
    }
    ASSERT_EQ(documents.size(), 4);
    const QByteArray all = documents.join();
    StatementAccount a = account(99);
    a.transit = transitAcc;
    const StatementRead transitFirst = read1cKeys(file, a, QStringLiteral("f"));
    ASSERT_EQ(transitFirst.lines.size(), 4);
    struct Case {
        const char* what;
        QByteArray file;
        QList<int> documents;   // of transitFirst
        QString message;
    };
    const Case cases[] = {
        {"own section first", header + own + transit + all + closing, {0, 1, 2, 3},
         loaded99(4) + u'\n' + kReaderAcc + u'\n' + transitAcc},
        {"own section first, no closing line", header + own + transit + all, {0, 1, 2, 3},
         loaded99(4) + u'\n' + kReaderAcc + u'\n' + transitAcc + kNoClosingLine +
             "ВсегоПоступило, ВсегоСписано, КонечныйОстаток, ВсегоПоступило транзитного счета)."},
        {"transit receipts under their section before the own section", header + transit + documents[2] +
             documents[3] + own + documents[0] + documents[1] + closing, {2, 3, 0, 1},
         loaded99(4) + u'\n' + transitAcc + u'\n' + kReaderAcc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatementRead r;
        EXPECT_EQ(refusal([&] { r = read1cKeys(c.file, a, QStringLiteral("f")); }), QStringLiteral("(read)"));
        QList<StatementLine> expected;
        for (const int i : c.documents)
            expected << transitFirst.lines[i];
        EXPECT_EQ(r.lines, expected);
        EXPECT_EQ(r.balance, transitFirst.balance);
        EXPECT_EQ(r.closingMessage, c.message);
    }
}

// Names in the 1C exchange text: "Получатель1="/"Плательщик1=" go on with the name; keys 2 to 4 hold the account,
// the bank and its town (indirect payments) and are no part of it.
TEST(StatementReads, OnlyTheFirstContinuationKeyGoesOnWithAName)
{
    const StatementRead r = read1cKeys(fixture("k99_indirect.txt"), account(99), QStringLiteral("f"));
    EXPECT_EQ(summaries(r), summaries(read1cKeys(fixture("k99_bank.txt"), account(99), QStringLiteral("f"))));
    EXPECT_EQ(r.lines[0].POL, QStringLiteral("ООО \"Поставщик\""));
    EXPECT_EQ(r.lines[1].nmpl, QStringLiteral("~6166000003 ИНН 6166000003 АО \"ПОКУПАТЕЛЬ\""));
    // A name that goes on there is still joined.
    QByteArray longer = fixture("k99_indirect.txt");
    longer.replace(text::encode(u"Получатель1=ООО \"Поставщик\""), text::encode(u"Получатель1= и К"));
    EXPECT_EQ(read1cKeys(longer, account(99), QStringLiteral("f")).lines[0].POL,
              QStringLiteral("ООО \"Поставщик\" и К"));
}

// A payee's taxpayer number longer than 12 digits would be cut in the table: its line loads with the number empty,
// the others as written, and the load's message names the file and the lines (codes 99 and 90).
TEST(StatementReads, ATaxpayerNumberTooLongIsLeftEmptyAndNamed)
{
    const StatementRead k = read1cKeys(fixture("k99_inn13.txt"), account(99), QStringLiteral("f"));
    EXPECT_EQ(summaries(k), summaries(read1cKeys(fixture("k99_bank.txt"), account(99), QStringLiteral("f"))));
    EXPECT_EQ(k.lines[0].INNPOL, QString());
    EXPECT_TRUE(k.closingMessage.endsWith(QStringLiteral(
        "\n\nВ выписке f ИНН получателя длиннее 12 знаков (у ИНН 10 или 12 цифр):\nстрока 38: «6165000002123»\nЭти "
        "документы загружены с пустым ИНН получателя; введите его вручную.")))
        << k.closingMessage.toStdString();

    QByteArray file = fixture("l90.txt");
    file.replace("=7702000002", "=77020000021234");
    const StatementRead l = read1cLines(file, account(90), QStringLiteral("f"));
    EXPECT_EQ(summaries(l), summaries(read1cLines(fixture("l90.txt"), account(90), QStringLiteral("f"))));
    EXPECT_EQ(l.lines[0].INNPOL, QString());
    EXPECT_EQ(l.closingMessage, QStringLiteral("В выписке f ИНН получателя длиннее 12 знаков (у ИНН 10 или 12 цифр):\n"
                                               "строка 20: «77020000021234»\nстрока 77: «77020000021234»\nЭти "
                                               "документы загружены с пустым ИНН получателя; введите его вручную."));
    EXPECT_EQ(read1cLines(fixture("l90.txt"), account(90), QStringLiteral("f")).lines[0].INNPOL,
              QStringLiteral("7702000002"));
}

// No control character but a tab reaches a field of a line: a value that would carry one refuses the file naming
// the line it stands on (a bank table: the record and the field); one where no value is taken is read past.
TEST(StatementRefusals, AControlCharacterBoundForAFieldIsRefusedNamingItsLine)
{
    // The fixture with the first `from` made `to`, in the fixture's code page.
    const auto with = [](const char* name, QStringView from, QStringView to,
                         text::CodePage cp = text::CodePage::Cp1251) {
        QByteArray bytes = fixture(QString::fromLatin1(name));
        const QByteArray a = text::encode(from, cp);
        const qsizetype at = bytes.indexOf(a);
        EXPECT_GE(at, 0) << name;
        return bytes.replace(at, a.size(), text::encode(to, cp));
    };
    struct Case {
        const char* what;
        QByteArray file;
        int code;
        const char* message;   // nullptr: read
    };
    const Case cases[] = {
        {"code 99, purpose", with("k99_bank.txt", u"Оплата по счету 15", u"Оплата по\fсчету 15"), 99,
         ", строка 58: управляющий символ (код 12) в значении поля OSN"},
        {"code 99, payee",
         with("k99_bank.txt", u"Получатель=ООО", QStringLiteral("Получатель=") + QChar(0) + QStringLiteral("ООО")), 99,
         ", строка 37: управляющий символ (код 0) в значении поля POL"},
        {"code 99, a key read by no field", with("k99_bank.txt", u"ВидОплаты=01", u"ВидОплаты=\x01\x02"), 99, nullptr},
        {"code 90, purpose", with("l90.txt", u"Оплата услуг", u"Оплата\vуслуг"), 90,
         ", строка 24: управляющий символ (код 11) в значении поля OSN"},
        {"code 91, purpose", with("o91.txt", u"за февраль", u"за\x1B февраль"), 91,
         ", строка 42: управляющий символ (код 27) в значении поля OSN"},
        {"code 92, number", with("impex92.txt", u"Номер: 41", u"Номер: 4\x05" "1"), 92,
         ", строка 3: управляющий символ (код 5) в значении поля NUM"},
        {"positional, purpose", with("pos866.txt", u"Комиссия банка", u"Комиссия\fбанка", text::CodePage::Cp866), 10,
         ", строка 9: управляющий символ (код 12) в значении поля OSN"},
        {"positional, a line dropped", with("pos866.txt", u"Итого", u"\fИтого", text::CodePage::Cp866), 10, nullptr},
    };
    for (const Case& c : cases) {
        const QString m = refusal([&] {
            readStatementBytes(c.file, account(c.code), posSettings(), QStringLiteral("f"),
                               [](const QString&) { return true; });
        });
        EXPECT_EQ(m, c.message ? QStringLiteral("Выписка f") + QString::fromUtf8(c.message) : QStringLiteral("(read)"))
            << c.what;
    }

    // A bank table's text field.
    testsupport::TempHome home;
    const QString table = home.file(QStringLiteral("statmnt.dbf"));
    QByteArray bytes = fixture(QStringLiteral("statmnt.dbf"));
    const QByteArray osn = text::encode(u"Оплата по счету 15");
    ASSERT_GE(bytes.indexOf(osn), 0);
    bytes.replace(bytes.indexOf(osn) + 6, 1, "\x01");
    QFile out(table);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_EQ(refusal([&] { readStatmnt(table, account(98)); }),
              QStringLiteral("Выписка %1, запись 1, поле DETAILS0: управляющий символ (код 1)").arg(table));
}

TEST(StatementRefusals, FlippedBytesGiveAReadOrARefusalNeverACrash)
{
    for (const auto& [name, code] : {std::pair{"k99.txt", 99}, {"k88.txt", 88}, {"l90.txt", 90}, {"o91.txt", 91},
                                     {"impex92.txt", 92}, {"pos866.txt", 10}}) {
        const QByteArray whole = fixture(QString::fromLatin1(name));
        for (qsizetype i = 0; i < whole.size(); i += 3) {
            QByteArray garbled = whole;
            garbled[i] = char(garbled[i] ^ 0x5A);
            refusal([&] {
                readStatementBytes(garbled, account(code), posSettings(), QStringLiteral("f"),
                                   [](const QString&) { return false; });
            });
        }
    }
}

// The register of receipts ("Поступления ЕФ") as a program or an editor may damage it, against its whole twin: at
// every place of every line a break (LF, CR, CR LF, two of them, a blank or a tab beside it), and every line indented
// or ending in blanks or a tab, in the file saved with CR LF, LF and CR line ends. Each read gives the twin's entries
// or is refused naming a line. A damage that leaves a line beginning with a tab leaves a line without an identifier,
// which is passed over as every such line is: the entry it came from is then read up to the break, or not at all,
// and the count of documents read tells the clerk.
TEST(ReceiptRegisterReads, ADamagedRegisterReadsAsItsTwinOrIsRefusedNamingALine)
{
    const QList<QByteArray> lines = {
        text::encode(QStringLiteral("ид\tплательщик\tсумма\tномер\tдата\tназначение")),
        text::encode(QStringLiteral("7\tООО \"Ромашка\", 'Юг'\t1 000,50\t15\t01.02.2008\tОплата \"по счету\" 'N5'")),
        text::encode(QStringLiteral("\tпропущена\tнет")),
        text::encode(QStringLiteral("8\tИП Петров\t20\t\t02.02.2008\tВзнос\tлишнее")),
    };
    struct Read {
        QList<RegisterEntry> entries;
        QString refused;
        int line = 0; // the line a refusal names
    };
    const auto read = [](const QByteArray& bytes) {
        Read r;
        try {
            r.entries = parseReceiptRegister(bytes, QStringLiteral("111.txt"));
        } catch (const StatementError& e) {
            static const QRegularExpression named(QStringLiteral("^Выписка 111\\.txt, строка (\\d+): "));
            const QRegularExpressionMatch m = named.match(e.message());
            r.refused = e.message();
            r.line = m.hasMatch() ? m.captured(1).toInt() : -1;
        }
        return r;
    };
    const auto fields = [](const RegisterEntry& e, bool purpose = true) {
        return QStringList{e.payer, e.amount, QString::number(e.value), e.number, e.date, purpose ? e.purpose : ""}
            .join(u'|');
    };
    const auto same = [&](const Read& got, const Read& twin) {
        if (!got.refused.isEmpty() || got.entries.size() != twin.entries.size())
            return false;
        for (qsizetype i = 0; i < got.entries.size(); ++i)
            if (fields(got.entries[i]) != fields(twin.entries[i]))
                return false;
        return true;
    };
    // Every entry read is the twin's, its purpose perhaps cut at a break; one may be missing.
    const auto cutOrMissing = [&](const Read& got, const Read& twin) {
        if (!got.refused.isEmpty() || got.entries.size() + 1 < twin.entries.size())
            return false;
        for (const RegisterEntry& e : got.entries)
            if (std::none_of(twin.entries.begin(), twin.entries.end(), [&](const RegisterEntry& t) {
                    return fields(t, false) == fields(e, false) && t.purpose.startsWith(e.purpose);
                }))
                return false;
        return true;
    };
    const auto tabLines = [](const QByteArray& bytes) {
        const QList<QByteArray> l = splitLines(bytes);
        return std::count_if(l.begin(), l.end(), [](const QByteArray& line) { return line.startsWith('\t'); });
    };
    const std::pair<const char*, QByteArray> lineEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto& [endName, end] : lineEnds) {
        SCOPED_TRACE(endName);
        const QByteArray whole = lines.join(end) + end;
        const Read twin = read(whole);
        ASSERT_EQ(twin.refused, QString());
        ASSERT_EQ(twin.entries.size(), 2);
        int tried = 0, twins = 0, refused = 0, passedOver = 0;
        QStringList wrong;
        // A refusal names the line damaged or one the inserted line ends begin; or the line before, where an inserted
        // LF makes one line end with the CRs before it.
        const auto judge = [&](const QByteArray& damaged, int n, const QByteArray& inserted, const QString& where) {
            const Read got = read(damaged);
            ++tried;
            const int more = int(inserted.count('\n') + inserted.count('\r') - inserted.count("\r\n"));
            if (same(got, twin))
                ++twins;
            else if (got.line >= n - (inserted.startsWith('\n') ? 1 : 0) && got.line <= n + more)
                ++refused;
            else if (tabLines(damaged) > tabLines(whole) && cutOrMissing(got, twin))
                ++passedOver;
            else if (wrong.size() < 10) {
                QStringList read{got.refused};
                for (const RegisterEntry& e : got.entries)
                    read << fields(e);
                wrong << where + QStringLiteral(": ") + read.join(u'\n');
            }
        };
        testsupport::damageEveryLine(lines, end, judge);
        std::printf("[ damaged  ] receipt register, %s line ends: %d tried, %d read as the twin, %d refused naming a "
                    "line, %d with a line beginning with a tab passed over, %d wrong\n",
                    endName, tried, twins, refused, passedOver, tried - twins - refused - passedOver);
        EXPECT_EQ(tried, twins + refused + passedOver) << wrong.join(u'\n').toStdString();
    }
}
