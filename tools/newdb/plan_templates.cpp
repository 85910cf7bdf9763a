// The plan folder's report templates: fact.xlsx (the department budget-execution report writes B1, B2, row 7
// and the rows from 8) and rst.xlsx (the register of requests handed to the treasury).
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

} // namespace

QStringList writePlanTemplates(const QString& plan)
{
    QStringList written;
    const struct {
        const char* name;
        void (*fill)(sheet::Sheet&);
    } templates[] = {{"fact.xlsx", factTemplate}, {"rst.xlsx", registerTemplate}};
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
