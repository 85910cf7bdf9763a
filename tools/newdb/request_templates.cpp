// Templates of the requests window's workbooks: the register of requests (rstz), the salary and social-tax
// summary (zpved), the business-unit summary (otch), the act of transfer (akt), the primary-document check
// (akt_er), the period lists (rd, pd), a department's statement (dep, depp), and of the order window's
// registers: the registers of orders (reestrpp, reestrpp1) and the daily register (rgalt). Each holds the
// headings around the cells its report writes.
#include "request_templates.h"

#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

namespace {

using sheet::Range;
using sheet::Sheet;

void bold(Sheet& s, const Range& r, double size = 0)
{
    s.format(r, [size](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
        if (size)
            st.fontSize = size;
    });
}

void widths(Sheet& s, std::initializer_list<double> w)
{
    int c = 1;
    for (double width : w)
        s.setColumnWidth(c++, width);
}

// The register: title, date and subtitle in B2:B4, captions in row 6, rows from 7 in A:H.
void registerRequestTemplate(Sheet& s)
{
    bold(s, Range(2, 2), 12);
    bold(s, Range(3, 2));
    bold(s, Range(6, 1, 6, 8));
    s.set(6, 1, QStringLiteral("№"));
    s.setBorders(Range(6, 1, 6, 8), Sheet::All, sheet::BorderWeight::Thin);
    widths(s, {5, 14, 11, 22, 48, 15, 15, 16});
}

// The summary: title in A2, rows 2 to 5 head the group columns from E, row 7 the units' sums, row 9 the column
// sums, row 10 the captions, recipients from row 11.
void salaryTemplate(Sheet& s)
{
    bold(s, Range(2, 1), 12);
    const char* heads[] = {"Получатель / код", "Контрольная сумма", "Разница", "Сумма заявок"};
    for (int c = 0; c < 4; ++c)
        s.set(10, c + 1, QString::fromUtf8(heads[c]));
    s.set(2, 5, QStringLiteral("Бизнес-единица"));
    s.set(9, 1, QStringLiteral("ИТОГО"));
    s.set(7, 1, QStringLiteral("Итого по бизнес-единицам"));
    bold(s, Range(7, 1, 10, 4));
    widths(s, {18, 15, 15, 15});
}

// The business-unit summary: the period in A4, units from row 7 (name, sum); unit sheets are added by the report.
void summaryTemplate(Sheet& s)
{
    s.set(2, 1, QStringLiteral("Сводный отчет по расходам бизнес-единиц"));
    bold(s, Range(2, 1), 12);
    s.set(6, 1, QStringLiteral("Бизнес-единица"));
    s.set(6, 2, QStringLiteral("Сумма, руб."));
    bold(s, Range(6, 1, 6, 2));
    s.formatColumns(2, 2, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    widths(s, {50, 18});
}

// The act: today in D2, the period in A5, captions in rows 15 to 17, documents from row 18.
void actTemplate(Sheet& s)
{
    s.set(2, 3, QStringLiteral("Дата:"));
    s.set(3, 1, QStringLiteral("АКТ приема-передачи платежных документов"));
    bold(s, Range(3, 1), 12);
    const char* heads[] = {"№ п/п", "Дата проводки", "№ п.п.", "№ заявки", "Примечание", "Сумма, руб."};
    for (int c = 0; c < 6; ++c)
        s.set(15, c + 1, QString::fromUtf8(heads[c]));
    bold(s, Range(15, 1, 17, 6));
    s.formatColumns(6, 6, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    widths(s, {7, 12, 10, 12, 45, 16});
}

// The check: today in D2, the period in A5, captions in row 6, documents from row 7.
void checkTemplate(Sheet& s)
{
    s.set(2, 3, QStringLiteral("Дата:"));
    s.set(3, 1, QStringLiteral("Документы с замечаниями по первичным документам"));
    bold(s, Range(3, 1), 12);
    bold(s, Range(6, 1, 6, 10));
    s.formatColumns(5, 5, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    widths(s, {30, 12, 10, 12, 15, 30, 14, 35, 45, 45});
}

// The registers of payment orders: column captions above the rows the program fills (from row 6, or 11 for the
// special register of one account); the cells the program writes stay free.
void orderRegisterTemplate(Sheet& s, int captionRow, bool special)
{
    const QStringList heads = special ? QStringList{"N", "П.П.", "Получатель", "", "Банк получателя", "", "Сумма п.п.",
                                                    "Вал", "Назначение п.п."}
                                      : QStringList{"N", "N п.п.", "Получатель", "", "Банк получателя", "", "Сумма",
                                                    "Назначение платежа"};
    for (int c = 0; c < heads.size(); ++c)
        s.set(captionRow, c + 1, heads[c]);
    bold(s, Range(captionRow, 1, captionRow, int(heads.size())));
    s.merge({captionRow, 3, captionRow, 4});
    s.merge({captionRow, 5, captionRow, 6});
    if (special)
        widths(s, {6, 12, 20, 20, 18, 18, 15, 6, 45});
    else
        widths(s, {6, 12, 20, 20, 18, 18, 15, 45});
}

void generalOrderRegister(Sheet& s)
{
    orderRegisterTemplate(s, 5, false);
}

void specialOrderRegister(Sheet& s)
{
    orderRegisterTemplate(s, 10, true);
}

// The period lists: title cells A1, A2 and B2 are the program's, captions in row 3, rows from 5.
void periodListTemplate(Sheet& s, bool receipts)
{
    const QStringList heads =
        receipts ? QStringList{"Статья бюджета", "Тип", "Плательщик", "Назначение платежа", "Сумма, руб.",
                               "Сумма в вал.", "№ п.п.", "Дата п.п.", "Банк и счет получателя", "Дата зачисления"}
                 : QStringList{"Статья бюджета", "Форма оплаты", "Получатель", "Назначение", "Факт. оплачено, руб.",
                               "Сумма в вал.", "№ п.п.", "Дата п.п.", "Дата опл", "Банк и счет плательщика", "Тип"};
    for (int c = 0; c < heads.size(); ++c)
        s.set(3, c + 1, heads[c]);
    bold(s, Range(3, 1, 3, int(heads.size())));
    bold(s, Range(2, 2), 12);
    widths(s, {22, 12, 40, 45, 16, 14, 9, 11, 14, 30, 10});
}

void paymentListTemplate(Sheet& s)
{
    periodListTemplate(s, false);
}

void receiptListTemplate(Sheet& s)
{
    periodListTemplate(s, true);
}

// A department's statement: D1, A2 and B2 are the program's, captions in row 4, rows from 5.
void departmentTemplate(Sheet& s, bool receipts)
{
    const QStringList heads{receipts ? "Дата пост." : "Заявка", "Статья бюджета", "Номер и дата п.п.", "Сумма",
                            "Вал", receipts ? "Отправитель" : "Получатель", "Назначение платежа",
                            receipts ? "" : "Исполнитель"};
    for (int c = 0; c < heads.size(); ++c)
        s.set(4, c + 1, heads[c]);
    bold(s, Range(4, 1, 4, 8));
    bold(s, Range(1, 4), 12);
    s.formatColumns(4, 4, [](sheet::Style& st) { st.numberFormat = QStringLiteral("# ##0,00"); });
    widths(s, {20, 35, 20, 15, 6, 50, 50, 18});
}

void departmentPaymentsTemplate(Sheet& s)
{
    departmentTemplate(s, false);
}

void departmentReceiptsTemplate(Sheet& s)
{
    departmentTemplate(s, true);
}

// The daily register writes its heading and every block itself, rows 1 to 9 included: the template gives the
// sheet its name and the widths of the columns A:G.
void dailyRegister(Sheet& s)
{
    s.rename(QStringLiteral("Реестр"));
    widths(s, {5, 9, 30, 30, 17, 45, 30});
}

} // namespace

QStringList writeRequestTemplates(const QString& db)
{
    const struct {
        const char* name;
        void (*fill)(Sheet&);
    } templates[] = {{"rstz.xlsx", registerRequestTemplate}, {"zpved.xlsx", salaryTemplate}, {"otch.xlsx", summaryTemplate},
                     {"akt.xlsx", actTemplate}, {"akt_er.xlsx", checkTemplate}, {"rgalt.xlsx", dailyRegister},
                     {"rd.xlsx", paymentListTemplate}, {"pd.xlsx", receiptListTemplate},
                     {"dep.xlsx", departmentPaymentsTemplate}, {"depp.xlsx", departmentReceiptsTemplate},
                     {"reestrpp.xlsx", generalOrderRegister}, {"reestrpp1.xlsx", specialOrderRegister}};
    QStringList written;
    for (const auto& t : templates) {
        const QString path = QDir(db).filePath(QString::fromLatin1(t.name));
        if (QFileInfo::exists(path))
            continue;
        sheet::Workbook book;
        t.fill(book.sheet(1));
        book.save(path);
        written << QString::fromLatin1(t.name);
    }
    return written;
}

} // namespace newdb
