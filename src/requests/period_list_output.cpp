// The print layout and the workbook of the period lists.
#include "requests/period_list_output.h"

#include "platform/report/layout.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/document_exports.h"

namespace requests {

namespace {

// Presents a finished period list in two ways: as a landscape table for printing and as cells
// written into a workbook. Both read the same options, where receipts switches titles, captions
// and columns between incoming and outgoing payments. The print layout only names row fields and
// holds no rows, while the sheet filler walks the rows itself and relies on the order
// buildPeriodList gave them. The filter text reaches the filler through its context, so it has to
// be built before the sheet is filled.
QString optionsPeriod(const PeriodListOptions& o)
{
    return text::formatDate(o.from) + QStringLiteral(" - ") + text::formatDate(o.to);
}

} // namespace

// Builds the bands from one set of column widths, so headings, boxes and texts stay aligned. Field
// names and formats are stored in the layout; titles, user name and time are fixed here as
// literals.
report::Layout periodListLayout(const PeriodListOptions& o, const QString& userFio, const QDateTime& now)
{
    using report::Text;
    report::Layout l;
    l.orientation = QPageLayout::Landscape;
    const bool r = o.receipts;
    const QString articlePart = o.article.isEmpty() ? QString() : QStringLiteral(" по статьям ") + o.article;
    const QString label1 =
        r ? (o.dorn ? QStringLiteral("Отчет по поступлениям за ")
                    : QStringLiteral("Казначейство. Отчет по поступлениям за ")) +
                optionsPeriod(o)
          : (o.dorn ? QStringLiteral("Отчет по платежам за ") : QStringLiteral("Казначейство. Отчет по платежам за ")) +
                optionsPeriod(o);
    const QString label2 = (r ? QStringLiteral("Регистр-календарь поступлений денежных средств ")
                              : QStringLiteral("Отчет по платежам за ")) +
                           optionsPeriod(o) + articlePart;
    l.name = label2;
    const report::Font small{.family = report::serifFamily, .pointSize = 7};
    const double widths[] = {30, 18, 40, 62, 24, 18, 18, 40, 18};
    // Ten edges for nine columns: x[i] is the left edge of column i and x[9] = 268 is the right
    // edge of the table, from which the right-aligned texts are placed.
    double x[10] = {0};
    for (int i = 0; i < 9; ++i)
        x[i + 1] = x[i] + widths[i];
    // The order must match the cells of the detail band below. The last caption is empty for
    // receipts because their type stands in column 1.
    const QStringList captions{
        QStringLiteral("Статья\nбюджета"),
        r ? QStringLiteral("Тип") : QStringLiteral("Форма оплаты"),
        r ? QStringLiteral("Наименование\nплательщика") : QStringLiteral("Наименование получателя"),
        QStringLiteral("Назначение платежа"),
        r ? QStringLiteral("Сумма \nдокумента\nруб (вал)") : QStringLiteral("Факт. оплачено, руб."),
        QStringLiteral("П.П."),
        r ? QStringLiteral("Дата пост") : QStringLiteral("Дата опл"),
        r ? QStringLiteral("Банк и счет получателя") : QStringLiteral("Банк и счет плательщика"),
        r ? QString() : QStringLiteral("Тип")};
    const report::Format amount = [](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), u"#,#.00") : QString();
    };
    const report::Format date = [](const QVariant& v) { return text::formatDate(v.toDate()); };
    // Insets the text by 0.5 on each side so that it stays off the box lines: column 4 starts at
    // 150 with width 24, so its text starts at 150.5 and is 23 wide.
    const auto cell = [&](int c, double top, double h, report::Value v,
                          Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop) {
        return Text{.rect = {x[c] + 0.5, top, widths[c] - 1, h},
                    .value = std::move(v),
                    .font = small,
                    .align = a,
                    .fit = report::Fit::Wrap};
    };
    l.pageHeader = {
        .height = 6,
        .items = {
            Text{.rect = {0, 0, 200, 5}, .value = report::literal(label1), .font = small},
            Text{.rect = {x[9] - 30, 0, 30, 5},
                 .value = [](const report::Context& c) { return QStringLiteral("Стр. ") + QString::number(c.page); },
                 .font = small,
                 .align = Qt::AlignRight | Qt::AlignVCenter}}};
    l.title = {.height = 9,
               .items = {Text{.rect = {0, 1, x[9], 7},
                              .value = report::literal(label2),
                              .font = {.pointSize = 11, .bold = true},
                              .align = Qt::AlignHCenter | Qt::AlignVCenter}}};
    l.columnHeader.height = 12;
    for (int i = 0; i < 9; ++i) {
        l.columnHeader.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 12}});
        l.columnHeader.items.push_back(Text{.rect = {x[i] + 0.5, 0, widths[i] - 1, 12},
                                            .value = report::literal(captions[i]),
                                            .font = small,
                                            .align = Qt::AlignCenter});
    }
    // A row is 10 high. Columns 4 to 6 split it into two halves of 5, for example SUM0 above and
    // R3 below; the other columns use the full height.
    l.detail.height = 10;
    for (int i = 0; i < 9; ++i)
        l.detail.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 10}});
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    l.detail.items.push_back(cell(0, 0, 10, report::fieldText(QStringLiteral("NBAL"))));
    l.detail.items.push_back(cell(1, 0, 10, report::fieldText(r ? QStringLiteral("TPOPL") : QStringLiteral("deve"))));
    l.detail.items.push_back(cell(2, 0, 10, report::fieldText(QStringLiteral("OSN"))));
    l.detail.items.push_back(cell(3, 0, 10, report::fieldText(QStringLiteral("nazn"))));
    l.detail.items.push_back(cell(4, 0, 5, report::fieldText(QStringLiteral("SUM0"), amount), right));
    l.detail.items.push_back(cell(4, 5, 5, report::fieldText(QStringLiteral("R3")), right));
    l.detail.items.push_back(cell(5, 0, 5, report::fieldText(QStringLiteral("N"))));
    l.detail.items.push_back(cell(5, 5, 5, report::fieldText(QStringLiteral("D2"))));
    l.detail.items.push_back(cell(6, 0, 5, report::fieldText(QStringLiteral("d3"), date)));
    l.detail.items.push_back(cell(6, 5, 5, report::fieldText(QStringLiteral("srok"), date)));
    l.detail.items.push_back(cell(7, 0, 10, report::fieldText(QStringLiteral("NMPOL"))));
    if (!r)
        l.detail.items.push_back(cell(8, 0, 10, report::fieldText(QStringLiteral("TPOPL"))));
    // With dorn the signature text is empty, but the band keeps its height.
    l.summary = {.height = 12,
                 .items = {Text{.rect = {0, 4, 150, 6},
                                .value = report::literal(
                                    o.dorn ? QString() : QStringLiteral("Начальник отдела расчетов Казначейства ")),
                                .font = {.pointSize = 10}}}};
    l.pageFooter = {.height = 6,
                    .items = {Text{.rect = {0, 0, 60, 5},
                                   .value = report::literal(text::formatDateTime(now, u"dd.mm.yyyy hh:nn")),
                                   .font = small},
                              Text{.rect = {x[9] - 90, 0, 90, 5},
                                   .value = report::literal(QStringLiteral("Исполнитель ") + userFio),
                                   .font = small,
                                   .align = Qt::AlignRight | Qt::AlignVCenter}}};
    return l;
}

// The name carries only the end date, so lists of the same kind and departments ending on the same
// day get the same name. Payments up to 31.03.2024 without departments give "310324RDOC_0.xlsx".
QString periodSheetName(const PeriodListOptions& o, const QString& userDeps)
{
    return text::formatDate(o.to, u"ddmmyy") + (o.receipts ? QStringLiteral("PDOC") : QStringLiteral("RDOC")) + u'_' +
           (userDeps.trimmed().isEmpty() ? QStringLiteral("0") : safeNamePart(userDeps.trimmed())) +
           QStringLiteral(".xlsx");
}

// Joins the filters that are set, each with a leading space, and gives an empty string when none
// is. The star after article and INN shows that they match by beginning: article 051 with customer
// Ив gives " Статьи 051* Заказчик Ив".
QString periodSheetFilters(const PeriodListOptions& o, const QString& cfoItem, const QString& projectItem,
                           const QString& activityItem)
{
    QString f;
    if (!o.article.isEmpty())
        f += QStringLiteral(" Статьи ") + o.article + u'*';
    if (!o.inn.isEmpty())
        f += QStringLiteral(" ИНН пол. ") + o.inn + u'*';
    if (!o.customer.isEmpty())
        f += QStringLiteral(" Заказчик ") + o.customer;
    if (!cfoItem.isEmpty())
        f += QStringLiteral(" ЦФО ") + cfoItem;
    if (!projectItem.isEmpty())
        f += QStringLiteral(" Проект ") + projectItem;
    if (!activityItem.isEmpty())
        f += QStringLiteral(" Вид дт ") + activityItem;
    return f;
}

void fillPeriodListSheet(sheet::Workbook& book, const PeriodList& list, const PeriodListOptions& o,
                         const PeriodSheetContext& c)
{
    sheet::Sheet& s = book.sheet(1);
    const bool r = o.receipts;
    // Empty texts are skipped, so whatever the template holds in that cell stays.
    const auto setText = [&](int row, int col, const QString& t) {
        if (!t.isEmpty())
            s.set(row, col, t);
    };
    if (!r)
        s.set(3, 9, QStringLiteral("Дата опл"));
    if (c.accountAndProject) {
        s.set(3, 12, QStringLiteral("Счет"));
        s.set(3, 13, QStringLiteral("Проект"));
        s.set(3, 14, QStringLiteral("ИНН получателя"));
    }
    // blockStart is the first row of the article being written; it becomes the start of the
    // outline group once the article's total is reached.
    int row = 5, blockStart = 5;
    for (const ListRow& x : list.rows) {
        setText(row, 1, x.nbal);
        setText(row, 2, r ? x.tpopl : x.deve);
        // With luma a payment's osn is project, accent mark, code, caret, recipient; only the
        // recipient after the caret goes into this column. Without a caret the whole text is used.
        const qsizetype caret = x.osn.indexOf(u'^');
        setText(row, 3, r || caret < 0 ? x.osn : x.osn.mid(caret + 1));
        // With luma a receipt's purpose begins with the project code and an accent mark, which are
        // left out here.
        const qsizetype accent = x.nazn.indexOf(u'`');
        setText(row, 4, r && accent >= 0 ? x.nazn.mid(accent + 1) : x.nazn);
        // Separator rows carry no amount, and a document without a rate leaves the cell blank
        // instead of showing zero. The number format is set for positive amounts only.
        if (x.tp != u"6" && x.sum0) {
            s.set(row, 5, *x.sum0);
            if (*x.sum0 > 0)
                s.format(sheet::Range(row, 5), [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
        }
        setText(row, 6, x.r3);
        setText(row, 7, x.n);
        setText(row, 8, x.d2);
        if (r) {
            setText(row, 9, x.nmpol);
            setText(row, 10, text::formatDate(x.dp));
        } else {
            setText(row, 9, text::formatDate(x.d3));
            setText(row, 10, x.nmpol);
            setText(row, 11, x.tpopl);
        }
        if (c.accountAndProject) {
            // The project prefix sits in nazn for receipts, where collectTable puts it, and in osn
            // for payments, where buildPeriodList puts it. If there is no accent mark, the whole
            // text is taken as the project code.
            const QString source = r ? x.nazn : x.osn;
            const qsizetype mark = source.indexOf(u'`');
            const QString project = mark < 0 ? source : source.left(mark);
            // Restricted to document rows, since the osn of a total row holds a name and not a
            // project. A code absent from the map yields an empty name after the slash.
            if (x.tp == u"3")
                setText(row, 13, project + QStringLiteral(" / ") + c.projects.value(project.trimmed()));
            // Skips the accent mark and the line break after it, then takes the text up to "/ ": a
            // purpose of P1, mark, line break, "40702/ аванс" gives 40702.
            if (r && mark >= 0) {
                const QString rest = source.mid(mark + 2);
                const qsizetype slash = rest.indexOf(QStringLiteral("/ "));
                setText(row, 12, slash < 0 ? rest : rest.left(slash));
            } else if (!r && mark >= 0) {
                const qsizetype end = source.indexOf(u'^', mark);
                setText(row, 12, source.mid(mark + 1, end < 0 ? -1 : end - mark - 1).trimmed());
            }
            if (!r && x.tp == u"3")
                s.set(row, 14, x.inn + u' ');
        }
        // An article total closes the block: it is made bold, annotated, and the rows above it are
        // grouped.
        if (x.tp == u"5") {
            s.format(sheet::Range(row, 1, row, 11), [](sheet::Style& st) { st.bold = true; });
            // The suffix " 5 9999" is 7 characters long. A ground of "1:0512 5 9999" leaves
            // "1:0512" and the comment "1 квартал 0512". This relies on a one-character quarter
            // before the colon, and on buildPeriodList keeping that suffix.
            const QString key = x.ground.left(x.ground.size() - 7); // the block's article key, before " 5 9999"
            s.setComment(row, 1, (key.left(1) + QStringLiteral(" квартал ") + key.mid(2)).left(50));
            // Guards against an empty range when no row stands between the block start and the
            // total.
            if (row - 1 >= blockStart)
                s.groupRows(blockStart, row - 1);
            blockStart = row + 2; // after the separator
        }
        ++row;
    }
    s.set(1, 1, QStringLiteral("Казначейство"));
    s.set(2, 1, text::formatDateTime(c.now, u"hh:nn:ss dd/mm/yyyy"));
    QString title = r ? QStringLiteral("Отчет по поступлениям за период ") + optionsPeriod(o)
                      : QStringLiteral("Отчет по платежам, оплаченным за период ") + optionsPeriod(o);
    // "ВСЕ" means no restriction, the same reading as in collectTable, so the title names a
    // priority only when it really filtered the rows.
    if (!r && o.dorn && o.priority != u"ВСЕ")
        title += QStringLiteral(" . Приоритет ") + o.priority;
    s.set(2, 2, title + u'\n' + c.filters);
    // Without wrapping, the filters after the line break would not show as a second line.
    s.format(sheet::Range(2, 2), [](sheet::Style& st) { st.wrap = true; });
    // Here row is the first free row, so two blank rows precede the signature: a list ending in
    // row 24 is signed in row 27.
    s.set(row + 2, 1,
          QStringLiteral("Казначейство. Исполнитель ") + c.userFio.left(40) + QStringLiteral(" ___________________ "));
    s.format(sheet::Range(row + 2, 1), [](sheet::Style& st) { st.bold = true; });
}

} // namespace requests
