// The branch workstation: the ВИРС import, automatic and manual matching, splits of lines, requests made from
// lines and the archiving of both kinds of document.
#include "platform/dbf/transaction.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "recon_fixture.h"
#include "requests/virs_import.h"
#include "statements/branch_processing.h"

#include <QFile>
#include <gtest/gtest.h>

using statementtest::ReconFolder;
using statementtest::Values;
namespace br = statements::branch;

namespace {

// Drives the branch workstation through a database folder of its own and checks what is left in
// the tables. Requests stand in docz and bank lines in the operations pool. A match copies values
// of the line into the request and takes the line out of the pool; archiving moves finished
// records into tables named by year and month, such as doc0804. The tests tie steps together by
// the record numbers that the helpers return, so the order in which records are added matters.
// GoogleTest builds the fixture anew for each test, so docz starts empty and its first record is
// number 1.
class Branch : public ReconFolder, public ::testing::Test {
protected:
    Branch()
    {
        tables::createTable(db, QStringLiteral("docz"), tables::paydocRecord);
        tables::createTable(db, QStringLiteral("docdel"), tables::paydocRecord);
        // The import stamps its requests with this day: the VIRS test expects D1 to be 14 March
        // 2008. The archives go by the dates of the documents instead, so April documents are
        // filed under April in spite of it.
        ws.state.work_date = QStringLiteral("14.03.2008");
    }

    // Adds an unmatched request and returns its record number. The fields in `more` are written
    // afterwards, one edit and post per field, so they can also replace the defaults.
    qint64 request(double sumz, const char* inn, Values more = {})
    {
        const qint64 rec = add(QStringLiteral("docz"), {{"SUMZ", sumz}, {"INNPOL", inn}, {"NMPOL", "Заявитель"}});
        for (const auto& [f, v] : more) {
            dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
            t.go(rec);
            t.edit();
            t.field(f).set(v);
            t.post();
        }
        return rec;
    }
    // Adds an expense line to the pool. Amounts are text with a decimal comma and dates are text
    // as yy-mm-dd; `data` fills both date fields. NUM is the same for every line made here, so a
    // test that must tell lines apart by number adds them itself.
    qint64 line(const char* deb, const char* inn, const char* data = "08-03-15")
    {
        return add(tables::operationsPoolName, {{"DK", "-"},
                                                {"DEB", deb},
                                                {"KRE", "0,00"},
                                                {"INNPOL", inn},
                                                {"DATA", data},
                                                {"DPP", data},
                                                {"NUM", "17"},
                                                {"POL", "ооо получатель"},
                                                {"PAC", "40702810000000000777"},
                                                {"ACCOR", statementtest::kOwnAccount},
                                                {"OSN", "Оплата"}});
    }
};

// The bad record comes after a good one, so an import that stored records as it read them would
// leave one in docz. A refused file stays on disk for another try; a loaded one is deleted.
TEST_F(Branch, VirsFileIsLoadedWholeOrNotAtAll)
{
    const QString header = QStringLiteral("h");
    const QString good = QStringLiteral("501;3;01;Оплата;1.234.567;rur;X10101;Статья;ООО Поставщик;7701000001;;1;;1401;"
                                        ";05;;0102000000;;Д-1;;00012345678901234567890");
    const QString bad = QStringLiteral("502;1;01;Оплата;сто;RUR;X10101;Статья;ООО;;;;;;;;;;;;;1");
    const QString path = home.path() + "/virs.csv";
    // The file closes when the lambda returns, so the import finds its bytes on disk. Opening for
    // writing truncates, so the second call replaces the refused text.
    const auto write = [&](const QStringList& lines) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::encode(lines.join("\r\n")));
    };
    requests::VirsOptions o;
    o.branch = true;

    write({header, good, bad});
    EXPECT_FALSE(requests::importVirsFile(ws.state, dialogs, path, o));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(dbf::Table::open(db, QStringLiteral("docz")).recordCount(), 0);
    EXPECT_TRUE(dialogs.lastShown().contains(QStringLiteral("Строка 3")));

    write({header, good});
    // A refusal gives an empty result, not a zero count, so -1 here would mean refused.
    EXPECT_EQ(requests::importVirsFile(ws.state, dialogs, path, o).value_or(-1), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_DOUBLE_EQ(value("docz", 1, "SUMZ").toDouble(), 1234567);
    // The leading zeros go, leaving 20 digits; "~" and the first 19 of them are kept.
    EXPECT_EQ(text("docz", 1, "ZARB"), "~1234567890123456789");
    // X10101 loses its letter and is filled with zeros on the right to eleven digits.
    EXPECT_EQ(text("docz", 1, "NBAL"), "10101000000");
    EXPECT_EQ(text("docz", 1, "VALZ"), "RUR");
    EXPECT_EQ(value("docz", 1, "KV").toInt(), 0);
    EXPECT_EQ(value("docz", 1, "D1").toDate(), QDate(2008, 3, 14));
}

TEST_F(Branch, AutomaticMatchingTakesTheFirstLineWithinOneRouble)
{
    const qint64 near = request(1000.00, "7701000001");
    const qint64 far = request(2000.00, "7701000001");
    // The limit is strict: 1001,00 is exactly one rouble from 1000.00 and is passed over, while
    // 1000,99 is 0.99 away and matches. The request for 2000.00 stays open for the same reason.
    // The twelve-digit INNPOL agrees with the request's in its first ten digits.
    line("1001,00", "7701000001");
    line("1000,99", "770100000199");
    line("2001,00", "7701000001");
    EXPECT_EQ(br::autoMatch(ws.state), 1);
    EXPECT_EQ(text("docz", near, "KL"), "V");
    EXPECT_EQ(text("docz", near, "KVIT"), "S");
    // The request takes the bank's amount, so the 1000.00 asked for is replaced.
    EXPECT_DOUBLE_EQ(value("docz", near, "SUM").toDouble(), 1000.99);
    EXPECT_EQ(text("docz", near, "INNPOL"), "770100000199"); // twelve digits replace ten
    EXPECT_EQ(value("docz", near, "D3").toDate(), QDate(2008, 3, 15));
    EXPECT_EQ(text("docz", far, "KL"), "");
    EXPECT_EQ(column(tables::operationsPoolName, "DEB"), QStringList({"1001,00", "2001,00"}));
}

TEST_F(Branch, EqualRequestsAndLinesArePairedInTableOrder)
{
    const qint64 a = request(500.00, "7701000001");
    const qint64 b = request(500.00, "7701000001");
    // The two lines differ only in number and date, so NP shows which of them each request
    // received.
    add(tables::operationsPoolName,
        {{"DK", "-"}, {"DEB", "500,00"}, {"INNPOL", "7701000001"}, {"NUM", "1"}, {"DATA", "08-03-11"}});
    add(tables::operationsPoolName,
        {{"DK", "-"}, {"DEB", "500,00"}, {"INNPOL", "7701000001"}, {"NUM", "2"}, {"DATA", "08-03-12"}});
    EXPECT_EQ(br::autoMatch(ws.state), 2);
    EXPECT_EQ(text("docz", a, "NP"), "1");
    EXPECT_EQ(text("docz", b, "NP"), "2");
    EXPECT_TRUE(column(tables::operationsPoolName, "DEB").isEmpty());
}

TEST_F(Branch, ALineMatchedOnceIsNotTakenAgain)
{
    const qint64 first = request(700.00, "");
    const qint64 second = request(700.00, "");
    const qint64 l = line("700,00", "");
    EXPECT_TRUE(br::matchByHand(ws.state, first, l));
    EXPECT_EQ(text("docz", first, "NMPOL"), "ООО ПОЛУЧАТЕЛЬ");
    // Both sides are used up by a match: first the taken line is offered to another request, then
    // the matched request is offered a fresh line.
    EXPECT_FALSE(br::matchByHand(ws.state, second, l));
    EXPECT_FALSE(br::matchByHand(ws.state, first, line("700,00", "")));
    EXPECT_EQ(text("docz", second, "KL"), "");
}

// The window checked the amounts and asked; meanwhile another copy split a part off the line: the match is refused
// under the locks with the amounts' text, nothing written.
TEST_F(Branch, AMatchByHandIsRefusedWhenAnotherCopySplitTheLineMeanwhile)
{
    const qint64 r = request(700.00, "");
    const qint64 l = line("700,00", "");
    // The split leaves 500,00 in record l, which no longer equals the 700 requested.
    br::splitLine(db, l, false, 200);
    // Taken after the split, so the last check sees only what the refused match might have
    // changed.
    const QStringList lines = column(tables::operationsPoolName, "DEB");
    QString refusal;
    EXPECT_FALSE(br::matchByHand(ws.state, r, l, &refusal));
    EXPECT_EQ(refusal, QString::fromUtf16(br::kAmountsDiffer));
    EXPECT_EQ(text("docz", r, "KL"), "");
    EXPECT_EQ(column(tables::operationsPoolName, "DEB"), lines);
}

TEST_F(Branch, PartsAndParameters)
{
    // A part must be above zero and below the whole amount; 0.01 out of 0.02 still leaves 0.01 on
    // the line.
    const struct {
        double amount, part;
        bool ok;
    } parts[] = {{1000, 999, true}, {1000, 1000, false}, {1000, 0, false}, {1000, -5, false}, {0.02, 0.01, true}};
    for (const auto& p : parts)
        EXPECT_EQ(br::validPart(p.amount, p.part), p.ok) << p.part;
    EXPECT_TRUE(br::validParameters("10101000000000000", "0102000000", "05", "14010000"));
    EXPECT_FALSE(br::validParameters("10101", "0102000000", "05", "14010000"));

    const qint64 l = line("1000,00", "");
    br::splitLine(db, l, false, 999);
    EXPECT_EQ(column(tables::operationsPoolName, "DEB"), QStringList({"1,00", "999,00"}));
    // Record l now holds 1,00, so a part of 1 would be the whole line and is refused.
    EXPECT_THROW(br::splitLine(db, l, false, 1), platform::MessageError);
}

TEST_F(Branch, AFailureInALineSplitLeavesTheLineAsItWas)
{
    const qint64 l = line("1000,00", "");
    // The writes: the copy (record, count), then the line reduced; the disk refuses the last.
    int writes = 0;
    // The count equals 3 only once, so later writes, such as those that undo the copy, go through.
    dbf::detail::ioHook = [&](dbf::detail::IoStep s) {
        if (s == dbf::detail::IoStep::TableWrite && ++writes == 3)
            throw std::runtime_error("stop");
    };
    EXPECT_THROW(br::splitLine(db, l, false, 250), std::runtime_error);
    // The hook is global and refers to the local counter, so it must be cleared before the test
    // ends.
    dbf::detail::ioHook = nullptr;
    EXPECT_EQ(column(tables::operationsPoolName, "DEB"), QStringList({"1000,00"}));
    // The same split succeeds afterwards: the failure left neither a stray copy nor a line that
    // can't be changed.
    br::splitLine(db, l, false, 250);
    EXPECT_EQ(column(tables::operationsPoolName, "DEB"), QStringList({"750,00", "250,00"}));
}

TEST_F(Branch, RequestsFromLinesAndTheirArchive)
{
    const br::Classification c{"10101000000000000", "Статья", "0102000000", "05", "14010000"};
    const qint64 l = line("300,00", "7701000001", "08-04-02");
    EXPECT_TRUE(br::requestFromLine(ws.state, l, c));
    EXPECT_EQ(text("docz", 1, "NBAL"), "10101000000000000");
    EXPECT_EQ(text("docz", 1, "KL"), "V");
    EXPECT_EQ(text("docz", 1, "R3"), "");
    const qint64 noAccount = add(tables::operationsPoolName, {{"DK", "-"}, {"DEB", "1,00"}, {"ACCOR", "123"}});
    EXPECT_FALSE(br::requestFromLine(ws.state, noAccount, c));

    request(10.00, "", {{"KL", "V"}, {"D3", QDate(2008, 3, 20)}});
    request(20.00, "");
    // Two of three go: the request made from the April line, and the one marked V with a D3 in
    // March. The unmarked request for 20.00 stays in docz.
    EXPECT_EQ(br::archiveRequests(ws.state), 2);
    EXPECT_EQ(column("doc0804", "ID"), QStringList({"101"}));
    EXPECT_EQ(column("doc0803", "ID"), QStringList({"102"}));
    EXPECT_EQ(dbf::Table::open(db, QStringLiteral("docz")).recordCount(), 1);
}

TEST_F(Branch, ClassifiedReceiptsGoToTheArchiveOfTheirMonth)
{
    const br::Classification c{"20101000000000000", "Выручка", "0101100000", "05", "14010000"};
    // Neighbouring days on either side of a month's end, so the receipts must land in different
    // archives.
    for (const char* data : {"08-03-31", "08-04-01"}) {
        const qint64 rec = add(tables::operationsPoolName, {{"DK", "+"},
                                                            {"KRE", "100,50"},
                                                            {"DATA", data},
                                                            {"DPP", data},
                                                            {"NMPL", "~7701000022 ООО Абонент"},
                                                            {"KPP", "00012Д-45"}});
        br::classifyReceipt(db, rec, c);
    }
    // Never classified, so it stays in the pool although its date is that of an archived receipt.
    add(tables::operationsPoolName, {{"DK", "+"}, {"KRE", "5,00"}, {"DATA", "08-03-31"}});
    EXPECT_EQ(br::archiveReceipts(ws.state), 2);
    EXPECT_EQ(column("docp0803", "NBAL"), QStringList({"20101000000000000"}));
    EXPECT_EQ(column("docp0804", "NMBAL"), QStringList({"Выручка"}));
    // The number comes from NMPL, between "~" and the first blank.
    EXPECT_EQ(column("docp0804", "INNPL"), QStringList({"7701000022"}));
    // KPP holds 00012Д-45; the contract number is what follows the five digits.
    EXPECT_EQ(column("docp0804", "NOMDOG"), QStringList({"Д-45"}));
    EXPECT_EQ(column("docp0803", "DOGFIN"), QStringList({"100,50"}));
    EXPECT_EQ(column(tables::operationsPoolName, "KRE"), QStringList({"5,00"}));
}

} // namespace
