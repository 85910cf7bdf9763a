// The appendices' rows in the sheet: columns per row kind, merged and bold headers, fills of subtotals and
// totals, comments, the technical columns, borders and the lines below the table.
#include "securities/appendix_rows.h"

#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"

namespace securities {

namespace {

// Turns the sorted rows into cells, one sheet row for each, without changing their order. A row's
// kind is read from its texts: a backslash in UP marks a header, and SN marks subtotals and
// totals. The appendix number picks the writer and the columns. Borders and closing lines are
// placed by the last row written, so the rows must go in first.
enum Col { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N };

constexpr int subtotalFill = 35;
constexpr int totalFill = 44;

// An invalid date leaves the cell as the template has it; header and total rows rely on this,
// since they carry no dates.
void setDate(sheet::Sheet& s, int row, int col, const QDate& d)
{
    if (d.isValid())
        s.setDate(row, col, d);
}

void setText(sheet::Sheet& s, int row, int col, const QString& text)
{
    if (!text.trimmed().isEmpty())
        s.set(row, col, text.trimmed());
}

QString dueText(const AppendixRow& r) { return (r.up.trimmed() + u' ' + text::formatDate(r.d3)).trimmed(); }

void fill(sheet::Sheet& s, int row, int lastCol, int palette, bool bold)
{
    s.format(sheet::Range{row, A, row, lastCol}, [palette, bold](sheet::Style& st) {
        st.fill = sheet::Color::palette(palette);
        if (bold)
            st.bold = true;
    });
}

// Appendix 1: the bills on the books, grouped by issuer.
void writeBookRow(sheet::Sheet& s, int row, const AppendixRow& r, bool technical)
{
    const bool subtotal = r.sn == QStringLiteral("Итого:");
    const bool total = r.sn == QStringLiteral("Всего:");
    if (subtotal || total) {
        // On subtotals and totals ID holds the number of bills, not a bill's code, and the label
        // takes the issuer's place in B.
        s.set(row, A, r.id.toInt());
        setText(s, row, B, r.sn);
    } else {
        setText(s, row, B, r.issuer);
        setText(s, row, C, r.sn);
    }
    s.set(row, D, r.s1);
    s.set(row, E, r.s2);
    setDate(s, row, F, r.d1);
    setText(s, row, G, dueText(r));
    setText(s, row, H, r.st);
    const QString note = (r.r3.trimmed() + u' ' + r.r4.trimmed()).trimmed();
    setText(s, row, I, note);
    s.format(sheet::Range{row, I, row, I}, [](sheet::Style& st) { st.wrap = true; });
    if (!note.isEmpty())
        s.setComment(row, I, note);
    if (technical) {
        setDate(s, row, J, r.d4);
        setDate(s, row, K, r.d5);
        setText(s, row, L, r.r1);
    }
    if (subtotal || total)
        fill(s, row, H, subtotal ? subtotalFill : totalFill, false);
}

// Appendices 2 to 5: group headers, bills, subtotals by issuer, group totals and the grand total.
void writeGroupedRow(sheet::Sheet& s, int row, const AppendixRow& r, int appendix, bool technical)
{
    const int lastCol = appendix == 2 || appendix == 4 ? H : I;
    // A header record also holds the group's count and sums, but they are left out here and appear
    // in the group's total row.
    if (r.up.trimmed() == QLatin1String("\\")) {
        s.merge(sheet::Range{row, A, row, lastCol});
        s.format(sheet::Range{row, A, row, lastCol}, [](sheet::Style& st) { st.bold = true; });
        setText(s, row, A, r.sn);
        setText(s, row, C, r.sn);
    } else {
        const bool subtotal = r.sn == QStringLiteral("Итого:");
        // Group totals read like "Всего в марте:" and the grand total "Всего:", so the beginning
        // is compared, not the whole text.
        const bool total = r.sn.startsWith(QStringLiteral("Всего"));
        setText(s, row, B, r.issuer);
        s.set(row, D, r.s1);
        setText(s, row, F, dueText(r));
        s.set(row, H, r.s2);
        if (subtotal || total) {
            setText(s, row, B, r.sn);
            s.set(row, A, r.id.toInt());
            fill(s, row, appendix == 5 ? J : lastCol, subtotal ? subtotalFill : totalFill, total);
        } else {
            setText(s, row, C, r.sn);
        }
    }
    setDate(s, row, E, r.d1);
    setText(s, row, G, r.st);
    // R1 begins with the deal kind, so its sign picks the date: + shows when the bill came in, -
    // when it left. The grand total's key has neither sign and gets no date.
    if (appendix == 3) {
        if (r.r1.startsWith(u'+'))
            setDate(s, row, I, r.d4);
        else if (r.r1.startsWith(u'-'))
            setDate(s, row, I, r.d5);
    }
    if (appendix == 5) {
        setText(s, row, I, r.r2);
        setText(s, row, J, r.r3);
    }
    if (!technical)
        return;
    // Appendix 5 uses J for the payment orders, so its technical columns begin one further right.
    const int first = appendix == 5 ? K : J;
    setDate(s, row, first, r.d4);
    setDate(s, row, first + 1, r.d5);
    setText(s, row, first + 2, r.r1);
    setText(s, row, first + 3, appendix == 2 || appendix == 4 ? r.r2 : r.idn);
}

} // namespace

void fillAppendixSheet(sheet::Sheet& s, const AppendixSheet& out, const QList<AppendixRow>& rows)
{
    const int n = out.appendix;
    s.set(4, A, out.title);
    int row = n == 1 ? 7 : 9;
    for (const AppendixRow& r : rows) {
        if (n == 1)
            writeBookRow(s, row, r, out.technicalColumns);
        else
            writeGroupedRow(s, row, r, n, out.technicalColumns);
        ++row;
    }
    const int last = row - 1;
    const int lastCol = n == 2 || n == 4 ? H : n == 5 ? J : I;   // appendix 1 keeps its notes in I
    // The frame begins at row 7 in both layouts; in appendices 2 to 5 it takes in the two rows
    // above the first data row.
    s.setBorders(sheet::Range{7, A, last, lastCol}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    // With last at 20, appendix 5 has its heading in row 23, the quarters in 24 to 27 and the
    // executor in 29; in the others the executor is in 23.
    int executorRow = last + 3;
    if (n == 5) {
        s.set(last + 3, A, QStringLiteral("Справочно "));
        s.format(sheet::Range{last + 3, A, last + 3, A}, [](sheet::Style& st) { st.bold = true; });
        static const char16_t* const quarters[] = {u"в I квартале", u"в II квартале", u"в III квартале",
                                                   u"в IV квартале"};
        for (int q = 0; q < 4; ++q) {
            s.set(last + 4 + q, A, QString::fromUtf16(quarters[q]));
            s.set(last + 4 + q, B, out.quarterSums[size_t(q)]);
            s.set(last + 4 + q, C, QStringLiteral("рублей, включая %"));
        }
        executorRow = last + 9;
    }
    s.set(executorRow, A, (QStringLiteral("Ответственный исполнитель __________________ ") + out.user).left(85));
    s.set(1, A, text::formatDateTime(out.now, u"dd.mm.yy hh:nn:ss"));
}

} // namespace securities
