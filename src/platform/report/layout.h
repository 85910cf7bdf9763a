// A report layout written in code: page, bands of positioned items, groups and totals. Sizes are millimetres,
// positions are relative to the band's top left corner inside the page margins.
//
//   report::Layout l;
//   l.detail = {.height = 6, .items = {
//       report::Text{.rect = {0, 0, 60, 6}, .value = report::fieldText("NMPOL"), .fit = report::Fit::Wrap},
//       report::Text{.rect = {62, 0, 30, 6}, .value = report::fieldText("SUM", amountFormat),
//                    .align = Qt::AlignRight | Qt::AlignVCenter}}};
//   report::showPreview(report::buildDocument(l, rows), window);
#pragma once

#include "platform/report/rows.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>

#include <functional>
#include <variant>

namespace report {

// Metric-compatible free fonts: Serif for forms drawn in Times New Roman, Sans for Arial, Mono for Courier.
inline const QString serifFamily = QStringLiteral("Liberation Serif");
inline const QString sansFamily = QStringLiteral("Liberation Sans");
inline const QString monoFamily = QStringLiteral("Liberation Mono");

struct Font {
    QString family = serifFamily;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// What a text does when it does not fit its box. It is never drawn outside the box.
enum class Fit {
    Shrink,  // one line (or the caller's own line breaks); the font shrinks until the text fits the box
    Wrap,    // wrapped at words inside the box; the font shrinks until the lines fit the box's height
    Stretch, // wrapped at words; the box grows downward, its band with it, and flows onto the next pages
};

class Context;
using Value = std::function<QString(const Context&)>;
// Turns a field's value into its printed text (amounts and dates come formatted by the caller's helpers).
using Format = std::function<QString(const QVariant&)>;

struct Text {
    QRectF rect = {};
    Value value = {};
    Font font = {};
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    Fit fit = Fit::Shrink;
};

struct Line {
    QLineF line = {};
    double width = 0.2;
    Qt::PenStyle style = Qt::SolidLine;
};

// A frame, optionally filled; a width of 0 draws no frame.
struct Box {
    QRectF rect = {};
    double width = 0.2;
    QColor fill = {};
};

struct Image {
    QRectF rect = {};
    QImage image = {};
};

using Item = std::variant<Text, Line, Box, Image>;

struct Band {
    double height = 0;
    std::vector<Item> items = {};
    // Height decided when printing (from the row, the page or the totals); overrides height when set.
    // Stretching texts can still make the band taller; a height of 0 hides the band with all it holds.
    std::function<double(const Context&)> heightAt = {};
};

// A group break on a key: the header before the first row of each group, the footer after its last row.
struct Group {
    std::function<QVariant(const Row&)> key = {};
    Band header = {};
    Band footer = {};
};

// A sum over detail rows, read by texts through Context::total. Group totals restart after the footer of
// their group, page totals after each page footer, report totals never. Sums are kept in extended precision
// so that long registers of kopeck amounts round right.
struct Total {
    enum class Reset { Report, Page, Group };
    QString name = {};
    std::function<double(const Row&)> value = {};
    Reset reset = Reset::Report;
    int group = 0; // index into Layout::groups when reset is Group
};

struct Layout {
    QString name; // the document's title in the PDF and the preview
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = {10, 10, 10, 10};

    Band title;        // once, on the first page under the page header
    Band pageHeader;   // top of every page
    Band columnHeader; // every page, under the page header (and the title on the first page)
    std::vector<Group> groups; // outermost first
    Band detail;       // once per row
    Band summary;      // once, after the last row
    Band pageFooter;   // bottom of every page
    std::vector<Total> totals;
};

// What a text or a computed height can read while the report is laid out.
class Context {
public:
    const Row& row;      // the row being printed; the group's last row in its footer; blank before the first row
    int page = 0;        // 1-based
    int rowNumber = 0;   // running number of the row in the report
    int groupRowNumber = 0; // running number of the row in its innermost group
    // Number of pages. A report whose texts ask for it is laid out twice, the second time knowing it.
    int pageCount() const;
    // Throws Error for a total the layout does not have.
    double total(const QString& name) const;

    Context(const Row& r, const Layout& layout, const std::vector<long double>& sums, int pageCount,
            bool* pageCountAsked)
        : row(r), layout_(layout), sums_(sums), pageCount_(pageCount), pageCountAsked_(pageCountAsked)
    {
    }

private:
    const Layout& layout_;
    const std::vector<long double>& sums_;
    int pageCount_;
    bool* pageCountAsked_;
};

// Builders of the common values.
Value literal(const QString& text);
// The field's text; without a format only text, whole numbers and blanks are accepted, since amounts and
// dates must be printed in the Russian formats of the text helpers. Throws Error otherwise.
Value fieldText(const QString& field, Format format = {});
std::function<double(const Row&)> fieldNumber(const QString& field);
std::function<QVariant(const Row&)> fieldKey(const QString& field);

} // namespace report
