// The plan folder's report templates: fact.xlsx (the department budget-execution report writes B1, B2, row 7
// and the rows from 8), rst.xlsx (the register of requests handed to the treasury), plan.xlsx (a quarter's plan
// entries) and pl_god.xlsx (the year's plan by article and month).
#include "plan_templates.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

namespace {

void factTemplate(sheet::Sheet& s)
{
    s.set(1, 1, "Создан");
    s.set(2, 1, "Отчет");
    s.format(sheet::Range{2, 2, 2, 2}, [](sheet::Style& st) {
        st.wrap = true;
        st.bold = true;
    });
    s.setRowHeight(2, 75);
    const char* captions[] = {"", "Статья", "План / на согл.", "Остаток", "Подготовлено", "Оплачено",
                              "Наименование / № заявки", "Дата оплаты", "Платежное поручение", "Основание",
                              "Договор", "ИНН", "Получатель"};
    for (int c = 1; c <= 13; ++c)
        s.set(6, c, captions[c - 1]);
    s.format(sheet::Range{6, 1, 7, 13}, [](sheet::Style& st) { st.bold = true; });
    const double widths[] = {3, 18, 14, 14, 14, 14, 40, 12, 20, 40, 25, 14, 40};
    for (int c = 1; c <= 13; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.formatColumns(3, 6, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.00"); });
}

// rst.xlsx: the register of requests handed to the treasury; the program writes B1, B5, B6 and the rows from 10.
void registerTemplate(sheet::Sheet& s)
{
    s.set(3, 2, "РЕЕСТР");
    s.set(4, 2, "заявок на оплату, переданных в Казначейство");
    s.format(sheet::Range{3, 2, 4, 2}, [](sheet::Style& st) { st.bold = true; });
    const double widths[] = {3, 8, 50, 16, 12, 40};
    for (int c = 1; c <= 6; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.formatColumns(4, 4, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.00"); });
}

// plan.xlsx: the program writes B2, B3, the entries from row 5 and the two totals below them.
void quarterPlanTemplate(sheet::Sheet& s)
{
    const char* captions[] = {"Статья", "Деп / Наименование статьи", "Сумма, тыс.руб.", "Основание"};
    for (int c = 2; c <= 5; ++c)
        s.set(4, c, captions[c - 2]);
    s.format(sheet::Range{2, 2, 4, 5}, [](sheet::Style& st) { st.bold = true; });
    const double widths[] = {3, 20, 60, 16, 60};
    for (int c = 1; c <= 5; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.formatColumns(4, 4, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.000"); });
}

// pl_god.xlsx: the program writes B2, B3 and the rows from 7 (year, then each quarter and its three months).
void yearPlanTemplate(sheet::Sheet& s)
{
    s.set(5, 2, "Статья");
    s.set(5, 3, "Наименование");
    s.set(5, 4, "Год");
    const char* months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                            "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    for (int q = 0; q < 4; ++q) {
        s.set(5, 5 + 4 * q, QString::number(q + 1) + QStringLiteral(" квартал"));
        for (int m = 0; m < 3; ++m)
            s.set(6, 6 + 4 * q + m, months[3 * q + m]);
    }
    s.format(sheet::Range{2, 2, 6, 20}, [](sheet::Style& st) { st.bold = true; });
    s.setColumnWidth(1, 3);
    s.setColumnWidth(2, 20);
    s.setColumnWidth(3, 50);
    for (int c = 4; c <= 20; ++c)
        s.setColumnWidth(c, 12);
    s.formatColumns(4, 20, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.000"); });
}

} // namespace

QStringList writePlanTemplates(const QString& plan)
{
    QStringList written;
    const struct {
        const char* name;
        void (*fill)(sheet::Sheet&);
    } templates[] = {{"fact.xlsx", factTemplate},
                     {"rst.xlsx", registerTemplate},
                     {"plan.xlsx", quarterPlanTemplate},
                     {"pl_god.xlsx", yearPlanTemplate}};
    for (const auto& t : templates) {
        const QString path = QDir(plan).filePath(QString::fromLatin1(t.name));
        if (QFileInfo::exists(path))
            continue;
        QDir().mkpath(plan);
        sheet::Workbook book;
        t.fill(book.sheet(1));
        book.save(path);
        written << QStringLiteral("../inplan/") + QString::fromLatin1(t.name);
    }
    return written;
}

} // namespace newdb
