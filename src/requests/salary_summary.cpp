// The salary and social-tax summary: groups and recipients read by the queries of the summary, the matrix kept
// in memory (the work tables zplnm and zpl), the workbook written with its formulas' values.
#include "requests/salary_summary.h"

#include "platform/dbf/scan.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"

#include <cmath>
#include <map>

namespace requests {

namespace {

// A column of the summary (a row of zplnm).
struct GroupColumn {
    // be and dep come from groupUnit(), the other texts straight from docz. Together be, dep, tpb,
    // nmb and tbud identify the column when the cells are assigned.
    int be = 0;
    QString dep, tpb, nmb, tbud, kindName;
    int column = 0;   // spreadsheet column: running number + 5
};

// A row of the summary (a row of zpl).
struct Recipient {
    // key is compared with the key built from docz: the five payee fields for salary, the kbk for
    // social tax. It has to be unique, as requests whose key fits two rows are left out.
    QString title, key;
    double control = 0;
    std::map<int, double> cells;   // by index of the column
};

// Any other tbud gives an empty text, so row 5 of that column stays without a kind.
QString kindName(const QString& tbud)
{
    if (tbud == u"0")
        return QStringLiteral("дофинанс.");
    if (tbud == u"1")
        return QStringLiteral("текущий");
    if (tbud == u"2")
        return QStringLiteral("задолж.");
    return QString();
}

// Builds the recipient key from kl and from docz alike, so both calls must name the same fields in
// the same order. An empty field still leaves its separator, which keeps the positions apart.
QString joined(sql::Query& q, std::initializer_list<const char*> fields)
{
    QStringList parts;
    for (const char* f : fields)
        parts << q.field(f).asString();
    return parts.join(QStringLiteral(" / "));
}

QString salaryMoney(double v)
{
    return text::formatNumber(v, u"#,#.00");
}

void fill(sheet::Sheet& s, const sheet::Range& r, int bgr)
{
    s.format(r, [bgr](sheet::Style& st) { st.fill = sheet::Color::fromBgr(bgr); });
}

QString letter(int column)
{
    return sheet::columnName(column);
}

} // namespace

GroupUnit groupUnit(const QString& note)
{
    // "3 / 7 # Sales" gives unit 7 and department "Sales"; "3 / 0 # Sales" and "3 # Sales" both
    // give unit 3. Without " # " the department is empty and the whole note is taken as units.
    const QString units = note.section(QStringLiteral(" # "), 0, 0);
    GroupUnit g;
    g.department = note.contains(QStringLiteral(" # ")) ? note.section(QStringLiteral(" # "), 1) : QString();
    const QString first = units.section(QStringLiteral(" / "), 0, 0).trimmed();
    const QString second = units.contains(QStringLiteral(" / ")) ? units.section(QStringLiteral(" / "), 1).trimmed()
                                                                 : QString();
    // toInt() gives 0 for text that is no number; a column with unit 0 gets no block in the
    // business unit part of the summary.
    g.unit = (!second.isEmpty() && second != u"0" ? second : first).toInt();
    return g;
}

SalarySummary salarySummary(const QString& dbPath, const QString& kind, const QDate& today,
                            const std::function<void(const QStringList& leftOut)>& beforeWorkbook)
{
    SalarySummary out;
    const bool salary = kind == kSalaryKind;
    // Shared by the column query and the cell query: both must select the same requests, or the
    // cells would meet groups that have no column.
    const QString condition = salary ? QStringLiteral("(kprog='зарплата')and(kvit='А')")
                                     : QStringLiteral("(kprog='ЕСН')and(kvit='А')");

    // Columns.
    sql::Query qrst(dbPath, QStringLiteral("select kprog,kvit,sum(sumz),count(*) ,r3,r3,nbal,tbud,nmbal from docz where ") +
                                condition + QStringLiteral(" group by kprog,kvit,r3,r3,nbal,tbud,nmbal order by r3"));
    // Stops before beforeWorkbook is called and before a file is written; path stays empty.
    if (qrst.isEmpty()) {
        out.messages << kNoSpecialRequestsText;
        return out;
    }
    std::vector<GroupColumn> columns;
    double controlA = 0;
    for (qrst.first(); !qrst.eof(); qrst.next()) {
        const GroupUnit u = groupUnit(qrst.field("r3").asString());
        const QString tbud = qrst.field("tbud").asString();
        // size() is read before the new element is added, so the first group gets spreadsheet
        // column 5 and the next one 6. Columns 1 to 4 hold the title, the control sum, the
        // difference and the requested total.
        columns.push_back({u.unit, u.department, qrst.field("nbal").asString(), qrst.field("nmbal").asString(), tbud,
                           kindName(tbud), int(columns.size()) + 5});
        controlA += qrst.field(2).asDouble();
    }

    // Rows.
    std::vector<Recipient> recipients;
    {
        sql::Query qpl(dbPath, salary ? QStringLiteral("select comment,r3,innpol,accpol,nmpol,bicbpol,bnkpol from kl "
                                                       "where (n='1') order by comment")
                                      : QStringLiteral("select kbk,r1 from kbkf where (t1='ЕСН') order by kbk"));
        for (qpl.first(); !qpl.eof(); qpl.next()) {
            Recipient r;
            r.title = qpl.field(salary ? "comment" : "kbk").asString();
            r.key = salary ? joined(qpl, {"innpol", "accpol", "nmpol", "bicbpol", "bnkpol"}) : qpl.field("kbk").asString();
            // A stored control sum that yields no value counts as 0. The two texts passed along
            // say which sum of which recipient or code was being read.
            r.control = storedNumber(qpl.field(salary ? "r3" : "r1").asString(), QStringLiteral("Контрольная сумма"),
                                     (salary ? QStringLiteral("получателя ") : QStringLiteral("кода ")) + r.title)
                            .value_or(0);
            recipients.push_back(std::move(r));
        }
    }

    // Cells.
    double controlB = 0;
    sql::Query cells(dbPath, salary ? QStringLiteral("select innpol,accpol,nmpol,bicbpol,bnkpol,sum(sumz),r3,r3,nbal,"
                                                     "tbud ,nmbal, kprog,kvit from docz where ") + condition +
                                          QStringLiteral(" group by innpol,accpol,nmpol,bicbpol,bnkpol,r3,r3,nbal,tbud,"
                                                         "nmbal,kprog,kvit")
                                    : QStringLiteral("select osn,sum(sumz),r3,r3,nbal,tbud ,nmbal,kprog,kvit from docz "
                                                     "where ") + condition +
                                          QStringLiteral(" group by osn,r3,r3,nbal,tbud,nmbal,kprog,kvit"));
    // The position of sum(sumz) in the select above: after the five payee fields, or after osn.
    // Changing the select list means changing this too.
    const int sumColumn = salary ? 5 : 1;
    for (cells.first(); !cells.eof(); cells.next()) {
        const double sum = cells.field(sumColumn).asDouble();
        // Added before the request is matched, so amounts left out below still count in controlB
        // and show up as a difference in the final check.
        controlB += sum;
        // The social-tax key is at most 20 characters of osn from the fifth one on; unlike
        // socialTaxCode() it is not cut at a dot.
        const QString key = salary ? joined(cells, {"innpol", "accpol", "nmpol", "bicbpol", "bnkpol"})
                                   : cells.field("osn").asString().mid(4, 20).trimmed();
        // The pointers stay valid because recipients no longer grows from here on.
        std::vector<Recipient*> found;
        for (Recipient& r : recipients)
            if (r.key == key)
                found.push_back(&r);
        const QString note = cells.field("r3").asString(), nbal = cells.field("nbal").asString(),
                      tbud = cells.field("tbud").asString(), nmbal = cells.field("nmbal").asString();
        if (found.size() != 1) {
            out.messages << (salary ? QStringLiteral("В списке зарпл.получателей отсутствует получатель ") +
                                          joined(cells, {"innpol", "accpol", "nmpol", "bicbpol"}) + QStringLiteral(" /") +
                                          cells.field("bnkpol").asString() + QStringLiteral(" а заявки на з.п. есть ")
                                    : QStringLiteral("В списке КБК отсутствует код ") + cells.field("osn").asString() +
                                          QStringLiteral(" а заявки ЕСН есть ")) +
                                 QStringLiteral("\r\n ОТЧЕТ НЕДОСТОВЕРНЫЙ (эти заявки не вкл.).");
            continue;
        }
        const GroupUnit u = groupUnit(note);
        int column = -1;
        // The loop has no break, so among equal columns the last one takes the amount. Equal
        // columns arise when different notes parse alike, such as "3 # A" and "3 / 0 # A".
        for (size_t i = 0; i < columns.size(); ++i) {
            const GroupColumn& c = columns[i];
            if (c.be == u.unit && c.dep == u.department && c.tpb == nbal && c.nmb == nmbal && c.tbud == tbud)
                column = int(i);
        }
        if (column < 0) {
            out.messages << QStringLiteral("В таблице наименований полей не найдены ПАРАМЕТРЫ ИМЕНИ ПОЛЯ \r\n") + note +
                                QStringLiteral("\r\n") + note + QStringLiteral("\r\n") + nbal + QStringLiteral("\r\n") +
                                tbud + QStringLiteral("\r\n") + nmbal + QStringLiteral("\r\n");
            continue;
        }
        // Adds rather than sets: groups that differ only in the wording of r3 can fall on the same
        // recipient and column. A new map entry starts at 0.
        found.front()->cells[column] += sum;
    }
    // Needs a callable target: an empty std::function would throw here. The messages are cleared
    // afterwards so that the result holds only the check and the final message.
    beforeWorkbook(out.messages);
    out.messages.clear();

    // The workbook.
    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(dbPath, kSalaryTemplate));
    sheet::Sheet& s = book.sheet(1);
    s.set(2, 1, salary ? QStringLiteral("РЕЕСТР ЗП") : QStringLiteral("РЕЕСТР ЕСН"));
    const int last = int(recipients.size()) + 10;
    const int lastColumn = columns.empty() ? 4 : columns.back().column;
    double totalB = 0, totalC = 0, totalD = 0;
    std::vector<double> columnSums(columns.size(), 0);
    s.setColumnWidth(1, 18);
    for (size_t i = 0; i < recipients.size(); ++i) {
        const Recipient& r = recipients[i];
        const int row = int(i) + 11;
        s.set(row, 1, r.title);
        s.format(sheet::Range(row, 1), [](sheet::Style& st) { st.wrap = true; });
        s.setComment(row, 1, r.key);
        s.set(row, 2, r.control);
        double d = 0;
        // Amounts that round to zero or less are neither written nor counted. Adding the rounded
        // values keeps the totals equal to what the visible cells add up to.
        for (const auto& [column, value] : r.cells)
            if (round2(value) > 0) {
                s.set(row, columns[size_t(column)].column, round2(value));
                d += round2(value);
                columnSums[size_t(column)] += round2(value);
            }
        d = round2(d);
        // With a control sum of 1000 and cells of 300.25 and 200, d is 500.25 and c is 499.75. A
        // negative c means that more was requested than the control sum.
        const double c = round2(r.control - d);
        const QString at = QString::number(row);
        // Each formula is written together with its computed value, as D9 is read back in the
        // final check. In row 11 with three groups the text is =SUM(E11:G11).
        s.setFormula(row, 4, QStringLiteral("=SUM(") + letter(5) + at + u':' + letter(lastColumn) + at + u')', d);
        s.setFormula(row, 3, QStringLiteral("=b") + at + QStringLiteral("-d") + at, c);
        totalB += r.control;
        totalC += c;
        totalD += d;
        // A recipient with neither a control sum nor requests stays in the sheet with height 0, so
        // row numbers and sum ranges do not shift.
        if (r.control == 0 && d == 0)
            s.setRowHeight(row, 0);
        if (c != 0)
            fill(s, sheet::Range(row, 3), 255);
        // Marks columns 2 and 4 when one side is missing: a control sum without requests, or
        // requests without a control sum.
        if (r.control == 0 || d == 0) {
            fill(s, sheet::Range(row, 2), 32768);
            fill(s, sheet::Range(row, 4), 32768);
        }
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        const GroupColumn& g = columns[i];
        const int c = g.column;
        s.set(2, c, g.be);
        s.setColumnWidth(c, 15);
        s.set(3, c, g.dep);
        s.set(4, c, g.tpb + u' ' + g.nmb);
        s.setComment(4, c, g.nmb);
        s.set(5, c, g.kindName);
        s.format(sheet::Range(2, c, 5, c), [](sheet::Style& st) { st.wrap = true; });
        s.setFormula(9, c, QStringLiteral("=SUM(") + letter(c) + QStringLiteral("11:") + letter(c) + QString::number(last) + u')',
                     round2(columnSums[i]));
    }
    s.setFormula(9, 2, QStringLiteral("=SUM(B11:B%1)").arg(last), round2(totalB));
    s.setFormula(9, 3, QStringLiteral("=SUM(c11:c%1)").arg(last), round2(totalC));
    s.setFormula(9, 4, QStringLiteral("=SUM(d11:d%1)").arg(last), round2(totalD));

    // Business units: their columns under one name, their sum in row 7.
    std::map<int, QString> unitNames;
    {
        std::map<int, QStringList> bizp, dep;
        dbf::Scan units(dbPath, QStringLiteral("bizp"));
        units.forEach([&](const dbf::RecordView& r) { bizp[r.string(0).trimmed().toInt()] << r.string(1); });
        if (dbf::Table::exists(dbPath, QStringLiteral("dep"))) {
            dbf::Scan deps(dbPath, QStringLiteral("dep"));
            const int r2 = deps.layout().indexOf(u"R2"), name = deps.layout().indexOf(u"DEP");
            if (r2 >= 0 && name >= 0)
                deps.forEach([&](const dbf::RecordView& r) {
                    bool ok = false;
                    const int n = r.string(r2).trimmed().toInt(&ok);
                    if (ok)
                        dep[n] << r.string(name);
                });
        }
        // Units 1 to 99 are named by bizp, 100 to 200 by dep. A name is used only when exactly one
        // was read for the unit; otherwise the header keeps the number.
        for (int u = 1; u <= 200; ++u) {
            const QStringList& names = u <= 99 ? bizp[u] : dep[u];
            if (names.size() == 1)
                unitNames[u] = names.front();
        }
    }
    for (int u = 1; u <= 200; ++u) {
        std::vector<int> own;
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].be == u)
                own.push_back(int(i));
        if (own.empty())
            continue;
        const int first = columns[size_t(own.front())].column, lastOwn = columns[size_t(own.back())].column;
        double unitSum = 0;
        for (int i : own)
            unitSum += round2(columnSums[size_t(i)]);
        // Clears the repeated unit number so that the header merged below holds one value, that of
        // the first column.
        for (size_t k = 1; k < own.size(); ++k)
            s.clear(2, columns[size_t(own[k])].column);
        s.setFormula(7, first, QStringLiteral("=SUM(") + letter(first) + QStringLiteral("9:") + letter(lastOwn) + QStringLiteral("9)"),
                     round2(unitSum));
        s.merge(sheet::Range(7, first, 7, lastOwn));
        if (unitNames.count(u))
            s.set(2, first, unitNames[u]);
        s.merge(sheet::Range(2, first, 2, lastOwn));
        if (own.size() > 1)
            s.groupColumns(first + 1, lastOwn);
        // The thin lines go first; set after the medium outline they would overwrite it.
        s.setBorders(sheet::Range(2, first, last, lastOwn), sheet::Sheet::All, sheet::BorderWeight::Thin);
        s.setBorders(sheet::Range(2, first, last, lastOwn), sheet::Sheet::Outline, sheet::BorderWeight::Medium);
        s.setBorders(sheet::Range(7, first, 7, lastOwn), sheet::Sheet::Outline, sheet::BorderWeight::Medium);
        s.setBorders(sheet::Range(9, 1, 9, lastOwn), sheet::Sheet::Outline, sheet::BorderWeight::Medium);
        s.format(sheet::Range(2, 1, last, lastOwn), [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.00"); });
        fill(s, sheet::Range(7, first, 7, lastOwn), 16776960);
    }
    s.setBorders(sheet::Range(2, 1, last, 4), sheet::Sheet::All, sheet::BorderWeight::Thin);
    s.setBorders(sheet::Range(2, 1, last, 4), sheet::Sheet::Outline, sheet::BorderWeight::Medium);
    fill(s, sheet::Range(9, 2, 9, 4), 16776960);

    const QString name = text::formatDate(today, u"ddmmyy") + (salary ? QStringLiteral("_zpved.xls") : QStringLiteral("_ESN.xls"));
    const QString folder = files::makePath(files::join(dbPath, QStringLiteral("excel")));
    book.save(files::join(folder, name));
    out.path = sheet::xlsxPath(files::join(folder, name));

    // The check reads back the total of the sheet (the value its formula was written with).
    const double d9 = s.value(9, 4).number();
    // controlA was summed over the column groups and controlB over the recipient groups, both
    // before anything was left out, while D9 has only what reached the sheet. A left-out request
    // of 100 makes D9 smaller than both by 100 and triggers the warning.
    if (std::abs(d9 - controlA) >= 0.01 || std::abs(d9 - controlB) >= 0.01)
        out.messages << QStringLiteral("ОТЧЕТ СФОРМИРОВАН НЕВЕРНО\nКонтрольные суммы :\nЗаявок на общую сумму ") +
                            salaryMoney(controlA) + QStringLiteral("\nЗаявок (в разрезе получателей)на общую сумму ") +
                            salaryMoney(controlB) + QStringLiteral("\nОбщая сумма итогового отчета ") + salaryMoney(d9);
    out.messages << QStringLiteral("Отчет сформирован в файле ") + out.path;
    return out;
}

} // namespace requests
