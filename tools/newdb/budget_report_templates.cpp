// zbqel.xlsx: the execution report fills the title in D2, the headings in row 4
// and the articles from row 6 of its first sheet; the template gives the fonts.
#include "budget_report_templates.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

QStringList writeBudgetReportTemplates(const QString &db) {
  const QString name = QStringLiteral("zbqel.xlsx");
  const QString path = QDir(db).filePath(name);
  if (QFileInfo::exists(path))
    return {};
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
  return {name};
}

} // namespace newdb
