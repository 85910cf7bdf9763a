// zbqel.xlsx: the execution report fills the title in D2, the headings in row 4
// and the articles from row 6 of its first sheet; the template gives the fonts.
// The branch reports' templates: plain books of 15 sheets, the report writing
// the sheet the user picks (the second to the fifteenth). bsv.xlsx and
// справка.xlsx: the summary report writes from row 8 of the first sheet, the
// turnover statement from row 3 of the second and third; the templates give
// the headings.
#include "budget_report_templates.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

namespace {

QStringList writeBranchTemplates(const QString &db) {
  QStringList written;
  for (const char *base : {"vaynsvod", "zaz", "bisp", "otbor", "invest",
                           "agent", "account", "otbor_pr"}) {
    const QString name = QString::fromLatin1(base) + QStringLiteral(".xlsx");
    const QString path = QDir(db).filePath(name);
    if (QFileInfo::exists(path))
      continue;
    sheet::Workbook book;
    while (book.sheetCount() < 15)
      book.addSheet();
    book.save(path);
    written << name;
  }
  return written;
}

QStringList writeSummaryTemplates(const QString &db) {
  QStringList written;
  const QString summary = QStringLiteral("bsv.xlsx");
  if (!QFileInfo::exists(QDir(db).filePath(summary))) {
    sheet::Workbook book;
    sheet::Sheet &s = book.sheet(1);
    s.set(2, 3, "Сводный отчет об исполнении бюджета");
    const char *const headings[] = {"", "", "", "", "План", "", "", "1 мес.",
                                    "", "2 мес.", "", "3 мес.", "", "Остаток",
                                    "Факт 0", "Факт 1", "Факт 2", "", "",
                                    "Векселя", "Задолж.", "Зачеты"};
    for (int c = 1; c <= 22; ++c)
      if (*headings[c - 1])
        s.set(6, c, headings[c - 1]);
    s.format(sheet::Range{6, 1, 6, 22},
             [](sheet::Style &st) { st.bold = true; });
    book.save(QDir(db).filePath(summary));
    written << summary;
  }
  const QString turnover = QStringLiteral("справка.xlsx");
  if (!QFileInfo::exists(QDir(db).filePath(turnover))) {
    sheet::Workbook book;
    book.sheet(1).set(1, 1, "Справка об оборотах по статьям");
    for (const char *title : {"Поступления", "Платежи"}) {
      sheet::Sheet &s = book.addSheet(QString::fromUtf8(title));
      const char *const headings[] = {"Статья", "Ден.ср.", "Векселя", "Зачеты",
                                      "Ден.ср.", "Векселя", "Зачеты"};
      for (int c = 1; c <= 7; ++c)
        s.set(2, c, headings[c - 1]);
    }
    book.save(QDir(db).filePath(turnover));
    written << turnover;
  }
  return written;
}

} // namespace

QStringList writeBudgetReportTemplates(const QString &db) {
  const QString name = QStringLiteral("zbqel.xlsx");
  const QString path = QDir(db).filePath(name);
  if (QFileInfo::exists(path))
    return writeBranchTemplates(db) + writeSummaryTemplates(db);
  sheet::Workbook book;
  sheet::Sheet &s = book.sheet(1);
  s.format(sheet::Range{2, 4, 2, 4}, [](sheet::Style &st) {
    st.bold = true;
    st.wrap = true;
  });
  s.format(sheet::Range{4, 1, 4, 23}, [](sheet::Style &st) {
    st.bold = true;
    st.wrap = true;
    st.vertical = sheet::VAlign::Center;
  });
  s.setRowHeight(2, 60);
  book.save(path);
  return QStringList{name} + writeBranchTemplates(db) +
         writeSummaryTemplates(db);
}

} // namespace newdb
