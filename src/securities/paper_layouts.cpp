// The paper register's printed lists (three layouts, A4 landscape, fixed-pitch)
// and its information sheet of one paper (A4 portrait).
#include "securities/paper_layouts.h"

#include "platform/report/layout.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

namespace securities {

namespace {

// Describes the register's printed forms as bands of positioned items for the report layer. For
// the lists, shapeOf picks the column widths and cells of a layout, and paperListLayout turns each
// cell into a caption in the column header and a field in the detail band, both placed by cellRect
// so that they line up. The sheet of one paper works differently: paperSheetLayout reads the
// values at once and writes them as fixed texts, one row under another. Both forms format values
// through formatOf.
const QString kPageHeader = QStringLiteral("Казначейство ЖУВ \"ЦЭЛ России\"");
constexpr double kPageWidth = 277; // A4 landscape inside 10 mm margins
constexpr double kPaperLine = 4;        // one text line of a band

// A cell of the column header and the detail: its column, how many columns it
// spans, its line (0, 1), caption and field (either may be empty).
struct PaperCell {
    int column;
    // Column plus span must stay within the widths of the shape, the added last column included,
    // because cellRect indexes them without a check.
    int span;
    int line;
    QString caption;
    QString field;
};

// Membership here sets both the number format and the right alignment of a field. Names are
// compared exactly, so the case has to match that of the cells.
bool isMoney(const QString& field)
{
    static const QStringList fields{QStringLiteral("NOMIN"), QStringLiteral("SUMPO"), QStringLiteral("SUMPR"),
                                    QStringLiteral("SUMOP"), QStringLiteral("SPROC"), QStringLiteral("SPROP")};
    return fields.contains(field);
}

// Dates dd.mm.yyyy, amounts "#,#.00", rates "#.00", codes as they stand.
report::Format formatOf(const QString& field)
{
    // Decided once per field and captured by value, because the returned function is called later,
    // when the report is drawn.
    const bool amount = isMoney(field);
    return [amount](const QVariant& v) -> QString {
        // The type of the value decides, not the field: a number kept as text falls through to the
        // default and is printed as it stands.
        switch (v.userType()) {
        case QMetaType::QDate:
            return text::formatDate(v.toDate());
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::Int:
            return text::formatNumber(v.toDouble(), amount ? u"#,#.00" : u"#.00");
        default:
            return v.toString();
        }
    };
}

// The rate PRST lines up like an amount, yet it is not in isMoney, so it keeps the plain number
// format.
bool rightAligned(const QString& field)
{
    return isMoney(field) || field == u"PRST";
}

struct ListShape {
    std::vector<double> widths; // the last column takes what is left of the page
    std::vector<PaperCell> cells;
};

// Both lines of a layout share one set of columns, and a cell on the second line may span several
// of them to gain room for long text. Moving a column therefore shifts cells on both lines.
ListShape shapeOf(const PaperListLabels& l)
{
    ListShape s;
    // Matters to layout 1 only, where two kinds of list share the widths but differ in captions
    // and fields.
    const bool kind0 = l.kind == 0;
    switch (l.layout) {
    case 1:
        // These add up to 208, so the ninth column, the department, gets 277 - 208 = 69.
        s.widths = {20, 18, 20, 26, 18, 18, 52, 36};
        // For kinds other than 0 the cell at column 5 of the second line has neither caption nor
        // field and leaves its place blank.
        s.cells = {
            {0, 1, 0, kind0 ? "Дата пр." : "Дата сост", kind0 ? "DPO" : "DT1"},
            {1, 1, 0, "Серия", "SERV"},
            {2, 1, 0, "Номер", "NUMV"},
            {3, 1, 0, "Номинал", "NOMIN"},
            {4, 1, 0, kind0 ? "% ставка" : "Сумма %", kind0 ? "PRST" : "SPROC"},
            {5, 1, 0, kind0 ? "Дата сост" : "% получ", kind0 ? "DT1" : "SPROP"},
            {6, 1, 0, kind0 ? "Срок погашения" : "Сумма продажи", kind0 ? "calcsrok" : "SUMPR"},
            {7, 1, 0, kind0 ? "N и дата   дог. / прик." : "Сумма оплаты", kind0 ? "niddog" : "SUMOP"},
            {8, 1, 0, "Департамент", "DEP"},
            {0, 5, 1, kind0 ? "Назначение" : "Дата оплаты", kind0 ? "GROUND" : "DT4"},
            {5, 1, 1, kind0 ? "Дата пред" : "", kind0 ? "DT3" : ""},
            {6, 3, 1, "Примечание", "R1"},
        };
        break;
    case 2:
        // The sum is 212, which leaves 65 for the purpose in column 8.
        s.widths = {30, 14, 26, 18, 20, 26, 60, 18};
        // The caption of the first column comes from the labels, and the depository cell is filled
        // only when the labels ask for it; otherwise its place stays empty and the other cells do
        // not move.
        s.cells = {
            {0, 1, 0, l.firstCaption, "nidprix"},
            {1, 1, 0, "Тип В/ДС", "tips"},
            {2, 1, 0, "Вид", "vids"},
            {3, 1, 0, "Серия", "SERV"},
            {4, 1, 0, "Номер", "NUMV"},
            {5, 1, 0, "Номинал", "NOMIN"},
            {6, 1, 0, "Эмитент", "EMIT"},
            {7, 1, 0, "Дата сост", "DT1"},
            {8, 1, 0, "Назначение", "GROUND"},
            {0, 3, 1, l.depositoryLine ? "Депозитарий" : "", l.depositoryLine ? "R2" : ""},
            {3, 3, 1, "Срок погашения", "calcsrok"},
            {6, 2, 1, "N и дата Дог.", "niddog"},
        };
        break;
    // Any layout number other than 1 and 2 ends up here.
    default:
        s.widths = {30, 24, 16, 18, 18, 12, 50, 30, 10};
        s.cells = {
            {0, 1, 0, "Приказ", "niddog"},
            {1, 1, 0, "Вид", "vids"},
            {2, 1, 0, "Серия", "SERV"},
            {3, 1, 0, "Номер", "NUMV"},
            {4, 1, 0, "Дата сост", "DT1"},
            {5, 1, 0, "% ст", "PRST"},
            {6, 1, 0, "Срок погашения", "calcsrok"},
            {7, 1, 0, "Акт об уничт", "nidakt"},
            {8, 1, 0, "Унич.", "BUD"},
            {9, 1, 0, "Департамент", "DEP"},
            {0, 1, 1, l.avalCaption, "DT2"},
            {1, 3, 1, "Эмитент", "EMIT"},
            {4, 2, 1, "Номинал", "NOMIN"},
            {6, 1, 1, "Место", "msts"},
            {7, 2, 1, "Назначение", "GROUND"},
            {9, 1, 1, "Примечание", "R1"},
        };
        break;
    }
    double used = 0;
    for (double w : s.widths)
        used += w;
    // The fixed widths must add up to less than the page width, or the last column has no room.
    s.widths.push_back(kPageWidth - used);
    return s;
}

QRectF cellRect(const ListShape& s, const PaperCell& c, double top)
{
    double x = 0, w = 0;
    // Widths before the cell add up to its left edge, those it spans to its width. In layout 1 the
    // cell at column 5 starts at 20 + 18 + 20 + 26 + 18 = 102 and is 18 wide.
    for (int i = 0; i < c.column + c.span; ++i)
        (i < c.column ? x : w) += s.widths[size_t(i)];
    // Half a millimetre is kept free on either side, so neighbouring texts do not touch: that cell
    // is drawn from 102.5 with a width of 17.
    return {x + 0.5, top + c.line * kPaperLine, w - 1, kPaperLine};
}

} // namespace

report::Layout paperListLayout(const PaperListLabels& l, const QDateTime& printed)
{
    using report::Text;
    const report::Font plain{.family = report::monoFamily, .pointSize = 7};
    const report::Font bold{.family = report::monoFamily, .pointSize = 7, .bold = true};
    const report::Font titleFont{.family = report::monoFamily, .pointSize = 10, .bold = true};
    report::Layout layout;
    layout.name = l.title;
    layout.orientation = QPageLayout::Landscape;

    // Formatted once, so all pages carry the same time; only the page number is asked for while
    // drawing.
    const QString stamp = text::formatDateTime(printed, u"dd.mm.yyyy hh:nn");
    layout.pageHeader = {.height = 6,
                         .items = {Text{.rect = {0, 0, 120, 5}, .value = report::literal(kPageHeader), .font = plain},
                                   Text{.rect = {kPageWidth - 90, 0, 90, 5},
                                        .value =
                                            [stamp](const report::Context& c) {
                                                return stamp + QStringLiteral("   Стр. ") + QString::number(c.page);
                                            },
                                        .font = plain,
                                        .align = Qt::AlignRight | Qt::AlignVCenter}}};
    // The title and the subtitle take 6 each, which leaves 2 free above the column header.
    layout.title = {.height = 14,
                    .items = {Text{.rect = {0, 0, kPageWidth, 6},
                                   .value = report::literal(l.title),
                                   .font = titleFont,
                                   .align = Qt::AlignHCenter | Qt::AlignVCenter},
                              Text{.rect = {0, 6, kPageWidth, 6},
                                   .value = report::literal(l.subtitle),
                                   .font = titleFont,
                                   .align = Qt::AlignHCenter | Qt::AlignVCenter}}};

    const ListShape shape = shapeOf(l);
    // Two text lines plus 1 for the rules: the captions start 0.5 down, so 8 of text sits in the
    // middle of 9.
    const double headerHeight = 2 * kPaperLine + 1;
    layout.columnHeader.height = headerHeight;
    layout.columnHeader.items = {report::Line{.line = {0, 0, kPageWidth, 0}, .width = 0.4},
                                 report::Line{.line = {0, headerHeight, kPageWidth, headerHeight}, .width = 0.4}};
    layout.detail.height = 2 * kPaperLine + 0.5;
    // The thin rule lies at 8.3, below the second text line, which ends at 8, and inside the band
    // height of 8.5.
    layout.detail.items = {report::Line{.line = {0, 2 * kPaperLine + 0.3, kPageWidth, 2 * kPaperLine + 0.3}, .width = 0.1}};
    for (const PaperCell& c : shape.cells) {
        // Caption and value share the alignment taken from the field, so a heading stands right
        // above its figures. A cell without a field is aligned to the left.
        const Qt::Alignment align = (rightAligned(c.field) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        if (!c.caption.isEmpty())
            layout.columnHeader.items.push_back(Text{
                .rect = cellRect(shape, c, 0.5), .value = report::literal(c.caption), .font = bold, .align = align});
        if (!c.field.isEmpty())
            layout.detail.items.push_back(Text{.rect = cellRect(shape, c, 0),
                                               .value = report::fieldText(c.field, formatOf(c.field)),
                                               .font = plain,
                                               .align = align});
    }

    // Each summary line takes 4, with 2 free above and below: three lines give a height of 16,
    // with texts at 2, 6 and 10.
    layout.summary.height = 4 + kPaperLine * double(l.summary.size());
    for (qsizetype i = 0; i < l.summary.size(); ++i)
        layout.summary.items.push_back(
            Text{.rect = {0, 2 + kPaperLine * double(i), 160, kPaperLine}, .value = report::literal(l.summary[i]), .font = bold});
    return layout;
}

report::Layout paperSheetLayout(const QVariantMap& paper)
{
    using report::Text;
    // A blank field arrives as an invalid variant and must give an empty text, so it is caught
    // before formatting; formatOf picks the format by type and field name as in the lists.
    const auto value = [&paper](const char* field) {
        const QString f = QString::fromLatin1(field);
        const QVariant v = paper.value(f);
        return v.isValid() ? formatOf(f)(v) : QString();
    };
    // Turns a stored code into its list text. The code is read as a double first, so 2.0 finds
    // entry 2. A blank or a code outside the list gives an empty text, and the caption then stands
    // alone.
    const auto item = [&paper](const QStringList& items, const char* field) {
        const QVariant v = paper.value(QString::fromLatin1(field));
        const int i = v.isValid() ? int(v.toDouble()) : -1;
        return i >= 0 && i < items.size() ? items[i] : QString();
    };
    const QVariant kindValue = paper.value(QStringLiteral("VID"));
    const int kind = kindValue.isValid() ? int(kindValue.toDouble()) : -1;
    // The same split of kinds as interestKind in the register's rules. A blank kind is -1 and so
    // takes the discount row.
    const bool interest = kind == 0 || kind == 2;
    const QString aval = value("DT2");

    // Local to this function, which is why the drawn rules below are written out as report::Line.
    struct Line {
        QString caption = {};
        QString first = {}, second = {};
        // Applies to the first value only; the caption and the second value keep the plain font.
        bool bold = false;
    };
    // The order here is the printed order, and each entry takes one row even when its values are
    // blank.
    const std::vector<Line> lines = {
        {QStringLiteral("Эмитент"), value("EMIT")},
        {QStringLiteral("Тип: ") + item(paperFormItems(), "VD"), {}},
        {QStringLiteral("Вид: ") + item(paperKindItems(), "VID"), {}},
        {QStringLiteral("Дата составления"), value("DT1")},
        {QStringLiteral("Серия"), value("SERV")},
        {QStringLiteral("Номер"), value("NUMV")},
        {QStringLiteral("Номинал"), value("NOMIN"), {}, true},
        {QStringLiteral("Подразделение"), value("DEP")},
        {QStringLiteral("Назначение"), value("GROUND")},
        {QStringLiteral("Срок: ") + item(paperTermItems(), "SPCOM"), value("DK1"), value("DK2")},
        {QStringLiteral("Место: ") + item(paperLocationItems(), "MST"), {}},
        {QStringLiteral("Договор/Приказ"), value("NPR"), value("DPR")},
        {QStringLiteral("Примечание"), value("R1")},
        {QStringLiteral("Цена приобретения"), value("SUMPO"), {}, true},
        {interest ? QStringLiteral("% ставка") : QStringLiteral("Дисконт"),
         interest ? value("PRST") : value("DELTA"),
         {},
         true},
        {QStringLiteral("№ приходного ордера и дата"), value("NPO"), value("DPO")},
        {QStringLiteral("Дата предъявления"), value("DT3")},
        {QStringLiteral("Дата оплаты"), value("DT4")},
        {QStringLiteral("Сумма оплаты"), value("SUMOP"), {}, true},
        {QStringLiteral("Сумма %"), value("SPROC")},
        {QStringLiteral("Банк"), value("R3")},
        {aval.isEmpty() ? QString() : QStringLiteral("Дата аваля ") + aval, {}},
        {QStringLiteral("№ расходного ордера и дата"), {}, {}},
        {QStringLiteral("Дата выдачи"), value("DPP")},
    };

    report::Layout layout;
    layout.name = QStringLiteral("Информация по векселю / депозитному сертификату");
    const report::Font font{.family = report::serifFamily, .pointSize = 10};
    const report::Font bold{.family = report::serifFamily, .pointSize = 10, .bold = true};
    layout.title = {.height = 12,
                    .items = {Text{.rect = {0, 0, 190, 8},
                                   .value = report::literal(layout.name),
                                   .font = {.family = report::serifFamily, .pointSize = 13, .bold = true},
                                   .align = Qt::AlignHCenter | Qt::AlignVCenter}}};
    // Height of one row; texts get 1 less, so that the rule beneath them stays clear.
    const double step = 7;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const double top = double(i) * step;
        layout.detail.items.push_back(Text{.rect = {0, top, 70, step - 1},
                                           .value = report::literal(l.caption),
                                           .font = font,
                                           .fit = report::Fit::Wrap});
        // These rows keep the narrow first column even when the second value is blank. The choice
        // goes by the start or the whole of the caption, so rewording a caption in the list above
        // can change the shape of its row.
        const bool pair = !l.second.isEmpty() || l.caption.startsWith(QStringLiteral("Срок: "))
                          || l.caption.startsWith(u'№') || l.caption == u"Договор/Приказ";
        // Values start at 72, just right of the caption's 70. A pair takes 72 to 128 and 132 to
        // 190, while a single value runs through to 190.
        layout.detail.items.push_back(Text{.rect = {72, top, pair ? 56.0 : 118.0, step - 1},
                                           .value = report::literal(l.first),
                                           .font = l.bold ? bold : font,
                                           .fit = report::Fit::Wrap});
        if (pair)
            layout.detail.items.push_back(
                Text{.rect = {132, top, 58, step - 1}, .value = report::literal(l.second), .font = font});
        layout.detail.items.push_back(report::Line{.line = {0, top + step - 0.5, 190, top + step - 0.5}, .width = 0.1});
    }
    // The band grows with the list: 24 rows of 7 make 168.
    layout.detail.height = double(lines.size()) * step;
    return layout;
}

} // namespace securities
