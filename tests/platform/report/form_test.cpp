// A cut-down payment order drawn with lines and boxes: every field's text lands inside its box, whole,
// whether it fits as it is, wraps or has to shrink. Positions are read back with pdftotext -bbox.
#include "pdf_tools.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Prints two payment orders, one to a page, and checks where their words land in the PDF.
// fieldBoxes is the single table behind this: paymentOrderLayout frames and fills a box per entry,
// paymentOrders turns the entries into two rows, and the first test looks for the same values in
// the same boxes. A field added to that table is therefore printed and checked with no other
// change. Its box must not overlap another box or a caption, because words found in a box are
// taken as its value.
struct FieldBox {
    QString field;
    QRectF box; // mm inside the detail band
    Fit fit;
    QString first, second; // the field's value in each of the two orders
};

const QString longPayee = "Общество с ограниченной ответственностью \"Северо-Западная энергосетевая строительно-"
                          "монтажная компания имени первого директора\" (филиал в г. Санкт-Петербурге)";

const std::vector<FieldBox>& fieldBoxes()
{
    // Boxes may share an edge, as INNPL and KPPP do at 48 mm, because rectangles that only touch
    // do not intersect.
    static const std::vector<FieldBox> boxes = {
        {"NP", {72, 20, 18, 6}, Fit::Shrink, "123", "4567"},
        {"D4", {95, 20, 28, 6}, Fit::Shrink, "14.12.2026", "15.12.2026"},
        {"VPL", {128, 20, 30, 6}, Fit::Shrink, "электронно", ""},
        {"P101", {175, 20, 10, 6}, Fit::Shrink, "01", "02"},
        {"SUMPR", {22, 30, 163, 10}, Fit::Wrap,
         "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей 89 копеек", "Сто рублей"},
        {"INNPL", {0, 42, 48, 5}, Fit::Shrink, "ИНН 7701234567", "ИНН 7701234567"},
        {"KPPP", {48, 42, 47, 5}, Fit::Shrink, "КПП 770101001", "КПП 770101001"},
        {"SUMPP", {125, 42, 60, 10}, Fit::Shrink, "1234567-89", "100="},
        {"NMPL", {0, 47, 95, 12}, Fit::Wrap, "ОАО \"ЦЭЛ России\"", "ОАО \"ЦЭЛ России\""},
        {"ACCPL", {125, 52, 60, 7}, Fit::Shrink, "40702810900000001234", "40702810900000001234"},
        {"BNKPL", {0, 63, 95, 10}, Fit::Wrap, "ПАО СБЕРБАНК г. Москва", "ПАО СБЕРБАНК г. Москва"},
        {"BICBPL", {125, 63, 60, 5}, Fit::Shrink, "044525225", "044525225"},
        {"NMPOL", {0, 92, 95, 12}, Fit::Wrap, longPayee, "ИП Иванов"},
        {"ACCPOL", {125, 92, 60, 7}, Fit::Shrink, "40702810000000009999", ""},
        // A box far too narrow for its text: the text shrinks until it fits.
        {"KBK", {0, 120, 22, 5}, Fit::Shrink, "18210102010011000110", "18210102010011000110"},
        {"GROUND", {0, 127, 185, 20}, Fit::Wrap,
         "Оплата по договору № 15/2026-ЭС от 01.02.2026 за выполненные работы по реконструкции подстанции "
         "110/10 кВ, акт № 7 от 30.11.2026. В том числе НДС 20% - 205761-32",
         "Возврат"},
    };
    return boxes;
}

// The layout takes these by index, so their order matters. CaptionsPrintOncePerOrder counts them
// in the whole page, so none may occur inside another caption or a field value.
const QStringList captions = {"0401060", "ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №", "Сумма прописью", "Плательщик",
                              "Получатель", "Назначение платежа"};

Layout paymentOrderLayout()
{
    Layout l;
    l.name = "Платежное поручение";
    // With 5 mm on the left and 20 on the right a 210 mm page leaves 185, the right edge of the
    // widest boxes.
    l.margins = {5, 10, 20, 10};
    Band& form = l.detail;
    // This is 297 less the two margins of 10 mm: a row fills its page, which pushes the second
    // order to the next.
    form.height = 277; // one order to a page
    const Font caption{.family = sansFamily, .pointSize = 7};
    form.items = {
        Box{.rect = {160, 0, 25, 6}},
        Text{.rect = {160.5, 0.5, 24, 5}, .value = literal(captions[0]), .font = caption, .align = Qt::AlignCenter},
        Text{.rect = {0, 20, 70, 6}, .value = literal(captions[1]), .font = {.pointSize = 12, .bold = true}},
        Text{.rect = {0, 30, 21, 10}, .value = literal(captions[2]), .font = caption, .fit = Fit::Wrap},
        Text{.rect = {0, 59, 95, 4}, .value = literal(captions[3]), .font = caption},
        Text{.rect = {0, 104, 95, 4}, .value = literal(captions[4]), .font = caption},
        Text{.rect = {0, 147, 95, 4}, .value = literal(captions[5]), .font = caption},
        Line{.line = {0, 160, 185, 160}, .width = 0.3},
    };
    for (const FieldBox& f : fieldBoxes()) {
        const Box frame{.rect = f.box};
        form.items.emplace_back(frame);
        // The text is inset from its frame by 0.7 mm at the sides and 0.3 mm at top and bottom, so
        // KBK has 20.6 by 4.4 mm of its 22 by 5.
        Text value{.rect = f.box.adjusted(0.7, 0.3, -0.7, -0.3), .value = fieldText(f.field),
                   .font = {.pointSize = 11, .bold = f.field == "P101"}, .fit = f.fit};
        form.items.emplace_back(std::move(value));
    }
    return l;
}

MemoryRowSource paymentOrders()
{
    QStringList fields;
    QVariantList first, second;
    // One loop fills names and values, which keeps them in the same order; a row of another length
    // would make MemoryRowSource throw.
    for (const FieldBox& f : fieldBoxes()) {
        fields << f.field;
        first << f.first;
        second << f.second;
    }
    return MemoryRowSource(fields, {first, second});
}

} // namespace

TEST(PaymentOrderForm, EveryFieldLandsWholeInsideItsBox)
{
    testsupport::TempHome home;
    const QString pdf = home.file("order.pdf");
    Layout layout = paymentOrderLayout();
    MemoryRowSource rows = paymentOrders();
    writePdf(buildDocument(layout, rows), pdf);
    reporttest::writeFirstPagePng(pdf, "payment_order_page1");

    const std::vector<reporttest::Word> words = reporttest::pdfWords(pdf);
    ASSERT_EQ(words.back().page, 2) << "one order to a page";
    const double tolerance = 0.5; // points
    for (int page = 1; page <= 2; ++page)
        for (const FieldBox& f : fieldBoxes()) {
            SCOPED_TRACE(QString("%1 on page %2").arg(f.field).arg(page).toStdString());
            // Boxes are millimetres inside the band, which starts at the margins since the layout
            // has no other band; NP at 72, 20 thus lies at 77, 30 mm on the page before the change
            // to points.
            const QRectF box(reporttest::points(f.box.x() + layout.margins.left()),
                             reporttest::points(f.box.y() + layout.margins.top()), reporttest::points(f.box.width()),
                             reporttest::points(f.box.height()));
            QStringList inside;
            for (const reporttest::Word& w : words)
                if (w.page == page && box.intersects(w.box)) {
                    EXPECT_TRUE(box.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(w.box))
                        << w.text.toStdString();
                    inside << w.text;
                }
            const QString value = page == 1 ? f.first : f.second;
            // The PDF is read as separate words, so they are joined with single blanks and the
            // value is simplified to match. A lost word or a stray one from elsewhere breaks the
            // equality.
            EXPECT_EQ(inside.join(' '), value.simplified());
        }
}

TEST(PaymentOrderForm, CaptionsPrintOncePerOrder)
{
    testsupport::TempHome home;
    const QString pdf = home.file("order.pdf");
    Layout layout = paymentOrderLayout();
    MemoryRowSource rows = paymentOrders();
    writePdf(buildDocument(layout, rows), pdf);
    const QStringList pages = reporttest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    for (const QString& page : pages)
        for (const QString& caption : captions)
            EXPECT_EQ(page.count(caption), 1) << caption.toStdString();
}
