// The department budget-execution report's workbook: one bold header line per
// article with its plan, sums and remainder, its request positions grouped
// under it, colours by the kind of each line and totals in row 7.
#include "planning/budget_report.h"

#include "platform/sheet/workbook.h"
#include "platform/text/numbers.h"

namespace planning {

namespace {

// The numbers hold red in the lowest byte and blue in the highest: 255 is 0x0000FF, red; 32768 is
// 0x008000, green; 16711680 is 0xFF0000, blue.
const sheet::Color kRed = sheet::Color::fromBgr(255);
const sheet::Color kGreen = sheet::Color::fromBgr(32768);
const sheet::Color kBlue = sheet::Color::fromBgr(16711680);
const QString kUnplanned = QStringLiteral("НЕ ЗАПЛАНИРОВАНО.");
constexpr int kFirstRow = 8;

// An article's header and its position lines, or position lines without a
// header (a filter was given).
struct Block {
  // Points into the caller's row list, as the entries of lines do, so that list must outlive the
  // blocks and stay unchanged.
  const ReportRow *header = nullptr;
  QList<const ReportRow *> lines;

  // Compares with exactly 0, so a negative amount keeps an article in the report. A header without
  // lines is judged by its sk1 alone.
  bool allZero() const {
    if (header && header->sk1 != 0)
      return false;
    for (const ReportRow *l : lines)
      if (l->sk1 != 0 || l->sk2 != 0 || l->so != 0)
        return false;
    return true;
  }
};

// Each header opens a block that takes the rows up to the next header; rows before the first
// header share one block without a header. This relies on the rows already standing in report
// order. An empty list gives no blocks.
QList<Block> blocksOf(const QList<ReportRow> &rows) {
  QList<Block> blocks;
  for (const ReportRow &r : rows) {
    if (r.header || blocks.isEmpty())
      blocks.append(Block{});
    if (r.header)
      blocks.back().header = &r;
    else
      blocks.back().lines << &r;
  }
  return blocks;
}

void colour(sheet::Sheet &s, int row, std::initializer_list<int> columns,
            const sheet::Color &c) {
  for (int col : columns)
    s.format(sheet::Range{row, col, row, col},
             [&c](sheet::Style &st) { st.fontColor = c; });
}

} // namespace

void writeReport(const QString &templatePath, const QString &outPath,
                 const QList<ReportRow> &rows, const ReportParams &p,
                 const QString &departmentName, const QDateTime &now) {
  sheet::Workbook book = sheet::Workbook::openTemplate(templatePath);
  sheet::Sheet &s = book.sheet(1);
  s.set(1, 2, now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
  QString title = departmentName + u'\n' +
                  QStringLiteral("Исполнение расходной части бюджета за ") +
                  p.quarter + QStringLiteral(" квартал ") +
                  QString::number(p.year) + QStringLiteral(" (в руб.)");
  if (!p.articleFilter.trimmed().isEmpty())
    title += u'\n' + QStringLiteral("фильтр по статье ") + p.articleFilter;
  if (!p.innFilter.trimmed().isEmpty())
    title += u'\n' + QStringLiteral("инн контрагента ") + p.innFilter;
  if (p.prepared)
    title += u'\n' + QStringLiteral("включая текущие подготовленные заявки");
  s.set(2, 2, title);

  // The zero articles are dropped before any row is written, so they leave no gap in the row
  // numbers. Blocks without a header stay even when all their amounts are 0.
  QList<Block> blocks = blocksOf(rows);
  // Articles without any amount go whole: header, lines and the empty line
  // before the next.
  if (p.withoutZeros)
    blocks.removeIf([](const Block &b) { return b.header && b.allZero(); });

  double totalC = 0, totalE = 0, totalF = 0;
  // r is the next row to fill. The first header moves on to row 9, three lines take rows 10 to 12,
  // and r ends at 13, the empty row; the next header goes to 14.
  int r = kFirstRow;
  for (const Block &b : blocks) {
    int headerRow = 0;
    if (b.header) {
      ++r; // an empty line before every article
      headerRow = r;
      const ReportRow &h = *b.header;
      s.set(r, 2, h.tpb);
      s.set(r, 3, h.sk1);
      s.set(r, 7, h.nmb.toUpper());
      s.format(sheet::Range{r, 2, r, 2},
               [](sheet::Style &st) { st.fontSize = 10; });
      // Compared with the name as stored, before the upper-casing used for column 7.
      if (h.nmb == kUnplanned)
        colour(s, r, {2}, kRed);
      s.format(sheet::Range{r, 2, r, 7},
               [](sheet::Style &st) { st.bold = true; });
      totalC += h.sk1;
      ++r;
    }
    const int first = r;
    double sumE = 0, sumF = 0;
    for (const ReportRow *l : b.lines) {
      s.set(r, 2, l->tpb);
      s.set(r, 3, l->sk1);
      s.set(r, 5, l->sk2);
      s.set(r, 6, l->so);
      s.set(r, 7, l->numz);
      if (l->do1.isValid())
        s.setDate(r, 8, l->do1);
      s.set(r, 9, l->sr2);
      s.set(r, 10, l->nmb);
      s.set(r, 11, l->sr3);
      s.set(r, 12, l->inn);
      s.set(r, 13, l->klient);
      const bool green = l->sk2 == 0 && l->so == 0;
      // Red marks a line with both sk2 and so, blue one with sk2 only, green one with neither. A
      // line with so alone gets no colour here.
      if (l->sk2 > 0 && l->so > 0)
        colour(s, r, {2, 5}, kRed);
      else if (l->sk2 > 0 && l->so == 0)
        colour(s, r, {2, 3, 5}, kBlue);
      else if (green)
        colour(s, r, {2, 3, 5}, kGreen);
      if (!green)
        totalC += l->sk1;
      totalE += l->sk2;
      totalF += l->so;
      sumE += l->sk2;
      sumF += l->so;
      ++r;
    }
    // The header's formulas wait until its lines are written, because they need the last row.
    // Lines in rows 10 to 12 give e10:e13; an article without lines gives e10:e10, an empty row,
    // and nothing is grouped.
    if (b.header) {
      // The sums run over the lines and the empty line after them.
      if (first < r)
        s.groupRows(first, r - 1);
      const double c = b.header->sk1;
      // Rounded only to choose the colour: in doubles 0.3 - 0.1 - 0.2 is slightly below 0 and
      // would turn a fully used plan red.
      const double d = text::roundHalfAway(c - sumE - sumF, 2);
      s.setFormula(headerRow, 5,
                   QStringLiteral("=SUM(e%1:e%2)").arg(first).arg(r), sumE);
      s.setFormula(headerRow, 6,
                   QStringLiteral("=SUM(f%1:f%2)").arg(first).arg(r), sumF);
      s.setFormula(headerRow, 4, QStringLiteral("=c%1-e%1-f%1").arg(headerRow),
                   c - sumE - sumF);
      s.set(headerRow, 1, QStringLiteral("."));
      colour(s, headerRow, {4}, d < 0 ? kRed : kGreen);
    }
  }
  // The totals stand above the blocks but are known only after the loop.
  s.set(7, 2, QStringLiteral("ИТОГО"));
  s.set(7, 5, totalE);
  s.set(7, 6, totalF);
  s.set(7, 3, totalC);
  s.setFormula(7, 4, QStringLiteral("=c7-e7-f7"), totalC - totalE - totalF);
  book.save(outPath);
}

} // namespace planning
