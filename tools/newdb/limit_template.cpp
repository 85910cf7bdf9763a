// limit.xlsx: the headings of the limit and project statements; the statements write the title in B1 to B3, the
// totals in row 5 and their rows from row 7.
#include "limit_template.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

QStringList writeLimitTemplate(const QString& db)
{
    const QString name = QStringLiteral("limit.xlsx");
    const QString path = QDir(db).filePath(name);
    if (QFileInfo::exists(path))
        return {};
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.format(sheet::Range{1, 2, 1, 2}, [](sheet::Style& st) {
        st.bold = true;
        st.fontSize = 12;
    });
    const char* headings[] = {"Документ", "Расход", "Приход", "Статья, ЦФО, вид деятельности, проект"};
    for (int i = 0; i < 4; ++i)
        s.set(4, 2 + i, QString::fromUtf8(headings[i]));
    s.set(5, 2, QStringLiteral("Итого за период"));
    s.format(sheet::Range{4, 2, 5, 5}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
        st.vertical = sheet::VAlign::Center;
    });
    s.formatColumns(3, 4, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    const std::pair<int, double> widths[] = {{1, 2}, {2, 45}, {3, 16}, {4, 16}, {5, 60}};
    for (const auto& [column, width] : widths)
        s.setColumnWidth(column, width);
    book.save(path);
    return {name};
}

} // namespace newdb
