// Bank-client files of sent orders: the tagged text and the exchange file against expected files byte for byte, the
// variants of the exchange section, the "[PAYMENT]" text, every value kept on its line whatever line break it holds,
// the folder of an account, the merge of an exchange file, the writers leaving nothing half-written, and the rows of
// the banks' dBase tables.
#include "orders/bank_client_files.h"
#include "orders/bank_client_tables.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "support/message_of.h"
#include "support/played_links.h"
#include "support/temp_home.h"
#include "tables/bank_client_layouts.h"
#include "tables/bank_folders.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using orders::OrderValues;

namespace {

OrderValues ordinary()
{
    return {{"NP", "10045"},
            {"D4", QDate(2024, 3, 15)},
            {"SUM", 1500.5},
            {"VPL", "ЭЛЕКТРОННО"},
            {"OPL", "5"},
            {"NMPL", "АО \"Сети\""},
            {"INNPL", "7702070139"},
            {"KPPP", "770201001"},
            {"ACCPL", "40702810000000000001"},
            {"BICBPL", "044525225"},
            {"KABPL", "30101810400000000225"},
            {"BNKPL", "ПАО БАНК Г.МОСКВА"},
            {"NMPOL", "ООО \"Поставщик\""},
            {"INNPOL", "7707083893"},
            {"KPPL", "770701001"},
            {"ACCPOL", "40702810638050013199"},
            {"BICBPOL", "044525101"},
            {"KABP", "30101810100000000101"},
            {"BNKPOL", "АО БАНК СЕВЕРНЫЙ Г. МОСКВА"},
            {"GROUND", "Оплата по счету 5\r\nбез НДС"},
            {"SUMPR", "Одна тысяча пятьсот рублей 50 копеек "},
            {"R20", "0"}};
}

OrderValues taxOrder()
{
    OrderValues o = ordinary();
    o.insert({{"P101", "01"},
              {"KBK", "18210101011011000110"},
              {"P106", "ТП"},
              {"P1071", "МС"},
              {"P1072", "01"},
              {"P1073", "2016"},
              {"P108", "0"},
              {"P109", "0"},
              {"P110", "0"}});
    return o;
}

QByteArray expected(const QString& name)
{
    QFile f(testsupport::fixturePath(QStringLiteral("orders/bank_client/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Every entry of a folder, hidden ones included, but the folder of the program's journals: that one holds no journal
// or link of a transaction once it ended, only the lock the writers of the folder's files take.
QStringList everything(const QString& folder)
{
    QStringList out =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
    if (out.removeAll("journal")) {
        EXPECT_EQ(QDir(folder + "/journal").entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{"files.lck"});
    }
    return out;
}

QStringList sectionLines(const OrderValues& o, const QString& type, const orders::BankClientOptions& opt = {})
{
    return orders::exchangeSection(o, type, opt).split(QStringLiteral("\r\n"));
}

TEST(BankClientFiles, TaggedTextOfOrdinaryAndTaxOrders)
{
    orders::BankClientOptions opt;
    EXPECT_EQ(orders::taggedText(ordinary(), opt), expected("tagged_ordinary.txt"));
    opt.shortNumber = true;
    EXPECT_EQ(orders::taggedText(taxOrder(), opt), expected("tagged_tax.txt"));
}

TEST(BankClientFiles, ExchangeFileNewThenWithAnEarlierOrder)
{
    testsupport::TempHome home;
    const QString folder = home.file("bank");
    QDir().mkpath(folder);
    orders::BankClientOptions opt;
    opt.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
    EXPECT_EQ(orders::writeBankClientFile(ordinary(), "3", folder, opt), folder + "/klbank.txt");
    OrderValues earlier = taxOrder();
    earlier["NP"] = "10046";
    earlier["D4"] = QDate(2024, 3, 10);
    orders::writeBankClientFile(earlier, "3", folder, opt);
    QFile f(folder + "/klbank.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected("klbank_two.txt"));
    EXPECT_EQ(everything(folder), QStringList{"klbank.txt"});
}

TEST(BankClientFiles, ExchangeSectionVariants)
{
    const auto with = [](std::initializer_list<std::pair<QString, QVariant>> changes) {
        OrderValues o = ordinary();
        for (const auto& [k, v] : changes)
            o[k] = v;
        return o;
    };
    struct Case {
        const char* name;
        OrderValues order;
        QString type;
        bool dorn;
        QStringList present, absent;
    } cases[] = {
        {"type 3 payer with its KPP",
         ordinary(),
         "3",
         false,
         {"ПлательщикКПП=0", "Плательщик=КПП 770201001 АО \"Сети\"", "Плательщик1=КПП 770201001 АО \"Сети\""},
         {"ПлательщикКПП=770201001"}},
        {"type 3 payer without KPP", with({{"KPPP", ""}}), "3", false, {"Плательщик=АО \"Сети\""}, {}},
        {"other types",
         ordinary(),
         "7",
         false,
         {"ПлательщикКПП=770201001", "Плательщик=АО \"Сети\"", "ПлательщикБанк1=ПАО БАНК Г.МОСКВА",
          "ПолучательБанк1=АО БАНК СЕВЕРНЫЙ Г. МОСКВА", "ВидПлатежа=ЭЛЕКТРОННО", "ПоказательДаты= "},
         {"Код=0"}},
        {"ВЭБ payer bank cut before its city",
         with({{"BNKPL", "Внешэкономбанк Г.МОСКВА"}}),
         "7",
         false,
         {"ПлательщикБанк1=Внешэкономбанк "},
         {"ПлательщикБанк2=МОСКВА"}},
        {"АЛЬФА payer: bank, payee bank and kind",
         with({{"BNKPL", "АО АЛЬФА-БАНК Г.МОСКВА"}, {"BNKPOL", "ПАО БАНК Г. САНКТ-ПЕТЕРБУРГ Г. ПУШКИН"}}),
         "3",
         false,
         {"ПлательщикБанк1=АО АЛЬФА-БАНК ", "ПлательщикБанк2=МОСКВА", "ПолучательБанк1=ПАО БАНК  Г.САНКТ-ПЕТЕРБУРГ",
          "ПолучательБанк2=ПУШКИН", "ВидПлатежа=Электронно"},
         {}},
        {"ИМПЭКС payer outside the central mode",
         with({{"BNKPL", "ИМПЭКСБАНК"}, {"BNKPOL", "ПАО БАНК Г. САНКТ-ПЕТЕРБУРГ Г. ПУШКИН"}}),
         "3",
         false,
         {"ПолучательБанк1=ПАО БАНК Г. САНКТ-ПЕТЕРБУРГ", "ПолучательБанк2=Г. ПУШКИН"},
         {}},
        {"ИМПЭКС payer in the central mode",
         with({{"BNKPL", "ИМПЭКСБАНК"}}),
         "3",
         true,
         {"ПолучательБанк1=АО БАНК СЕВЕРНЫЙ Г. МОСКВА"},
         {}},
        {"type 8 in the central mode: no corr. account of zeros",
         with({{"KABP", QString(20, u'0')}, {"BNKPL", "КЛУБ"}}),
         "8",
         true,
         {"ПолучательКорсчет=", "ВидПлатежа=ЭЛЕКТРОННО"},
         {}},
        {"type 8 outside it keeps the zeros",
         with({{"KABP", QString(20, u'0')}, {"VPL", "ПОЧТОЙ"}}),
         "8",
         false,
         {"ПолучательКорсчет=" + QString(20, u'0')},
         {}},
        {"electronic by default at 044525204",
         with({{"BICBPL", "044525204"}, {"VPL", ""}}),
         "3",
         false,
         {"ВидПлатежа=ЭЛЕКТРОННО"},
         {}},
        {"type 9 classifier", with({{"FPROG", "0101"}}), "9", false, {"АналитическийКлассификатор=0101"}, {}},
        {"type 3 no classifier", with({{"FPROG", "0101"}}), "3", false, {}, {"АналитическийКлассификатор=0101"}},
        {"tax payment in the central mode",
         taxOrder(),
         "3",
         true,
         {"ПоказательПериода=МС.01.2016", "ПоказательДаты=0", "СтатусСоставителя=01"},
         {}},
    };
    for (const Case& c : cases) {
        orders::BankClientOptions opt;
        opt.dorn = c.dorn;
        const QStringList lines = sectionLines(c.order, c.type, opt);
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line)) << c.name << ": " << line.toStdString();
        for (const QString& line : c.absent)
            EXPECT_FALSE(lines.contains(line)) << c.name << ": " << line.toStdString();
    }

    // Type 8 electronic: the region's question decides the kind.
    orders::BankClientOptions opt;
    QString asked;
    opt.ask = [&](const QString& q) {
        asked = q;
        return true;
    };
    opt.code = true;
    const QStringList lines = sectionLines(ordinary(), "8", opt);
    EXPECT_EQ(asked, "Платеж внутри московского региона (Банк получателя в Москве или Московской области)?\r\n"
                     "АО БАНК СЕВЕРНЫЙ Г. МОСКВА");
    EXPECT_TRUE(lines.contains("ВидПлатежа= "));
    EXPECT_TRUE(lines.contains("Код=0"));
    EXPECT_EQ(orders::exchangeFileName(ordinary(), "7"), "1c_to_kl.txt");
    EXPECT_EQ(orders::exchangeFileName(ordinary(), "8"), "klbank.txt");
}

TEST(BankClientFiles, PaymentText)
{
    OrderValues o = ordinary();
    o["SUM"] = 0.5;
    o["VPL"] = "";
    o["BNKPOL"] = "Банк Северный";
    o["KABP"] = QString(20, u'0');
    const QStringList lines =
        text::decode(orders::paymentText(o, orders::BankClientOptions())).split(QStringLiteral("\r\n"));
    for (const char* line : {"SUM=050", "TYPE=", "BANK_REC=", "CITY_REC=БАНК СЕВЕРНЫЙ", "KS_REC=", "NALOG_FLAG=0",
                             "cNalPeriod=", "cNalDocDate=", "NOTEBENE=Оплата по счету 5 без НДС", "NDOC=10045"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(lines.first(), "[PAYMENT]");
    EXPECT_EQ(lines.last(), "");

    const QStringList tax = text::decode(orders::paymentText(taxOrder(), {})).split(QStringLiteral("\r\n"));
    for (const char* line : {"SUM=150050", "TYPE=2", "BANK_REC=АО БАНК СЕВЕРНЫЙ ", "CITY_REC=Г. МОСКВА", "NALOG_FLAG=1",
                             "cNalPeriod=МС.01.2016", "cNalDocDate=0", "KPP_REC=770701001"})
        EXPECT_TRUE(tax.contains(QString::fromUtf8(line))) << line;
}

// The lines of a bank-client text as the bank's program may take them: a CR LF, a lone CR or a lone LF ends a line.
QList<QByteArray> bankLines(QByteArray text)
{
    return text.replace("\r\n", "\n").replace('\r', '\n').split('\n');
}

// The lines with their keys: "key=value" lines by their key; the tagged text by each tag with the line "1" after it,
// the value on the third line; lines of neither kind by themselves.
std::vector<std::pair<QByteArray, QByteArray>> keyedBankLines(const QList<QByteArray>& lines, bool tagged)
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    qsizetype i = 0;
    if (tagged)
        for (out.push_back({lines[0], {}}), i = 1; i + 2 < lines.size(); i += 3)
            out.push_back({lines[i] + '/' + lines[i + 1], lines[i + 2]});
    for (; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf('=');
        out.push_back(eq < 0 ? std::pair{lines[i], QByteArray()} : std::pair{lines[i].left(eq), lines[i].mid(eq + 1)});
    }
    return out;
}

// Every value of an order stays on its line in each text, whatever line break it holds: the text has the lines of
// the same order without the break, under the same keys, and only the lines of that value differ, the break read
// as a blank (in the purpose a carriage return takes the character after it along).
TEST(BankClientFiles, ALineBreakInAValueAddsNoLine)
{
    enum Writer { Tagged, Exchange, Payment };
    orders::BankClientOptions opt;
    opt.code = true;
    opt.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
    const auto write = [&](Writer w, const OrderValues& o) {
        switch (w) {
        case Tagged:
            return orders::taggedText(o, opt);
        case Exchange:
            return text::encode(orders::exchangeHeader(o, opt) + orders::exchangeSection(o, "9", opt));
        case Payment:
            break;
        }
        return orders::paymentText(o, opt);
    };
    OrderValues order = taxOrder();
    order.insert({{"OKATO", "45379000"}, {"FPROG", "0101"}});
    OrderValues alpha = order; // a payer bank that wants the payee bank's city on a line apart
    alpha.insert({{"BNKPL", "АО АЛЬФА-БАНК Г.МОСКВА"}, {"BNKPOL", "ПАО БАНК Г. САНКТ-ПЕТЕРБУРГ Г. ПУШКИН"}});
    struct Case {
        Writer writer;
        const char* field;
        std::vector<QByteArray> keys; // of the lines that change
        const OrderValues* base = nullptr;
    };
    const auto k = [](std::initializer_list<const char*> keys) {
        std::vector<QByteArray> out;
        for (const char* key : keys)
            out.push_back(text::encode(QString::fromUtf8(key)));
        return out;
    };
    const Case cases[] = {
        {Tagged, "VPL", k({"129/1"})},
        {Tagged, "NP", k({"11/1"})},
        {Tagged, "NMPL", k({"12/1"})},
        {Tagged, "INNPL", k({"123/1"})},
        {Tagged, "KPPP", k({"232/1"})},
        {Tagged, "ACCPL", k({"9/1"})},
        {Tagged, "BICBPL", k({"15/1"})},
        {Tagged, "KABPL", k({"120/1"})},
        {Tagged, "BNKPL", k({"14/1"})},
        {Tagged, "NMPOL", k({"1/1"})},
        {Tagged, "INNPOL", k({"124/1"})},
        {Tagged, "KPPL", k({"231/1"})},
        {Tagged, "ACCPOL", k({"121/1"})},
        {Tagged, "BICBPOL", k({"7/1"})},
        {Tagged, "KABP", k({"18/1"})},
        {Tagged, "BNKPOL", k({"3/1"})},
        {Tagged, "GROUND", k({"5/1"})},
        {Tagged, "OPL", k({"118/1"})},
        {Tagged, "P101", k({"253/1"})},
        {Tagged, "KBK", k({"255/1"})},
        {Tagged, "OKATO", k({"234/1"})},
        {Tagged, "P106", k({"256/1"})},
        {Tagged, "P1071", k({"257/1"})},
        {Tagged, "P1072", k({"257/1"})},
        {Tagged, "P1073", k({"257/1"})},
        {Tagged, "P108", k({"258/1"})},
        {Tagged, "P109", k({"259/1"})},
        {Tagged, "P110", k({"260/1"})},
        {Tagged, "SUMPR", k({"4/1"})},
        {Exchange, "NP", k({"Номер"})},
        {Exchange, "ACCPL", k({"РасчСчет", "ПлательщикСчет", "ПлательщикРасчСчет"})},
        {Exchange, "INNPL", k({"ПлательщикИНН"})},
        {Exchange, "KPPP", k({"ПлательщикКПП"})},
        {Exchange, "NMPL", k({"Плательщик", "Плательщик1"})},
        {Exchange, "BNKPL", k({"ПлательщикБанк1"})},
        {Exchange, "BICBPL", k({"ПлательщикБИК"})},
        {Exchange, "KABPL", k({"ПлательщикКорсчет"})},
        {Exchange, "ACCPOL", k({"ПолучательСчет", "ПолучательРасчСчет"})},
        {Exchange, "INNPOL", k({"ПолучательИНН"})},
        {Exchange, "KPPL", k({"ПолучательКПП"})},
        {Exchange, "NMPOL", k({"Получатель", "Получатель1"})},
        {Exchange, "BNKPOL", k({"ПолучательБанк1"})},
        {Exchange, "BNKPOL", k({"ПолучательБанк2"}), &alpha},
        {Exchange, "BICBPOL", k({"ПолучательБИК"})},
        {Exchange, "KABP", k({"ПолучательКорсчет"})},
        {Exchange, "VPL", k({"ВидПлатежа"})},
        {Exchange, "OPL", k({"Очередность"})},
        {Exchange, "P101", k({"СтатусСоставителя"})},
        {Exchange, "KBK", k({"ПоказательКБК"})},
        {Exchange, "OKATO", k({"ОКАТО"})},
        {Exchange, "P106", k({"ПоказательОснования"})},
        {Exchange, "P1071", k({"ПоказательПериода"})},
        {Exchange, "P1072", k({"ПоказательПериода"})},
        {Exchange, "P1073", k({"ПоказательПериода"})},
        {Exchange, "P108", k({"ПоказательНомера"})},
        {Exchange, "P109", k({"ПоказательДаты"})},
        {Exchange, "P110", k({"ПоказательТипа"})},
        {Exchange, "R20", k({"Код"})},
        {Exchange, "FPROG", k({"АналитическийКлассификатор"})},
        {Exchange, "GROUND", k({"НазначениеПлатежа"})},
        {Payment, "NMPL", k({"NAME_PLAT"})},
        {Payment, "ACCPL", k({"ACC_PLAT"})},
        {Payment, "OPL", k({"PRIOR"})},
        {Payment, "NP", k({"NDOC"})},
        {Payment, "INNPL", k({"INN_PLAT"})},
        {Payment, "BNKPOL", k({"CITY_REC"})},
        {Payment, "BICBPOL", k({"MFO_REC"})},
        {Payment, "KABP", k({"KS_REC"})},
        {Payment, "ACCPOL", k({"ACC_REC"})},
        {Payment, "INNPOL", k({"INN"})},
        {Payment, "KPPP", k({"KPP_PLAT"})},
        {Payment, "NMPOL", k({"NAME_REC"})},
        {Payment, "GROUND", k({"NOTEBENE"})},
        {Payment, "KPPL", k({"KPP_REC"})},
        {Payment, "P101", k({"cCreatStatus", "cNalDocDate"})}, // longer than 2: no longer a tax payment's "0"
        {Payment, "P1071", k({"cNalPeriod"})},
        {Payment, "P1072", k({"cNalPeriod"})},
        {Payment, "P1073", k({"cNalPeriod"})},
        {Payment, "KBK", k({"cBudCode"})},
        {Payment, "P106", k({"cNalPurp"})},
        {Payment, "OKATO", k({"cOKATOCode"})},
        {Payment, "P110", k({"cNalType"})},
        {Payment, "P108", k({"cNalDocNum"})},
        {Payment, "P109", k({"cNalDocDate"})},
    };
    const struct {
        const char* name;
        QString lineBreak;
    } breaks[] = {{"CR LF", "\r\n"}, {"lone CR", "\r"}, {"lone LF", "\n"}};
    const char* const writerNames[] = {"tagged", "exchange", "payment"};
    for (const Case& c : cases) {
        const OrderValues& base = c.base ? *c.base : order;
        const QList<QByteArray> clean = bankLines(write(c.writer, base));
        const auto cleanKeyed = keyedBankLines(clean, c.writer == Tagged);
        for (const auto& b : breaks) {
            SCOPED_TRACE(std::string(writerNames[c.writer]) + ' ' + c.field + ' ' + b.name);
            const QString value = base.value(c.field).toString();
            OrderValues broken = base, blank = base;
            broken[c.field] = value + b.lineBreak + "SUM=1.00";
            const bool purposeCr = c.field == std::string_view("GROUND") && b.lineBreak == "\r";
            blank[c.field] = value + (purposeCr ? " UM=1.00" : " SUM=1.00");
            const QByteArray written = write(c.writer, broken);
            const QList<QByteArray> lines = bankLines(written);
            if (lines.size() != clean.size()) {
                ADD_FAILURE() << lines.size() << " lines, not " << clean.size();
                continue;
            }
            const auto keyed = keyedBankLines(lines, c.writer == Tagged);
            std::vector<QByteArray> changed;
            for (size_t i = 0; i < keyed.size(); ++i) {
                EXPECT_EQ(keyed[i].first, cleanKeyed[i].first);
                if (keyed[i].second != cleanKeyed[i].second)
                    changed.push_back(keyed[i].first);
            }
            EXPECT_EQ(changed, c.keys);
            EXPECT_EQ(written, write(c.writer, blank));
        }
    }
}

// Whatever field of the order table holds line breaks (a CR LF, a lone CR and a lone LF, each before a key-like
// text), under the options off and on and whatever the kind of payment, no text gains a line: a field a writer takes
// later, or under an option the cases above leave off, is on one line too.
TEST(BankClientFiles, NoFieldOfTheOrderTableWithALineBreakAddsALine)
{
    const auto lineCount = [](const QByteArray& text) { return bankLines(text).size(); };
    OrderValues order = taxOrder();
    order.insert({{"OKATO", "45379000"}, {"FPROG", "0101"}});
    OrderValues alpha = order; // a payer bank that wants the payee bank's city on a line apart
    alpha.insert({{"BNKPL", "АО АЛЬФА-БАНК Г.МОСКВА"}, {"BNKPOL", "ПАО БАНК Г. САНКТ-ПЕТЕРБУРГ Г. ПУШКИН"}});
    // The options off with the plain order, on (code, central mode, short number) with the bank's city apart.
    const std::pair<const OrderValues*, bool> runs[] = {{&order, false}, {&alpha, true}};
    int tried = 0;
    for (const auto& [base, flags] : runs) {
        orders::BankClientOptions opt;
        opt.code = opt.dorn = opt.shortNumber = flags;
        opt.now = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
        opt.ask = [](const QString&) { return true; };
        const auto texts = [&](const OrderValues& o) {
            std::vector<QByteArray> out{orders::taggedText(o, opt), orders::paymentText(o, opt)};
            for (const char* type : {"1", "8", "9"})
                out.push_back(text::encode(orders::exchangeHeader(o, opt) + orders::exchangeSection(o, type, opt)));
            return out;
        };
        const std::vector<QByteArray> clean = texts(*base);
        for (const tables::Field& f : tables::paydocRecord.fields) {
            if (f.kind != tables::Kind::Text && f.kind != tables::Kind::Memo)
                continue;
            const QString field = QString::fromLatin1(f.name.data(), qsizetype(f.name.size())).toUpper();
            OrderValues broken = *base;
            broken[field] = base->value(field).toString() + QStringLiteral("\r\nСумма=1.00\rСумма=2.00\nСумма=3.00");
            const std::vector<QByteArray> written = texts(broken);
            for (std::size_t i = 0; i < written.size(); ++i, ++tried)
                EXPECT_EQ(lineCount(written[i]), lineCount(clean[i]))
                    << field.toStdString() << " in text " << i << (flags ? " with the options" : "");
        }
    }
    EXPECT_GT(tried, 0);
}

TEST(BankClientFiles, MergeKeepsSectionsUnderOneClosingLine)
{
    const QString section = QStringLiteral("СекцияДокумент=Платежное поручение\r\nКонецДокумента\r\n");
    struct Case {
        const char* name;
        QString existing;
        QString merged;
    } cases[] = {
        {"widened range",
         "1CClientBankExchange\r\nДатаНачала=12.03.2024\r\nДатаКонца=12.03.2024\r\nA\r\nКонецФайла\r\n",
         "1CClientBankExchange\r\nДатаНачала=10.03.2024\r\nДатаКонца=12.03.2024\r\nA\r\n" + section + "КонецФайла\r\n"},
        {"no closing line, unreadable date", "ДатаНачала=xx\r\nДатаКонца=01.03.2024\r\nA\r\n",
         "ДатаНачала=xx\r\nДатаКонца=10.03.2024\r\nA\r\n" + section + "КонецФайла\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orders::mergeExchange(c.existing, QDate(2024, 3, 10), section), c.merged) << c.name;
}

TEST(BankClientFiles, AccountFolder)
{
    testsupport::TempHome home;
    EXPECT_EQ(tables::bankClientFolder("1", "C:\\QEL\\bank\\sber"), QDir::homePath() + "/qel/bank/sber");
    EXPECT_EQ(tables::bankClientFolder("1", " c:\\qel "), QDir::homePath() + "/qel");
    EXPECT_EQ(tables::bankClientFolder("1", "~/bank"), QDir::homePath() + "/bank");
    EXPECT_EQ(tables::bankClientFolder("1", "bank/sber"), "bank/sber");
    for (const char* path : {"d:\\bank", "\\\\server\\bank", "c:\\qelx\\bank"}) {
        try {
            tables::bankClientFolder("40702810000000000001", path);
            ADD_FAILURE() << path;
        } catch (const platform::MessageError& e) {
            EXPECT_EQ(e.message(),
                      "Путь к файлам клиент-банка счета 40702810000000000001 указан в виде пути Windows: " +
                          QString::fromUtf8(path) + ". Исправьте его в справочнике счетов. Операция отменяется");
        }
    }
}

TEST(BankClientFiles, NothingHalfWritten)
{
    testsupport::TempHome home;
    const QString folder = home.file("bank");
    QDir().mkpath(folder);
    OrderValues o = ordinary();
    o["NP"] = "../1";
    EXPECT_THROW(orders::writeBankClientFile(o, "1", folder, {}), platform::MessageError);
    EXPECT_THROW(orders::writeBankClientFile(ordinary(), "1", home.file("none"), {}), platform::MessageError);
    EXPECT_THROW(orders::writeBankClientFile(ordinary(), "x", folder, {}), platform::MessageError);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// A copy that finds another copy's sending into the folder under way waits for it to end, then adds its order to what
// that one wrote: no order is lost, whether the folder's file system makes hard links or not.
TEST(BankClientFiles, TwoCopiesSendingAtOnceLoseNoOrder)
{
    testsupport::onEachPlacingFileSystem([&] {
        testsupport::TempHome home;
        const QString folder = home.file("bank");
        QDir().mkpath(folder);
        const QString path = orders::writeBankClientFile(ordinary(), "3", folder, {});
        OrderValues second = taxOrder(), third = ordinary();
        second["NP"] = "10046";
        third["NP"] = "10047";
        std::thread other;
        {
            dbf::Transaction held;
            orders::writeBankClientFile(orders::bankClientFile(second, "3", folder, {}));
            other = std::thread([&] { orders::writeBankClientFile(third, "3", folder, {}); });
            QThread::msleep(50);
            held.commit();
        }
        other.join();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString written = text::decode(f.readAll());
        for (const char* number : {"Номер=10045", "Номер=10046", "Номер=10047"})
            EXPECT_EQ(written.count(QString::fromUtf8(number)), 1) << number;
        EXPECT_EQ(written.count(QStringLiteral("КонецФайла")), 1);
        EXPECT_EQ(everything(folder), QStringList{"klbank.txt"});
    });
}

// A new file that cannot be put in place for a reason of its own (a full disk at that moment) refuses the order with
// that reason: the exchange file stays as it was, under its name, with nothing beside it.
TEST(BankClientFiles, APlacementThatFailsRefusesTheOrderWithItsReason)
{
    testsupport::TempHome home;
    const QString folder = home.file("bank");
    QDir().mkpath(folder);
    const QString path = orders::writeBankClientFile(ordinary(), "3", folder, {});
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const testsupport::PlayedLinks played(testsupport::Links::DiskFull);
    OrderValues second = ordinary();
    second["NP"] = "10046";
    for (const char* type : {"3", "1"}) {
        const QString file = type == std::string_view("3") ? path : folder + "/10046.txt";
        EXPECT_EQ(testsupport::messageOf<platform::MessageError>(
                      [&] { orders::writeBankClientFile(second, QString::fromLatin1(type), folder, {}); }),
                  "Не удалось записать файл " + file + ": на диске нет места");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(everything(folder), QStringList{"klbank.txt"});
}

// Copies of the program, each sending `ordersEach` orders numbered 1000 * (its number from 1) + i into the exchange
// file of `folder`.
std::vector<pid_t> startSending(const QString& folder, int copies, int ordersEach)
{
    std::vector<pid_t> children;
    for (int copy = 0; copy < copies; ++copy) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            dbf::detail::syncToDisk = false; // copies stopping, not machines
            int refused = 0;
            for (int i = 0; i < ordersEach; ++i) {
                OrderValues o = ordinary();
                o["NP"] = QString::number(1000 * (copy + 1) + i);
                try {
                    orders::writeBankClientFile(o, "3", folder, {});
                } catch (...) {
                    ++refused;
                }
            }
            ::_exit(std::min(refused, 100));
        }
        children.push_back(pid);
    }
    return children;
}

// How many orders the copies refused, once they all ended.
int refusedBy(const std::vector<pid_t>& children)
{
    int refused = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        refused += WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    return refused;
}

// Four copies sending at once, each adding to the exchange file in its turn: a copy waits for the others' sendings
// into the folder however many there are meanwhile, so every order is in the file once and none is refused, whether
// the folder's file system makes hard links or not.
TEST(BankClientFiles, FourCopiesSendingAtOnceAreNeverRefused)
{
    testsupport::onEachPlacingFileSystem([&] {
        testsupport::TempHome home;
        const QString folder = home.file("bank");
        QDir().mkpath(folder);
        constexpr int copies = 4, ordersEach = 40;
        EXPECT_EQ(refusedBy(startSending(folder, copies, ordersEach)), 0);
        QFile f(folder + "/klbank.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString written = text::decode(f.readAll());
        for (int copy = 0; copy < copies; ++copy)
            for (int i = 0; i < ordersEach; ++i)
                EXPECT_EQ(written.count(QStringLiteral("\r\nНомер=%1\r\n").arg(1000 * (copy + 1) + i)), 1)
                    << 1000 * (copy + 1) + i;
        EXPECT_EQ(written.count(QStringLiteral("КонецФайла")), 1);
        EXPECT_EQ(everything(folder), QStringList{"klbank.txt"});
    });
}

// The exchange file's documents by number, counted over every file given; a file that is not whole (one header, one
// closing line at its end) fails the test.
std::map<int, int> documentsIn(const QStringList& paths)
{
    static const QRegularExpression number(QStringLiteral("\r\nНомер=(\\d+)\r\n"));
    std::map<int, int> seen;
    for (const QString& path : paths) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = text::decode(f.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("1CClientBankExchange\r\n")) &&
                    text.count(QStringLiteral("1CClientBankExchange")) == 1 &&
                    text.endsWith(QStringLiteral("\r\nКонецФайла\r\n")) &&
                    text.count(QStringLiteral("КонецФайла")) == 1)
            << path.toStdString();
        for (auto m = number.globalMatch(text); m.hasNext();)
            ++seen[m.next().captured(1).toInt()];
    }
    return seen;
}

// Copies sending into one folder while the bank's program takes the exchange file away by rename every few
// milliseconds, as a bank client picking up its file does: every order a copy wrote is in a file taken or in the one
// left, in one only; every file is whole; no order is refused. ZELTO_SEND_COPIES sets the number of copies of a probe.
TEST(BankClientFiles, FileTakenAwayWhileCopiesSendLosesAndRepeatsNoOrder)
{
    const int copies =
        qEnvironmentVariableIsSet("ZELTO_SEND_COPIES") ? qEnvironmentVariableIntValue("ZELTO_SEND_COPIES") : 4;
    constexpr int ordersEach = 40;
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        testsupport::TempHome home;
        const QString folder = home.file("bank"), taken = home.file("taken");
        QDir().mkpath(folder);
        QDir().mkpath(taken);
        // The bank's program, until the copies are done: it reads the end of the pipe once they are.
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t bank = ::fork();
        if (bank == 0) {
            ::close(done[1]);
            ::fcntl(done[0], F_SETFL, O_NONBLOCK);
            std::mt19937 random(seed);
            char c = 0;
            for (int n = 0; ::read(done[0], &c, 1) < 0;) {
                ::usleep(1000 + random() % 4000);
                ::rename(QFile::encodeName(folder + "/klbank.txt").constData(),
                         QFile::encodeName(taken + QStringLiteral("/%1.txt").arg(n)).constData());
                ++n;
            }
            ::_exit(0);
        }
        ::close(done[0]);
        const int refused = refusedBy(startSending(folder, copies, ordersEach));
        ::close(done[1]);
        ::waitpid(bank, nullptr, 0);

        QStringList files;
        for (const QString& name : QDir(taken).entryList(QDir::Files))
            files << taken + u'/' + name;
        const qsizetype takenFiles = files.size();
        if (QFile::exists(folder + "/klbank.txt"))
            files << folder + "/klbank.txt";
        const std::map<int, int> seen = documentsIn(files);
        int once = 0, twice = 0, lost = 0;
        for (int copy = 0; copy < copies; ++copy) {
            for (int i = 0; i < ordersEach; ++i) {
                const auto it = seen.find(1000 * (copy + 1) + i);
                const int n = it == seen.end() ? 0 : it->second;
                once += n == 1;
                twice += n > 1;
                lost += n == 0;
            }
        }
        const int sent = copies * ordersEach;
        std::printf("%d copies, seed %u: %d orders sent, %d delivered once, %d twice, %d lost, %lld files taken\n",
                    copies, seed, sent, once, twice, lost, qlonglong(takenFiles));
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(lost, 0);
        EXPECT_LE(twice * 100, sent);
        EXPECT_EQ(int(seen.size()), sent) << "documents no copy sent";
        const QStringList left = everything(folder);
        EXPECT_TRUE(left.isEmpty() || left == QStringList{"klbank.txt"}) << left.join(u' ').toStdString();
    }
}

struct BankTables : ::testing::Test {
    testsupport::TempHome home;
    QString db = home.file("db"), folder = home.file("bank");
    BankTables()
    {
        QDir().mkpath(db);
        QDir().mkpath(folder);
        tables::createTable(db, "dbfnotes", tables::bankNotes);
        tables::createTable(db, "work", tables::bankWork);
        tables::createTable(db, "ettab3", tables::bankSber);
    }
    QList<QVariantMap> rows(const QString& table)
    {
        QList<QVariantMap> out;
        dbf::Table t = dbf::Table::open(folder, table);
        for (t.first(); !t.eof(); t.next()) {
            QVariantMap row;
            for (int i = 0; i < t.fieldCount(); ++i)
                row[t.field(i).name()] = t.field(i).value();
            out << row;
        }
        return out;
    }
};

TEST_F(BankTables, FirstSendingMakesTheTableTheSecondAppends)
{
    OrderValues tax = taxOrder();
    QString ground;
    for (int i = 0; ground.size() < 200; ++i)
        ground += QChar(u'а' + i % 32);
    tax["GROUND"] = ground;
    tax["SUMPP"] = "1500-50";
    for (const char* type : {"2", "5", "6"}) {
        orders::appendBankClientRow(ordinary(), type, folder, db);
        orders::appendBankClientRow(tax, type, folder, db);
    }
    const QList<QVariantMap> work = rows("work");
    ASSERT_EQ(work.size(), 2);
    EXPECT_EQ(work[0]["POST"].toString(), "50");
    EXPECT_EQ(work[0]["NAMEBANK"].toString(), "АО БАНК СЕВЕРНЫЙ");
    EXPECT_EQ(work[0]["ADRBANK"].toString(), "Г. МОСКВА");
    EXPECT_FALSE(work[0]["POKNALPER"].isValid());
    EXPECT_FALSE(work[0]["DTDOC"].isValid());
    EXPECT_EQ(work[0]["DATEDOC"].toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(work[1]["GROUND1"].toString().size(), 69);
    EXPECT_EQ(work[1]["GROUND2"].toString().size(), 69);
    EXPECT_EQ(work[1]["GROUND3"].toString().size(), 62);
    EXPECT_EQ(work[1]["GROUND1"].toString() + work[1]["GROUND2"].toString() + work[1]["GROUND3"].toString(), ground);
    EXPECT_EQ(work[1]["POKNALPER"].toString(), "МС.01.2016");
    EXPECT_EQ(work[1]["CODKBK"].toString(), "18210101011011000110");

    const QList<QVariantMap> notes = rows("dbfnotes");
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0]["POST"].toString(), "2");
    EXPECT_EQ(notes[0]["BANK"].toString(), "ПАО БАНК");
    EXPECT_EQ(notes[0]["CITY"].toString(), "Г.МОСКВА");
    EXPECT_FALSE(notes[0]["TAX_PERIOD"].isValid());
    EXPECT_FALSE(notes[0]["TAX_DATE"].isValid());
    EXPECT_EQ(notes[1]["TAX_PERIOD"].toString(), "МС.01.2016");
    EXPECT_EQ(notes[1]["TAX_DATE"].toString(), "0");
    EXPECT_DOUBLE_EQ(notes[1]["SUMM"].toDouble(), 1500.5);

    const QList<QVariantMap> sber = rows("sber");
    ASSERT_EQ(sber.size(), 2);
    EXPECT_EQ(sber[1]["SUMPR"].toString(), "Одна тысяча пятьсот рублей 50 копеек");
    EXPECT_EQ(sber[1]["SUMPP"].toString(), "1500-50");
    EXPECT_EQ(sber[1]["KBK"].toString(), "18210101011011000110");
    EXPECT_FALSE(sber[1]["GR1"].isValid());
}

// A code longer than its field in the bank's table, a tax document date that is no date and a missing template
// are refused before anything is written.
TEST_F(BankTables, RefusalsWriteNothing)
{
    dbf::FieldList narrow = tables::fieldList(tables::bankWork);
    for (auto& f : narrow)
        if (f.name == u"CODKBK")
            f.width = 19;
    dbf::Table::create(folder, "work", narrow);
    const auto refused = [&](const OrderValues& o, const QString& type, const QString& message) {
        try {
            orders::appendBankClientRow(o, type, folder, db);
            ADD_FAILURE() << message.toStdString();
        } catch (const platform::MessageError& e) {
            EXPECT_EQ(e.message(), message);
        }
    };
    refused(taxOrder(), "6",
            "Значение 18210101011011000110 не помещается в поле CODKBK (текст из 19 знаков) таблицы клиент-банка " +
                folder + "/work.dbf. Операция отменена.\nРасширьте поле CODKBK в этой таблице и повторите операцию.");
    OrderValues badDate = ordinary();
    badDate["P109"] = "31.02.2024";
    refused(badDate, "6", "Неверная дата налогового документа 31.02.2024");
    EXPECT_EQ(dbf::Table::open(folder, "work").recordCount(), 0);
    ASSERT_TRUE(QFile::remove(db + "/dbfnotes.dbf"));
    refused(ordinary(), "2", "Не найден шаблон " + db + "/dbfnotes.dbf");
    EXPECT_FALSE(QFile::exists(folder + "/dbfnotes.dbf"));
}

// However many orders of whatever types are sent to one folder, it holds the bank's files and nothing else (but the
// folder of the program's journals, empty of journals), whether its file system makes hard links or not.
TEST_F(BankTables, TheBanksFolderHoldsOnlyTheBanksFiles)
{
    OrderValues vneshecon = ordinary();
    vneshecon["BNKPL"] = "ВНЕШЭКОНОМБАНК Г.МОСКВА";
    orders::BankClientOptions opt;
    opt.ask = [](const QString&) { return true; };
    testsupport::onEachPlacingFileSystem([&] {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (int i = 0; i < 4; ++i) {
            OrderValues o = ordinary();
            o["NP"] = QString::number(20000 + i);
            for (const char* type : {"1", "3", "4", "7", "8", "9"})
                orders::writeBankClientFile(o, type, folder, opt);
            vneshecon["NP"] = QString::number(30000 + i);
            orders::writeBankClientFile(vneshecon, "7", folder, opt);
            for (const char* type : {"2", "5", "6"})
                orders::appendBankClientRow(o, type, folder, db);
        }
        EXPECT_EQ(everything(folder), (QStringList{"1c_to_kl.txt", "20000.txt", "20001.txt", "20002.txt", "20003.txt",
                                                   "dbfnotes.dbf", "klbank.txt", "sber.dbf", "work.dbf"}));
        EXPECT_EQ(rows("work").size(), 4);
    });
}

} // namespace
