// The article statement: group rows, sums, summary, spravka.txt and the form
// Tqspr.
#include "budget/article_statement.h"

#include "budget/execution.h"
#include "platform/dbf/table.h"
#include "platform/report/layout.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <algorithm>

namespace budget {

namespace {

// The row's sorting key. A row without PO gives an empty string, which sorts before the other keys
// and which statementSums passes over as too short.
QString po(const StatementRow& r)
{
    const auto it = r.find(QStringLiteral("PO"));
    return it == r.end() ? QString() : it->second.toString();
}

// A field missing from the row counts as 0, so blank amounts add nothing to the sums and a blank
// ZZ means the document is not an offset.
double number(const StatementRow& r, const char* field)
{
    const auto it = r.find(QString::fromLatin1(field));
    return it == r.end() ? 0.0 : it->second.toDouble();
}

// A group row holds its key and, at most, a caption in NMPOL, the payee's field, so the caption
// comes out in the payee column of both the text and the form. With an empty caption NMPOL is left
// out and the row prints as a blank spacer.
StatementRow groupRow(const QString& key, const QString& caption = {})
{
    StatementRow r{{QStringLiteral("PO"), key}};
    if (!caption.isEmpty())
        r[QStringLiteral("NMPOL")] = caption;
    return r;
}

} // namespace

std::vector<StatementRow> readStatementDocuments(const QString& folder)
{
    std::vector<StatementRow> rows;
    dbf::Table t = dbf::Table::open(folder, kExecutionDocuments);
    const int fields = t.fieldCount();
    for (t.first(); !t.eof(); t.next()) {
        StatementRow r;
        for (int f = 0; f < fields; ++f) {
            const QVariant v = t.field(f).value();
            // Blank fields are left out of the row, so everything below treats an absent name as a
            // blank value. Names are put in upper case because later lookups use upper-case names
            // and the row's keys are compared exactly.
            if (v.isValid())
                r[t.field(f).name().toUpper()] = v;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// Adds headings whose keys are two-character prefixes of the document keys, then sorts them into
// place. A single document "011" gives three rows under "00" and two under "01", followed by the
// document itself. The "paid" heading appears there too, since the "00" rows just added satisfy
// the next check. The order of the steps therefore decides which headings come out.
std::vector<StatementRow> withGroupRows(std::vector<StatementRow> documents, bool receipts)
{
    std::vector<QString> keys;
    for (const StatementRow& d : documents)
        keys.push_back(po(d));
    // Each step looks at the keys present, the group rows added before it
    // included.
    const auto any = [&keys](const char* prefix) {
        return std::any_of(keys.begin(), keys.end(),
                           [prefix](const QString& k) { return k.startsWith(QLatin1String(prefix)); });
    };
    std::vector<StatementRow> groups;
    const auto add = [&](const char* key, const char* caption) {
        groups.push_back(groupRow(QString::fromLatin1(key), QString::fromUtf8(caption)));
        // Recording the new key is what lets the following checks see this group row.
        keys.push_back(QString::fromLatin1(key));
    };
    if (any("0")) {
        add("00", "");
        add("00", "ДОФИНАНСИРОВАНИЕ");
    }
    if (any("00"))
        add("00", "ФАКТИЧЕСКАЯ оплата -дофинансирование");
    if (any("01")) {
        add("01", "");
        add("01", "ПОДГОТОВЛЕНО -дофинансирование");
    }
    // Receipts keep the blank spacer row but get neither the "current" caption nor the "paid" one
    // below; the "prepared" heading does not depend on the flag.
    if (any("1")) {
        add("10", "");
        if (!receipts)
            add("10", "ТЕКУЩИЕ");
    }
    if (!receipts && any("10"))
        add("10", "ФАКТИЧЕСКАЯ оплата - текущие");
    if (any("11")) {
        add("11", "");
        add("11", "ПОДГОТОВЛЕНО - текущие");
    }
    if (any("2")) {
        add("20", "");
        add("20", "ЗАДОЛЖЕННОСТЬ");
    }
    if (any("20"))
        add("20", "ФАКТИЧЕСКАЯ оплата - задолженность");
    if (any("21")) {
        add("21", "");
        add("21", "ПОДГОТОВЛЕНО - задолженность");
    }
    // In index order: by key, equal keys in the order the rows were added
    // (documents first, group rows after).
    documents.insert(documents.end(), groups.begin(), groups.end());
    // A shorter string sorts before a longer one that begins with it, so heading "01" lands above
    // document "011" and below "001". The sort must be stable: the spacer, the section caption and
    // the "paid" caption share the key "00" and would otherwise change places.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const StatementRow& a, const StatementRow& b) { return po(a) < po(b); });
    return documents;
}

// Splits the documents by the first two characters of PO: the first picks the slot of the sums (0
// additional financing, 1 current, 2 debt), the second tells paid (0) from prepared (1). A
// document "110" with ZZ 1 and SZ 500 adds 500 to offsetsPrepared[1]. Group rows may be in the
// list, as their two-character keys are skipped.
StatementSums statementSums(const std::vector<StatementRow>& documents)
{
    StatementSums s;
    for (const StatementRow& d : documents) {
        const QString key = po(d);
        if (key.size() < 3)
            continue; // a group row
        const int kind = key[0].digitValue(), state = key[1].digitValue();
        // digitValue gives -1 for a character that is not a digit, so this check also keeps the
        // index within the three slots. Documents with other codes are left out of every sum.
        if (kind < 0 || kind > 2 || state < 0 || state > 1)
            continue;
        const bool offset = number(d, "ZZ") == 1;
        // Paid documents count by the payment's SP, prepared ones by the request's SZ.
        const double amount = state == 0 ? number(d, "SP") : number(d, "SZ");
        double* target = state == 0 ? (offset ? s.offsetsPaid : s.paid) : (offset ? s.offsetsPrepared : s.prepared);
        target[kind] += amount;
    }
    return s;
}

// The central statement is one line comparing the plan cp with the money sums of all three kinds,
// offsets left out. The other form has eight lines: money and then offsets, each block a total
// followed by its three kinds in the order of the sums' slots.
std::vector<SummaryLine> summaryLines(const StatementPlans& plans, const StatementSums& sums, bool central)
{
    const auto line = [](const QString& caption, double plan, double paid, double prepared) {
        // What is left goes below zero when the plan is exceeded: plan 100, paid 60 and prepared
        // 50 give 110 for both together and -10 left.
        return SummaryLine{caption, plan, paid + prepared, paid, prepared, plan - paid - prepared};
    };
    const auto total = [](const double(&v)[3]) { return v[0] + v[1] + v[2]; };
    if (central)
        return {line(QStringLiteral("Итого"), plans.cp, total(sums.paid), total(sums.prepared))};
    return {
        line(QStringLiteral("ДЕНЬГИ "), plans.dp + plans.cp + plans.zp, total(sums.paid), total(sums.prepared)),
        line(QStringLiteral("Дофинансир"), plans.dp, sums.paid[0], sums.prepared[0]),
        line(QStringLiteral("Текущий"), plans.cp, sums.paid[1], sums.prepared[1]),
        line(QStringLiteral("Задолжен"), plans.zp, sums.paid[2], sums.prepared[2]),
        line(QStringLiteral("ЗАЧЕТЫ"), plans.od + plans.ot + plans.oz, total(sums.offsetsPaid),
             total(sums.offsetsPrepared)),
        line(QStringLiteral("Дофинансир"), plans.od, sums.offsetsPaid[0], sums.offsetsPrepared[0]),
        line(QStringLiteral("Текущий"), plans.ot, sums.offsetsPaid[1], sums.offsetsPrepared[1]),
        line(QStringLiteral("Задолжен"), plans.oz, sums.offsetsPaid[2], sums.offsetsPrepared[2]),
    };
}

// Builds tab-separated lines ending in CR LF, encoded in the program's code page. The labels
// follow the order of the fields, so a column moved in one list must be moved in the other. A
// group row comes out as three tabs, its caption, then tabs to the end of the line.
QByteArray statementText(const std::vector<StatementRow>& rows)
{
    static const char* const labels[] = {
        "N з",       "Дата з",  "Дата приема",   "Получатель", "Сумма з",     "Вал з",  "Примечание", "Сумма з RUR",
        "Сумма опл", "Вал опл", "Сумма опл RUR", "Назначение", "Департамент", "N п.п.", "Дата п.п.",  "Дата опл"};
    static const char* const fields[] = {"N",   "DZ", "D1",     "NMPOL", "SUMZ", "VALZ", "SUMS", "SZ", "SUM",
                                         "VAL", "SP", "GROUND", "FIOZ",  "NP",   "D2",   "D5",   "ZZ"};
    QString header;
    for (const char* l : labels)
        header += QString::fromUtf8(l) + u'\t';
    QByteArray out = text::encode(header) + "\r\n";
    for (const StatementRow& r : rows) {
        QString line;
        for (const char* f : fields) {
            const auto it = r.find(QString::fromLatin1(f));
            if (it != r.end()) {
                const QVariant& v = it->second;
                // Dates and numbers are written in the program's own formats rather than by
                // QVariant's conversion; values of other types go out as their plain text.
                if (v.typeId() == QMetaType::QDate)
                    line += text::formatDate(v.toDate());
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                         v.typeId() == QMetaType::Int)
                    line += text::formatGeneral(v.toDouble());
                else
                    line += v.toString();
            }
            // The tab is written even when the row lacks the field, otherwise the later values
            // would slide into the wrong columns.
            line += u'\t';
        }
        out += text::encode(line) + "\r\n";
    }
    return out;
}

// The order here is the order of the values statementValues returns, so the two lists match
// position by position.
QStringList statementFields()
{
    return {"N",   "DZ",  "D1", "NMPOL",  "SUMZ", "VALZ", "SUMS", "SZ",
            "SUM", "VAL", "SP", "GROUND", "FIOZ", "NP",   "D2",   "D5"};
}

QVariantList statementValues(const StatementRow& row)
{
    QVariantList values;
    for (const QString& f : statementFields()) {
        const auto it = row.find(f);
        // A missing field still takes its place as an invalid QVariant, which keeps the list at
        // full length and lets the form's formats print it as blank.
        values << (it == row.end() ? QVariant() : it->second);
    }
    return values;
}

// Builds the form from the captions and the finished summary; the document rows are not needed
// here, because the detail cells name their fields and are filled when the report is laid out. The
// captions and summary figures are fixed as literals at this point.
report::Layout statementLayout(const StatementCaptions& captions, const std::vector<SummaryLine>& summary)
{
    using report::Text;
    report::Layout l;
    l.name = captions.title;
    l.orientation = QPageLayout::Landscape;
    l.margins = {8, 8, 8, 8};
    // The width of a landscape A4 sheet less the two side margins of 8, which leaves 281.
    const double width = 297 - 16, line = 3.8;
    const report::Font small{.family = report::sansFamily, .pointSize = 7};
    const report::Font normal{.family = report::sansFamily, .pointSize = 8.5};
    const auto lit = [](const QString& s) { return report::literal(s); };
    const auto money = [](double v) { return text::formatNumber(v, u"#,#.00"); };

    l.pageHeader = {
        .height = 5,
        .items = {
            Text{.rect = {0, 0, 100, 4.5}, .value = lit(QStringLiteral("Казначейство")), .font = normal},
            Text{.rect = {width - 30, 0, 30, 4.5},
                 .value = [](const report::Context& c) { return QStringLiteral("Стр. ") + QString::number(c.page); },
                 .font = normal,
                 .align = Qt::AlignRight | Qt::AlignVCenter}}};

    // Title: three caption lines, then the summary block.
    std::vector<report::Item> title{Text{.rect = {0, 0, width, 6},
                                         .value = lit(captions.title),
                                         .font = {.family = report::sansFamily, .pointSize = 11, .bold = true},
                                         .align = Qt::AlignHCenter | Qt::AlignVCenter},
                                    Text{.rect = {0, 6, width, 5}, .value = lit(captions.article), .font = normal},
                                    Text{.rect = {0, 11, width, 5}, .value = lit(captions.period), .font = normal}};
    const double top = 18;
    // Seven edges for six columns: each column runs from its own edge to the next, and the last
    // edge, 205, also closes the box.
    const double x[] = {0, 30, 65, 100, 135, 170, 205};
    const char* const heads[] = {"", "ПЛАН", "Оплачено+Подготовлено", "Оплачено", "Подготовлено", "Остаток"};
    for (int c = 0; c < 6; ++c)
        title.push_back(Text{.rect = {x[c], top, x[c + 1] - x[c], line},
                             .value = lit(QString::fromUtf8(heads[c])),
                             .font = small,
                             .align = Qt::AlignCenter});
    double y = top + line;
    for (const SummaryLine& s : summary) {
        // The same order as the headings after the first, empty one; a change in either must be
        // made in both.
        const double values[] = {s.plan, s.both, s.paid, s.prepared, s.left};
        title.push_back(Text{.rect = {x[0], y, x[1] - x[0], line}, .value = lit(s.caption), .font = small});
        for (int c = 0; c < 5; ++c)
            title.push_back(Text{.rect = {x[c + 1], y, x[c + 2] - x[c + 1] - 1, line},
                                 .value = lit(money(values[c])),
                                 .font = small,
                                 .align = Qt::AlignRight | Qt::AlignVCenter});
        y += line;
    }
    // Added after the loop because only then does y hold the bottom of the block. The eight-line
    // summary ends at 18 + 9 * 3.8 = 52.2 and makes the title 54.2 high; the single central line
    // ends at 25.6.
    title.push_back(report::Box{.rect = {0, top, x[6], y - top}});
    l.title = {.height = y + 2, .items = std::move(title)};

    // Columns: request, payee, request sum, currency, payment sum, currency,
    // purpose, department, order.
    const double cw[] = {20, 55, 28, 10, 28, 10, 80, 30, 20};
    double cx[10] = {0};
    // Running sums turn the widths into left edges: 0, 20, 75, 103 and so on up to 281.
    for (int i = 0; i < 9; ++i)
        cx[i + 1] = cx[i] + cw[i];
    // The flag changes only the column headings; the detail cells below are placed the same way
    // for receipts and for payments.
    const bool r = captions.receipts;
    const QString heads2[] = {r ? QStringLiteral("Дата") : QStringLiteral("Заявка"),
                              r ? QStringLiteral("Отправитель") : QStringLiteral("Получатель"),
                              r ? QString() : QStringLiteral("Сумма заявки"),
                              r ? QString() : QStringLiteral("Вал"),
                              QStringLiteral("Сумма оплаты"),
                              QStringLiteral("Вал"),
                              QStringLiteral("Назначение платежа"),
                              r ? QString() : QStringLiteral("Департамент"),
                              QStringLiteral("П.П.")};
    l.columnHeader.height = 6;
    for (int i = 0; i < 9; ++i) {
        // These three headings are empty for receipts, so neither a box nor a text is drawn for
        // them.
        if (r && (i == 2 || i == 3 || i == 7))
            continue;
        // The sender's header takes the width of the two hidden headers beside it.
        const double w = r && i == 1 ? cw[1] + cw[2] + cw[3] : cw[i];
        l.columnHeader.items.push_back(report::Box{.rect = {cx[i], 0, w, 6}});
        l.columnHeader.items.push_back(
            Text{.rect = {cx[i] + 0.5, 0, w - 1, 6}, .value = lit(heads2[i]), .font = small, .align = Qt::AlignCenter});
    }
    // An invalid value prints as an empty cell. Without this check a group row, which has no
    // amounts, would show formatted zeros.
    const report::Format amount = [](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), u"#,#.00") : QString();
    };
    const report::Format date = [](const QVariant& v) {
        return v.isValid() ? text::formatDate(v.toDate()) : QString();
    };
    // Room for the three text lines, numbered 0 to 2, that the cells below use, plus a small gap
    // before the next row.
    l.detail.height = 3 * line + 0.5;
    // Places one field in column c at text line lineNo, inset by 0.5 on both sides. Without a
    // format the field's text is printed as it is.
    const auto cell = [&](int c, int lineNo, const char* field, report::Format f = {},
                          Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop) {
        l.detail.items.push_back(Text{.rect = {cx[c] + 0.5, lineNo * line, cw[c] - 1, line},
                                      .value = report::fieldText(QString::fromLatin1(field), f),
                                      .font = small,
                                      .align = a});
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    cell(0, 0, "N");
    cell(0, 1, "DZ", date);
    cell(0, 2, "D1", date);
    // The payee takes the full height of the row and wraps, since names and group captions may not
    // fit on one line. The purpose and the department below are laid out the same way.
    l.detail.items.push_back(Text{.rect = {cx[1] + 0.5, 0, cw[1] - 1, 3 * line},
                                  .value = report::fieldText(QStringLiteral("NMPOL")),
                                  .font = small,
                                  .align = Qt::AlignLeft | Qt::AlignTop,
                                  .fit = report::Fit::Wrap});
    cell(2, 0, "SUMZ", amount, right);
    // SUMS is printed without the amount format, although it stands among the right-aligned sums;
    // the text file heads it as a note.
    cell(2, 1, "SUMS", {}, right);
    cell(2, 2, "SZ", amount, right);
    cell(3, 0, "VALZ");
    cell(4, 0, "SUM", amount, right);
    cell(4, 2, "SP", amount, right);
    cell(5, 0, "VAL");
    l.detail.items.push_back(Text{.rect = {cx[6] + 0.5, 0, cw[6] - 1, 3 * line},
                                  .value = report::fieldText(QStringLiteral("GROUND")),
                                  .font = small,
                                  .align = Qt::AlignLeft | Qt::AlignTop,
                                  .fit = report::Fit::Wrap});
    l.detail.items.push_back(Text{.rect = {cx[7] + 0.5, 0, cw[7] - 1, 3 * line},
                                  .value = report::fieldText(QStringLiteral("FIOZ")),
                                  .font = small,
                                  .align = Qt::AlignLeft | Qt::AlignTop,
                                  .fit = report::Fit::Wrap});
    cell(8, 0, "NP");
    cell(8, 1, "D2", date);
    cell(8, 2, "D5", date);

    l.pageFooter = {.height = 5,
                    .items = {Text{.rect = {0, 0, 120, 4.5}, .value = lit(captions.userFio), .font = normal},
                              Text{.rect = {width - 60, 0, 60, 4.5},
                                   .value = lit(text::formatDateTime(captions.printed, u"dd.mm.yyyy hh:nn:ss")),
                                   .font = normal,
                                   .align = Qt::AlignRight | Qt::AlignVCenter}}};
    return l;
}

} // namespace budget
