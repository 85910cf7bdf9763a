// The journal of payment orders and the department lists.
#include "requests/journal_lists.h"

#include "platform/dbf/table.h"
#include "platform/report/layout.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/document_exports.h"
#include "requests/report_values.h"
#include "tables/archive_names.h"

#include <map>

namespace requests {

namespace {

QString period(const QDate& from, const QDate& to)
{
    return text::formatDate(from) + QStringLiteral(" - ") + text::formatDate(to);
}

// Only the CR LF pair is removed, and no blank replaces it, so "A\r\nB" becomes "AB". A CR or LF
// standing alone stays.
QString withoutLineBreaks(QString s)
{
    return s.remove(QStringLiteral("\r\n"));
}

// Appends to zdoc every record of the table that `take` accepts, field by field by name.
void appendWhere(dbf::Table& zdoc, const QString& dbPath, const QString& table,
                 const std::function<std::function<bool(const dbf::RecordView&)>(const dbf::Layout&)>& take)
{
    // A table that does not exist adds nothing and is no error.
    if (!dbf::Table::exists(dbPath, table))
        return;
    dbf::Table source = dbf::Table::open(dbPath, table);
    // `take` is called once with the table's layout and returns the test for single records, so
    // field positions are looked up once per table and not for each record.
    source.setFilter(take(source.layout()));
    for (source.first(); !source.eof(); source.next()) {
        zdoc.append();
        zdoc.copyRecordByName(source);
        zdoc.post();
    }
}

// Both ends count as inside. A missing field, given as -1, and a blank or unreadable date are both
// outside any period.
bool dateIn(const dbf::RecordView& r, int field, const QDate& from, const QDate& to)
{
    if (field < 0)
        return false;
    const QDate d = r.date(field).value_or(QDate());
    return d.isValid() && d >= from && d <= to;
}

// One format for all sums in this file, so the amounts stored in zdoc for printing look the same
// as those in the text files.
QString journalMoney(double v)
{
    return text::formatNumber(v, u"#,#.00");
}

// Each base name that archiveList hands to the callback goes through ensureArchiveTable.
// collectDepartments opens the listed tables without checking that they exist, so it depends on
// this step.
QStringList archives(tables::ArchiveKind kind, const QString& dbPath, const QDate& from, const QDate& to)
{
    return tables::archiveListNames(tables::archiveList(kind, from, to, [&](const QString& base) {
        tables::ensureArchiveTable(dbPath, tables::archiveTemplate(kind), base);
    }));
}

} // namespace

// Works in two passes: matching records are gathered from the archives and the three current
// tables, then each one is dropped or prepared for output. The second pass covers all of zdoc and
// not just the records added here, so zdoc should be empty on entry. R2 does not stand a second
// preparation: once the text up to the colon is gone, another run would normally find no colon and
// empty it.
void collectJournal(const QString& dbPath, dbf::Table& zdoc, const QDate& from, const QDate& to)
{
    // Builds the test in stages: the choice of KVIT values first, then the layout of a table, then
    // each record. The inner functions capture by value because they are used after the call that
    // made them has returned.
    const auto orders = [&](bool preparedToo) {
        return [=](const dbf::Layout& l) -> std::function<bool(const dbf::RecordView&)> {
            const int z = l.indexOf(u"Z"), kvit = l.indexOf(u"KVIT"), d4 = l.indexOf(u"D4");
            return [=](const dbf::RecordView& r) {
                // A table without Z or KVIT gives no records. A missing D4 has the same effect
                // through dateIn.
                if (z < 0 || kvit < 0 || r.string(z).trimmed() != u"1")
                    return false;
                const QString k = r.string(kvit).trimmed();
                // KVIT "S" is accepted from all the tables, "O" only where preparedToo is set,
                // which leaves it out for docz alone.
                return (k == u"S" || (preparedToo && k == u"O")) && dateIn(r, d4, from, to);
            };
        };
    };
    // The archives start two months before the period, but D4 must still lie inside it, so the
    // earlier tables only widen the search.
    for (const QString& table : archives(tables::ArchiveKind::Payments, dbPath, text::addMonths(from, -2), to))
        appendWhere(zdoc, dbPath, table, orders(true));
    appendWhere(zdoc, dbPath, QStringLiteral("doc"), orders(true));
    appendWhere(zdoc, dbPath, QStringLiteral("docz"), orders(false));
    appendWhere(zdoc, dbPath, QStringLiteral("docdel"), orders(true));

    // The loop header does not advance because removal and editing move on differently. After
    // remove() the code goes straight to the next test, relying on the cursor being on the
    // following record, so a call to next() there would skip one.
    for (zdoc.first(); !zdoc.eof();) {
        const QString np = zdoc.field("NP").asString().trimmed();
        // A journal row needs an order number and a payer account with this prefix. Everything
        // else collected above is taken out again.
        if (np.isEmpty() || !zdoc.field("ACCPL").asString().trimmed().startsWith(u"40702810")) {
            zdoc.remove();
            continue;
        }
        zdoc.edit();
        // SUMPR holds the sum as ready text for journalLayout. SUM keeps the number, which
        // journalText formats for itself.
        zdoc.field("SUMPR").set(journalMoney(zdoc.field("SUM").asDouble()));
        const QString r2 = zdoc.field("R2").asString();
        // Keeps at most 20 characters after the first colon, so "AB:17" leaves "17". Without a
        // colon the field is emptied, and the register column of the journal stays blank.
        const qsizetype colon = r2.indexOf(u':');
        zdoc.field("R2").set(colon < 0 ? QString() : r2.mid(colon + 1).left(20));
        zdoc.field("OSN").set(withoutLineBreaks(zdoc.field("OSN").asString()));
        zdoc.field("GROUND").set(withoutLineBreaks(zdoc.field("GROUND").asString()));
        zdoc.post();
        zdoc.next();
    }
}

// Expects rows that collectJournal has prepared, because R2 and the texts are written as they
// stand. The thirteen values follow the order of the captions, and a query with no rows gives the
// caption line alone.
QByteArray journalText(sql::Query& q)
{
    QStringList lines{QStringLiteral("Номер з.\tНомер п.п.\tСумма\tВал\tНазначение платежа\tСчет \tБанк\tПолучатель\t"
                                     "Исполнитель\tДата заявки\tДата п.п.\tДата списания\tНомер реестра")};
    const auto s = [&](const char* f) { return q.field(QString::fromLatin1(f)).asString().trimmed(); };
    for (q.first(); !q.eof(); q.next())
        lines << QStringList{s("N"),     s("NP"),     journalMoney(q.field(QStringLiteral("SUM")).asDouble()),
                             s("VAL"),   s("GROUND"), s("ACCPL"),
                             s("BNKPL"), s("NMPOL"),  s("R1"),
                             s("D1"),    s("D4"),     s("D3"),
                             s("R2")}
                     .join(u'\t');
    return textFileBytes(lines);
}

QString journalQuestion(const QDate& from, const QDate& to)
{
    return QStringLiteral("ФОРМИРУЕМ журнал регистрации п.п. ?  Выбор документов за период ") + period(from, to) +
           QStringLiteral(" .ВЫ УВЕРЕНЫ?");
}

namespace {

// A landscape table layout: captions over boxed columns, one field (or two, one under the other) per column.
struct JournalColumn {
    // `top` and `second` are field names. An empty `second` lets `top` use the full row height,
    // and the widths are in the units of the report's rectangles.
    double width;
    QString caption, top, second;
};

// Shared by the journal and the department list, which differ only in titles, columns, row height
// and what departmentLayout adds at the end. No query is touched here: cells hold field names or
// functions that are resolved when the report is made.
report::Layout tableLayout(const QString& name, const QStringList& titleLines, const std::vector<JournalColumn>& columns,
                           const QDateTime& now, double detailHeight)
{
    using report::Text;
    report::Layout l;
    l.name = name;
    l.orientation = QPageLayout::Landscape;
    const report::Font small{.family = report::serifFamily, .pointSize = 7};
    // Holds one more entry than there are columns: x[i] is the left edge of column i and the last
    // entry is the table width. Widths 16, 12 and 22 give 0, 16, 28 and 50.
    std::vector<double> x{0};
    for (const JournalColumn& c : columns)
        x.push_back(x.back() + c.width);
    // The page number is known only while pages are being made, so this text is a function and not
    // a literal. It keeps its own copy of `now`, as it runs after this call has returned, and all
    // pages show the same time.
    l.pageHeader = {
        .height = 6,
        .items = {Text{.rect = {0, 0, 60, 5}, .value = report::literal(QStringLiteral("Казначейство")), .font = small},
                  Text{.rect = {x.back() - 70, 0, 70, 5},
                       .value =
                           [now](const report::Context& c) {
                               return text::formatDateTime(now, u"dd.mm.yyyy hh:nn") + QStringLiteral("   Стр. ") +
                                      QString::number(c.page);
                           },
                       .font = small,
                       .align = Qt::AlignRight | Qt::AlignVCenter}}};
    // Each title line takes 6 units, with 1 spare above and below: two lines start at 1 and 7, end
    // at 13 and need a height of 14. Only the first is bold and larger.
    l.title.height = 6.0 * titleLines.size() + 2;
    for (qsizetype i = 0; i < titleLines.size(); ++i)
        l.title.items.push_back(Text{.rect = {0, 1 + 6.0 * i, x.back(), 6},
                                     .value = report::literal(titleLines[i]),
                                     .font = {.pointSize = i == 0 ? 11.0 : 9.0, .bold = i == 0},
                                     .align = Qt::AlignHCenter | Qt::AlignVCenter});
    l.columnHeader.height = 8;
    l.detail.height = detailHeight;
    const double half = detailHeight / 2;
    for (size_t i = 0; i < columns.size(); ++i) {
        const JournalColumn& c = columns[i];
        l.columnHeader.items.push_back(report::Box{.rect = {x[i], 0, c.width, 8}});
        // Text is inset by half a unit on each side of its box, hence the width less 1, so that it
        // does not touch the border.
        l.columnHeader.items.push_back(Text{.rect = {x[i] + 0.5, 0, c.width - 1, 8},
                                            .value = report::literal(c.caption),
                                            .font = small,
                                            .align = Qt::AlignCenter});
        l.detail.items.push_back(report::Box{.rect = {x[i], 0, c.width, detailHeight}});
        // With two fields the row is split evenly: a height of 12 gives 6 to the upper and 6 to
        // the lower. A single field gets all 12 and more room to wrap.
        const double h = c.second.isEmpty() ? detailHeight : half;
        if (!c.top.isEmpty())
            l.detail.items.push_back(Text{.rect = {x[i] + 0.5, 0, c.width - 1, h},
                                          .value = report::fieldText(c.top,
                                                                     [](const QVariant& v) {
                                                                         // Dates get the program's own date format, because
                                                                         // toString() on a date variant would give the ISO
                                                                         // form. Other values print as their plain text.
                                                                         return v.typeId() == QMetaType::QDate
                                                                                    ? text::formatDate(v.toDate())
                                                                                    : v.toString();
                                                                     }),
                                          .font = small,
                                          .fit = report::Fit::Wrap});
        if (!c.second.isEmpty())
            l.detail.items.push_back(Text{.rect = {x[i] + 0.5, half, c.width - 1, half},
                                          .value = report::fieldText(c.second,
                                                                     [](const QVariant& v) {
                                                                         return v.typeId() == QMetaType::QDate
                                                                                    ? text::formatDate(v.toDate())
                                                                                    : v.toString();
                                                                     }),
                                          .font = small,
                                          .fit = report::Fit::Wrap});
    }
    return l;
}

} // namespace

// SUMPR and R2 are printed as collectJournal left them, so that function must have run first. The
// column widths add up to 283, which also sets the title width and the right edge of the page
// stamp, so widening one column widens the whole table unless another gives way.
report::Layout journalLayout(const QDate& from, const QDate& to, const QDateTime& now)
{
    return tableLayout(
        QStringLiteral("Журнал регистрации платежных поручений"),
        {QStringLiteral("Журнал регистрации платежных поручений"), QStringLiteral(" за период ") + period(from, to)},
        {{16, QStringLiteral("N заявки"), QStringLiteral("N"), {}},
         {12, QStringLiteral("N п.п."), QStringLiteral("NP"), {}},
         {22, QStringLiteral("Сумма"), QStringLiteral("SUMPR"), {}},
         {8, QStringLiteral("Вал"), QStringLiteral("VAL"), {}},
         {55, QStringLiteral("Назначение платежа"), QStringLiteral("GROUND"), {}},
         {32, QStringLiteral("Счет"), QStringLiteral("ACCPL"), {}},
         {30, QStringLiteral("Банк"), QStringLiteral("BNKPL"), {}},
         {40, QStringLiteral("Получатель"), QStringLiteral("NMPOL"), {}},
         {18, QStringLiteral("Исполнитель"), QStringLiteral("R1"), {}},
         {14, QStringLiteral("Заявка"), QStringLiteral("D1"), {}},
         {14, QStringLiteral("Дата п.п."), QStringLiteral("D4"), {}},
         {14, QStringLiteral("Списание"), QStringLiteral("D3"), {}},
         {8, QStringLiteral("N р"), QStringLiteral("R2"), {}}},
        now, 10);
}

// Brings receipts or payments into one set of zdoc fields, so the same query, text and layout
// serve both. Ordinary rows get Z "1" and the totals added at the end get "2". The totals are
// summed over the whole of zdoc, so rows left from an earlier run would be counted too.
void collectDepartments(const QString& dbPath, dbf::Table& zdoc, const QDate& from, const QDate& to, bool receipts,
                        bool dorn, bool withoutTotals)
{
    const tables::ArchiveKind kind = receipts ? tables::ArchiveKind::Receipts : tables::ArchiveKind::Payments;
    for (const QString& table : archives(kind, dbPath, from, to)) {
        dbf::Table source = dbf::Table::open(dbPath, table);
        // Receipts are chosen by D1 and payments by D3.
        const int date = source.fieldIndex(receipts ? u"D1" : u"D3");
        source.setFilter([=](const dbf::RecordView& r) { return dateIn(r, date, from, to); });
        for (source.first(); !source.eof(); source.next()) {
            zdoc.append();
            if (receipts) {
                // Here `to` and `from` are field names, target first, and hide the period dates of
                // the same names.
                const auto copy = [&](const char* to, const char* from) {
                    zdoc.field(to).set(source.field(from).value());
                };
                // Receipts have no fields under the names the list prints, so they are mapped one
                // by one. D1 fills both D3 and D1, and SUMZ fills both sums. The payer's name, tax
                // number and account go into the recipient fields, which is why departmentLayout
                // only changes the caption to show the sender.
                copy("D3", "D1");
                copy("D1", "D1");
                copy("D4", "D2");
                copy("NP", "NP");
                copy("SUM", "SUMZ");
                copy("SUMZ", "SUMZ");
                copy("VAL", "VALZ");
                copy("KURSO", "KURS");
                copy("OSN", "GROUND");
                copy("INNPOL", "INNPL");
                copy("NMPOL", "NMPL");
                copy("ACCPOL", "ACCPL");
                copy("NBAL", "NBAL");
                copy("NMBAL", "NMBAL");
                copy("TBUD", "TO");
                copy("R1", "R1");
                copy("FIOZ", "FIOZ");
                copy("VAYN", "VAYN");
                copy("DEP", "DEP");
                // KV is text in the receipts and is stored as a number here. Text that is not a
                // number leaves the field unset.
                const std::optional<double> kv = text::parseNumber(source.field("KV").asString());
                if (kv)
                    zdoc.field("KV").set(*kv);
            } else {
                zdoc.copyRecordByName(source);
            }
            // Read back from zdoc after either branch, so the steps below need not know which kind
            // of table the record came from.
            const double sum = zdoc.field("SUM").asDouble();
            zdoc.field("SUMPP").set(journalMoney(sum) + QStringLiteral("  "));
            if (!receipts && !dorn) {
                const char16_t* const types[] = {u"ДОФИН ", u"ТЕКУЩ ", u"ЗАДОЛЖ "};
                // A blank TBUD becomes -1 so that it is not taken for type 0. Values 0, 1 and 2
                // pick a prefix, so 1 puts "ТЕКУЩ " before the article name, and other values
                // leave the name alone.
                const qint64 t = zdoc.field("TBUD").isBlank() ? -1 : zdoc.field("TBUD").asInt();
                if (t >= 0 && t <= 2)
                    zdoc.field("NMBAL").set(QString::fromUtf16(types[t]) + zdoc.field("NMBAL").asString());
            }
            zdoc.field("OSN").set(withoutLineBreaks(zdoc.field("OSN").asString()));
            // Replaces whatever Z the source record had, since from here on the field only
            // separates rows from totals.
            zdoc.field("Z").set(QStringLiteral("1"));
            // SUMZ is overwritten with the paid or received sum, because the totals below add up
            // SUMZ.
            zdoc.field("SUMZ").set(sum);
            zdoc.post();
        }
    }
    if (withoutTotals)
        return;
    // The currency is part of the key, so amounts in different currencies are never added
    // together. Totals are gathered in full before the first is appended, otherwise the walk over
    // zdoc would reach total rows and count them again.
    std::map<std::tuple<QString, QString, QString>, double> totals;
    for (zdoc.first(); !zdoc.eof(); zdoc.next())
        totals[{zdoc.field("FIOZ").asString(), zdoc.field("NBAL").asString(), zdoc.field("VAL").asString()}] +=
            zdoc.field("SUMZ").asDouble();
    for (const auto& [key, sum] : totals) {
        const auto& [fioz, nbal, val] = key;
        zdoc.append();
        zdoc.field("SUM").set(round2(sum));
        zdoc.field("SUMPP").set(journalMoney(sum));
        zdoc.field("VAL").set(val);
        zdoc.field("FIOZ").set(fioz);
        zdoc.field("NBAL").set(nbal);
        zdoc.field("NMBAL").set(QStringLiteral("Итого по ") + nbal);
        // "2" sorts a total after the rows of its article in departmentRowsQuery and lets
        // departmentSums leave it out.
        zdoc.field("Z").set(QStringLiteral("2"));
        zdoc.post();
    }
}

QString departmentQuestion(const QDate& from, const QDate& to)
{
    return QStringLiteral("ФОРМИРУЕМ справку операций ДЕПАРТАМЕНТА ?  Выбор документов за период ") + period(from, to) +
           QStringLiteral(" .ВЫ УВЕРЕНЫ?");
}

// Reads the same rows as the printed list but skips the totals. With rows of 100 and 50 and their
// total of 150, the result is 150, where counting all three would give 300.
DepartmentSums departmentSums(const QString& localFolder, const QString& department)
{
    DepartmentSums d;
    d.name = department;
    sql::Query q(localFolder, departmentRowsQuery(), sql::Params().set(QStringLiteral("dep"), department));
    QHash<QString, double> sums;
    for (q.first(); !q.eof(); q.next())
        if (q.field("Z").asString().trimmed() != u"2")
            sums[q.field("VAL").asString().trimmed()] += q.field("SUM").asDouble();
    // A currency with no rows yields 0 and is still shown as a formatted zero. Currencies other
    // than these three are summed but not returned.
    d.rur = journalMoney(sums.value(QStringLiteral("RUR"))).left(50);
    d.usd = journalMoney(sums.value(QStringLiteral("USD"))).left(50);
    d.eur = journalMoney(sums.value(QStringLiteral("EUR"))).left(50);
    return d;
}

// Sorting by article, then Z, puts each article's totals straight after its rows, ahead of the
// next article. Whoever runs the query must bind :dep, and only rows with that department in FIOZ
// are returned.
QString departmentRowsQuery()
{
    return QStringLiteral("select * from zdoc where fioz = :dep order by nbal, z, val, r1");
}

QString departmentTitle(bool receipts)
{
    return receipts ? QStringLiteral("Перечень поступивших платежей за период ")
                    : QStringLiteral("Перечень заявок на осуществление платежа , оплаченных за период ");
}

// Eight cells per row, several of them joined from more than one field with blanks: the recipient
// cell holds tax number, account, name and bank. Total rows returned by the query are written like
// the others, with their unset fields left empty.
QByteArray departText(sql::Query& q, const DepartmentSums& d, const QDate& from, const QDate& to,
                      const QString& userFio)
{
    QStringList lines{QStringLiteral(" В ") + d.name,
                      QStringLiteral("Перечень заявок на осуществление платежа , оплаченных за период ") +
                          period(from, to),
                      QStringLiteral("Заявка\tСтатья бюджета\tНомер и дата п.п.\tСумма\tВал\tПолучатель\t"
                                     "Назначение платежа\tИсполнитель п.п.")};
    const auto s = [&](const char* f) { return q.field(QString::fromLatin1(f)).asString().trimmed(); };
    for (q.first(); !q.eof(); q.next())
        lines << (s("N") + u' ' + s("D1") + u'\t' + s("NMBAL") + u'\t' + s("NP") + u' ' + s("D4") + u'\t' +
                  journalMoney(q.field(QStringLiteral("SUM")).asDouble()) + u'\t' + s("VAL") + u'\t' + s("INNPOL") + u' ' +
                  s("ACCPOL") + u' ' + s("NMPOL") + u' ' + s("BNKPOL") + u'\t' + s("OSN") + u'\t' + s("R1"));
    lines << QStringLiteral("Казначейство. Исполнитель ") + userFio.left(40);
    return textFileBytes(lines);
}

// Receipts and payments use the same fields and differ only in captions, thanks to the mapping in
// collectDepartments. The sums at the end come from `d`, so it should be computed for the same
// department and the same zdoc that is printed.
report::Layout departmentLayout(const DepartmentSums& d, const QDate& from, const QDate& to, bool receipts,
                                const QString& userFio, const QDateTime& now)
{
    report::Layout l =
        tableLayout(QStringLiteral("Справка операций департамента"),
                    {QStringLiteral(" В ") + d.name, departmentTitle(receipts) + period(from, to)},
                    {{24, receipts ? QStringLiteral("Дата пост.") : QStringLiteral("Заявка"), QStringLiteral("N"),
                      QStringLiteral("D1")},
                     {45, QStringLiteral("Статья бюджета"), QStringLiteral("NMBAL"), {}},
                     {20, QStringLiteral("N,дата п.п"), QStringLiteral("NP"), QStringLiteral("D3")},
                     {26, QStringLiteral("Сумма "), QStringLiteral("SUMPP"), {}},
                     {9, QStringLiteral("Вал"), QStringLiteral("VAL"), {}},
                     {62, receipts ? QStringLiteral("Отправитель") : QStringLiteral("Получатель"),
                      QStringLiteral("NMPOL"), QStringLiteral("INNPOL")},
                     {68, QStringLiteral("Назначение платежа"), QStringLiteral("OSN"), {}},
                     {20, receipts ? QString() : QStringLiteral("Исполнитель"), QStringLiteral("R1"), {}}},
                    now, 12);
    using report::Text;
    const QStringList summary{QStringLiteral("Итого RUR ") + d.rur, QStringLiteral("Итого USD ") + d.usd,
                              QStringLiteral("Итого EUR ") + d.eur,
                              QStringLiteral("Казначейство. Исполнитель ") + userFio +
                                  QStringLiteral(" ___________________ ")};
    // The four lines take 6 units each, plus 4 of margin, which makes 28.
    l.summary.height = 6.0 * summary.size() + 4;
    for (qsizetype i = 0; i < summary.size(); ++i)
        l.summary.items.push_back(
            Text{.rect = {0, 2 + 6.0 * i, 200, 6}, .value = report::literal(summary[i]), .font = {.pointSize = 9}});
    return l;
}

// The department is trimmed first, so that padding from the table does not end up before the
// extension, then cleaned because it may hold characters such as a slash. The letter after the
// date keeps the receipts and payments files of one day apart.
QString departmentSheetName(const QDate& to, bool receipts, const QString& department)
{
    return text::formatDate(to, u"ddmmyy") + (receipts ? u'P' : u'R') + safeNamePart(department.trimmed()) +
           QStringLiteral(".xlsx");
}

} // namespace requests
