// The register of requests without its window: selection, amounts, sort keys, quarter groups and the filter.
#include "requests/report_values.h"
#include "requests/request_register.h"
#include "support/gui_support.h"
#include "support/message_of.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace requests;

namespace {

// Gives a plain request that the selection accepts, so a test changes just the fields it is about.
// Quarter "1" agrees with the March date, and the sort key tests expect both at the front of the
// key as "1 2006".
RegisterDocument doc(const QString& n, const QString& print = {})
{
    RegisterDocument d;
    d.n = n;
    d.print = print;
    d.sumz = 1000;
    d.d1 = QDate(2006, 3, 10);
    d.kv = "1";
    d.nmpol = "ООО Ромашка";
    d.nbal = "10101000000000000";
    return d;
}

} // namespace

TEST(Register, SelectionByKindMarkListAndNumber)
{
    struct Case { RegisterKind kind; bool marked; int list; const char* print; const char* n; bool taken; };
    // The same mark means different things by list: with marked off, list 4 takes "V" and drops
    // "H", and with marked on it does the reverse. A forecast row needs both the "П" mark and a
    // number starting with "П-", while FromForecast wants the mark on an ordinary number, here
    // even one with a leading space.
    const Case cases[] = {
        {RegisterKind::Requests, false, 2, "", "1/06", true},
        {RegisterKind::Requests, false, 2, "V", "1/06", false},     // marked for the register already
        {RegisterKind::Requests, false, 4, "V", "1/06", true},      // "V" is no mark among paid documents
        {RegisterKind::Requests, false, 4, "H", "1/06", false},
        {RegisterKind::Requests, false, 2, "П", "1/06", false},     // forecast requests stay out
        {RegisterKind::Special, false, 3, "", "1/06", true},
        {RegisterKind::Requests, true, 2, "V", "1/06", true},
        {RegisterKind::Requests, true, 2, "", "1/06", false},
        {RegisterKind::Requests, true, 4, "H", "1/06", true},
        {RegisterKind::Requests, true, 4, "V", "1/06", false},
        {RegisterKind::Forecast, false, 2, "П", "П-5", true},
        {RegisterKind::Forecast, false, 2, "П", "5/06", false},
        {RegisterKind::Forecast, false, 2, "", "П-5", false},
        {RegisterKind::Forecast, true, 2, "V", "1/06", true},       // "Отмеченные" whatever the kind
        {RegisterKind::FromForecast, false, 2, "П", " 5/06", true},
        {RegisterKind::FromForecast, false, 2, "П", "П-5", false},
    };
    for (const Case& c : cases) {
        RegisterOptions o;
        o.kind = c.kind;
        o.marked = c.marked;
        RegisterContext ctx;
        ctx.list = c.list;
        // registerRow answers an unselected document with an empty optional, not with an error.
        EXPECT_EQ(registerRow(doc(c.n, c.print), o, ctx).has_value(), c.taken)
            << int(c.kind) << c.marked << c.list << c.print << c.n;
    }
}

TEST(Register, AmountsAndRemainders)
{
    struct Case {
        const char* name;
        std::function<void(RegisterDocument&)> setup;
        double factor;
        int list;
        const char* amount;
        const char* remainder;
    };
    const auto set = [](auto f) { return std::function<void(RegisterDocument&)>(f); };
    // The rate is rounded to four places before it multiplies: 30,12345 becomes 30,1235, and 1000
    // times that is 30123,50. Factor 1000 gives roubles and factor 1 whole thousands, so 1499.99
    // prints as 1. A "-C" number ignores sum0 in list 3 but takes its absolute value for both
    // columns in list 4. The forecast remainder comes from sprog in thousands, 2.5 giving 2500,00.
    const Case cases[] = {
        {"no rate: rate 1", set([](RegisterDocument&) {}), 1000, 2, "1000,00", "1000,00"},
        {"rate", set([](RegisterDocument& d) { d.rate = "30,12345"; }), 1000, 2, "30123,50", "30123,50"},
        {"thousands", set([](RegisterDocument& d) { d.sumz = 1499.99; }), 1, 2, "1", "1"},
        {"negative amount", set([](RegisterDocument& d) { d.sumz = -250.5; }), 1000, 2, "0", "250,50"},
        {"remainder", set([](RegisterDocument& d) { d.sum0 = 400; }), 1000, 2, "1000,00", "400,00"},
        {"head in requests", set([](RegisterDocument& d) { d.n = "7/06-C"; d.sum0 = 300; }), 1000, 3, "1000,00",
         "1000,00"},
        {"head among paid", set([](RegisterDocument& d) { d.n = "7/06-C"; d.sum0 = -300; }), 1000, 4, "300,00",
         "300,00"},
        {"member", set([](RegisterDocument& d) { d.n = "7/06-S"; d.sum0 = 5; d.kvit = "S"; d.kbk = "SVV"; }), 1000,
         4, "1000,00", "1000,00"},
        {"forecast: thousands, scale not applied", set([](RegisterDocument& d) { d.print = "П"; d.n = "П-1"; d.sprog = 2.5; }),
         1000, 2, "1000,00", "2500,00"},
        {"sent, not consolidated", set([](RegisterDocument& d) { d.kvit = "S"; }), 1000, 4, "1000,00", "0"},
    };
    for (const Case& c : cases) {
        RegisterDocument d = doc("1/06");
        c.setup(d);
        RegisterOptions o;
        o.amountFactor = c.factor;
        // The kind has to follow the mark, because a "П" document under the Requests kind yields
        // no row and there would be no amounts to compare.
        o.kind = d.print == u"П" ? RegisterKind::Forecast : RegisterKind::Requests;
        RegisterContext ctx;
        ctx.list = c.list;
        const std::optional<RegisterRow> row = registerRow(d, o, ctx);
        // An assertion that stops the test, since the next lines dereference the row.
        ASSERT_TRUE(row) << c.name;
        EXPECT_EQ(row->sumz, c.amount) << c.name;
        EXPECT_EQ(row->sum0, c.remainder) << c.name;
    }
    // A rate that cannot be read as a number is not replaced by 1 as an absent one is: registerRow
    // throws, and the message quotes both the rate and the request number.
    RegisterDocument bad = doc("12/06");
    bad.rate = "тридцать";
    EXPECT_EQ(testsupport::messageOf<ReportError>([&] { registerRow(bad, {}, {}); }),
              "Курс 'тридцать' заявки 12/06 не является числом");
}

TEST(Register, SortKeys)
{
    RegisterDocument d = doc("15/06");
    d.srokz = "20.03.2006";
    // The payee fills a fixed width of 20 characters, so the 11 characters of this name get 9
    // spaces and the part after it starts at the same place for short names.
    const QString payee = QString("ООО Ромашка").leftJustified(20);
    struct Case { RegisterSort sort; QString key; };
    // The term goes into the key as year, month, day, 20.03.2006 becoming 20060320, so that
    // comparing keys as text puts dates in calendar order.
    const Case cases[] = {
        {RegisterSort::Payee, "1 2006" + payee + d.nbal},
        {RegisterSort::PayeeTerm, "1 2006" + payee + "20060320" + d.nbal},
        {RegisterSort::TermPayee, "1 200620060320" + payee + d.nbal},
        {RegisterSort::Number, "1 2006 15/06"},
    };
    for (const Case& c : cases) {
        RegisterOptions o;
        o.sort = c.sort;
        EXPECT_EQ(registerRow(d, o, {})->key, c.key);
    }
    // A request without a term gets eight zeros in place of the date. The key keeps its width, and
    // such requests come before the dated ones of their quarter.
    d.srokz.clear();
    RegisterOptions o;
    o.sort = RegisterSort::TermPayee;
    EXPECT_TRUE(registerRow(d, o, {})->key.startsWith("1 200600000000"));
}

// The key starts with the quarter: the first quarters of 2005 and 2006 form one group, closed with the year of
// its last row.
TEST(Register, QuarterGroups)
{
    // The "x" after the year stands for the rest of a sort key. Grouping has to read the quarter
    // and year from the front and cope with whatever follows.
    const auto row = [](const char* n, int quarter, int year, const char* amount) {
        RegisterRow r;
        r.n = n;
        r.key = QString("%1 %2x").arg(quarter).arg(year);
        r.sumz = r.sum0 = amount;
        return r;
    };
    RegisterOptions o;
    RegisterContext c;
    // The rows go in out of order and come out sorted by key. Request rows show whole amounts,
    // 1000,50 as 1 001 and 2,25 as 2, but the quarter total is added from the exact ones: 1000,50
    // + 2,25 = 1002,75, not 1003.
    const RegisterPrint p = groupRegister({row("3", 2, 2006, "5,00"), row("2", 1, 2006, "2,25"),
                                           row("1", 1, 2005, "1000,50")}, o, c, false);
    QStringList seen;
    // Header and total rows carry no request number, which is how they are told from requests
    // here; their caption sits in nmpol.
    for (const PrintRow& r : p.rows)
        seen << (r.n.isEmpty() ? r.nmpol + "|" + r.sumz : r.n + "|" + r.sumz);
    EXPECT_EQ(seen, QStringList({"  Платежи 1 КВАРТАЛА|", "1|1\u00A0001", "2|2", "  Всего по 1 КВАРТАЛУ 2006|1\u00A0002,75",
                                 "  Платежи 2 КВАРТАЛА|", "3|5", "  Всего по 2 КВАРТАЛУ 2006|5,00"}));
    // The grand total is 5 + 2,25 + 1000,50, and the count covers the three requests, not the
    // seven printed rows.
    EXPECT_DOUBLE_EQ(p.totalAmount, 1007.75);
    EXPECT_EQ(p.count, 3);

    // With both flags set the header says "Заявки" instead of "Платежи". The last argument, true
    // here, leaves amounts as plain "1500" without a thousands separator or kopecks, in the total
    // row as well.
    c.dorn = c.luma = true;
    o.amountFactor = 1;
    const RegisterPrint sheet = groupRegister({row("1", 3, 2006, "1500")}, o, c, true);
    EXPECT_EQ(sheet.rows.front().nmpol, "  Заявки 3 КВАРТАЛА");
    EXPECT_EQ(sheet.rows[1].sumz, "1500");
    EXPECT_EQ(sheet.rows.back().sumz, "1500");
}

TEST(Register, FilterOnTheWindowsOwn)
{
    RegisterOptions o;
    RegisterContext c;
    // With default options the window's own filter is widened by an "or" branch for consolidated
    // documents, and the exclusion of parts is then applied to the whole expression, so it must
    // stay outside the outer brackets.
    EXPECT_EQ(registerFilter("(kvit='П')", o, c), QString("(((kvit='П'))or((kvit='S')and(kbk='SVV')and(z='1')))and(tpopl<>'Ч')"));
    o.includeConsolidated = false;
    o.includeParts = true;
    o.kind = RegisterKind::Special;
    // The quote inside the value must come out doubled, 'Ц''1', or it would end the string literal
    // early and break the filter.
    o.cfo = "Ц'1";
    o.article = "101";
    o.inn = "7701234567";
    o.contract = "12";
    o.priority = 2;
    c.dorn = true;
    EXPECT_EQ(registerFilter("", o, c), QString("((((zfo='Ц''1')and(nbal='101') and (innpol = '7701234567')))and(kdg='12'))"
                                                "and(fprog = '2')"));
    // The centre, article and taxpayer number are still set from above, yet they drop out of the
    // filter once the kind is no longer Special. The organisation condition joins only the
    // consolidated branch.
    c.orgKindSet = true;
    c.organisation = 1;
    o.includeConsolidated = true;
    o.kind = RegisterKind::Requests;
    o.contract.clear();
    o.priority = 0;
    EXPECT_EQ(registerFilter("z='1'", o, c), QString("(z='1')or((kvit='S')and(kbk='SVV')and(z='1') and(nomdoc='1'))"));
}

// Two copies of the program writing platzayv.txt of one database folder at once: a reader only ever finds one
// copy's whole file.
TEST(Register, TextFileStaysWholeWhileTwoCopiesWriteIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("platzayv.txt");
    // The two contents differ in both text and length, so a truncated or mixed read equals neither
    // of them.
    const QByteArray first = textFileBytes(QStringList(5000, "1/06\t 10.03.2006\t ООО Ромашка"));
    const QByteArray second = textFileBytes(QStringList(7000, "2/06\t 11.03.2006\t АО Берёзка"));
    // The file exists before the threads start, so the reader has a whole file to find from its
    // first pass.
    writeWholeFile(path, first);
    // Shared by the reading loop and both writers, hence atomic.
    std::atomic<bool> stop = false;
    const auto writer = [&](const QByteArray& bytes) {
        for (int i = 0; i < 100 && !stop; ++i)
            writeWholeFile(path, bytes);
    };
    std::thread a(writer, first), b(writer, second);
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        QFile f(path);
        // A failed open is skipped and not counted as torn; the test is about content, not
        // availability.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray read = f.readAll();
        torn += read != first && read != second;
    }
    // The writers may still have rounds left when the reading ends, so they are told to stop and
    // then joined. Both joins must come before the locals they use go out of scope, and destroying
    // a joinable std::thread would end the program.
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(torn, 0);
}
