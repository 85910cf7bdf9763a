// Labels and layouts of the printed register of requests.
#include "requests/register_print.h"

#include "platform/report/layout.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

namespace requests {

namespace {

// Builds the printed register in two steps. registerLabels turns the options, context and totals
// into finished texts and also picks the date field, the date under the number and the remainder
// format. registerLayout then works from those labels alone, so a choice that depends on an option
// has to reach it through RegisterLabels. The layout names the row fields to print and holds no
// row values itself. The dorn flag selects the portrait or the landscape form in both steps, and
// luma adds signers to the portrait one.
const QString kRequestsTitle = QStringLiteral("Реестр заявок на осуществление платежей по состоянию на");

// The portrait totals go through the same format as the remainder column, so a total looks like
// the figures above it.
QString rowFormat(const RegisterOptions& o)
{
    return remainderFormat(o);
}

// Columns of one layout: left edges and widths in millimetres inside the margins.
struct Columns {
    // The order of these members is the column order, and the arrays in x() and width() repeat it;
    // a new or moved column must change in all three places and in both width sets of
    // registerLayout.
    double number, term, applicant, payee, amount, remainder, decision;
    double x(int i) const
    {
        // The left edge is the sum of the widths before column i: with the portrait widths x(3) is
        // 22 + 18 + 30 = 70.
        const double w[] = {number, term, applicant, payee, amount, remainder, decision};
        double left = 0;
        for (int k = 0; k < i; ++k)
            left += w[k];
        return left;
    }
    double width(int i) const
    {
        const double w[] = {number, term, applicant, payee, amount, remainder, decision};
        return w[i];
    }
};

report::Value fieldOrEmpty(const QString& field, report::Format format = {})
{
    return report::fieldText(field, std::move(format));
}

// Only a value held as a QDate is formatted; a date kept as text is printed as it stands, and an
// invalid value gives an empty string.
QString dateText(const QVariant& v)
{
    return v.userType() == QMetaType::QDate ? text::formatDate(v.toDate()) : v.toString();
}

} // namespace

Signer splitSigner(const QString& signer)
{
    // Splits at the first " : " and skips its three characters: "A : B" gives position "B" and
    // name "A". Without the separator the whole text is the name and the position stays empty. The
    // braces follow the order of Signer, position first.
    const qsizetype at = signer.indexOf(QStringLiteral(" : "));
    if (at < 0)
        return {QString(), signer};
    return {signer.mid(at + 3), signer.left(at)};
}

RegisterLabels registerLabels(const RegisterOptions& o, const RegisterContext& c, const RegisterPrint& p,
                              const QString& userFio, const QDateTime& now)
{
    RegisterLabels l;
    l.dorn = c.dorn;
    l.luma = c.luma;
    l.date = text::formatDate(o.date);
    l.printed = text::formatDateTime(now, u"dd.mm.yyyy hh:nn");
    l.remainderFormat = remainderFormat(o);
    // Sorted by payee, the second column takes over the request date D2, so the date under the
    // number is switched off and D2 is not printed twice. The captions, dateUnderNumber and
    // termField must change together.
    const bool byPayee = o.sort == RegisterSort::Payee;
    l.numberCaption = byPayee ? QStringLiteral("Номер заявки") : QStringLiteral("Номер и дата заявки");
    l.termCaption = byPayee ? QStringLiteral("Дата заявки") : QStringLiteral("Срок оплаты");
    l.dateUnderNumber = !byPayee;
    // fillRegisterSheet compares this name with "D2" to choose its date, so the spelling matters
    // there as well as in the layout.
    l.termField = byPayee ? QStringLiteral("D2") : QStringLiteral("srok");
    l.totalLabel = QStringLiteral("ИТОГО :");
    if (c.dorn) {
        l.title = kRequestsTitle;
        l.l1 = text::formatNumber(p.totalAmount, rowFormat(o));
        l.l2 = text::formatNumber(p.totalRemainder, rowFormat(o));
        if (o.kind == RegisterKind::Special) {
            // Only the first 17 characters of the article item go into the subtitle.
            l.subtitle = QStringLiteral("( ") + o.cfoItem + u' ' + o.activityItem + u' ' + o.projectItem + u' ' +
                         o.articleItem.left(17) + u' ' + o.basisText;
            if (!o.inn.isEmpty())
                l.subtitle += QStringLiteral("ИНН получателя ") + o.inn + u' ';
            l.subtitle += QStringLiteral(" )");
        }
        // The priority goes in front of whatever subtitle exists. For a kind other than Special it
        // becomes the whole subtitle, which is then no longer empty and makes registerLayout
        // reserve a line for it.
        if (o.priority > 0)
            l.subtitle = QStringLiteral("Приоритет ") + QString::number(o.priority) + u' ' + l.subtitle;
        // This chooses wording only; no amount is divided here. Thousands are named when the
        // budget scale is not 1 and the register was not asked for in roubles.
        const bool thousands = c.budgetScale != 1 && !o.inRoubles();
        l.amountCaption = thousands ? QStringLiteral("Сумма в заявке,т.р.") : QStringLiteral("Сумма в заявке,руб");
        l.remainderCaption = thousands ? QStringLiteral("Остаток платежа,т.р.") : QStringLiteral("Остаток платежа,руб");
        l.pageHeader = thousands ? QStringLiteral("Казначейство") : QString();
        // Signers and executor are filled only in this branch; in the other cases they stay empty.
        if (c.luma) {
            l.executor = QStringLiteral("Исполнитель          ") + userFio;
            const Signer first = splitSigner(o.signer1), second = splitSigner(o.signer2),
                         third = splitSigner(o.signer3);
            l.firstPosition = first.position;
            l.firstName = first.name;
            // The second signer's position may take two lines, parted by " # ": "A # B" gives "A"
            // and "B". Without the mark the second line is empty; further marks stay inside the
            // second line.
            l.secondPosition1 = second.position.section(QStringLiteral(" # "), 0, 0);
            l.secondPosition2 = second.position.section(QStringLiteral(" # "), 1);
            l.secondName = second.name;
            l.thirdPosition = third.position;
            l.thirdName = third.name;
            l.totalLabel = QStringLiteral("ИТОГО ") + QString::number(p.count) + QStringLiteral(" шт. на сумму:");
        }
    } else {
        // The list sets the title first and the kind is tested after it, so a forecast kind wins
        // even for list 4.
        l.title = c.list == 4 ? QStringLiteral("Реестр отложенных платежей по состоянию на") : kRequestsTitle;
        if (o.kind == RegisterKind::Forecast)
            l.title = QStringLiteral("Прогнозный реестр платежей по состоянию на");
        else if (o.kind == RegisterKind::FromForecast)
            l.title = QStringLiteral("Заявки из прогнозного реестра по состоянию на");
        l.l1 = text::formatNumber(p.totalAmount, u"#,#");
        l.l2 = text::formatNumber(p.totalRemainder, u"#,#");
        l.amountCaption = QStringLiteral("Сумма в заявке (т.р.)");
        l.remainderCaption = QStringLiteral("Остаток платежа (т.р.)");
        l.pageHeader = QStringLiteral("Казначейство");
    }
    return l;
}

report::Layout registerLayout(const RegisterLabels& l)
{
    using report::Text;
    report::Layout layout;
    layout.name = l.title;
    layout.orientation = l.dorn ? QPageLayout::Portrait : QPageLayout::Landscape;
    // Each set of widths adds up to the page width below: 22 + 18 + 30 + 70 + 17 + 17 + 16 = 190
    // and 25 + 20 + 45 + 95 + 27 + 27 + 38 = 277. Widening one column means narrowing another, or
    // the table runs past the right edge of the header and title.
    const Columns cols = l.dorn ? Columns{22, 18, 30, 70, 17, 17, 16} : Columns{25, 20, 45, 95, 27, 27, 38};
    const double pageWidth = l.dorn ? 190 : 277;
    const report::Font small{.family = report::serifFamily, .pointSize = 8};
    const report::Font bold{.family = report::serifFamily, .pointSize = 10, .bold = true};
    // Text is inset by 0.5 mm on both sides to keep it off the frame: portrait column 3 starts at
    // 70.5 and is 69 wide.
    const auto cell = [&](int column, double top, double height, report::Value value, report::Font font = {},
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
        return Text{.rect = {cols.x(column) + 0.5, top, cols.width(column) - 1, height},
                    .value = std::move(value), .font = font, .align = align, .fit = report::Fit::Wrap};
    };
    const auto frame = [&](double height) {
        std::vector<report::Item> boxes;
        for (int i = 0; i < 7; ++i)
            boxes.push_back(report::Box{.rect = {cols.x(i), 0, cols.width(i), height}});
        return boxes;
    };

    layout.pageHeader = {.height = 6, .items = {
        Text{.rect = {0, 0, 80, 5}, .value = report::literal(l.pageHeader), .font = small},
        Text{.rect = {pageWidth - 60, 0, 60, 5}, .value = report::literal(l.printed), .font = small,
             .align = Qt::AlignRight | Qt::AlignVCenter}}};

    // Captions are taken by column index in the loop below, so this list needs seven entries in
    // the order of Columns.
    const QStringList captions{l.numberCaption, l.termCaption,
                               l.dorn ? QStringLiteral("Заявитель платежа ") : QStringLiteral("Заявитель платежа (Департамент)"),
                               QStringLiteral("Получатель платежа"), l.amountCaption, l.remainderCaption,
                               l.dorn ? QStringLiteral("Решен по оплате") : QStringLiteral("Решение по оплате")};
    // The date line ends at 13 mm and the subtitle takes 14 to 21, so the column captions start at
    // 16 without a subtitle and at 22 with one. The band is then 28 or 34 mm high.
    const double top = l.subtitle.isEmpty() ? 16 : 22;
    layout.title.height = top + 12;
    layout.title.items = {
        Text{.rect = {0, 0, pageWidth, 7}, .value = report::literal(l.title), .font = {.pointSize = 12, .bold = true},
             .align = Qt::AlignHCenter | Qt::AlignVCenter},
        Text{.rect = {0, 7, pageWidth, 6}, .value = report::literal(l.date), .font = bold,
             .align = Qt::AlignHCenter | Qt::AlignVCenter}};
    if (!l.subtitle.isEmpty())
        layout.title.items.push_back(Text{.rect = {0, 14, pageWidth, 7}, .value = report::literal(l.subtitle),
                                          .font = small, .align = Qt::AlignHCenter | Qt::AlignVCenter,
                                          .fit = report::Fit::Wrap});
    for (int i = 0; i < 7; ++i) {
        layout.title.items.push_back(report::Box{.rect = {cols.x(i), top, cols.width(i), 12}});
        layout.title.items.push_back(Text{.rect = {cols.x(i) + 0.5, top, cols.width(i) - 1, 12},
                                          .value = report::literal(captions[i]), .font = small,
                                          .align = Qt::AlignCenter, .fit = report::Fit::Wrap});
    }

    // Detail: number over date, term, applicant, payee over basis over note, amount, remainder, decision.
    const double h = 14;
    // The format is copied and captured by value because the lambda goes into the returned layout
    // and can outlive the labels. The local name hides the function remainderFormat.
    const QString remainderFormat = l.remainderFormat;
    const report::Format amount = [remainderFormat](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), remainderFormat) : QString();
    };
    const report::Format date = [](const QVariant& v) { return dateText(v); };
    layout.detail.height = h;
    // This assignment replaces the item list, so the frame has to come before the texts are
    // appended.
    layout.detail.items = frame(h);
    layout.detail.items.push_back(cell(0, 0, 5, fieldOrEmpty(QStringLiteral("N")), small));
    if (l.dateUnderNumber)
        layout.detail.items.push_back(cell(0, 5, 5, fieldOrEmpty(QStringLiteral("D2"), date), small));
    layout.detail.items.push_back(cell(1, 0, h, fieldOrEmpty(l.termField, date), small));
    layout.detail.items.push_back(cell(2, 0, h, fieldOrEmpty(QStringLiteral("GROUND")), small));
    // Payee, basis and note share the column one under another: 5 + 4.5 + 4.5 makes up the row
    // height of 14.
    layout.detail.items.push_back(cell(3, 0, 5, fieldOrEmpty(QStringLiteral("NMPOL")), small));
    layout.detail.items.push_back(cell(3, 5, 4.5, fieldOrEmpty(QStringLiteral("OSN")), small));
    layout.detail.items.push_back(cell(3, 9.5, 4.5, fieldOrEmpty(QStringLiteral("R3")), small));
    // SUMZ gets no format of its own, unlike SUM0, which goes through the remainder format.
    layout.detail.items.push_back(cell(4, 0, h, fieldOrEmpty(QStringLiteral("SUMZ")), small, Qt::AlignRight | Qt::AlignTop));
    layout.detail.items.push_back(cell(5, 0, h, fieldOrEmpty(QStringLiteral("SUM0"), amount), small,
                                       Qt::AlignRight | Qt::AlignTop));
    layout.detail.items.push_back(cell(6, 0, h, fieldOrEmpty(QStringLiteral("TPOPL")), small));

    auto& s = layout.summary;
    // The label stands in the payee column and the totals right under their own columns. They
    // shrink to fit, since a wrapped figure would be hard to read in a column as narrow as 17 mm.
    s.items = {
        Text{.rect = {cols.x(3), 1, cols.width(3), 6}, .value = report::literal(l.totalLabel), .font = bold,
             .align = Qt::AlignRight | Qt::AlignVCenter},
        Text{.rect = {cols.x(4), 1, cols.width(4), 6}, .value = report::literal(l.l1), .font = bold,
             .align = Qt::AlignRight | Qt::AlignVCenter, .fit = report::Fit::Shrink},
        Text{.rect = {cols.x(5), 1, cols.width(5), 6}, .value = report::literal(l.l2), .font = bold,
             .align = Qt::AlignRight | Qt::AlignVCenter, .fit = report::Fit::Shrink}};
    // The landscape form is tested first, so luma has an effect only together with dorn.
    if (!l.dorn) {
        s.height = 20;
        s.items.push_back(Text{.rect = {0, 12, 150, 6},
                               .value = report::literal(QStringLiteral("Руководитель Казначейства и управления ликвидностью ")),
                               .font = {.pointSize = 10}});
        s.items.push_back(Text{.rect = {155, 12, 80, 6}, .value = report::literal(QStringLiteral("____________________")),
                               .font = {.pointSize = 10}});
    } else if (!l.luma) {
        // At 25.4 mm to 72 points this is about 10.6 mm, enough for the totals line, which ends at
        // 7.
        s.height = 30 * 25.4 / 72;   // 30 points
    } else {
        // The height must cover the lowest line below, which starts at 42 and ends at 47.
        s.height = 60;
        // The second signer's name stands level with the second line of the position, at 21, even
        // when that line is empty.
        const struct { double top; QString left, right; } lines[] = {
            {10, l.firstPosition, l.firstName},
            {16, l.secondPosition1, QString()},
            {21, l.secondPosition2, l.secondName},
            {30, l.thirdPosition, l.thirdName},
            {42, l.executor, QString()},
        };
        for (const auto& line : lines) {
            s.items.push_back(Text{.rect = {0, line.top, 120, 5}, .value = report::literal(line.left), .font = small});
            // The right part ends at 125 + 65 = 190, the portrait page width.
            s.items.push_back(Text{.rect = {125, line.top, 65, 5}, .value = report::literal(line.right), .font = small});
        }
    }
    return layout;
}

} // namespace requests
