// A register with every kind of band over 60 rows, read back from the PDF: order of texts on the pages,
// group and page totals, page numbers, the summary, and a long memo flowing across pages.
#include "pdf_tools.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "support/temp_home.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Prints one payment register to a PDF and checks the text read back from it. registerRows and
// registerLayout feed buildDocument, writePdf saves the result, and the fixture does this once,
// keeping the page texts in static members that the tests only read. Expected sums and names come
// from the same amount, rowName and money functions that filled the report, so a change to one of
// them moves both sides together.
constexpr int rowCount = 60;
// Row 45 has rows after it in its group, so the tests can see that the memo ends before the next
// name starts.
constexpr int memoRow = 45;

// Stands in for the callers' Russian amount format.
QString money(double v)
{
    return QString::number(v, 'f', 2).replace('.', ',');
}

// Equal names must form one unbroken run, because a group breaks whenever its key changes. The
// limits give runs of 15, 25 and 20 rows, which the group test repeats as its cases.
QString department(int n)
{
    return n <= 15 ? "Бухгалтерия" : n <= 40 ? "Казначейство" : "Снабжение";
}

double amount(int n)
{
    // Dividing by 100.0 keeps the fraction: row 1 gives 123463 / 100.0 = 1234.63, printed as
    // 1234,63.
    return (n * 123456 + 7) / 100.0;
}

// 400 numbered words, 2,000 characters in all.
QString memoText()
{
    QStringList words;
    for (int i = 1; i <= 400; ++i)
        words << QString("м%1").arg(i, 3, 10, QChar('0'));
    return words.join(' ') + ' ';
}

QString rowName(int n)
{
    // Two padded digits keep one name from being the start of another; unpadded, a search for row
    // 1 would also hit rows 10 to 19.
    return QString("Получатель %1").arg(n, 2, 10, QChar('0'));
}

MemoryRowSource registerRows()
{
    std::vector<QVariantList> rows;
    for (int n = 1; n <= rowCount; ++n)
        rows.push_back({n, rowName(n), department(n), amount(n),
                        n == memoRow ? memoText() : QString()});
    return MemoryRowSource({"N", "NAME", "DEP", "SUM", "NOTE"}, std::move(rows));
}

Text text(QRectF rect, Value value, Font font = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return Text{.rect = rect, .value = std::move(value), .font = font, .align = align};
}

// Sizes are millimetres inside the margins: 210 less 10 on either side leaves the 190 used by
// full-width items.
Layout registerLayout()
{
    const Font bold{.bold = true};
    const Font small{.family = sansFamily, .pointSize = 8};
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    Layout l;
    l.name = "Реестр платежей";
    l.margins = {10, 15, 10, 10};
    l.pageHeader = {.height = 9, .items = {
        text({0, 0, 120, 6}, literal("Казначейство ЖУВ \"ЦЭЛ России\""), small),
        text({120, 0, 70, 6}, [](const Context& c) { return QString("Страница %1 из %2").arg(c.page).arg(c.pageCount()); },
             small, right),
        Line{.line = {0, 7, 190, 7}}}};
    l.title = {.height = 14, .items = {
        text({0, 0, 190, 12}, literal("РЕЕСТР ПЛАТЕЖЕЙ"), Font{.pointSize = 16, .bold = true}, Qt::AlignCenter)}};
    l.columnHeader = {.height = 9, .items = {
        Box{.rect = {0, 0, 190, 7.5}, .fill = QColor(230, 230, 230)},
        text({0, 0, 12, 7}, literal("№"), bold), text({14, 0, 60, 7}, literal("Получатель"), bold),
        text({76, 0, 34, 7}, literal("Сумма"), bold, right), text({115, 0, 50, 7}, literal("Примечание"), bold)}};
    l.groups = {{.key = fieldKey("DEP"),
        .header = {.height = 8, .items = {text({0, 1, 190, 6},
            [](const Context& c) { return "Подразделение: " + c.row.value("DEP").toString(); }, bold)}},
        .footer = {.height = 9, .items = {Line{.line = {76, 0.5, 110, 0.5}}, text({0, 1, 190, 6},
            [](const Context& c) {
                // The footer must still see the closing group's last row in c.row, or it would
                // name the next department.
                return QString("Итого по подразделению %1: %2, строк %3")
                    .arg(c.row.value("DEP").toString(), money(c.total("group"))).arg(c.groupRowNumber);
            }, bold)}}}};
    // NOTE alone stretches, so row 45 grows far beyond 6 mm. SUM needs a format because the engine
    // refuses to print a bare double.
    l.detail = {.height = 6, .items = {
        text({0, 0, 12, 6}, fieldText("N")), text({14, 0, 60, 6}, fieldText("NAME")),
        text({76, 0, 34, 6}, fieldText("SUM", [](const QVariant& v) { return money(v.toDouble()); }), {}, right),
        Text{.rect = {115, 0.5, 50, 5}, .value = fieldText("NOTE"), .font = small, .fit = Fit::Stretch}}};
    l.summary = {.height = 12, .items = {text({0, 2, 190, 8}, [](const Context& c) {
        return QString("Всего по реестру: %1, строк %2").arg(money(c.total("all"))).arg(c.rowNumber);
    }, bold)}};
    l.pageFooter = {.height = 8, .items = {Line{.line = {0, 1, 190, 1}}, text({0, 2, 190, 6}, [](const Context& c) {
        return "Итого по странице: " + money(c.total("page"));
    }, small, right)}};
    // The three totals sum one field and differ in when they restart: not at all, when the group
    // with index 0 breaks, or on a new page.
    l.totals = {{"all", fieldNumber("SUM")},
                {"group", fieldNumber("SUM"), Total::Reset::Group, 0},
                {"page", fieldNumber("SUM"), Total::Reset::Page}};
    return l;
}

// The register is written once; each test reads another side of it.
class BandReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = std::make_unique<testsupport::TempHome>();
        pdf_ = home_->file("register.pdf");
        MemoryRowSource rows = registerRows();
        writePdf(buildDocument(registerLayout(), rows), pdf_);
        reporttest::writeFirstPagePng(pdf_, "band_report_page1");
        pages_ = reporttest::pdfPages(pdf_);
    }
    // The home is kept this long because FontsAreEmbedded opens the PDF again.
    static void TearDownTestSuite() { home_.reset(); }

    static QString all() { return pages_.join('\f'); }

    static inline std::unique_ptr<testsupport::TempHome> home_;
    static inline QString pdf_;
    static inline QStringList pages_;
};

TEST_F(BandReport, EveryPageHasItsHeaderNumberAndColumnHeader)
{
    ASSERT_GE(pages_.size(), 3);
    for (int i = 0; i < pages_.size(); ++i) {
        const QString& page = pages_[i];
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(page.contains("Казначейство ЖУВ \"ЦЭЛ России\""));
        EXPECT_TRUE(page.contains(QString("Страница %1 из %2").arg(i + 1).arg(pages_.size())));
        EXPECT_TRUE(page.contains("Примечание"));
        EXPECT_EQ(page.contains("РЕЕСТР ПЛАТЕЖЕЙ"), i == 0);
        EXPECT_TRUE(page.contains("Итого по странице: "));
    }
    // indexOf gives -1 for a missing text, which would pass a less-than check, but the loop has
    // already looked for these headings on page 1.
    const QString& first = pages_.front();
    EXPECT_LT(first.indexOf("Страница 1"), first.indexOf("РЕЕСТР ПЛАТЕЖЕЙ"));
    EXPECT_LT(first.indexOf("РЕЕСТР ПЛАТЕЖЕЙ"), first.indexOf("Примечание"));
    EXPECT_LT(first.indexOf("Примечание"), first.indexOf(rowName(1)));
}

TEST_F(BandReport, RowsComeOnceInOrderWithTheirGroupHeadersAndFooters)
{
    const QString text = all();
    qsizetype at = 0;
    for (int n = 1; n <= rowCount; ++n) {
        const qsizetype found = text.indexOf(rowName(n));
        // A missing name fails here too, since -1 is not above at.
        ASSERT_GT(found, at) << n;
        EXPECT_EQ(text.indexOf(rowName(n), found + 1), -1) << n;
        at = found;
    }
    struct Case {
        QString department;
        int first, last;
    };
    for (const Case& g : {Case{"Бухгалтерия", 1, 15}, Case{"Казначейство", 16, 40}, Case{"Снабжение", 41, 60}}) {
        SCOPED_TRACE(g.department.toStdString());
        double sum = 0;
        for (int n = g.first; n <= g.last; ++n)
            sum += amount(n);
        // For rows 1 to 15 the sum is (120 * 123456 + 15 * 7) / 100 = 148148.25, so the footer
        // must end in "148148,25, строк 15".
        const QString footer = QString("Итого по подразделению %1: %2, строк %3")
                                   .arg(g.department, money(sum)).arg(g.last - g.first + 1);
        const qsizetype header = text.indexOf("Подразделение: " + g.department);
        const qsizetype total = text.indexOf(footer);
        ASSERT_GE(header, 0);
        ASSERT_GE(total, 0) << footer.toStdString();
        EXPECT_LT(header, text.indexOf(rowName(g.first)));
        EXPECT_GT(total, text.indexOf(rowName(g.last)));
        if (g.first > 1) {
            EXPECT_GT(header, text.indexOf(rowName(g.first - 1)));
        }
        // Row 61 does not exist, and its -1 would fail the comparison.
        if (g.last < rowCount) {
            EXPECT_LT(total, text.indexOf(rowName(g.last + 1)));
        }
    }
}

TEST_F(BandReport, PageTotalsAddTheRowsStartingOnTheirPage)
{
    const QRegularExpression rowPattern("Получатель (\\d\\d)");
    const QRegularExpression totalPattern("Итого по странице: ([\\d,]+)");
    for (int i = 0; i < pages_.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // A name prints once, where its row starts, so row 45 counts on that page and not on those
        // its memo runs on to.
        double sum = 0;
        for (const auto& m : rowPattern.globalMatch(pages_[i]))
            sum += amount(m.captured(1).toInt());
        const auto total = totalPattern.match(pages_[i]);
        ASSERT_TRUE(total.hasMatch());
        EXPECT_EQ(total.captured(1), money(sum));
    }
}

TEST_F(BandReport, SummaryClosesTheLastPage)
{
    double sum = 0;
    for (int n = 1; n <= rowCount; ++n)
        sum += amount(n);
    // The 60 rows give (1830 * 123456 + 60 * 7) / 100 = 2259249.00; rowNumber counts on across
    // groups, unlike groupRowNumber.
    const QString summary = QString("Всего по реестру: %1, строк %2").arg(money(sum)).arg(rowCount);
    const QString text = all();
    EXPECT_EQ(text.count(summary), 1);
    EXPECT_TRUE(pages_.back().contains(summary));
    EXPECT_GT(text.indexOf(summary), text.indexOf("Итого по подразделению Снабжение"));
}

TEST_F(BandReport, LongMemoStretchesItsRowAcrossPagesWithoutLosingText)
{
    const QRegularExpression word("м(\\d{3})");
    // The counter carries over between pages, so a word lost, repeated or moved at a page break
    // stops the test. After word 400 it stands at 401.
    int expected = 1;
    QList<int> pagesWithMemo;
    for (int i = 0; i < pages_.size(); ++i)
        for (const auto& m : word.globalMatch(pages_[i])) {
            ASSERT_EQ(m.captured(1).toInt(), expected);
            ++expected;
            if (!pagesWithMemo.contains(i))
                pagesWithMemo << i;
        }
    EXPECT_EQ(expected, 401);
    EXPECT_GE(pagesWithMemo.size(), 2);
    const QString text = all();
    EXPECT_LT(text.indexOf(rowName(memoRow)), text.indexOf("м001"));
    EXPECT_GT(text.indexOf(rowName(memoRow + 1)), text.indexOf("м400"));
}

TEST_F(BandReport, FontsAreEmbedded)
{
    const QString fonts = reporttest::pdfFonts(pdf_);
    EXPECT_TRUE(fonts.contains("LiberationSerif")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    // Matches table rows that end in three yes/no columns and two numbers; the first column tells
    // whether the font is embedded. MultilineOption lets $ match at each line end, and the count
    // of rows below keeps a table that matches nothing from passing.
    const QRegularExpression row("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$",
                                 QRegularExpression::MultilineOption);
    int rows = 0;
    for (const auto& m : row.globalMatch(fonts)) {
        EXPECT_EQ(m.captured(1), "yes") << m.captured(0).toStdString();
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

} // namespace
