// Plain templates of the budget exports; an installation's own replace them.
// The exports write row 1 and the rows from 3 of bud/budp, the rows from 7 of
// budqel/budqelp (columns a to s, receipts a to o), and B2, B3 and the rows
// from 5 of planz.
#include "budget_export_templates.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

namespace {

// The caption goes into row 2 because row 1 belongs to the export; here row 1 gets only its style,
// over 64 columns.
void viewTemplate(sheet::Sheet& s)
{
    s.set(2, 1, "Бюджет (суммы плана в тыс.руб., исполнения в руб.)");
    s.format(sheet::Range{1, 1, 1, 64}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
    });
}

// Shared layout of the two special exports. The number of captions sets the table's width: 19 for
// expenses reach column S, 15 for receipts reach column O.
void specialTemplate(sheet::Sheet& s, const QStringList& captions)
{
    s.set(2, 1, "Бюджет ЖУВ \"ЦЭЛ России\"");
    s.format(sheet::Range{2, 1, 2, 1}, [](sheet::Style& st) { st.bold = true; });
    for (int c = 0; c < captions.size(); ++c)
        s.set(5, c + 1, captions[c]);
    s.format(sheet::Range{5, 1, 5, int(captions.size())}, [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
    });
    // Column C holds "Статья" in both caption lists, so a change to their order must be followed
    // here.
    s.setColumnWidth(3, 45);
    // Every column from the fourth caption to the last gets the three-decimal format, the "%"
    // column included. The list therefore needs at least four captions.
    s.formatColumns(4, int(captions.size()), [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.000"); });
}

void expensesSpecial(sheet::Sheet& s)
{
    specialTemplate(s, {"Код", "Тип", "Статья", "План", "Дофин", "Текущий", "1 мес", "2 мес", "3 мес", "Задолж",
                        "Оплачено деньгами", "дофин", "текущ", "задолж", "%", "Остаток", "Векселя", "Зачеты план",
                        "Зачеты проведено"});
}

void receiptsSpecial(sheet::Sheet& s)
{
    specialTemplate(s, {"Код", "Тип", "Статья", "План", "Дофин", "Деньги", "1 мес", "2 мес", "3 мес", "Поступило", "%",
                        "Остаток", "Векселя", "Зачеты план", "Зачеты"});
}

void plannedTemplate(sheet::Sheet& s)
{
    s.set(4, 2, "Подразделение");
    s.set(4, 3, "Месяц");
    s.set(4, 4, "Сумма, тыс.руб.");
    s.set(4, 5, "Комментарий");
    // The range starts at row 2, above the titles, so that B2 and B3 are already bold when the
    // export fills them.
    s.format(sheet::Range{2, 2, 4, 5}, [](sheet::Style& st) { st.bold = true; });
    const double widths[] = {3, 45, 8, 16, 60};
    // Columns count from 1 and the array from 0. Column A gets no title and stays a narrow margin.
    for (int c = 1; c <= 5; ++c)
        s.setColumnWidth(c, widths[c - 1]);
    s.formatColumns(4, 4, [](sheet::Style& st) { st.numberFormat = QStringLiteral("#,##0.000"); });
}

} // namespace

QStringList writeBudgetExportTemplates(const QString& db, const QString& plan)
{
    QStringList written;
    // `inPlan` chooses both the target folder and the prefix of the reported name; `fill` lays out
    // the first sheet of a new workbook.
    const struct {
        const char* name;
        bool inPlan;
        void (*fill)(sheet::Sheet&);
    } templates[] = {{"bud.xlsx", false, viewTemplate},
                     {"budp.xlsx", false, viewTemplate},
                     {"budqel.xlsx", false, expensesSpecial},
                     {"budqelp.xlsx", false, receiptsSpecial},
                     {"planz.xlsx", true, plannedTemplate}};
    for (const auto& t : templates) {
        const QString folder = t.inPlan ? plan : db;
        const QString path = QDir(folder).filePath(QString::fromLatin1(t.name));
        // Keeps an installation's own template; it is not reported as written.
        if (QFileInfo::exists(path))
            continue;
        // Creates the folder with its parents before the save, and does nothing if it already
        // exists.
        QDir().mkpath(folder);
        sheet::Workbook book;
        t.fill(book.sheet(1));
        book.save(path);
        // The prefix is fixed text, not worked out from `plan`: planz.xlsx is reported as
        // ../inplan/planz.xlsx, the others by their bare names.
        written << (t.inPlan ? QStringLiteral("../inplan/") : QString()) + QString::fromLatin1(t.name);
    }
    return written;
}

} // namespace newdb
