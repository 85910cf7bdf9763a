// Period lists of payments and receipts: rows, totals and their order, the text files byte for byte (currency,
// a document without a rate, account subtotals, quarters left out, an empty period), the print and the workbook.
#include "openpyxl.h"
#include "platform/text/codepage.h"
#include "reports_fixture.h"
#include "requests/period_list_output.h"
#include "requests/period_lists.h"
#include "requests/twnd_doc.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QPushButton>

using namespace reportstest;

namespace {

// The last three digits matter as well as the whole number: document rows print them before the
// bank ("123 Банк А"), while account subtotals print the full account.
const QString kListAcc1 = "40702810000000000123";
const QString kListAcc2 = "40702840000000000456";

// Builds one document of quarter 1 with every field the list prints filled in. The bank follows
// from the account, and the request number from np ("101" gives "101/06"). The two dates differ on
// purpose, so a row that swapped them would fail: d4 is expected as the document date, d3 in the
// closing column of receipts.
requests::ListDocument document(const char* np, const char* nbal, const QString& acc, double sum, const char* rate)
{
    requests::ListDocument d;
    d.kv = "1";
    d.nbal = nbal;
    d.accpl = acc;
    d.bnkpl = acc == kListAcc1 ? "Банк А" : "Банк Б";
    d.np = np;
    d.n = QString(np) + "/06";
    d.sum = sum;
    d.kurso = rate;
    d.d3 = QDate(2006, 3, 5);
    d.d4 = QDate(2006, 3, 4);
    d.tbud = 0;
    return d;
}

// A key that is not in the table gives an empty string, which is how an article or account without
// a name reaches the list.
QString name(const QHash<QString, QString>& names, const QString& key)
{
    return names.value(key);
}

// Each line of the text ends in CRLF, so the split leaves an empty piece after the last one, which
// is dropped. A text without the closing CRLF would lose its last real line here and fail the
// comparison.
QStringList lines(const QByteArray& bytes)
{
    QStringList out = text::decode(bytes).split("\r\n");
    out.removeLast();
    return out;
}

// Roubles are the sum times the rate: 1000 x 1 = 1000,00 and 100 x 30,5 = 3050,00, so the first
// article and the grand total both come to 4050,00. Document 103 has no rate: its row is still
// listed, but with an empty rouble column, and it adds nothing to the rouble totals.
TEST(PeriodList, PaymentsWithCurrencyNoRateAndAccountSubtotals)
{
    std::vector<requests::ListDocument> docs{document("101", "10101000000000000", kListAcc1, 1000, "1"),
                                             document("102", "10101000000000000", kListAcc2, 100, "30,5"),
                                             document("103", "20202000000000000", kListAcc1, 50, "")};
    docs[0].nmpol = "ООО Ромашка";
    docs[0].osn = "Счет 1";
    docs[1].nmpol = "Acme";
    // The line break inside the purpose must come out as one space ("Счет 2"); kept as it is, it
    // would cut the row in two in a file where CRLF ends a row.
    docs[1].osn = "Счет\r\n2";
    // Changes the form column from "ден.с-ва" to "зачет"; tbud on the next line changes the type
    // from "ДОФИН" to "ТЕКУЩ".
    docs[1].offset = true;
    docs[1].tbud = 1;
    docs[2].nmpol = "ООО Связь";
    docs[2].osn = "Счет 3";
    requests::PeriodListOptions o;
    o.from = QDate(2006, 3, 1);
    o.to = QDate(2006, 3, 15);
    o.accounts = true;
    // Only the first article has a name. Its total line shows it in capitals ("АРЕНДА"), and the
    // total of 20202000000000000 leaves that column blank.
    const QHash<QString, QString> articles{{"10101000000000000", "Аренда"}};
    const QHash<QString, QString> accounts{{kListAcc1, "Банк А"}, {kListAcc2, "Банк Б"}};
    const requests::PeriodList list = requests::buildPeriodList(
        docs, o, [&](const QString& a) { return name(articles, a); },
        [&](const QString& a) { return name(accounts, a); });
    // The document left out of the rouble totals is reported by its request number, not by its
    // document number.
    EXPECT_EQ(list.withoutRate, QStringList{"заявка 103/06"});
    // Thousands are separated by a no-break space, so an ordinary space in the expected text would
    // not match.
    const QString nb = QString(QChar(0xA0));
    EXPECT_EQ(
        lines(requests::periodListText(list, false)),
        QStringList({"Наименование ст.бюджета\tФорма\tНаименование получателя\tНазначение\tФакт.опл. руб.\t№ док\t"
                     "Дата док.\tБанк плат.\tТип",
                     "1:10101000000000000\tден.с-ва\tООО Ромашка\tСчет 1\t1" + nb +
                         "000,00\t101\t04.03.2006\t"
                         "123 Банк А\tДОФИН",
                     "1:10101000000000000\tзачет\tAcme\tСчет 2\t3" + nb + "050,00\t102\t04.03.2006\t456 Банк Б\tТЕКУЩ",
                     "В т.ч.ПО СЧЕТУ " + kListAcc1 + "\t\tБанк А\t\t1" + nb + "000,00\t\t\t-------\t",
                     "В т.ч.ПО СЧЕТУ " + kListAcc2 + "\t\tБанк Б\t\t3" + nb + "050,00\t\t\t-------\t",
                     "ИТОГО по статье\t\tАРЕНДА\t\t4" + nb + "050,00\t\t\t-------\t", "\t\t\t\t\t\t\t\t",
                     "1:20202000000000000\tден.с-ва\tООО Связь\tСчет 3\t\t103\t04.03.2006\t123 Банк А\tДОФИН",
                     "ИТОГО по статье\t\t\t\t\t\t\t-------\t", "\t\t\t\t\t\t\t\t",
                     "ИТОГО ПО документам,в т.ч.\t\t\t\t4" + nb + "050,00\t\t\t-------\t",
                     "Всего по " + kListAcc1 + "\t\tБанк А\t\t1" + nb + "000,00\t\t\t-------\t",
                     "Всего по " + kListAcc2 + "\t\tБанк Б\t\t3" + nb + "050,00\t\t\t-------\t"}));
    // The own amount stays beside the roubles only where they differ; the rate-less document shows it alone.
    EXPECT_EQ(list.rows[1].r3, "100,00");
    EXPECT_EQ(list.rows[0].r3, "");
    EXPECT_EQ(list.rows[6].r3, "50,00");
    // The own amounts of the first account over both articles, 1000 + 50. They differ from its
    // 1000,00 roubles because document 103 has no rate, so both figures are kept.
    EXPECT_EQ(list.rows[10].r3, "1" + nb + "050,00");
}

TEST(PeriodList, ReceiptsWithoutQuartersGroupsAndAnEmptyPeriod)
{
    requests::PeriodListOptions o;
    o.receipts = true;
    // With quarters left out, the quarter digit before the colon becomes a blank, and documents of
    // quarters 1 and 2 share one article total.
    o.noQuarters = true;
    // Adds a line for the article's leading digits, "101", ahead of its documents, with their sum
    // 10 + 20 = 30,00.
    o.level7 = true;
    const auto none = [](const QString&) { return QString(); };
    std::vector<requests::ListDocument> docs{document("7", "10101000000000000", kListAcc1, 10, "1"),
                                             document("8", "10101000000000000", kListAcc1, 20, "1")};
    docs[1].kv = "2"; // another quarter: one block all the same
    docs[0].nmpol = docs[1].nmpol = "Плательщик";
    const requests::PeriodList list = requests::buildPeriodList(docs, o, none, none);
    const QStringList got = lines(requests::periodListText(list, true));
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(got.size(), 8);
    EXPECT_EQ(got[1], "-  :101\t\t\t\t30,00\t\t\t\t-------\t");
    EXPECT_EQ(got[2], " :10101000000000000\tДЕНЬГИ\tПлательщик\t\t10,00\t\t7\t04.03.2006\t123 Банк А\t05.03.2006");
    EXPECT_EQ(got[4], "ИТОГО по статье\t\t\t\t30,00\t\t\t\t-------\t");

    // No documents still give the header and the grand total, whose amount stays blank instead of
    // 0,00. The text is taken here with the flag false, so the line has nine columns, one fewer
    // than the receipts above.
    const requests::PeriodList empty = requests::buildPeriodList({}, o, none, none);
    EXPECT_EQ(lines(requests::periodListText(empty, false)).mid(1),
              QStringList{"ИТОГО ПО документам,в т.ч.\t\t\t\t\t\t\t-------\t"});
}

class PeriodListWindow : public ReportsTest {
protected:
    PeriodListWindow()
    {
        ws.create(wnd_doc);
        tables::createTable(db, "doc0603", tables::paydocRecord);
        add("koracc", {{"ACC", kListAcc1}, {"NAME", "Банк А"}});
        for (const char* np : {"101", "102"})
            add("doc0603", {{"Z", "1"},
                            {"KVIT", "S"},
                            {"N", QString("%1/06").arg(np)},
                            {"NP", np},
                            {"NBAL", "10101000000000000"},
                            {"KV", 1},
                            {"D3", QDate(2006, 3, 5)},
                            {"D4", QDate(2006, 3, 4)},
                            {"SUM", 100.0},
                            {"KURSO", "1"},
                            {"ACCPL", kListAcc1},
                            {"BNKPL", "Банк А"},
                            {"NMPOL", "ООО Ромашка"},
                            {"OSN", "Счет"}});
        add("doc0603", {{"NP", "103"}, {"D3", QDate(2006, 4, 5)}, {"SUM", 5.0}}); // paid after the period
        open(4);
    }

    // Both answers are queued before the click because the click runs the whole report, dialog and
    // question included, before it returns. verifyDone then fails the test if either of them was
    // never asked for. The excel flag picks the workbook instead of the print.
    void run(bool excel)
    {
        dialogs.expectModal("wnd_doc", [excel](ui::Window& w) {
            auto& d = static_cast<Twnd_doc&>(w);
            d.cb3->setChecked(excel);
            d.Button1Click();
        });
        dialogs.expectAsk("ФОРМИРУЕМ отчет по платежам ?  Выбор документов за период по дате оплаты 01.03.2006 - "
                          "15.03.2006 .ВЫ УВЕРЕНЫ?",
                          ui::Answer::Yes);
        window->Button7->click();
        dialogs.verifyDone();
    }

    Twnd_doc* wnd_doc = nullptr;
};

TEST_F(PeriodListWindow, PrintedFromR1)
{
    run(false);
    const QStringList pages = previewText("tqarp1");
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains("Казначейство. Отчет по платежам за 01.03.2006 - 15.03.2006"));
    EXPECT_TRUE(pages[0].contains("ИТОГО по статье"));
    // 100 + 100 for documents 101 and 102; with the 5,00 of document 103 counted in, it would be
    // 205,00.
    EXPECT_TRUE(pages[0].contains("200,00"));
    EXPECT_EQ(lines(read(db + "/plateg.txt")).size(), 7); // header, 2 documents, total, gap, grand, account
}

TEST_F(PeriodListWindow, WorkbookWithBoldTotalsCommentsAndAnOutline)
{
    // The template has to be in place before run, as the workbook is produced inside the click.
    makeTemplate("rd.xlsx");
    run(true);
    QString error;
    const QJsonArray sheets = openpyxlDump(home.file("qel/150306RDOC_0.xlsx"), &error);
    // Without this stop, an unreadable workbook would show up as a row of blank cells below
    // instead of the reader's own error.
    ASSERT_EQ(sheets.size(), 1) << error.toStdString();
    const QJsonObject s = sheets[0].toObject();
    const QJsonObject cells = s["cells"].toObject();
    // A cell that is absent from the dump gives an empty object, so its check fails on an empty
    // value and the test goes on.
    const auto cell = [&](const char* a1) { return cells[a1].toObject(); };
    EXPECT_EQ(cell("A1")["v"].toString(), "Казначейство");
    EXPECT_EQ(cell("I3")["v"].toString(), "Дата опл");
    EXPECT_EQ(cell("A5")["v"].toString(), "1:10101000000000000");
    EXPECT_EQ(cell("E5")["fmt"].toString(), "#,##0.00");
    EXPECT_EQ(cell("A7")["v"].toString(), "ИТОГО по статье");
    EXPECT_TRUE(cell("A7")["bold"].toBool());
    EXPECT_EQ(cell("A7")["comment"].toString(), "1 квартал 10101000000000000");
    EXPECT_EQ(cell("E7")["v"].toDouble(), 200);
    EXPECT_TRUE(
        cell("B2")["v"].toString().startsWith("Отчет по платежам, оплаченным за период 01.03.2006 - 15.03.2006"));
    EXPECT_TRUE(cell("A13")["v"].toString().startsWith("Казначейство. Исполнитель Петрова А.А."));
    const QJsonObject levels = s["rowLevels"].toObject();
    // The two documents in rows 5 and 6 sit one outline level down and can be folded away; their
    // total in row 7 has no level and stays visible.
    EXPECT_EQ(levels["5"].toInt(), 1);
    EXPECT_EQ(levels["6"].toInt(), 1);
    EXPECT_FALSE(levels.contains("7"));
}

} // namespace
