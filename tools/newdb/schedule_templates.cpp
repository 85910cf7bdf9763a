// gp.xlsx: captions in rows 1 to 5, row 8 the opening balance (empty); the report writes the time in A2, the range
// in B4, the headings of rows 6, 7 and 9 and its rows from row 11. agdg.xlsx: the paid sheet (period in A2, the
// classification in C3 to C6, rows from 10) and the stages sheet.
#include "schedule_templates.h"

#include "platform/sheet/workbook.h"
#include "utf8.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

namespace {

// Sets only the bold flag, so the other style fields of the range stay as they were. Despite the
// name it takes a whole block, such as rows 6 to 9 across 60 columns.
void boldScheduleCell(sheet::Sheet& sh, const sheet::Range& r)
{
    sh.format(r, [](sheet::Style& st) { st.bold = true; });
}

// Builds a one-sheet workbook and saves it to `path` itself; any file check must come before the
// call.
void scheduleTemplate(const QString& path)
{
    sheet::Workbook book;
    sheet::Sheet& sh = book.sheet(1);
    sh.rename(s("График"));
    sh.set(1, 1, s("График платежей (тыс.руб.)"));
    sh.format(sheet::Range(1, 1), [](sheet::Style& st) {
        st.bold = true;
        st.fontSize = 12;
    });
    sh.set(3, 1, s("Сформирован"));
    sh.set(4, 1, s("Диапазон недель"));
    sh.set(5, 1, s("План и факт - тыс.руб.; отклонение поступлений факт-план, расходов план-факт"));
    sh.set(8, 1, s("ВХ.ОСТАТОК"));
    // The bold covers heading cells that are still empty here. Its last column, 60, matches the
    // number format below, so widening the schedule means changing both.
    boldScheduleCell(sh, sheet::Range(6, 1, 9, 60));
    sh.setColumnWidth(1, 42);
    sh.formatColumns(2, 60, [](sheet::Style& st) {
        st.numberFormat = QStringLiteral("# ##0,0");
        // General alignment lets the content decide: numbers go right, text goes left.
        st.horizontal = sheet::HAlign::General;
    });
    book.save(path);
}

// Both sheets share one grid: captions in row 9 and twelve value columns from D, so a single loop
// at the end can format them together.
void calendarTemplate(const QString& path)
{
    sheet::Workbook book;
    sheet::Sheet& paid = book.sheet(1);
    paid.rename(s("Оплата"));
    paid.set(1, 1, s("Оплата по агентским договорам (руб.)"));
    const char* captions[] = {"ЦФО", "Вид деятельности", "Статья"};
    for (int i = 0; i < 3; ++i)
        paid.set(3 + i, 2, s(captions[i]));
    const char* months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                            "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    paid.set(9, 1, s("№"));
    paid.set(9, 2, s("Договор"));
    paid.set(9, 3, s("Проект"));
    // January (m = 0) lands in column 4 and December (m = 11) in column 15.
    for (int m = 0; m < 12; ++m)
        paid.set(9, 4 + m, s(months[m]));
    boldScheduleCell(paid, sheet::Range(1, 1, 9, 16));
    sheet::Sheet& stages = book.addSheet(s("Этапы"));
    stages.set(1, 1, s("План, оплата и остаток этапов агентских договоров (руб.)"));
    stages.set(9, 1, s("№"));
    stages.set(9, 2, s("Договор"));
    // Stage numbers start at 1: e = 0 gives stage 1 in column 4, e = 11 gives stage 12 in column
    // 15, which leaves 16 for the total.
    for (int e = 0; e < 12; ++e)
        stages.set(9, 4 + e, s("Этап ") + QString::number(e + 1));
    stages.set(9, 16, s("Итого"));
    boldScheduleCell(stages, sheet::Range(1, 1, 9, 16));
    for (sheet::Sheet* sh : {&paid, &stages}) {
        sh->setColumnWidth(1, 5);
        sh->setColumnWidth(2, 18);
        sh->setColumnWidth(3, 12);
        sh->formatColumns(4, 16, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
        for (int c = 4; c <= 16; ++c)
            sh->setColumnWidth(c, 14);
    }
    book.save(path);
}

} // namespace

// Each entry pairs a file name with a writer that saves its own workbook, since one of them needs
// two sheets. The folder is not created here. If a writer throws, no list is returned, but files
// saved earlier remain and the next run skips them.
QStringList writeScheduleTemplates(const QString& db)
{
    QStringList made;
    const std::pair<const char*, void (*)(const QString&)> templates[] = {{"gp.xlsx", scheduleTemplate},
                                                                          {"agdg.xlsx", calendarTemplate}};
    for (const auto& [name, write] : templates) {
        const QString path = QDir(db).filePath(QString::fromLatin1(name));
        // An existing file is kept with its edits and left out of the result: with gp.xlsx
        // present, only agdg.xlsx can be returned.
        if (QFileInfo::exists(path))
            continue;
        write(path);
        made << QString::fromLatin1(name);
    }
    return made;
}

} // namespace newdb
