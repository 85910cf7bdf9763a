// The printed contract statement, payment report and contract list: landscape layouts over the rows of
// contract_statements.
#include "contracts/contract_statements.h"
#include "contracts/document_amounts.h"

#include "platform/report/layout.h"
#include "platform/text/dates.h"

namespace contracts {

using amounts::money;

namespace {

using report::Text;

// Builds the page descriptions of three landscape reports; nothing is drawn here. Texts known
// beforehand, taken from the request, the head and the totals, are fixed as literals while the
// layout is built, whereas the detail cells are functions that read fields of the current row from
// the context they are later given. Columns turns a list of widths into positions, so captions and
// cells of one table share the same edges. Coordinates are millimetres within a band, and a band's
// height has to cover the items placed in it.
constexpr double kPageWidth = 277; // A4 landscape inside 10 mm margins
const report::Font kSmall{.family = report::serifFamily, .pointSize = 8};
const report::Font kSmallBold{.family = report::serifFamily, .pointSize = 8, .bold = true};
const report::Font kNormal{.family = report::serifFamily, .pointSize = 10};
const report::Font kBold{.family = report::serifFamily, .pointSize = 10, .bold = true};
constexpr Qt::Alignment kTopLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kTopRight = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment kCentred = Qt::AlignCenter;

// Brings CR LF breaks down to a plain line feed and trims the ends. A missing value becomes an
// empty text, so it serves as the default format of the cells.
QString plainLines(const QVariant& v)
{
    return v.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
}

// Rows may hold a date or ready text in the same field; only a real QDate is formatted, anything
// else is passed through unchanged.
QString dateOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? text::formatDate(v.toDate()) : v.toString();
}

// Tells a missing sum from a zero one: the first stays blank, the second is printed as money.
QString moneyOf(const QVariant& v)
{
    return v.isValid() ? money(v.toDouble()) : QString();
}

// A field's text, shown only on rows whose ZR1 is (or, with `other`, is not) `kind`.
report::Value onRows(const QString& field, const QString& kind, bool other = false,
                     const std::function<QString(const QVariant&)>& format = plainLines)
{
    // Captured by value, because the parameters are references and the returned function runs long
    // after this call has ended.
    return [=](const report::Context& c) {
        const bool match = c.row.value(QStringLiteral("ZR1")).toString().trimmed() == kind;
        // Compares two flags: the text appears when exactly one of them is true. For kind "0", a
        // row with ZR1 "0" prints without `other` and is blank with it. Two cells with opposite
        // flags can therefore share one place, and only one of them shows text on a given row.
        return match != other ? format(c.row.value(field)) : QString();
    };
}

report::Value field(const QString& name, const std::function<QString(const QVariant&)>& format = plainLines)
{
    return [=](const report::Context& c) { return format(c.row.value(name)); };
}

report::Value lines(std::initializer_list<std::pair<const char*, std::function<QString(const QVariant&)>>> parts)
{
    // The initializer list's storage ends with the caller's expression, so its parts are copied
    // into a vector that the returned function keeps.
    std::vector<std::pair<QString, std::function<QString(const QVariant&)>>> list;
    for (const auto& [name, format] : parts)
        list.emplace_back(QString::fromLatin1(name), format);
    return [list](const report::Context& c) {
        QStringList out;
        // An empty value still takes its line, so the values after it keep their height in the
        // cell: "" and "15" give a blank line and then 15.
        for (const auto& [name, format] : list)
            out << format(c.row.value(name));
        return out.join(u'\n');
    };
}

// Columns laid side by side from the left margin.
struct Columns {
    std::vector<double> widths;
    // Left edge of column i, the sum of the widths before it: for widths 50, 40, 40 column 2
    // starts at 90.
    double x(size_t i) const
    {
        double left = 0;
        for (size_t k = 0; k < i; ++k)
            left += widths[k];
        return left;
    }
    // The text area of a column, half a millimetre in from either side, so text does not touch the
    // box lines. A column from 50 to 90 gives text from 50.5, 39 wide.
    QRectF cell(size_t i, double top, double height) const { return {x(i) + 0.5, top, widths[i] - 1, height}; }
};

// Draws a box and a centred caption for each width. The widths set the count: a caption missing
// from the list leaves an empty box, and surplus captions are ignored.
void captionRow(report::Band& band, const Columns& cols, const QStringList& captions, double top, double height)
{
    for (size_t i = 0; i < cols.widths.size(); ++i) {
        band.items.push_back(report::Box{.rect = {cols.x(i), top, cols.widths[i], height}});
        band.items.push_back(Text{.rect = cols.cell(i, top, height), .value = report::literal(captions.value(int(i))),
                                  .font = kSmallBold, .align = kCentred, .fit = report::Fit::Wrap});
    }
}

// Shared by the three layouts. The page number has to be a function of the context, since it
// differs from page to page while the rest is fixed.
void pageHeader(report::Layout& l)
{
    l.pageHeader = {.height = 6, .items = {
        Text{.rect = {0, 0, 80, 5}, .value = report::literal(QStringLiteral("Казначейство")), .font = kSmall},
        Text{.rect = {kPageWidth - 40, 0, 40, 5},
             .value = [](const report::Context& c) { return QStringLiteral("Стр. ") + QString::number(c.page); },
             .font = kSmall, .align = Qt::AlignRight | Qt::AlignVCenter}}};
}

// One text over the full page width at the given height of the band. The caller picks `top` so
// that neighbouring lines do not overlap.
Text line(double top, const QString& text, report::Font font = kNormal, double height = 5)
{
    return Text{.rect = {0, top, kPageWidth, height}, .value = report::literal(text), .font = font,
                .fit = report::Fit::Wrap};
}

// Stage numbers joined by commas in the order given, such as "1,2,5"; an empty list gives an empty
// text.
QString stageList(const QList<int>& stages)
{
    QStringList s;
    for (int n : stages)
        s << QString::number(n);
    return s.join(u',');
}

QString period(const StatementRequest& q)
{
    return QStringLiteral("Период отбора документов ") + text::formatDate(q.start, u"dd/mm/yy") + u'-' +
           text::formatDate(q.end, u"dd/mm/yy");
}

QString inBrackets(double v)
{
    return QStringLiteral("( ") + money(v) + u')';
}

} // namespace

// The title band is built from the top down: heading lines, the table of contract sums, then the
// captions of the document table. q.central switches between two sets of columns and must be
// honoured alike in widths, captions and detail cells.
report::Layout statementLayout(const StatementRequest& q, const StatementHead& h, const StatementRows& rows)
{
    report::Layout l;
    l.name = QStringLiteral("Справка по договору");
    l.orientation = QPageLayout::Landscape;
    pageHeader(l);

    QString title = QStringLiteral("Справка по дог.№  ") + h.number + QStringLiteral("  от  ") + h.date;
    if (!h.dop1.trimmed().isEmpty())
        title += QStringLiteral(",доп.согл. ") + h.dop1.trimmed();
    title += QStringLiteral("(срок действия ") + h.from + u'-' + h.to + u')';
    QString where = q.central ? QStringLiteral("Код ") + h.code + QStringLiteral(" / Этапы ") + stageList(rows.stageNumbers)
                              : h.registerName + QStringLiteral(" Рег.№ ") + h.regNumber + QStringLiteral(" / Этапы ") +
                                    stageList(rows.stageNumbers);
    // The notes on rouble cover are added only outside the central mode, though the rouble sums
    // further down do not depend on that mode.
    if (!q.central) {
        if (h.contractRoubles)
            where += QStringLiteral(" /Вкл. руб.покр. суммы дог. ");
        if (q.stageRoubles)
            where += QStringLiteral(" /Вкл. руб.покр. суммы этапов дог. ");
    }
    auto& t = l.title;
    // Fixed heights: the first line takes 6 and the other four 5 each, so they end at 26 and the
    // sums can start at 27.
    t.items = {line(0, title, kBold, 6), line(6, h.counterparty + QStringLiteral(" Инн ") + h.inn),
               line(11, QStringLiteral("Куратор ") + h.curator), line(16, where), line(21, period(q))};

    // The sums of the contract: plan, paid, fact (or prepared) and remainder.
    const bool fact = !q.central || q.regionalBranch;
    // With a plan below 1 both the caption and the figure of the remainder stay empty. Otherwise
    // it is plan less prepared: 1000 and 300 leave 700.
    const bool remainder = h.plan >= 1;
    const Columns sums{{50, 40, 40, 40, 40}};
    double top = 27;
    captionRow(t, sums,
               {QString(), QStringLiteral("План,") + h.currency, QStringLiteral("Оплачено,") + h.currency,
                (fact ? QStringLiteral("Факт(опл.+подг.),") : QStringLiteral("Подготовлено,")) + h.currency,
                remainder ? QStringLiteral("Остаток,") + h.currency : QString()},
               top, 5);
    top += 5;
    // In the order of the captions above; the loop takes exactly five entries, so blank ones must
    // stay in the list.
    const QStringList totals = {QStringLiteral("Всего по договору"), money(h.plan), money(h.paid), money(h.prepared),
                                remainder ? money(h.plan - h.prepared) : QString()};
    for (size_t i = 0; i < 5; ++i)
        t.items.push_back(Text{.rect = sums.cell(i, top, 5), .value = report::literal(totals[int(i)]), .font = kSmall,
                               .align = i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter});
    top += 5;
    if (h.contractRoubles && h.currencyContract) {
        const RoubleTotals& r = h.contractTotals;
        // Zero roubles means no limit was set: the plan and remainder cells stay blank while the
        // paid and fact cells are still printed.
        const bool set = h.roubles != 0;
        t.items.push_back(line(top, QStringLiteral("Cумма рублевого эквивалента договора определяется с ") +
                                        text::formatDate(h.roublesFrom), kSmall));
        top += 5;
        // Set under the same five columns as the currency sums. With a limit of 1000, 300 in the
        // archive and 200 in documents the row reads 1000, 300, 500 and a remainder of 500.
        const QStringList row = {QStringLiteral("В рублевом эквиваленте"), set ? inBrackets(h.roubles) : QString(),
                                 inBrackets(r.archive), inBrackets(r.documents + r.archive),
                                 set ? inBrackets(h.roubles - r.documents - r.archive) : QString()};
        for (size_t i = 0; i < 5; ++i)
            t.items.push_back(Text{.rect = sums.cell(i, top, 5), .value = report::literal(row[int(i)]), .font = kSmall,
                                   .align = i == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                   : Qt::AlignRight | Qt::AlignVCenter});
        top += 5;
    }
    top += 2;

    // Rows: in the central mode the payee's details are shown; elsewhere the primary documents take their place.
    const Columns cols{q.central ? std::vector<double>{22, 38, 28, 10, 28, 10, 60, 30, 31, 20}
                                 : std::vector<double>{22, 38, 28, 10, 28, 10, 91, 30, 20}};
    QStringList captions = {QStringLiteral("Заявка"),
                            q.central ? QStringLiteral("Рекв.получателя") : QStringLiteral("Первичные док."),
                            QStringLiteral("Сумма заяв"),
                            QStringLiteral("Вал"),
                            QStringLiteral("Сумма оплаты"),
                            QStringLiteral("Вал"),
                            QStringLiteral("Назначение платежа"),
                            QStringLiteral("Департамент")};
    // The extra caption goes in before the last one, matching the tenth width that only the
    // central mode has.
    if (q.central)
        captions << QStringLiteral("Первичные док.");
    captions << QStringLiteral("П.П.");
    captionRow(t, cols, captions, top, 8);
    // `top` has moved with the optional rouble lines, so the band is 47 high without them and 57
    // with them.
    t.height = top + 8;

    // Values of ZR1 that onRows compares with: "0" rows get their text in bold, and only "3" rows
    // show BNKPL.
    const QString document = QStringLiteral("3"), heading = QStringLiteral("0");
    auto& d = l.detail;
    d.height = 10;
    // Adds a detail cell inside the 10 mm band. Several calls may name the same column; their
    // texts are then laid over each other, so they must not both be filled where that is unwanted.
    const auto text = [&](size_t column, report::Value v, report::Font font = kSmall, Qt::Alignment a = kTopLeft) {
        d.items.push_back(Text{.rect = cols.cell(column, 0.5, 9), .value = std::move(v), .font = font, .align = a,
                               .fit = report::Fit::Stretch});
    };
    d.items.push_back(report::Line{.line = {0, 0, kPageWidth, 0}, .width = 0.1});
    text(0, lines({{"N", plainLines}, {"D1", dateOf}}));
    if (q.central) {
        text(1, lines({{"ACCPOL", plainLines}, {"BNKPOL", plainLines}}));
    } else {
        // A cell has one font, so plain and bold are two cells in one place with opposite
        // conditions: rows with ZR1 "0" fill the bold one, all others the plain one. Changing one
        // condition without the other would print twice or not at all.
        text(1, onRows(QStringLiteral("FIOZ"), heading, true));
        text(1, onRows(QStringLiteral("FIOZ"), heading), kSmallBold);
    }
    // These sums are printed as the row holds them; money formatting has to be done when the rows
    // are made.
    text(2, lines({{"sumz1", plainLines}, {"SUMPR", plainLines}}), kSmall, kTopRight);
    text(3, field(QStringLiteral("VALZ")));
    text(4, lines({{"sum1", plainLines}, {"SUMPP", plainLines}}), kSmall, kTopRight);
    text(5, field(QStringLiteral("VAL")));
    text(6, onRows(QStringLiteral("OSN"), heading, true));
    text(6, onRows(QStringLiteral("OSN"), heading), kSmallBold);
    text(7, onRows(QStringLiteral("BNKPL"), document));
    if (q.central) {
        text(1, onRows(QStringLiteral("BNKPOL"), heading), kSmallBold);
        text(8, field(QStringLiteral("FIOZ")));
    }
    // Addressed from the end, as the last column is 9 in the central mode and 8 otherwise.
    text(cols.widths.size() - 1, lines({{"NP", plainLines}, {"D4", dateOf}, {"D3", dateOf}}));

    l.pageFooter = {.height = 5, .items = {Text{.rect = {0, 0, 120, 5}, .value = report::literal(h.userName),
                                                .font = kSmall}}};

    auto& s = l.summary;
    const QString label = q.central ? QStringLiteral("Итого по выбр. док.")
                                    : QStringLiteral("Итого по выбранным документам ");
    // The label spans the first two columns, 60 wide, and the totals stand under columns 2 and 4,
    // the requested and paid sums of the detail.
    s.items = {report::Line{.line = {0, 0, kPageWidth, 0}, .width = 0.3},
               Text{.rect = {0, 1, cols.x(2), 5}, .value = report::literal(label), .font = kSmallBold},
               Text{.rect = cols.cell(2, 1, 5), .value = report::literal(money(rows.requested) + QStringLiteral("  ") + h.currency),
                    .font = kSmallBold, .align = Qt::AlignRight | Qt::AlignVCenter},
               Text{.rect = cols.cell(4, 1, 5), .value = report::literal(money(rows.paid) + QStringLiteral("  ") + h.currency),
                    .font = kSmallBold, .align = Qt::AlignRight | Qt::AlignVCenter}};
    // Where the next free line begins, below the totals that occupy 1 to 6. The rouble line moves
    // it to 11, so the note and the band height follow: 17 in all without roubles, 22 with them.
    double bottom = 6;
    if (h.currencyContract) {
        s.items.push_back(Text{.rect = cols.cell(2, bottom, 5), .value = report::literal(inBrackets(rows.requestedRoubles)),
                               .font = kSmall, .align = Qt::AlignRight | Qt::AlignVCenter});
        s.items.push_back(Text{.rect = cols.cell(4, bottom, 5), .value = report::literal(inBrackets(rows.paidRoubles)),
                               .font = kSmall, .align = Qt::AlignRight | Qt::AlignVCenter});
        bottom += 5;
    }
    s.items.push_back(Text{.rect = {0, bottom + 1, kPageWidth, 10}, .value = report::literal(h.note), .font = kSmall,
                           .align = kTopLeft, .fit = report::Fit::Stretch});
    s.height = bottom + 11;
    return l;
}

// The paid documents of one contract in roubles, with a single set of columns. The request is used
// for the period alone, so q.central has no effect here.
report::Layout paymentReportLayout(const StatementRequest& q, const StatementHead& h, const StatementRows& rows)
{
    report::Layout l;
    l.name = QStringLiteral("Отчет по платежам договора");
    l.orientation = QPageLayout::Landscape;
    pageHeader(l);
    auto& t = l.title;
    t.items = {line(0,
                    QStringLiteral("Отчет по платежам дог.№  ") + h.number + QStringLiteral("  от  ") + h.date +
                        QStringLiteral("(срок действия ") + h.from + u'-' + h.to + u')',
                    kBold, 6),
               line(6, h.counterparty + QStringLiteral(" Инн ") + h.inn), line(11, period(q)),
               line(16, QStringLiteral("Платежей за указанный период на сумму (RUR) ") + money(rows.roublesPaid),
                    kBold)};
    // Adds up to 277, the page width.
    const Columns cols{{55, 30, 100, 70, 22}};
    captionRow(t, cols,
               {QStringLiteral("Заказчик"), QStringLiteral("Сумма опл,RUR"), QStringLiteral("Назначение платежа"),
                QStringLiteral("Статья бюджета"), QStringLiteral("П.П.")},
               23, 6);
    // The captions start at 23 and are 6 high, which makes 29; moving them means changing this
    // too.
    t.height = 29;
    // The ZR1 value of total rows. Each of the first three columns gets a plain cell for the other
    // rows and a bold one for these, as in statementLayout.
    const QString total = QStringLiteral("9");
    auto& d = l.detail;
    d.height = 8;
    const auto text = [&](size_t column, report::Value v, report::Font font = kSmall, Qt::Alignment a = kTopLeft) {
        d.items.push_back(Text{.rect = cols.cell(column, 0.5, 7), .value = std::move(v), .font = font, .align = a,
                               .fit = report::Fit::Stretch});
    };
    d.items.push_back(report::Line{.line = {0, 0, kPageWidth, 0}, .width = 0.1});
    text(0, onRows(QStringLiteral("BNKPL"), total, true));
    text(0, onRows(QStringLiteral("BNKPL"), total), kSmallBold);
    // Unlike the sums of the statement, sum0 is formatted here by moneyOf, so a row without it
    // stays blank.
    text(1, onRows(QStringLiteral("sum0"), total, true, moneyOf), kSmall, kTopRight);
    text(1, onRows(QStringLiteral("sum0"), total, false, moneyOf), kSmallBold, kTopRight);
    text(2, onRows(QStringLiteral("OSN"), total, true));
    text(2, onRows(QStringLiteral("OSN"), total), kSmallBold);
    text(3, field(QStringLiteral("NMPOL")));
    text(4, lines({{"NP", plainLines}, {"D4", dateOf}}));
    return l;
}

// Takes nothing but the title; the contracts come entirely from the rows supplied when the layout
// is used.
report::Layout contractListLayout(const QString& title)
{
    report::Layout l;
    l.name = QStringLiteral("Опись договоров");
    l.orientation = QPageLayout::Landscape;
    pageHeader(l);
    const Columns cols{{45, 18, 25, 32, 12, 22, 50, 55, 18}};
    l.title = {.height = 8, .items = {line(0, title, kBold, 7)}};
    // The captions have a band of their own here, where the other two layouts put them into the
    // title. They fill it exactly, from 0 to 8.
    l.columnHeader.height = 8;
    captionRow(l.columnHeader, cols,
               {QStringLiteral("Договор"), QStringLiteral("Дт.исп."), QStringLiteral("Состояние"),
                QStringLiteral("Сумма "), QStringLiteral("Вал."), QStringLiteral("Вал.оплаты"),
                QStringLiteral("Заказчик , Вид работ"), QStringLiteral("Контрагент"), QStringLiteral("Рег. №")},
               0, 8);
    auto& d = l.detail;
    // Higher than in the other layouts, because the contract and sum columns stack three lines.
    d.height = 14;
    const auto text = [&](size_t column, report::Value v, Qt::Alignment a = kTopLeft) {
        d.items.push_back(Text{.rect = cols.cell(column, 0.5, 13), .value = std::move(v), .font = kSmall, .align = a,
                               .fit = report::Fit::Stretch});
    };
    d.items.push_back(report::Line{.line = {0, 0, kPageWidth, 0}, .width = 0.1});
    text(0, lines({{"NDOG", plainLines}, {"DED", dateOf}, {"R3", plainLines}}));
    text(1, field(QStringLiteral("DOP2")));
    // The rows have their own use of field names: R1 stands under "Состояние" and R4 under
    // "Вал.оплаты", while writeRegisterFile puts a head's R1 under "Инн" and its R4 under "Причина
    // закрытия". A head record cannot simply be passed as a row.
    text(2, lines({{"R1", plainLines}, {"PELS", plainLines}}));
    // Plan, prepared and paid from top to bottom; a missing sum leaves its line blank, so the
    // others keep their places.
    text(3, lines({{"SPLAN", moneyOf}, {"SPOD", moneyOf}, {"SOPL", moneyOf}}), kTopRight);
    text(4, field(QStringLiteral("VAL")));
    text(5, field(QStringLiteral("R4")));
    text(6, lines({{"FIOZ", plainLines}, {"TIPD", plainLines}}));
    text(7, field(QStringLiteral("NMPOL")));
    // The number may come as a floating value, so it is cut to a whole one: 12.0 prints as 12. A
    // missing number prints nothing, not 0.
    text(8, field(QStringLiteral("RNUM"), [](const QVariant& v) { return v.isValid() ? QString::number(qint64(v.toDouble())) : QString(); }),
         kTopRight);
    return l;
}

} // namespace contracts
