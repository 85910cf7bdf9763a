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

constexpr int rowCount = 60;
constexpr int memoRow = 45;

// Stands in for the callers' Russian amount format.
QString money(double v)
{
    return QString::number(v, 'f', 2).replace('.', ',');
}

QString department(int n)
{
    return n <= 15 ? "Бухгалтерия" : n <= 40 ? "Казначейство" : "Снабжение";
}

double amount(int n)
{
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

MemoryRowSource registerRows()
{
    std::vector<QVariantList> rows;
    for (int n = 1; n <= rowCount; ++n)
        rows.push_back({n, QString("Получатель %1").arg(n, 2, 10, QChar('0')), department(n), amount(n),
                        n == memoRow ? memoText() : QString()});
    return MemoryRowSource({"N", "NAME", "DEP", "SUM", "NOTE"}, std::move(rows));
}

Text text(QRectF rect, Value value, Font font = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return Text{.rect = rect, .value = std::move(value), .font = font, .align = align};
}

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
        text({120, 0, 70, 6}, [](const Context& c) { return QString("Страница %1 из %2").arg(c.page).arg(c.pageCount); },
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
                return QString("Итого по подразделению %1: %2, строк %3")
                    .arg(c.row.value("DEP").toString(), money(c.total("group"))).arg(c.groupRowNumber);
            }, bold)}}}};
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
    l.totals = {{"all", fieldNumber("SUM")},
                {"group", fieldNumber("SUM"), Total::Reset::Group, 0},
                {"page", fieldNumber("SUM"), Total::Reset::Page}};
    return l;
}

class BandReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Layout layout = registerLayout();
        MemoryRowSource rows = registerRows();
        pdf_ = new QString(home_.file("register.pdf"));
        writePdf(buildDocument(layout, rows), *pdf_);
        reporttest::writeFirstPagePng(*pdf_, "band_report_page1");
        pages_ = new QStringList(reporttest::pdfPages(*pdf_));
    }
    static void TearDownTestSuite()
    {
        delete pdf_;
        delete pages_;
    }

    static QString all() { return pages_->join('\f'); }

    static testsupport::TempHome home_;
    static QString* pdf_;
    static QStringList* pages_;
};

testsupport::TempHome BandReport::home_;
QString* BandReport::pdf_ = nullptr;
QStringList* BandReport::pages_ = nullptr;

QString rowName(int n)
{
    return QString("Получатель %1").arg(n, 2, 10, QChar('0'));
}

} // namespace

TEST_F(BandReport, EveryPageHasItsHeaderNumberAndColumnHeader)
{
    ASSERT_GE(pages_->size(), 3);
    for (int i = 0; i < pages_->size(); ++i) {
        const QString& page = (*pages_)[i];
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(page.contains("Казначейство ЖУВ \"ЦЭЛ России\""));
        EXPECT_TRUE(page.contains(QString("Страница %1 из %2").arg(i + 1).arg(pages_->size())));
        EXPECT_TRUE(page.contains("Примечание"));
        EXPECT_EQ(page.contains("РЕЕСТР ПЛАТЕЖЕЙ"), i == 0);
        EXPECT_TRUE(page.contains("Итого по странице: "));
    }
    const QString& first = pages_->front();
    EXPECT_LT(first.indexOf("Страница 1"), first.indexOf("РЕЕСТР ПЛАТЕЖЕЙ"));
    EXPECT_LT(first.indexOf("РЕЕСТР ПЛАТЕЖЕЙ"), first.indexOf("Примечание"));
    EXPECT_LT(first.indexOf("Примечание"), first.indexOf(rowName(1)));
}
