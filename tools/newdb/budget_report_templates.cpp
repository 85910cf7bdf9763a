// zbqel.xlsx: the execution report fills the title in D2, the headings in row 4
// and the articles from row 6 of its first sheet; the template gives the fonts.
// The branch reports' templates: plain books of 15 sheets, the report writing
// the sheet the user picks (the second to the fifteenth).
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

} // namespace

QStringList writeBudgetReportTemplates(const QString &db) {
  const QString name = QStringLiteral("zbqel.xlsx");
  const QString path = QDir(db).filePath(name);
  if (QFileInfo::exists(path))
    return writeBranchTemplates(db);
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
  return QStringList{name} + writeBranchTemplates(db);
}

} // namespace newdb
