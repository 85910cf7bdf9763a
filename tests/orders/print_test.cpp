// Printed payment orders: the print copy's changes, marking, printing only
// one's own marks, the form's fields in their boxes on the PDF and the currency
// transfer order line by line.
#include "order_fixture.h"
#include "orders/order_print.h"
#include "orders/order_rules.h"
#include "pdf_tools.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "tables/work_table.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace ordertest;

namespace {

// Twenty zeros, the length of an account number; the print copy treats such a value as an account
// not filled in.
const QString kZeros(20, u'0');

// Calls printedFields() directly, without tables or windows: a set of fields goes in and the
// changed copy comes out.
TEST(PrintCopy, ChangesForTheForm)
{
    struct Case {
        const char* what;
        // Fields not named in a case keep their defaults, so a case shows just what matters to it.
        // A tax order, one with P101, moves the code from R20 to ZR3 and puts the period joined
        // from P1071, P1072 and P1073 into R20: "МС", "03", "2016" give "МС.03.2016", and three
        // empty parts give "..".
        orders::PrintFields in;
        // When set, the number is cut to its last three digits without leading zeros: 100005 gives
        // 005 and then 5, 1345 gives 345. A number of two characters stays whole, and with the
        // flag off the stored number is printed.
        bool shortNumbers;
        // Without P101 both the code and the period come out empty. KBK "SV" is emptied while
        // "SVV" is kept, so the comparison is with the whole value. Removing zero kopecks from the
        // words leaves the space before them.
        orders::PrintFields out;
    } cases[] = {
        {"short number of 005", {.NP = "100005"}, true, {.NP = "5", .P109 = ""}},
        {"short number of 345", {.NP = "1345"}, true, {.NP = "345"}},
        {"two characters whole", {.NP = "12"}, true, {.NP = "12"}},
        {"stored number without the box", {.NP = "100005"}, false, {.NP = "100005"}},
        {"tax order: code under Код, period in 107",
         {.NP = "7", .P101 = "01", .R20 = "0", .P1071 = "МС", .P1072 = "03", .P1073 = "2016", .P109 = "0"},
         false,
         {.NP = "7",
          .P101 = "01",
          .R20 = "МС.03.2016",
          .ZR3 = "0",
          .P1071 = "МС",
          .P1072 = "03",
          .P1073 = "2016",
          .P109 = "0"}},
        {"ordinary order: no code, no period", {.R20 = "12345", .P109 = ""}, false, {}},
        {"tax document date kept",
         {.P101 = "02", .P109 = "15.03.2016"},
         false,
         {.P101 = "02", .R20 = "..", .P109 = "15.03.2016"}},
        {"placeholders emptied", {.ACCPOL = kZeros, .KABP = kZeros, .KBK = "SV"}, false, {}},
        {"accounts kept",
         {.ACCPOL = "40702810000000000001", .KBK = "SVV"},
         false,
         {.ACCPOL = "40702810000000000001", .KBK = "SVV"}},
        {"words without zero kopecks", {.SUMPR = "Сто рублей 00 копеек"}, false, {.SUMPR = "Сто рублей "}},
        {"words with kopecks", {.SUMPR = "Сто рублей 05 копеек"}, false, {.SUMPR = "Сто рублей 05 копеек"}},
    };
    for (const Case& c : cases) {
        const orders::PrintFields got = orders::printedFields(c.in, c.shortNumbers);
        // Turns the fields into one list, so a single comparison covers them and a failure prints
        // both sides. A field left out of this list is not compared.
        const auto all = [](const orders::PrintFields& f) {
            return QStringList{f.NP,    f.P101, f.R20,    f.ZR3,  f.P1071, f.P1072,
                               f.P1073, f.P109, f.ACCPOL, f.KABP, f.KBK,   f.SUMPR};
        };
        EXPECT_EQ(all(got), all(c.out)) << c.what;
    }
}

// The same window fixture, with a look into the table that printing fills.
struct Printing : OrderWindow, ::testing::Test {
    QStringList printedNumbers()
    {
        QStringList numbers;
        // Printing leaves its copy of the orders in ppp, in the work-table folder and not in the
        // database folder, so the numbers can be read after the preview.
        dbf::Table ppp = dbf::Table::open(tables::workTableFolder({}), "ppp");
        for (ppp.first(); !ppp.eof(); ppp.next())
            numbers << ppp.field("NP").asString();
        return numbers;
    }
};

// Marking passes the checks, warns of a long code and marks for this user even
// on the order page; the print list unmarks; "Отменить печать" takes the mark
// back.
TEST_F(Printing, MarkingAndTakingBack)
{
    // The code of seven characters triggers the warning, and the other name in R1 shows that
    // marking takes the order over for the current user.
    const qint64 rec = addOrder({{"NP", "41"}, {"SUMPR", "Сто"}, {"R20", "1234567"}, {"R1", "Другой"}});
    open();
    select(rec);
    orderPage();
    run([&] { w->BitBtn6Click(); });
    EXPECT_EQ(dialogs.lastShown(), "КОД (УИН) может не поместиться в печатную форму 1234567");
    EXPECT_EQ(text(rec, "PRINT"), "X");
    EXPECT_EQ(text(rec, "R1"), kUser);
    // The guard is still on after marking, so the mark was written in spite of it and the guard
    // was not switched off to do so.
    EXPECT_TRUE(w->rpp_edit_guard);
    run([&] { w->BitBtn11Click(); });
    EXPECT_EQ(text(rec, "PRINT"), "");
    run([&] { w->BitBtn6Click(); });
    w->rg1->setItemIndex(int(orders::OrderList::ToPrint));
    // Fatal on failure, because the next click acts on the current row. In this list the same
    // button removes the mark, and the order then drops out of the list.
    ASSERT_EQ(w->Tabp->rowCount(), 1);
    run([&] { w->BitBtn6Click(); });
    EXPECT_EQ(text(rec, "PRINT"), "");
    EXPECT_EQ(w->Tabp->rowCount(), 0);
}

// Printing takes only this user's marks (a name with an apostrophe too), prints
// one page per order with short numbers, clears only those marks, changes
// nothing else and returns to the order that was current; with nothing marked it
// says so and prints nothing.
TEST_F(Printing, PrintsOwnMarksOnly)
{
    // Replaces the name given by OrderWindow after the window was created, so printing has to read
    // the user at the moment it runs.
    ws.state.user_fio = "О'Нил А.";
    const qint64 own1 = addOrder({{"NP", "100005"}, {"PRINT", "X"}, {"R1", "О'Нил А."}, {"KBK", "SV"}});
    const qint64 other = addOrder({{"NP", "100006"}, {"PRINT", "X"}, {"R1", "Петров"}});
    const qint64 current = addOrder({{"NP", "100007"}});
    // Marked and already sent: it is printed too, although the list of new orders does not hold
    // it.
    const qint64 own2 = addOrder({{"NP", "1345"}, {"PRINT", "X"}, {"R1", "О'Нил А."}, {"KVIT", "S"}});
    open();
    select(current);
    // Asks for short numbers, so the print table must hold 5 and 345 for 100005 and 1345.
    w->ccb2->setChecked(true);
    run([&] { w->BitBtn7Click(); });
    // Fatal on failure, since lastPreview() is dereferenced next.
    ASSERT_EQ(dialogs.previews().size(), 1u);
    EXPECT_EQ(dialogs.lastPreview()->pages.size(), 2u);
    EXPECT_EQ(printedNumbers(), (QStringList{"5", "345"}));
    EXPECT_EQ(text(own1, "PRINT"), "");
    EXPECT_EQ(text(own2, "PRINT"), "");
    EXPECT_EQ(text(other, "PRINT"), "X");
    // The shortened number and the emptied KBK belong to the print copy; the order in doc keeps
    // 100005 and "SV".
    EXPECT_EQ(text(own1, "NP"), "100005");
    EXPECT_EQ(text(own1, "KBK"), "SV");
    EXPECT_EQ(w->rg1->itemIndex(), int(orders::OrderList::New));
    // The list is back on the new orders, but the cursor has to be found again by record, not by
    // row.
    EXPECT_EQ(w->doc->recNo(), current);

    // Nothing marked: the user is told, nothing is previewed, no mark changes and
    // the list stays as it was.
    dialogs.clearPreviews();
    // Order own2 is sent, so it can be selected only in a list that includes sent orders.
    w->rg1->setItemIndex(int(orders::OrderList::All));
    select(own2);
    // A real mouse click on the button, where the first part called the handler through run().
    QTest::mouseClick(w->BitBtn7, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastShown(), "Нет п.п., помеченных для печати");
    EXPECT_TRUE(dialogs.previews().empty());
    EXPECT_EQ(text(other, "PRINT"), "X");
    EXPECT_EQ(w->rg1->itemIndex(), int(orders::OrderList::All));
    EXPECT_EQ(w->doc->recNo(), own2);

    // Printed from an order the list of new orders does not hold: the cursor on
    // its first order.
    const qint64 own3 = addOrder({{"NP", "77"}, {"PRINT", "X"}, {"R1", "О'Нил А."}, {"KVIT", "S"}});
    // The order was added to the file behind the window's back. Switching the list away and back
    // loads it again, so select() can find the new record.
    w->rg1->setItemIndex(int(orders::OrderList::New));
    w->rg1->setItemIndex(int(orders::OrderList::All));
    select(own3);
    QTest::mouseClick(w->BitBtn7, Qt::LeftButton);
    // The previews were cleared above, so this counts the last printing alone.
    EXPECT_EQ(dialogs.previews().size(), 1u);
    EXPECT_EQ(text(own3, "PRINT"), "");
    EXPECT_EQ(text(other, "PRINT"), "X");
    // The record that was current is sent and missing from the list shown after printing, so the
    // cursor falls back to row 0.
    EXPECT_EQ(w->Tabp->currentRow(), 0);
}

// A second copy printing while the first holds its print table stops with the
// work-table message; no mark changes.
TEST_F(Printing, SecondCopyStops)
{
    const qint64 rec = addOrder({{"NP", "12"}, {"PRINT", "X"}, {"R1", kUser}});
    // Plays the first copy: the variable keeps ppp open until the test ends and must not go out of
    // scope before the click.
    dbf::Table held = tables::makeWorkTable(tables::workTableFolder({}), "ppp", tables::paydocRecord);
    open();
    dialogs.expectError(tables::kWorkTableBusyText);
    run([&] { w->BitBtn7Click(); });
    EXPECT_TRUE(dialogs.previews().empty());
    // The mark survives, so a failed printing can be repeated later without marking the orders
    // again.
    EXPECT_EQ(text(rec, "PRINT"), "X");
}

// The form over two orders: a page each, every field's text inside its box and
// the rows in order, long texts whole.
TEST_F(Printing, FormPlacesEveryField)
{
    // The padding is attached to the last word without a space, which gives the payee's box one
    // very long word besides a long text.
    const QString payee = QString("Общество с ограниченной ответственностью \"Северо-Западная "
                                  "энергосетевая "
                                  "строительно-монтажная компания имени первого директора\" филиал")
                              .leftJustified(160, u'Ж');
    // The purpose has its own line break before the VAT sentence, so the box must take both
    // wrapped and given lines.
    const QString purpose =
        QString("Оплата по договору 15/2026 за работы по реконструкции подстанции ").repeated(3).left(200) +
        ".\r\nВ т.ч. НДС (20%) 205761.32 руб.";
    // One repeat is 74 characters. Three make 222, and the remaining 18 end inside a word at
    // "двест", so the kopecks join it as "двест89". The check below looks for the same joined
    // word.
    const QString words = QString("Один миллион двести тридцать четыре тысячи "
                                  "пятьсот шестьдесят семь рублей ")
                              .repeated(4)
                              .left(240) +
                          "89 копеек";
    // Names and values are matched by position, so a field added here needs its value at the same
    // place in the row below. KPPP is printed in row 4 beside the payer's INN and KPPL in row 8
    // beside the payee's, whatever the names suggest.
    const QStringList fields{"NP",     "D4",    "VPL",   "P101",   "SUMPR", "INNPL",  "KPPP",    "SUMPP",
                             "NMPL",   "ACCPL", "BNKPL", "BICBPL", "KABPL", "BNKPOL", "BICBPOL", "KABP",
                             "INNPOL", "KPPL",  "NMPOL", "ACCPOL", "OPL",   "ZR3",    "KBK",     "OKATO",
                             "P106",   "R20",   "P108",  "P109",   "P110",  "GROUND"};
    const QVariantList first{"4567",
                             QDate(2026, 12, 14),
                             "ЭЛЕКТРОННО",
                             "01",
                             words,
                             "7701234567",
                             "770101001",
                             "1234567-89",
                             "ОАО Плательщик",
                             "40702810900000001234",
                             "ПАО БАНК ПЛАТЕЛЬЩИКА",
                             "044525225",
                             "30101810400000000225",
                             "УФК ПО Г.МОСКВЕ",
                             "044525000",
                             "",
                             "7702070139",
                             "770201001",
                             payee,
                             "40101810800000010041",
                             "3",
                             "УИН77",
                             "18210102010011000110",
                             "45382000",
                             "ТП",
                             "МС.03.2016",
                             "0",
                             "0",
                             "0",
                             purpose};
    // Differs from the first order only in its number, which is enough for a second page.
    QVariantList second = first;
    second[0] = "4568";
    report::MemoryRowSource rows(fields, {first, second});
    const report::Document doc = report::buildDocument(orders::paymentOrderLayout(), rows);
    ASSERT_EQ(doc.pages.size(), 2u);
    const QString pdf = home.file("order.pdf");
    report::writePdf(doc, pdf);
    // Leaves a picture of the first page for looking at; no check depends on it.
    reporttest::writeFirstPagePng(pdf, "payment_order");
    const std::vector<reporttest::Word> words1 = reporttest::pdfWords(pdf);

    // Field: x range on the form (mm) and the row; words are looked for by their
    // text on page 1.
    struct Place {
        // One word exactly as the PDF gives it. Long texts are represented by their first word,
        // such as "Один" or "Оплата", and checked in full further down.
        QString text;
        double x1, x2;
        // Counted from 1, so a row lies between rowTops[row - 1] and rowTops[row].
        int row;
    } places[] = {
        {"0401060", 165, 180, 1},
        {"4567", 62, 90, 2},
        {"14.12.2026", 90, 125, 2},
        {"ЭЛЕКТРОННО", 130, 165, 2},
        {"01", 173, 180, 2},
        {"Один", 20, 180, 3},
        {"7701234567", 8, 50, 4},
        {"770101001", 58, 100, 4},
        {"1234567-89", 115, 180, 4},
        {"40702810900000001234", 115, 180, 5},
        {"044525225", 115, 180, 6},
        {"044525000", 115, 180, 7},
        {"7702070139", 8, 50, 8},
        {"770201001", 58, 100, 8},
        {"40101810800000010041", 115, 180, 8},
        {"УИН77", 115, 135, 9},
        {"18210102010011000110", 0, 45, 10},
        {"45382000", 45, 75, 10},
        {"ТП", 75, 85, 10},
        {"МС.03.2016", 85, 110, 10},
        {"Оплата", 0, 180, 11},
    };
    // The form's offset on the sheet in millimetres. Places are given from the form's corner,
    // words from the page's, so these are added to every limit.
    const double left = 5, top = 10;
    // Thirteen limits bound twelve rows. Row 4, for example, lies between 34.5 and 39 on the form,
    // which is 44.5 to 49 mm from the top of the page.
    const double rowTops[] = {0, 10, 20, 34.5, 39, 64, 78, 93, 97.5, 121.5, 126, 155, 180};
    for (const Place& p : places) {
        // Takes the first word on page 1 with exactly this text, so a place is best described by a
        // text that occurs once.
        const auto w = std::find_if(words1.begin(), words1.end(),
                                    [&](const auto& word) { return word.page == 1 && word.text == p.text; });
        // Fatal on failure, because the iterator is dereferenced in the lines below.
        ASSERT_NE(w, words1.end()) << p.text.toStdString();
        // One millimetre is allowed on each side. The payer's INN, placed from 8 to 50, must lie
        // between 12 and 56 mm from the left edge of the page.
        EXPECT_GE(w->box.left(), reporttest::points(left + p.x1 - 1)) << p.text.toStdString();
        EXPECT_LE(w->box.right(), reporttest::points(left + p.x2 + 1)) << p.text.toStdString();
        // The middle of the word decides its row, so the height of the letters does not matter.
        const double middle = w->box.center().y();
        EXPECT_GT(middle, reporttest::points(top + rowTops[p.row - 1])) << p.text.toStdString();
        EXPECT_LT(middle, reporttest::points(top + rowTops[p.row])) << p.text.toStdString();
    }
    // Long texts are all there: the whole page's text holds every word of them.
    const QString page1 = reporttest::pdfPages(pdf).value(0).simplified();
    // The words of page 1 joined by spaces. The search below checks that every word is present,
    // but not its order or position.
    QString all;
    for (const auto& w : words1)
        if (w.page == 1)
            all += w.text + u' ';
    for (const QString& longText : {payee, purpose, words})
        for (const QString& word : longText.simplified().split(u' '))
            EXPECT_TRUE(all.contains(word)) << word.toStdString();
    // The heading is several words long, so it is looked for in the page's text, with runs of
    // spaces and line breaks reduced to single spaces.
    EXPECT_TRUE(page1.contains("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №"));
}

// Needs no database or window: one row in memory goes through the layout to a PDF, and the PDF's
// text is compared.
TEST(TransferOrder, LinesAsTheBankReadsThem)
{
    testsupport::TempHome home;
    // The lines of the form use these fields differently from the payment order: NMPL is printed
    // as the sender's reference, SUMPR as the intermediary bank, GROUND as the bank of the
    // account, OSN as the payment details and ACCPOL as the account for the commission.
    report::MemoryRowSource rows({"NMPL", "KABP", "D5", "VAL", "SUM", "SUMPR", "GROUND", "NMPOL", "OSN", "ACCPOL"},
                                 {{"JSC GRID", "40702840000000000001", QDate(2026, 12, 16), "USD", 1500.5,
                                   "DEUTSCHE BANK", "CITIBANK NY", "ACME LTD", "CONTRACT 7", "40702840000000000009"}});
    // The date passed to the layout is the date of entering, printed as 141226, while the value
    // date 161226 comes from D5. Two different days show that they are not mixed up.
    const report::Document doc = report::buildDocument(orders::customerTransferLayout(QDate(2026, 12, 14)), rows);
    const QString pdf = home.file("transfer.pdf");
    report::writePdf(doc, pdf);
    QStringList lines;
    // Blank lines are dropped and runs of spaces reduced to one, so the comparison depends on the
    // texts and their order, not on the alignment.
    for (const QString& line : reporttest::pdfPages(pdf).value(0).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    const QStringList expected{
        "Отправитель : ЖУВ ЦЭЛ России",
        "Payments order(non bank, 98)",
        "Please effect a payment on the following conditions",
        QString(60, u'-'),
        "Date of entering 141226",
        "Priority 1",
        "Sender reference number JSC GRID",
        "Additional reference number -",
        "Additional information -",
        "Account number 40702840000000000001",
        "Value date 161226",
        "Currency USD",
        "Amount 1500,50",
        "Intermediary bank DEUTSCHE BANK",
        "Account with CITIBANK NY",
        "Beneficiary customer ACME LTD",
        "Details of payments CONTRACT 7",
        "Details of charges WCB",
        "Deal Passport Date -",
        "Deal Passport Number -",
        "Cargo Customs Declaration",
        "Number -",
        "Code of Payment 8",
        "Beneficiary Bank Country Code 643",
        "Account for comission 40702840000000000009",
        QString(60, u'-'),
        "При указании в поле 'Account for comission' номера валютного счета,",
        "просим Вас произвести конверсию суммы комиссии по курсу ЦБ РФ на дату",
        "проведения операции",
    };
    // The whole list is compared, so an extra, missing or moved line fails as well as a changed
    // one. The sum 1500.5 must come out as 1500,50.
    EXPECT_EQ(lines, expected);
}

} // namespace
