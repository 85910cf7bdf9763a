// The band engine on laid-out pages, without a PDF: empty datasets, nested groups, stretching and computed
// band heights, text fitting, and the errors a wrong layout gets.
#include "platform/report/engine.h"
#include "platform/report/text_fit.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds small layouts over in-memory rows and checks the placed pages directly, with no PDF in
// between. texts flattens a page into one PageText per printed line, textList joins those of the
// whole document in page order, and find picks the first line that matches exactly, so a test can
// compare a full sequence or the position of one text. textBand and literalBand make bands with a
// single text, whose box top is the band's top. Layout sizes are in millimetres and placed boxes
// in dots, so expected distances go through dots().
struct PageText {
    QString text;
    QRectF box;
    QFont font;
    bool clip;
};

std::vector<PageText> texts(const Page& page)
{
    std::vector<PageText> out;
    // Lines of one text share its box, font and clip flag, so the box top is that of the text and
    // not of the line. Items that hold no text are skipped.
    for (const PlacedItem& item : page.items)
        if (const PlacedText* t = std::get_if<PlacedText>(&item))
            for (const TextLine& line : t->lines)
                out.push_back({line.text, t->box, t->font, t->clip});
    return out;
}

QStringList textList(const Document& doc)
{
    QStringList out;
    for (const Page& page : doc.pages)
        for (const PageText& t : texts(page))
            out << t.text;
    return out;
}

PageText find(const Document& doc, const QString& text)
{
    for (const Page& page : doc.pages)
        for (const PageText& t : texts(page))
            if (t.text == text)
                return t;
    throw std::runtime_error("no text " + text.toStdString());
}

Band textBand(double height, Value value)
{
    return {.height = height, .items = {Text{.rect = {0, 0, 100, height}, .value = std::move(value)}}};
}

Band literalBand(const QString& text)
{
    return textBand(8, literal(text));
}

} // namespace

TEST(ReportEngine, EmptyDatasetPrintsTitleHeadersAndSummaryOnOnePage)
{
    Layout l;
    l.title = literalBand("Титул");
    l.pageHeader = literalBand("Шапка страницы");
    l.columnHeader = literalBand("Колонки");
    // With no rows no group opens, so neither its header, nor its footer, nor the detail band may
    // print.
    l.groups = {{.key = fieldKey("K"), .header = literalBand("Группа"), .footer = literalBand("Итог группы")}};
    l.detail = textBand(6, fieldText("K"));
    l.summary = literalBand("Итог");
    l.pageFooter = literalBand("Подвал");
    MemoryRowSource none({"K"}, {});
    const Document doc = buildDocument(l, none);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(textList(doc), QStringList({"Шапка страницы", "Титул", "Колонки", "Итог", "Подвал"}));
}

TEST(ReportEngine, OuterGroupBreakReopensInnerGroups)
{
    Layout l;
    auto keyed = [](const QString& prefix, const QString& field) {
        // Copies of prefix and field are captured because the value runs later, in buildDocument,
        // when the arguments of keyed are gone.
        return textBand(6, [=](const Context& c) { return prefix + c.row.value(field).toString(); });
    };
    l.groups = {{.key = fieldKey("A"), .header = keyed("+", "A"), .footer = keyed("-", "A")},
                {.key = fieldKey("B"), .header = keyed("+", "B"), .footer = keyed("-", "B")}};
    l.detail = textBand(6, [](const Context& c) { return QString::number(c.groupRowNumber); });
    // The last row keeps B as "y" but changes A, so both groups close, the inner before the outer,
    // and reopen with the row count back at 1. Footers print the closing group's keys, so "-a"
    // comes although the next row holds "b".
    MemoryRowSource rows({"A", "B"}, {{"a", "x"}, {"a", "x"}, {"a", "y"}, {"b", "y"}});
    const Document doc = buildDocument(l, rows);
    EXPECT_EQ(textList(doc),
              QStringList({"+a", "+x", "1", "2", "-x", "+y", "1", "-y", "-a", "+b", "+y", "1", "-y", "-b"}));
}

TEST(ReportEngine, GroupHeaderMovesToTheNextPageWithItsFirstRow)
{
    Layout l;
    l.groups = {{.key = fieldKey("G"),
                 .header = textBand(7, [](const Context& c) { return "+" + c.row.value("G").toString(); })}};
    l.detail = textBand(10, fieldText("N"));
    std::vector<QVariantList> rows;
    for (int n = 1; n <= 26; ++n) // 7 + 26 * 10 of the page's 277 mm leave 10 mm: room for a header only
        rows.push_back({"A", QString::number(n)});
    // Group B needs 7 + 10 = 17 mm with its first row, and 10 are left. The header would fit
    // alone, which is the case this row tests.
    rows.push_back({"B", "27"});
    MemoryRowSource source({"G", "N"}, std::move(rows));
    const Document doc = buildDocument(l, source);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(texts(doc.pages[0]).back().text, "26");
    EXPECT_EQ(texts(doc.pages[1]).front().text, "+B");
}

TEST(ReportEngine, StretchingMemoPushesItemsBelowItAndGrowsItsBand)
{
    // The act layout: a title whose memo receives the act's body, the band growing by the memo's growth.
    Layout l;
    QStringList body;
    for (int i = 1; i <= 12; ++i)
        body << QString("Строка акта %1").arg(i);
    // The memo ends at 15 mm and the text below starts at 20, leaving a 5 mm gap; from there to
    // the band's end are 30 - 20 = 10 mm. Twelve lines outgrow the 5 mm memo, and both distances
    // must survive the shift.
    l.title = {.height = 30, .items = {
        Text{.rect = {0, 10, 190, 5}, .value = literal(body.join('\n')), .fit = Fit::Stretch},
        Text{.rect = {0, 20, 100, 5}, .value = literal("Под текстом")}}};
    l.columnHeader = literalBand("Колонки");
    // Without rows the column header follows the title directly, so its top marks where the grown
    // title ends.
    MemoryRowSource none({"K"}, {});
    const Document doc = buildDocument(l, none);
    const PageText last = find(doc, "Строка акта 12");
    const PageText below = find(doc, "Под текстом");
    const PageText header = find(doc, "Колонки");
    EXPECT_GE(below.box.top(), last.box.bottom() + dots(5) - 0.1); // keeps its 5 mm gap under the memo
    EXPECT_NEAR(header.box.top() - below.box.top(), dots(10), 0.1); // and the band's 10 mm below it
    EXPECT_NEAR(find(doc, "Строка акта 1").box.top(), dots(10 + 10), 0.1);
}

TEST(ReportEngine, BandHeightComputedWhenPrinting)
{
    Layout l;
    l.margins = {10, 10, 10, 10};
    l.detail = textBand(5, fieldText("N"));
    l.detail.heightAt = [](const Context& c) { return c.row.value("H").toDouble(); };
    l.pageFooter = textBand(5, [](const Context& c) { return "по строку " + c.row.value("N").toString(); });
    l.summary = literalBand("Скрытый итог");
    l.summary.heightAt = [](const Context&) { return 0.0; };
    // The first three rows take 20 + 5 + 100 = 125 mm; the fourth needs 200 more, and 325 exceeds
    // the 272 that a 297 mm page leaves after its margins and footer.
    MemoryRowSource rows({"N", "H"}, {{"1", 20.0}, {"2", 5.0}, {"3", 100.0}, {"4", 200.0}});
    const Document doc = buildDocument(l, rows);
    EXPECT_NEAR(find(doc, "2").box.top() - find(doc, "1").box.top(), dots(20), 0.1);
    EXPECT_NEAR(find(doc, "3").box.top() - find(doc, "2").box.top(), dots(5), 0.1);
    ASSERT_EQ(doc.pages.size(), 2u) << "a band that does not fit goes to the next page whole";
    EXPECT_EQ(texts(doc.pages[1]).front().text, "4");
    EXPECT_NEAR(texts(doc.pages[1]).front().box.top(), dots(10), 0.1);
    EXPECT_EQ(texts(doc.pages[0]).back().text, "по строку 3") << "the footer reads the last row of its page";
    EXPECT_EQ(texts(doc.pages[1]).back().text, "по строку 4");
    EXPECT_FALSE(textList(doc).contains("Скрытый итог")) << "a band of height 0 is hidden";
}

TEST(ReportEngine, TextsStayInsideTheirBoxes)
{
    struct Case {
        const char* name;
        QString text;
        QSizeF box; // mm
        Fit fit;
        bool shrinks;
        bool clips;
    };
    const QString sentence = "Оплата по договору поставки электрооборудования для подстанции";
    // The last case has 60 trailing blanks that would overrun 15 mm if they were measured, yet it
    // must neither shrink nor clip. In the cut case the box is too small even at the smallest
    // size.
    const Case cases[] = {
        {"fits", "Сумма", {40, 6}, Fit::Shrink, false, false},
        {"shrinks to width", sentence, {60, 6}, Fit::Shrink, true, false},
        {"wraps without shrinking", sentence, {60, 12}, Fit::Wrap, false, false},
        {"wraps and shrinks", sentence + " " + sentence, {60, 8}, Fit::Wrap, true, false},
        {"cut at the smallest size", sentence + sentence + sentence, {10, 2}, Fit::Shrink, true, true},
        {"stretches", sentence + " " + sentence, {40, 5}, Fit::Stretch, false, false},
        {"padded with blanks", "Сумма" + QString(60, ' '), {15, 6}, Fit::Shrink, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Font font{.pointSize = 10};
        const QSizeF box(dots(c.box.width()), dots(c.box.height()));
        const FittedText fitted = fitText(c.text, font, box, c.fit, Qt::AlignLeft | Qt::AlignVCenter);
        // Ten points come to 100 pixels here, so a smaller size means the text was shrunk.
        EXPECT_EQ(fitted.font.pixelSize() < 100, c.shrinks);
        EXPECT_EQ(fitted.clip, c.clips);
        QStringList words;
        for (const FittedLine& line : fitted.lines)
            words << line.line.text;
        // Line breaks swallow blanks, so both sides are simplified before comparing. Clipped text
        // is included: clipping must leave the list of lines whole.
        EXPECT_EQ(words.join(' ').simplified(), c.text.simplified()) << "no text lost";
        // Clipped text may exceed its box, so the bounds below do not apply to it.
        if (c.clips)
            continue;
        EXPECT_LE(fitted.height, c.fit == Fit::Stretch ? 1e9 : box.height() + 0.01);
        for (const FittedLine& line : fitted.lines) {
            EXPECT_GE(line.top, -0.01);
            EXPECT_LE(QFontMetricsF(fitted.font).horizontalAdvance(line.line.text), box.width() + 0.01);
        }
    }
}

TEST(ReportEngine, BlanksEndingALineDoNotMoveAlignedText)
{
    const QSizeF box(dots(50), dots(6));
    // Left alignment is left out since trailing blanks cannot move a line there; with the other
    // two, counting their width would shift "Итого" to the left.
    for (Qt::Alignment align : {Qt::AlignRight, Qt::AlignHCenter}) {
        const FittedText plain = fitText("Итого", {}, box, Fit::Shrink, align);
        const FittedText padded = fitText("Итого      ", {}, box, Fit::Shrink, align);
        EXPECT_EQ(padded.lines[0].line.baseline, plain.lines[0].line.baseline);
    }
}

TEST(ReportEngine, WrongLayoutsFailWithTheirNames)
{
    struct Case {
        const char* name;
        std::function<void(Layout&)> change;
        QString message;
    };
    // Group indexes start at 0 in a Total while messages count from 1, so index 0 with no groups
    // is reported as group 1.
    const Case cases[] = {
        {"unknown field", [](Layout& l) { l.detail = textBand(5, fieldText("NMPOLX")); }, "нет поля NMPOLX"},
        {"amount without a format", [](Layout& l) { l.detail = textBand(5, fieldText("SUM")); },
         "Поле SUM отчета (double) печатается только через формат"},
        {"unknown total",
         [](Layout& l) { l.summary = textBand(5, [](const Context& c) { return QString::number(c.total("x")); }); },
         "нет итога x"},
        {"missing font",
         [](Layout& l) {
             l.detail.items.emplace_back(Text{.rect = {0, 0, 5, 5}, .font = {.family = "Нет такого"}});
         },
         "Шрифт \"Нет такого\" для печати отчета не установлен"},
        {"group without a key", [](Layout& l) { l.groups.push_back({}); }, "У группы 1 макета отчета нет ключа"},
        {"total of a missing group",
         [](Layout& l) { l.totals.push_back({"s", fieldNumber("SUM"), Total::Reset::Group, 0}); },
         "Итог s макета отчета относится к группе 1, которой нет"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        c.change(l);
        // One row is enough to make the detail band print, and 1.5 makes SUM a double, the type
        // that needs a format.
        MemoryRowSource rows({"SUM"}, {{1.5}});
        try {
            buildDocument(l, rows);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Only part of the message is compared; an exception of another type is not caught
            // here and fails the test.
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

TEST(ReportEngine, FieldNamesMatchWhateverTheirCase)
{
    Layout l;
    l.detail = textBand(5, fieldText("nmpol"));
    MemoryRowSource rows({"NMPOL"}, {{"ИП Петров"}});
    EXPECT_EQ(textList(buildDocument(l, rows)), QStringList({"ИП Петров"}));
}

TEST(ReportEngine, MemoryRowsMustMatchTheirFields)
{
    // The second row has one value for two fields, and the constructor itself must throw, before
    // any layout is involved.
    EXPECT_THROW(MemoryRowSource({"A", "B"}, {{1, 2}, {3}}), Error);
}

TEST(ReportEngine, LandscapePagesAndImagesSitInsideTheMargins)
{
    Layout l;
    l.orientation = QPageLayout::Landscape;
    l.margins = {12, 8, 10, 10};
    QImage stamp(40, 20, QImage::Format_RGB32);
    stamp.fill(Qt::blue);
    l.detail = {.height = 50, .items = {Image{.rect = {5, 2, 40, 20}, .image = stamp}}};
    // Landscape leaves 210 - 8 - 10 = 192 mm of height: three 50 mm rows take 150 and a fourth
    // would need 200, so five rows split 3 and 2.
    MemoryRowSource rows({"N"}, {{1}, {2}, {3}, {4}, {5}});
    const Document doc = buildDocument(l, rows);
    EXPECT_NEAR(doc.pageSizeDots().width(), dots(297), 1);
    EXPECT_NEAR(doc.pageSizeDots().height(), dots(210), 1);
    ASSERT_EQ(doc.pages.size(), 2u) << "three 50 mm rows to a landscape page";
    const auto* image = std::get_if<PlacedImage>(&doc.pages[1].items.front());
    ASSERT_NE(image, nullptr);
    // On page 2 the fourth row starts at the top margin again, so its image lies at 12 + 5 = 17
    // and 8 + 2 = 10 mm.
    EXPECT_EQ(image->rect, dots(QRectF(12 + 5, 8 + 2, 40, 20)));
    EXPECT_EQ(image->image, stamp);
}
