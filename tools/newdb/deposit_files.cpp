// Lists and report template of the deposit deals: the report writes its title into B1 and E1, its column
// titles stand in row 3 over the deals written from row 4, columns B to S.
#include "deposit_files.h"

#include "bill_files.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

namespace {

struct Column {
    const char* title;
    double width;
};

const Column reportColumns[] = {
    {"№", 5},           {"Сост.", 12},         {"Банк", 30},       {"Сумма, тыс.", 14}, {"Вал.", 6},
    {"Курс", 8},        {"База", 7},           {"Ставка, %", 10},  {"Дни", 6},          {"Начало", 11},
    {"Заверш.", 11},    {"План %", 14},        {"Факт %", 14},     {"П.п. перечисление", 14},
    {"П.п. возврат", 14}, {"П.п. %", 14},      {"Комментарий", 30}, {"Этап", 9},
};

void writeDepositTemplate(const QString& path)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.setColumnWidth(1, 2);
    int column = 2;
    for (const Column& c : reportColumns) {
        s.set(3, column, QString::fromUtf8(c.title));
        s.setColumnWidth(column, c.width);
        ++column;
    }
    s.format(sheet::Range{3, 2, 3, column - 1}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
        st.horizontal = sheet::HAlign::Center;
        st.vertical = sheet::VAlign::Center;
    });
    s.format(sheet::Range{1, 5, 1, 5}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
    });
    s.setRowHeight(1, 48);
    // Amounts in thousands and roubles, the rate with four places; order numbers over their dates.
    s.formatColumns(5, 5, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.000"); });
    s.formatColumns(13, 14, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.00"); });
    s.formatColumns(9, 9, [](sheet::Style& st) { st.numberFormat = QStringLiteral("0.0000"); });
    s.formatColumns(15, 17, [](sheet::Style& st) { st.wrap = true; });
    book.save(path);
}

} // namespace

QStringList depositTypes()
{
    return {QStringLiteral("депозит"), QStringLiteral("расч.сч.")};
}

QStringList writeDepositFiles(const QString& db)
{
    QStringList written;
    const QDir dir(db);
    const std::pair<const char*, QStringList> lists[] = {
        {"typebnk.txt", {}}, {"typedep.txt", depositTypes()}, {"typebud.txt", {}}};
    for (const auto& [name, lines] : lists) {
        const QString file = QString::fromLatin1(name);
        if (QFileInfo::exists(dir.filePath(file)))
            continue;
        writeListFile(dir.filePath(file), lines);
        written << file;
    }
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("depozit.xlsx")))) {
        writeDepositTemplate(dir.filePath(QStringLiteral("depozit.xlsx")));
        written << QStringLiteral("depozit.xlsx");
    }
    return written;
}

} // namespace newdb
