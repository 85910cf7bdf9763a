// The printed act of acceptance and transfer of bills: title with the act's text, the bill list with its running
// number, the total in roubles and the signature block.
#include "securities/act_layout.h"

#include "platform/report/layout.h"
#include "platform/text/numbers.h"

namespace securities {

namespace {

// Full width of the printed area. The right-hand texts, the rules and the wider column set all end
// at it.
constexpr double kWidth = 190;
// Height of one text line, used as the starting height of the two stretching blocks.
constexpr double kLine = 5;

// One column of the bill list. The same entry places both the caption and the detail cell, so the
// two cannot drift apart.
struct Column {
    const char* caption;
    const char* field; // "" for the running number
    double x, width;
    bool right;
};

// Makes one multi-line text of the list, so that a single stretching item can hold any number of
// lines.
QString joined(const QStringList& lines)
{
    return lines.join(u'\n');
}

} // namespace

// Builds the whole layout from `act` and returns it by value. The functions stored in it run
// later, when rows are printed, so they must not hold references to `act` or to locals here; the
// ones written below capture nothing.
report::Layout actLayout(const ActPrint& act)
{
    using report::Text;
    report::Layout layout;
    // The same string is printed as the heading, so a change here alters both the layout's name
    // and the paper.
    layout.name = QStringLiteral("АКТ     ") + act.number;
    const report::Font plain{.family = report::monoFamily, .pointSize = 9};
    const report::Font bold{.family = report::serifFamily, .pointSize = 10, .bold = true};

    // Each rectangle is x, y, width, height within the band. The date starts at 190 - 60 = 130 and
    // so ends flush with the right edge. The act's text comes last and lowest, because it is the
    // item that stretches and nothing may lie beneath it.
    layout.title.items = {
        Text{.rect = {0, 0, kWidth, 9},
             .value = report::literal(layout.name),
             .font = {.family = report::serifFamily, .pointSize = 16, .bold = true},
             .align = Qt::AlignCenter},
        Text{.rect = {0, 9, kWidth, 6},
             .value = report::literal(QStringLiteral("о приеме-передаче векселей")),
             .font = {.family = report::serifFamily, .pointSize = 12},
             .align = Qt::AlignCenter},
        Text{.rect = {0, 17, 60, 6},
             .value = report::literal(QStringLiteral("г.Москва")),
             .font = {.family = report::serifFamily, .pointSize = 11}},
        Text{.rect = {kWidth - 60, 17, 60, 6},
             .value = report::literal(act.date),
             .font = {.family = report::serifFamily, .pointSize = 11},
             .align = Qt::AlignRight | Qt::AlignVCenter},
        Text{.rect = {0, 25, kWidth, kLine},
             .value = report::literal(joined(act.body)),
             .font = plain,
             .align = Qt::AlignLeft | Qt::AlignTop,
             .fit = report::Fit::Stretch},
    };
    // Room for one line of the act's text: 25 above it, 5 for the line and 4 of space below, 34 in
    // all.
    layout.title.height = 25 + kLine + 4;

    // With the drawing details the list has eight columns ending at 175 + 15 = 190; without them
    // five wider ones ending at 130 + 40 = 170. Both sets must keep "NOM" at index 4, since the
    // total below takes its position from there.
    const std::vector<Column> columns = act.withDrawing ? std::vector<Column>{{"N", "", 0, 8, false},
                                                                              {"Наименование", "NM", 8, 52, false},
                                                                              {"Серия", "SER", 60, 18, false},
                                                                              {"Номер", "NOMER", 78, 28, false},
                                                                              {"Номинал", "NOM", 106, 30, true},
                                                                              {"Место сост.", "MS", 138, 22, false},
                                                                              {"Д.сост.", "DS", 160, 15, false},
                                                                              {"Д.погаш.", "DP", 175, 15, false}}
                                                        : std::vector<Column>{{"N", "", 0, 8, false},
                                                                              {"Наименование", "NM", 8, 62, false},
                                                                              {"Серия", "SER", 70, 24, false},
                                                                              {"Номер", "NOMER", 94, 36, false},
                                                                              {"Номинал", "NOM", 130, 40, true}};
    // A missing nominal prints as an empty cell, while a zero still goes through the number
    // format.
    const report::Format money = [](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), u"#,#.00") : QString();
    };
    layout.columnHeader.height = 7;
    // The rule lies at 6.5, under the captions, which end at 6, and inside the band's height of 7.
    layout.columnHeader.items = {report::Line{.line = {0, 6.5, kWidth, 6.5}}};
    layout.detail.height = 6;
    for (const Column& c : columns) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // Half a unit is left free on each side so that neighbouring texts do not touch: the
        // column at 8 with width 52 gets a cell from 8.5 to 59.5.
        const QRectF rect{c.x + 0.5, 0, c.width - 1, 6};
        layout.columnHeader.items.push_back(
            Text{.rect = rect, .value = report::literal(QString::fromUtf8(c.caption)), .font = bold, .align = align});
        // An empty field name selects the row number from the print context; any other name reads
        // that field of the row. Only "NOM" gets the money format.
        const QString field = QString::fromLatin1(c.field);
        report::Value value =
            field.isEmpty() ? report::Value([](const report::Context& ctx) { return QString::number(ctx.rowNumber); })
                            : report::fieldText(field, field == u"NOM" ? money : report::Format());
        layout.detail.items.push_back(Text{.rect = rect,
                                           .value = std::move(value),
                                           .font = field == u"NM" ? bold : report::Font{.pointSize = 10},
                                           .align = align});
    }

    // Sums NOM over the rows under the name "nom". The summary asks for the total by this name, so
    // both spellings must change together.
    layout.totals = {{.name = QStringLiteral("nom"), .value = report::fieldNumber(QStringLiteral("NOM"))}};
    // Refers into `columns`, which is local; only its numbers are used, while the rectangle below
    // is computed.
    const Column& nominal = columns[4];
    // The total's box is 100 wide and ends 20 beyond the nominal column, as the word after the
    // amount takes up space. With the drawing columns it runs from 106 + 30 + 20 - 100 = 56 to
    // 156, without them from 90 to 190. The signature text stretches, so it stands last, under
    // both captions.
    layout.summary.items = {
        report::Line{.line = {0, 0.5, kWidth, 0.5}},
        Text{.rect = {8, 2, 40, 6}, .value = report::literal(QStringLiteral("ИТОГО:")), .font = bold},
        Text{.rect = {nominal.x + nominal.width + 20 - 100, 2, 100, 6},
             .value =
                 [](const report::Context& ctx) {
                     return text::formatNumber(ctx.total(QStringLiteral("nom")), u"#,#.00") + QStringLiteral(" рублей");
                 },
             .font = bold,
             .align = Qt::AlignRight | Qt::AlignVCenter},
        Text{.rect = {0, 12, 60, 6}, .value = report::literal(QStringLiteral("ПЕРЕДАЛ :")), .font = bold},
        Text{.rect = {110, 12, 60, 6}, .value = report::literal(QStringLiteral("ПРИНЯЛ :")), .font = bold},
        Text{.rect = {0, 20, kWidth, kLine},
             .value = report::literal(joined(act.signature)),
             .font = {.family = report::monoFamily, .pointSize = 7},
             .align = Qt::AlignLeft | Qt::AlignTop,
             .fit = report::Fit::Stretch},
    };
    // Like the title, the height counts a single line of the stretching text: 20 + 5 + 2 = 27.
    layout.summary.height = 20 + kLine + 2;
    return layout;
}

} // namespace securities
