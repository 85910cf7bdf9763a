// Statement files damaged as editors and copies leave them, each against its whole twin: a line break (LF, CR,
// CR LF) inside every kind of value of every text format, keys repeated or broken before their "=", lines pasted
// with other line ends, and code 99's layouts of sections and documents. Each reads as its twin or is refused
// naming a line; free text always reads as its twin.
#include "reader_support.h"
#include "statements/statement_source.h"

#include <cstdio>
#include <map>

using namespace statements;
using namespace readertest;

namespace {

const QString kTransitAcc = QStringLiteral("40702810000000000099");

// Reads `bytes` as a statement of `code` for the account with its transit account, IMPEX documents taken as
// receipts: "(read)" and the whole read, or the refusal.
QString readAs(const QByteArray& bytes, int code)
{
    StatementAccount a = account(code);
    a.transit = kTransitAcc;
    StatementRead r;
    const QString refused = refusal([&] {
        r = readStatementBytes(bytes, a, posSettings(), QStringLiteral("f"), [](const QString&) { return true; });
    });
    return refused == u"(read)" ? refused + u'\n' + wholeRead(r) : refused;
}

// Whether a refusal names a line of a file of `lines` lines.
bool namesALine(const QString& refused, qsizetype lines)
{
    static const QString prefix = QStringLiteral("Выписка f, строка ");
    if (!refused.startsWith(prefix))
        return false;
    bool ok = false;
    const int line = refused.mid(prefix.size()).section(u':', 0, 0).toInt(&ok);
    return ok && line >= 1 && line <= lines;
}

// The byte offset of the `nth` occurrence of `text` in `bytes`, -1 when there is none.
qsizetype occurrence(const QByteArray& bytes, const QByteArray& text, int nth)
{
    qsizetype at = bytes.indexOf(text);
    for (int k = 0; k < nth && at >= 0; ++k)
        at = bytes.indexOf(text, at + 1);
    return at;
}

enum class Kind { FreeText, Date, Amount, Account, Code, Number };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::FreeText: return "free text";
    case Kind::Date: return "date";
    case Kind::Amount: return "amount";
    case Kind::Account: return "account";
    case Kind::Code: return "INN/KPP/BIC";
    case Kind::Number: return "number";
    }
    return "";
}

// A line break put into a value: alone, or with the blanks a program or an editor leaves before or after it, which
// may push the rest of the value past the place the layout reads it from.
struct Break {
    const char* name;
    const char* bytes;
    const char* end; // the line break itself
};
const Break kValueBreaks[] = {{"LF", "\n", "\n"},
                              {"CR", "\r", "\r"},
                              {"CR LF", "\r\n", "\r\n"},
                              {"two blanks and LF", "  \n", "\n"},
                              {"a blank and CR LF", " \r\n", "\r\n"},
                              {"CR and a blank", "\r ", "\r"}};

// A value of a fixture and where in it a line break goes ("|").
struct Place {
    Kind kind;
    const char16_t* text;
    int nth = 0;   // which occurrence of the text
};

} // namespace

// One table over every text format and every kind of value: a break inserted into the value, alone or with blanks
// beside it, with the file's lines ending in CR LF and in LF. Free text reads as its twin (positional text aside when
// the break is the file's own line end: no key tells such a line from a line of the layout, so it is read as one, kept
// with the sign of an expense when it holds no amount, and the clerk is told which line; or the file is refused);
// every other value reads as its twin or the file is refused naming a line (or, in a positional text broken by its own
// line end, is read by its columns and the clerk told of the line without an amount and of balances the documents do
// not meet). The test prints how many of each format read as their twins, how many were refused and how many were
// read with a line told.
TEST(StatementDamage, EveryValueBrokenByALineEndReadsAsItsTwinOrIsRefused)
{
    struct Source {
        const char* name;
        int code;
        QList<Place> places;
        const char16_t* from = nullptr;   // a text of the fixture made `to` in both twins
        const char16_t* to = nullptr;
    };
    // The values both key formats read alike.
    const QList<Place> keys99{
        {Kind::FreeText, u"Оплата| по счету 15"},
        {Kind::FreeText, u"Получатель=ООО| \"Поставщик\""},
        {Kind::FreeText, u"Плательщик=ИНН| 6166000003"},
        {Kind::FreeText, u"ПолучательБанк1=ПАО| \"ДОНКОМБАНК\""},
        {Kind::FreeText, u"Оплата за| электроэнергию"},
        {Kind::Date, u"Дата=01.02|.2024"},
        {Kind::Date, u"ДатаСписано=31.01|.2024"},
        {Kind::Date, u"ДатаПоступило=01.02|.2024"},
        {Kind::Amount, u"Сумма=36|00.00"},
        {Kind::Amount, u"Сумма=4800|0.00"},
        {Kind::Amount, u"НачальныйОстаток=12|5000.00"},
        {Kind::Amount, u"КонечныйОстаток=1694|00.00"},
        {Kind::Account, u"РасчСчет=4070281090|0000000001", 1},
        {Kind::Code, u"ПолучательИНН=61650|00002"},
        {Kind::Code, u"ПлательщикКПП=6166|01001"},
        {Kind::Code, u"ПолучательБИК=0460|15001"},
        {Kind::Number, u"Номер=4|12"},
    };
    const Source sources[] = {
        {"k99_transit.txt", 99,
         keys99 + QList<Place>{{Kind::Date, u"ДатаНачала=01.02|.2024", 2},
                               {Kind::Account, u"ПлательщикРасчСчет=4070281090|0000000001"},
                               {Kind::Account, u"ПолучательРасчСчет=4070281050|0000000777"},
                               {Kind::Account, u"ПолучательКорсчет=3010181010|0000000001"},
                               {Kind::Account, u"РасчСчет=4070281000|0000000099"},
                               {Kind::Amount, u"Сумма=15|00.00"}}},
        {"k88_own.txt", 88,
         keys99 + QList<Place>{{Kind::Date, u"ДатаНачала=01.02|.2024", 1},
                               {Kind::Account, u"ПлательщикСчет=4070281090|0000000001"},
                               {Kind::Account, u"ПолучательСчет=4070281050|0000000777"},
                               {Kind::Account, u"ПолучательСчет=4070281090|0000000001"}}},
        {"l90.txt", 90,
         {{Kind::FreeText, u"Оплата| услуг связи"},
          {Kind::FreeText, u"Возврат| займа"},
          {Kind::FreeText, u"Получатель1=ООО| Поставщик"},
          {Kind::FreeText, u"Плательщик1=ЗАО| Покупатель"},
          {Kind::FreeText, u"ПолучательБанк1=ПАО| БАНК"},
          {Kind::Date, u"Дата=01.02|.2008"},
          {Kind::Date, u"ДатаКонца=01.02|.2008"},
          {Kind::Date, u"ДатаПоступило=01.02|.2008"},
          {Kind::Date, u"ДатаСписано=04.02|.2008"},
          {Kind::Amount, u"Сумма=-12|50.00"},
          {Kind::Amount, u"Сумма=12|50.00"},
          {Kind::Account, u"ПлательщикСчет=4070281090|0000000001"},
          {Kind::Account, u"ПолучательСчет=4070281090|0000000001"},
          {Kind::Account, u"ПолучательСчет=4070281050|0000000777"},
          {Kind::Code, u"ПлательщикИНН=77030|00003"},
          {Kind::Code, u"ПолучательИНН=77020|00002"},
          {Kind::Code, u"ПлательщикКПП=7703|01001"},
          {Kind::Code, u"ПолучательБИК=0445|25225"},
          {Kind::Number, u"Номер=1|01"},
          {Kind::Number, u"Номер=10|2"},
          // Two blanks before a break here fill the value's place of 10 characters.
          {Kind::Date, u"ДатаКонца=01.02.20|08"},
          {Kind::Date, u"ДатаСписано=04.02.20|08"}}},
        {"o91.txt", 91,
         {{Kind::FreeText, u"Оплата| по счету 5"},
          {Kind::FreeText, u"Оплата| по договору 7"},
          {Kind::FreeText, u"Покупатель| Север"},
          {Kind::Date, u"Дата=31.01|.2008"},
          {Kind::Date, u"ДатаСписано=04.02|.2008"},
          {Kind::Date, u"ДатаКонца=01.02|.2008"},
          {Kind::Amount, u"Сумма=10|0.00"},
          {Kind::Amount, u"Сумма=30|0.00"},
          {Kind::Amount, u"НачальныйОстаток=10|00.00"},
          {Kind::Amount, u"КонечныйОстаток=12|00.00"},
          {Kind::Account, u"ПлательщикСчет=4070281090|0000000001"},
          {Kind::Account, u"ПлательщикСчет=4070281030|0000000333"},
          {Kind::Number, u"Номер=3|1"},
          {Kind::Number, u"Номер=3|2"},
          // Two blanks before a break here fill the account's place of 20 characters.
          {Kind::Account, u"ПлательщикСчет=407028109000000000|01"},
          {Kind::Date, u"Дата=31.01.20|08"}},
         u"Плательщик2=Покупатель", u"Плательщик2=Покупатель Север"},
        {"impex92.txt", 92,
         {{Kind::Date, u"Дата докум: 01.02|.2008"},
          {Kind::Date, u"Дата докум: 02.0|2.2008"},
          {Kind::Amount, u"Сумма:     50|0.00"},
          {Kind::Amount, u"Сумма:     75.|50"},
          {Kind::Account, u"Корр.счет:    3010281090|0000000762"},
          {Kind::Account, u"Корр.счет:    4070281050|0000000777"},
          {Kind::Account, u"4070281030|0000000333   044525225"},
          {Kind::Code, u"0445|25225"},
          {Kind::Number, u"Номер: 4|1"},
          {Kind::Number, u"Номер: 4|2"}}},
        {"pos866.txt", 10,
         {{Kind::FreeText, u"Оплата| по договору"},
          {Kind::FreeText, u"Поступление| от"},
          {Kind::FreeText, u"Комиссия| банка"},
          {Kind::Date, u"01.02|.08  00015"},
          {Kind::Amount, u"1 2|34,56"},
          {Kind::Amount, u"50|0,00"},
          {Kind::Amount, u"12|34  "},
          {Kind::Amount, u"1 0|00,00"},
          {Kind::Amount, u"253,|10"},
          {Kind::Number, u"000|15"},
          {Kind::Number, u"000|16"}}},
    };
    struct Tally {
        int twins = 0, refused = 0, told = 0;
    };
    std::map<int, Tally> tally;
    std::map<Kind, Tally> kinds;
    for (const Source& source : sources) {
        const text::CodePage cp = source.code == 10 ? text::CodePage::Cp866 : text::CodePage::Cp1251;
        QByteArray fixed = fixture(QString::fromLatin1(source.name));
        if (source.from)
            fixed.replace(text::encode(source.from, cp), text::encode(source.to, cp));
        for (const char* own : {"\r\n", "\n"}) {
            const QByteArray whole = splitLines(fixed).join(own) + own;
            const QString expected = readAs(whole, source.code);
            ASSERT_TRUE(expected.startsWith(QStringLiteral("(read)\n"))) << source.name << expected.toStdString();
            for (const Place& place : source.places) {
                const QString marked = QString::fromUtf16(place.text);
                const QByteArray text = text::encode(QString(marked).remove(u'|'), cp);
                const qsizetype at = occurrence(whole, text, place.nth);
                ASSERT_GE(at, 0) << source.name << " " << marked.toStdString();
                const qsizetype offset = at + text::encode(marked.left(marked.indexOf(u'|')), cp).size();
                for (const Break& brk : kValueBreaks) {
                    const bool ownLineEnd = qstrcmp(brk.end, own) == 0 || qstrcmp(brk.end, "\r\n") == 0;
                    SCOPED_TRACE(std::string(source.name) + (own[0] == '\r' ? " in CR LF, " : " in LF, ") + brk.name +
                                 " in " + marked.toStdString());
                    QByteArray damaged = whole;
                    damaged.insert(offset, brk.bytes);
                    const QString got = readAs(damaged, source.code);
                    Tally& t = tally[source.code];
                    Tally& k = kinds[place.kind];
                    if (got == expected) {
                        ++t.twins;
                        ++k.twins;
                        continue;
                    }
                    const bool positionalLine = source.code == 10 && ownLineEnd;
                    if (positionalLine && got.startsWith(QStringLiteral("(read)\n"))) {
                        ++t.told;
                        ++k.told;
                        EXPECT_TRUE(got.contains(QStringLiteral("Сверьте выписку с банком"))) << got.toStdString();
                        continue;
                    }
                    ++t.refused;
                    ++k.refused;
                    EXPECT_TRUE(namesALine(got, splitLines(damaged).size())) << got.toStdString();
                    if (place.kind == Kind::FreeText && !positionalLine)
                        ADD_FAILURE() << "free text not read as its twin: " << got.toStdString();
                }
            }
        }
    }
    for (const auto& [code, t] : tally)
        std::printf("[ damaged  ] code %d: %d read as their twins, %d refused, %d read with a line told\n", code,
                    t.twins, t.refused, t.told);
    for (const auto& [kind, t] : kinds)
        std::printf("[ damaged  ] %s: %d read as their twins, %d refused, %d read with a line told\n",
                    kindName(kind), t.twins, t.refused, t.told);
}

// A key that stands again in one document with another value, a key line broken right before its "=", and for
// code 90 a purpose going on on a line that opens like a key: which value the bank meant nothing in the file
// tells, so the file is refused naming the line. The same key again with the same value reads as the whole file.
TEST(StatementRefusals, AKeyRepeatedWithAnotherValueOrBrokenBeforeItsEqualsNamesItsLine)
{
    struct Case {
        const char* what;
        const char* fixture;
        int code;
        const char16_t* at;       // "|" marks where `insert` goes
        const char16_t* insert;
        int line;                 // the line named; 0: read as the whole file
    };
    const Case cases[] = {
        {"code 99, the amount again", "k99_bank.txt", 99, u"|НазначениеПлатежа1=Оплата по счету 15",
         u"Сумма=100.00 руб\r\n", 59},
        {"code 99, the date again", "k99_bank.txt", 99, u"|НазначениеПлатежа1=Оплата по счету 15",
         u"Дата=05.02.2024\r\n", 59},
        {"code 99, the payee again", "k99_bank.txt", 99, u"|НазначениеПлатежа1=Оплата по счету 15",
         u"Получатель=ООО Другой\r\n", 59},
        {"code 99, the amount again, the same", "k99_bank.txt", 99, u"|НазначениеПлатежа1=Оплата по счету 15",
         u"Сумма=3600.00\r\n", 0},
        {"code 88, the amount again", "k88_own.txt", 88, u"|НазначениеПлатежа1=Оплата по счету 15",
         u"Сумма=100.00 руб\r\n", 59},
        {"code 90, the amount again", "l90.txt", 90, u"|СтатусСоставителя=01", u"Сумма=100.00 руб\r\n", 25},
        {"code 90, the amount again, no status line", "l90.txt", 90, u"|ПоказательКБК=", u"Сумма=100.00 руб\r\n", 53},
        {"code 90, a purpose going on as НДС=", "l90.txt", 90, u"|СтатусСоставителя=01", u"НДС=18% 100-00\r\n", 26},
        {"code 90, a purpose going on as сумма=", "l90.txt", 90, u"|ПоказательКБК=", u"сумма=100 руб\r\n", 56},
        {"code 91, the amount again", "o91.txt", 91, u"|за февраль", u"Сумма=100.00 руб\r\n", 42},
        {"code 91, the number again, the same", "o91.txt", 91, u"|ДатаСписано=04.02.2008", u"Номер=31\r\n", 0},
        {"code 99, a key broken by LF", "k99_bank.txt", 99, u"ПолучательИНН|=6165000002", u"\n", 39},
        {"code 99, a key broken by CR", "k99_bank.txt", 99, u"ПолучательИНН|=6165000002", u"\r", 39},
        {"code 99, a key broken by CR LF", "k99_bank.txt", 99, u"ПолучательИНН|=6165000002", u"\r\n", 39},
        {"code 88, a key broken by CR", "k88_own.txt", 88, u"ПолучательИНН|=6165000002", u"\r", 39},
        {"code 90, a key broken by LF", "l90.txt", 90, u"ПлательщикКПП|=770301001", u"\n", 56},
        {"code 90, a key broken by CR LF", "l90.txt", 90, u"ПлательщикКПП|=770301001", u"\r\n", 56},
        {"code 91, a key broken by CR", "o91.txt", 91, u"Сумма|=100.00", u"\r", 20},
        {"code 91, a key broken by CR LF", "o91.txt", 91, u"Сумма|=100.00", u"\r\n", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray whole = fixture(QString::fromLatin1(c.fixture));
        const QString marked = QString::fromUtf16(c.at);
        const qsizetype at = whole.indexOf(text::encode(QString(marked).remove(u'|')));
        ASSERT_GE(at, 0);
        QByteArray damaged = whole;
        damaged.insert(at + text::encode(marked.left(marked.indexOf(u'|'))).size(),
                       text::encode(QString::fromUtf16(c.insert)));
        const QString got = readAs(damaged, c.code);
        if (c.line == 0) {
            EXPECT_EQ(got, readAs(whole, c.code));
            continue;
        }
        EXPECT_TRUE(got.startsWith(QStringLiteral("Выписка f, строка %1: ").arg(c.line))) << got.toStdString();
    }
}

namespace {

// Code 99 files made of a header, account sections and documents, in the layouts banks write them.
QByteArray cp1251Lines(const QStringList& lines)
{
    return text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QStringList section99(const QString& acc, const char* in, const char* received, const char* debited, const char* out)
{
    return {QStringLiteral("СекцияРасчСчет"), QStringLiteral("ДатаНачала=01.02.2024"),
            QStringLiteral("РасчСчет=") + acc,
            QStringLiteral("НачальныйОстаток=") + QLatin1String(in),
            QStringLiteral("ВсегоПоступило=") + QLatin1String(received),
            QStringLiteral("ВсегоСписано=") + QLatin1String(debited),
            QStringLiteral("КонечныйОстаток=") + QLatin1String(out), QStringLiteral("КонецРасчСчет")};
}

QStringList document99(const char* number, const char* amount, const QString& payer, const QString& payee)
{
    return {QStringLiteral("СекцияДокумент=Платежное поручение"), QStringLiteral("Номер=") + QLatin1String(number),
            QStringLiteral("Дата=01.02.2024"), QStringLiteral("Сумма=") + QLatin1String(amount),
            QStringLiteral("ПлательщикРасчСчет=") + payer, QStringLiteral("ПолучательРасчСчет=") + payee,
            QStringLiteral("НазначениеПлатежа=Документ ") + QLatin1String(number), QStringLiteral("КонецДокумента")};
}

} // namespace

// Code 99 in each layout of account sections and documents, with its closing line and without: the account's own
// documents and the receipts on its transit account, each once, the totals of every section held against the
// documents of its account that were loaded, and no word of disagreement for a whole file. A document belongs to
// the sections right before it: in the usual layout every section comes first; a bank that writes each account's
// section with that account's documents after it lists a transfer between two of them under both.
TEST(KeyReader99, EachLayoutOfSectionsAndDocumentsLoadsTheAccountsDocumentsOnce)
{
    const QString a = kReaderAcc, t = kTransitAcc, b = QStringLiteral("40702810100000000002"),
                  x = QStringLiteral("40702810500000000777"), y = QStringLiteral("40702810300000000333");
    const QStringList header{QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.02"),
                             QStringLiteral("Кодировка=Windows"), QStringLiteral("ДатаНачала=01.02.2024"),
                             QStringLiteral("ДатаКонца=01.02.2024")};
    // A pays X 100 and B 50 and receives 250 from Y; B receives 30 from Y and the 50 from A; T receives 70.
    const QStringList sectionA = section99(a, "1000.00", "250.00", "150.00", "1100.00"),
                      sectionB = section99(b, "0.00", "80.00", "0.00", "80.00"),
                      sectionT = section99(t, "0.00", "70.00", "0.00", "70.00");
    const QStringList a1 = document99("1", "100.00", a, x), a2 = document99("2", "250.00", y, a),
                      ab = document99("3", "50.00", a, b), b1 = document99("4", "30.00", y, b),
                      t1 = document99("5", "70.00", y, t);
    const QString checked = QStringLiteral("ВсегоПоступило, ВсегоСписано, КонечныйОстаток");
    struct Layout {
        const char* what;
        QStringList lines;
        QStringList numbers;      // of the documents loaded, in file order
        QString accounts;         // met, as the closing message lists them
        QString checked;          // the totals checked without the closing line
    };
    const Layout layouts[] = {
        {"A's section, B's section, then the documents", sectionA + sectionB + a1 + a2 + ab + b1 + t1,
         {"1", "2", "3", "5"}, a + u'\n' + b, checked},
        {"B's section, A's section, then the documents", sectionB + sectionA + a1 + a2 + ab + b1 + t1,
         {"1", "2", "3", "5"}, b + u'\n' + a, checked},
        {"A with its documents, then B with its documents", sectionA + a1 + a2 + ab + sectionB + ab + b1,
         {"1", "2", "3"}, a + u'\n' + b, checked},
        {"B with its documents, then A with its documents", sectionB + ab + b1 + sectionA + a1 + a2 + ab,
         {"1", "2", "3"}, b + u'\n' + a, checked},
        {"T with its receipts, then A with its documents", sectionT + t1 + sectionA + a1 + a2 + ab,
         {"5", "1", "2", "3"}, t + u'\n' + a, checked + QStringLiteral(", ВсегоПоступило транзитного счета")},
        {"A with its documents, then T with its receipts", sectionA + a1 + a2 + ab + sectionT + t1,
         {"1", "2", "3", "5"}, a + u'\n' + t, checked + QStringLiteral(", ВсегоПоступило транзитного счета")},
        {"only B's section, then the documents", sectionB + a1 + a2 + ab + b1, {}, b, {}},
    };
    StatementAccount account99 = account(99);
    account99.transit = t;
    for (const Layout& l : layouts) {
        for (const bool closingLine : {true, false}) {
            SCOPED_TRACE(std::string(l.what) + (closingLine ? "" : ", no closing line"));
            const QStringList closing = closingLine ? QStringList{QStringLiteral("КонецФайла")} : QStringList();
            const QByteArray file = cp1251Lines(header + l.lines + closing);
            StatementRead r;
            ASSERT_EQ(refusal([&] { r = read1cKeys(file, account99, QStringLiteral("f")); }), QStringLiteral("(read)"));
            QStringList numbers;
            for (const StatementLine& line : r.lines)
                numbers << line.NUM;
            EXPECT_EQ(numbers, l.numbers);
            EXPECT_EQ(r.balance.has_value(), !l.numbers.isEmpty());
            QString message = loaded99(int(l.numbers.size())) + u'\n' + l.accounts;
            if (!closingLine)
                message += l.checked.isEmpty()
                               ? QStringLiteral("\n\nВ файле выписки f нет последней строки КонецФайла; все документы "
                                                "в нем закончены, но итогов счета, с которыми их можно сверить, в "
                                                "файле нет: проверьте, все ли документы загружены.")
                               : kNoClosingLine + l.checked + QStringLiteral(").");
            EXPECT_EQ(r.closingMessage, message);
        }
    }
    // The transfer from A to B is A's expense; the receipt on T a receipt with its payer.
    const StatementRead r = read1cKeys(cp1251Lines(header + sectionA + a1 + a2 + ab + sectionB + ab + b1 + sectionT +
                                                   t1 + QStringList{QStringLiteral("КонецФайла")}),
                                       account99, QStringLiteral("f"));
    EXPECT_EQ(summaries(r), QStringList({
        "-|24-02-01|1|0|100,00|24-02-01||||40702810500000000777||Документ 1",
        "+|24-02-01|2|250,00|0|24-02-01|40702810300000000333|~ ||||Документ 2",
        "-|24-02-01|3|0|50,00|24-02-01||||40702810100000000002||Документ 3",
        "+|24-02-01|5|70,00|0|24-02-01|40702810300000000333|~ ||||Документ 5",
    }).join(u'\n'));
}

// The fixture whose documents 9 and 10 stand under the account's section and another account's: the account's
// documents 15 and 8 and the receipt 7 on its transit account, the transfer 10 under the other account's section
// not loaded; for the other account, document 10 alone. Its own totals do not add up (1000.50 + 50.00 - 200.00 is not
// 900.50), which the note says; without the closing line that refuses it. The same with documents 9 and 10 between
// other accounts (document 9 to the other account before its section, 10 from a third one).
TEST(KeyReader99, TheFixtureWithAnotherAccountsSectionAfterTheDocuments)
{
    const QByteArray whole = fixture("k99.txt");
    QByteArray between = whole;
    for (const auto& [from, to] :
         {std::pair{u"ПолучательРасчСчет=40702810500000000777\r\nКонецДокумента\r\nСекцияРасчСчет",
                    u"ПолучательРасчСчет=40702810100000000002\r\nКонецДокумента\r\nСекцияРасчСчет"},
          {u"ПлательщикРасчСчет=40702810900000000001\r\nПолучательРасчСчет=40702810100000000002",
           u"ПлательщикРасчСчет=40702810300000000333\r\nПолучательРасчСчет=40702810100000000002"}}) {
        ASSERT_EQ(between.count(text::encode(from)), 1);
        between.replace(text::encode(from), text::encode(to));
    }
    for (const QByteArray& file : {whole, between}) {
        StatementAccount a = account(99);
        a.transit = kTransitAcc;
        QByteArray open = file;
        open.chop(text::encode(u"КонецФайла\r\n").size());
        const StatementRead r = read1cKeys(file, a, QStringLiteral("f"));
        QStringList numbers;
        for (const StatementLine& line : r.lines)
            numbers << line.NUM;
        EXPECT_EQ(numbers, QStringList({"15", "7", "8"}));
        EXPECT_EQ(read1cKeys(file, account(99), QStringLiteral("f")).lines.size(), 2);
        const QString disagree = QStringLiteral("КонечныйОстаток=900.50 (строка 18), а по начальному остатку и "
                                                "документам 850,50");
        EXPECT_TRUE(r.closingMessage.endsWith(QStringLiteral("Итоги файла выписки f не сходятся с его документами: ") +
                                              disagree +
                                              QStringLiteral(". Файл загружен так, как его записал банк; сверьте "
                                                             "выписку с банком.")))
            << r.closingMessage.toStdString();
        EXPECT_EQ(refusal([&] { read1cKeys(open, a, QStringLiteral("f")); }),
                  QStringLiteral("Выписка f: нет строки КонецФайла, и документы файла не сходятся с его итогами: ") +
                      disagree + QStringLiteral(". Файл выписки обрезан; ничего не загружено"));
        StatementAccount other = account(99);
        other.acc = QStringLiteral("40702810100000000002");
        const StatementRead b = read1cKeys(file, other, QStringLiteral("f"));
        ASSERT_EQ(b.lines.size(), 1);
        EXPECT_EQ(b.lines[0].NUM, QStringLiteral("10"));
    }
}

// Code 91: a document's fields come only from its own lines. A receipt without its "ПлательщикБИК=" line (which
// gives no field) reads as its whole twin, whether another document follows it or not.
TEST(LineOrderReaders, Code91ReceiptWithoutItsBicLineReadsAsItsTwin)
{
    const QByteArray whole = fixture("o91.txt");
    const QByteArray bic = text::encode(u"ПлательщикБИК=044525225\r\n");
    const qsizetype second = whole.indexOf(text::encode(u"СекцияДокумент"), whole.indexOf("\r\n", whole.indexOf(
                                                                                   text::encode(u"КонецДокумента"))));
    const qsizetype end = whole.indexOf(text::encode(u"КонецФайла"));
    const QByteArray head = whole.left(whole.indexOf(text::encode(u"СекцияДокумент")));
    const QByteArray expense = whole.mid(head.size(), second - head.size()), receipt = whole.mid(second, end - second);
    QByteArray noBic = receipt;
    noBic.remove(noBic.indexOf(bic), bic.size());
    const QByteArray closing = text::encode(u"КонецФайла\r\n");
    struct Case {
        const char* what;
        QByteArray damaged, twin;
    };
    const Case cases[] = {
        {"the receipt last", head + expense + noBic + closing, head + expense + receipt + closing},
        {"the receipt first", head + noBic + expense + closing, head + receipt + expense + closing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString twin = readAs(c.twin, 91);
        ASSERT_TRUE(twin.startsWith(QStringLiteral("(read)\n"))) << twin.toStdString();
        EXPECT_EQ(readAs(c.damaged, 91), twin);
        EXPECT_EQ(twin.count(QStringLiteral("DK=")), 2);
    }
}

// A date with a control character or a blank in it is no date: the file is refused naming its line (IMPEX, codes
// 99 and 90).
TEST(StatementRefusals, ADateWithAControlCharacterOrABlankIsRefused)
{
    struct Case {
        const char* what;
        const char* fixture;
        int code;
        QString from, to;
        QString message;
    };
    const Case cases[] = {
        {"IMPEX, a vertical tab", "impex92.txt", 92, "Дата докум: 01", "Дата докум: \v1",
         "Выписка f, строка 4: управляющий символ (код 11) в дате"},
        {"IMPEX, a NUL", "impex92.txt", 92, "Дата докум: 01", QStringLiteral("Дата докум: ") + QChar(0) + u'1',
         "Выписка f, строка 4: управляющий символ (код 0) в дате"},
        {"code 99, a blank", "k99_bank.txt", 99, "Дата=01.02.2024", "Дата= 1.02.2024",
         "Выписка f, строка 23: неверная дата « 1.02.2024»"},
        {"code 99, a vertical tab", "k99_bank.txt", 99, "Дата=01.02.2024", "Дата=\v1.02.2024",
         "Выписка f, строка 23: управляющий символ (код 11) в дате"},
        {"code 90, a blank", "l90.txt", 90, "Дата=01.02.2008", "Дата= 1.02.2008",
         "Выписка f, строка 11: неверная дата « 1.02.2008»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = fixture(QString::fromLatin1(c.fixture));
        const QByteArray from = text::encode(c.from);
        ASSERT_GE(bytes.indexOf(from), 0);
        bytes.replace(bytes.indexOf(from), from.size(), text::encode(c.to));
        EXPECT_EQ(readAs(bytes, c.code), c.message);
    }
}

// An IMPEX block keeps its layout of 14 lines, and the lines the reader passes over (9 to 14; line 10 is read only
// for the bank's correspondent account 30102810900000000762) hold what the bank put there: a block whose
// "Корр.счет:" is empty loads whatever they hold, as the same block with them blank does. Its account carried by line
// ends onto lines of its own, the block longer than its layout by as many lines, is refused naming the first of them,
// whatever the lines passed over hold and whatever blanks or tabs stand beside the breaks, in the first block of the
// file, a middle one or the last.
TEST(StatementReads, AnImpexBlockLoadsWhateverItsPassedOverLinesHoldButNotItsAccountCarriedOntoThem)
{
    struct Held {
        int line; // of the block
        const char16_t* text;
    };
    const Held held[] = {
        {9, u"6164000001"},
        {9, u"40702810300000000333"},
        {10, u"                               40702810300000000333   044525225"},
        {11, u"01.02.2008"},
        {12, u"616400000123"},
        {13, u"1 234,56 руб."},
        {14, u"2"},
        {14, u"30102810900000000762"},
    };
    // How the account is carried from its line: the lines that then stand in place of line 8, "%1" the account.
    const std::vector<const char16_t*> carried[] = {
        {u"Корр.счет:    ", u"%1"},
        {u"Корр.счет:  ", u"  %1"},
        {u"Корр.счет:    ", u"%1\t"},
        {u"Корр.счет:", u"", u"%1"},
        {u"Корр.счет:    ", u"%2", u"%3"},
        // Blanks and tabs beside the breaks, as an editor leaves them.
        {u"Корр.счет:    ", u"%2 ", u"%3 "},
        {u"Корр.счет:\t", u"\t%2\t", u" %3\t"},
        {u"Корр.счет: ", u"  %2", u"\t%3  "},
        {u"Корр.счет:    ", u"\t%1 "},
    };
    const QList<QByteArray> lines = splitLines(fixture(QStringLiteral("impex92.txt")));
    ASSERT_EQ(lines.size(), 28);
    // The fixture's first block, again, and its last: a first, a middle and a last block.
    const QList<QByteArray> blocks = lines.mid(0, 14) + lines;
    for (const int block : {0, 14, 28}) {
        const QString corr = text::decode(blocks[block + 7]);
        ASSERT_TRUE(corr.startsWith(QStringLiteral("Корр.счет:    "))) << corr.toStdString();
        const QString account = corr.mid(14);
        for (const char* own : {"\r\n", "\n"}) {
            // The block with its account emptied and the lines it passes over blank.
            QList<QByteArray> blank = blocks;
            blank[block + 7] = text::encode(u"Корр.счет:");
            for (int k = 8; k < 14; ++k)
                blank[block + k].clear();
            const QString twin = readAs(blank.join(own) + own, 92);
            ASSERT_TRUE(twin.startsWith(QStringLiteral("(read)\n"))) << twin.toStdString();
            for (const Held& h : held) {
                SCOPED_TRACE(QStringLiteral("block %1, line %2 «%3»").arg(block / 14 + 1).arg(h.line)
                                 .arg(QString::fromUtf16(h.text)).toStdString());
                QList<QByteArray> filled = blank;
                filled[block + h.line - 1] = text::encode(QString::fromUtf16(h.text));
                EXPECT_EQ(readAs(filled.join(own) + own, 92), twin);
                for (const auto& ways : carried) {
                    QList<QByteArray> broken = blocks;
                    broken[block + h.line - 1] = filled[block + h.line - 1];
                    broken.removeAt(block + 7);
                    int first = 0;
                    QString firstText;
                    for (qsizetype k = 0; k < qsizetype(ways.size()); ++k) {
                        const QString l = QString::fromUtf16(ways[size_t(k)])
                                              .replace(QStringLiteral("%1"), account)
                                              .replace(QStringLiteral("%2"), account.left(7))
                                              .replace(QStringLiteral("%3"), account.mid(7));
                        broken.insert(block + 7 + k, text::encode(l));
                        if (k > 0 && !first && !l.trimmed().isEmpty()) {
                            first = block + 8 + int(k);
                            firstText = l.trimmed();
                        }
                    }
                    EXPECT_EQ(readAs(broken.join(own) + own, 92),
                              QStringLiteral("Выписка f, строка %1: значение корр.счета разорвано концом строки: его "
                                             "продолжение «%2» стоит на отдельной строке")
                                  .arg(first)
                                  .arg(firstText))
                        << QString::fromUtf16(ways[1]).toStdString();
                }
            }
        }
    }
    // An account on the last block's line 9 with a blank line after the block: the file reads as well with the account
    // carried onto line 9 by a line end, and which of the two the bank meant nothing tells.
    QList<QByteArray> ambiguous = lines;
    ambiguous[21] = text::encode(u"Корр.счет:");
    ambiguous[22] = text::encode(u"40702810500000000777");
    EXPECT_TRUE(readAs(ambiguous.join("\r\n") + "\r\n", 92).startsWith(QStringLiteral("(read)\n")));
    EXPECT_EQ(readAs(ambiguous.join("\r\n") + "\r\n\r\n", 92),
              QStringLiteral("Выписка f, строка 23: значение корр.счета разорвано концом строки: его продолжение "
                             "«40702810500000000777» стоит на отдельной строке"));
}

// Lines pasted with other line ends: a block of CR-ended lines inside an LF file reads as its LF twin (IMPEX,
// positional). A single CR-ended line may end its line or stand inside a purpose: where only one reading holds it
// is taken, and where both hold and the statements differ the file is refused naming the line.
TEST(StatementReads, ABlockOfCrEndedLinesInAnLfFileReadsAsItsLfTwin)
{
    struct Case {
        const char* what;
        const char* fixture;
        int code;
        int from, to;   // the lines ended by CR
        QString message;
    };
    const Case cases[] = {
        {"IMPEX, the second document", "impex92.txt", 92, 15, 28, {}},
        {"IMPEX, the first document", "impex92.txt", 92, 1, 14, {}},
        {"positional, the documents", "pos866.txt", 10, 7, 9, {}},
        {"positional, the documents and the totals", "pos866.txt", 10, 6, 11, {}},
        {"positional, the last document, which read as a blank would join a line dropped", "pos866.txt", 10, 9, 9,
         {}},
        {"positional, the first document", "pos866.txt", 10, 7, 7,
         "Выписка f, строка 7: одиночный знак конца строки (CR) можно прочесть и как конец строки, и как пробел в "
         "значении, и выписка тогда читается по-разному; исправьте концы строк в файле"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QByteArray> lines = splitLines(fixture(QString::fromLatin1(c.fixture)));
        QByteArray twin, pasted;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            twin += lines[k] + '\n';
            pasted += lines[k] + (k + 1 >= c.from && k + 1 <= c.to ? '\r' : '\n');
        }
        const QString expected = readAs(twin, c.code);
        ASSERT_TRUE(expected.startsWith(QStringLiteral("(read)\n"))) << expected.toStdString();
        EXPECT_EQ(readAs(pasted, c.code), c.message.isEmpty() ? expected : c.message);
    }
}

// A positional document line with an amount in neither column, or zero in each that holds one (a totals line the
// layout keeps, a purpose going on on a line of its own, its words or digits in the columns of the values), is
// loaded with the sign of an expense and that amount, and the clerk is told which line; balances the documents do
// not meet are told as well. The same line begun by a lone CR inside an LF file is no reading of the file: it is
// read as a blank, or the file is refused.
TEST(StatementReads, APositionalLineWithoutAnAmountIsKeptAndTold)
{
    const QList<QByteArray> lines = splitLines(fixture(QStringLiteral("pos866.txt")));
    ASSERT_GT(lines.size(), 9);
    QByteArray kept, zero, unbalanced;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        kept += lines[k] + "\r\n";
        zero += lines[k] + "\r\n";
        unbalanced += (k == 2 ? QByteArray(lines[k]).replace("1 000,00", "  900,00") : lines[k]) + "\r\n";
        if (k == 7) {
            kept += QByteArray(59, ' ') + text::encode(QStringLiteral("по счету 12"), text::CodePage::Cp866) + "\r\n";
            zero += text::encode(QStringLiteral("Оплата по договору 0"), text::CodePage::Cp866) + "\r\n";
        }
    }
    const QString read = readAs(kept, 10);
    ASSERT_TRUE(read.startsWith(QStringLiteral("(read)\n"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("\nDK=-|DATA=08-02-01|NUM=Б/Н|KRE=|DEB=|"))) << read.toStdString();
    EXPECT_TRUE(read.endsWith(QStringLiteral("\nВыписка f, строка 9: в строке документа нет суммы ни в колонке "
                                             "расхода 20, ни в колонке прихода 40; строка загружена как расход. "
                                             "Сверьте выписку с банком")))
        << read.toStdString();
    const QString zeroRead = readAs(zero, 10);
    EXPECT_TRUE(zeroRead.contains(QStringLiteral("|KRE=|DEB=0,00|OSN=|"))) << zeroRead.toStdString();
    EXPECT_TRUE(zeroRead.endsWith(QStringLiteral("\nВыписка f, строка 9: в строке документа нет суммы больше нуля ни в "
                                                 "колонке расхода 20, ни в колонке прихода 40; строка загружена как "
                                                 "расход. Сверьте выписку с банком")))
        << zeroRead.toStdString();

    EXPECT_TRUE(readAs(unbalanced, 10).endsWith(
        QStringLiteral("\nВыписка f: входящий остаток 900,00 (строка 3) с приходом 500,00 и расходом 1246,90 по "
                       "строкам документов дает 153,10, а исходящий остаток 253,10 (строка 11). Сверьте выписку с "
                       "банком")))
        << readAs(unbalanced, 10).toStdString();
}

// A key, a section word or a marker indented by blanks or a tab, and a value or a marker followed by them, read as the
// line without them: the balance, the dates, the document and the sign the key gives are not lost, and no value keeps
// a blank or a tab at its end. A positional document line moved right by them would read every value out of its
// column, and is refused naming it.
TEST(StatementReads, ALineIndentedOrEndingInBlanksOrATabReadsAsTheLineWithoutThem)
{
    struct Case {
        const char* fixture;
        int code;
        const char16_t* from; // every occurrence of it in the file
        const char16_t* to;
        const char* refused; // nullptr: read as the fixture
    };
    const Case cases[] = {
        {"k99.txt", 99, u"НачальныйОстаток=", u" НачальныйОстаток=", nullptr},
        {"k99.txt", 99, u"ДатаНачала=", u"\tДатаНачала=", nullptr},
        {"k99_transit.txt", 99, u"КонечныйОстаток=", u"    КонечныйОстаток=", nullptr},
        {"k88_own.txt", 88, u"ПлательщикСчет=", u"  ПлательщикСчет=", nullptr},
        {"o91.txt", 91, u"ПлательщикСчет=", u" ПлательщикСчет=", nullptr},
        {"l90.txt", 90, u"СекцияДокумент", u" СекцияДокумент", nullptr},
        {"k99_transit.txt", 99, u"Номер=87", u"Номер=87\t", nullptr},
        {"l90.txt", 90, u"ПолучательБИК=044525225", u"ПолучательБИК=044525225 \t", nullptr},
        {"o91.txt", 91, u"КонецДокумента", u"КонецДокумента   ", nullptr},
        {"o91.txt", 91, u"КонецДокумента", u"\tКонецДокумента\t", nullptr},
        {"pos866.txt", 10, u"01.02.08  00016", u" 01.02.08  00016",
         "Выписка f, строка 8: дата «01.02.0» стоит не с колонки 1: строка документа сдвинута"},
        {"pos866.txt", 10, u"01.02.08        ", u"\t01.02.08       ",
         "Выписка f, строка 9: дата «01.02.0» стоит не с колонки 1: строка документа сдвинута"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": «" + QString::fromUtf16(c.to).toStdString() + "»");
        const text::CodePage cp = c.code == 10 ? text::CodePage::Cp866 : text::CodePage::Cp1251;
        const QByteArray whole = fixture(QString::fromLatin1(c.fixture));
        const QByteArray from = text::encode(QString::fromUtf16(c.from), cp);
        ASSERT_GE(whole.indexOf(from), 0);
        const QByteArray padded = QByteArray(whole).replace(from, text::encode(QString::fromUtf16(c.to), cp));
        EXPECT_EQ(readAs(padded, c.code), c.refused ? QString::fromUtf8(c.refused) : readAs(whole, c.code));
    }
}
