// The requests window's journal of payment orders ("Журнал пп") and department lists ("Департам", a
// department's statement on a double-click in the department grid, "Деп-EXCEL").
#include "platform/files/paths.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "requests/journal_lists.h"
#include "requests/report_values.h"
#include "requests/twnd_doc.h"
#include "requests/twnd_z.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/query_cursor.h"
#include "ui/report_rows.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QDir>
#include <QPushButton>

namespace {

// The department lists' state: the grid's source and the department last selected with its sums.
class DepartmentLists : public QObject {
public:
    // The window passed as parent owns this object, so the grid's source and the last selection
    // live exactly as long as the window does.
    explicit DepartmentLists(QObject* parent) : QObject(parent)
    {
        // lists() finds the object by this name, so the two strings have to stay identical; with a
        // different one findChild would return null there.
        setObjectName(QStringLiteral("departmentLists"));
        source = new ui::DataSource(this);
        source->setObjectName(QStringLiteral("DataSource4"));
    }
    // A Qt child of this object and deleted with it; the grid only borrows the pointer.
    ui::DataSource* source;
    // Filled by sel_dep() and kept until the next successful selection, so it can describe a
    // department other than the grid's current row.
    requests::DepartmentSums selected;
    // Zero-based row that sel_dep() last read; the statement and the workbook both reopen the list
    // at this row plus one.
    int dep_grid_row = 0;
};

// Needs connectJournal() to have run on the window, because the result of the search is
// dereferenced without a test. Searching direct children only is enough, as the object is parented
// to the window itself.
DepartmentLists& lists(const QObject* window)
{
    return *window->findChild<DepartmentLists*>(QStringLiteral("departmentLists"), Qt::FindDirectChildrenOnly);
}

} // namespace

ui::DataSource* Twnd_z::DataSource4() const
{
    return lists(this).source;
}

// Returns a copy, so a caller's sums don't change when another department is selected later.
requests::DepartmentSums Twnd_z::departmentSelection() const
{
    return lists(this).selected;
}

void Twnd_z::connectJournal()
{
    // Has to come first: DataSource4() in the next statement already looks this object up. No
    // pointer is kept, since the window owns it as its parent.
    new DepartmentLists(this);
    DBGrid1->setDataSource(DataSource4());
    DBGrid1->setReadOnly(true);
    on(Button10, &QPushButton::clicked, &Twnd_z::Button10Click);
    on(Button5, &QPushButton::clicked, &Twnd_z::Button5Click);
    on(Button20, &QPushButton::clicked, &Twnd_z::Button20Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_z::DBGrid1DblClick);
}

void Twnd_z::Button10Click()
{
    const ui::WorkingState& s = ws.state;
    const QDate from = dp1->date(), to = dp2->date();
    // Hidden before the question, so the department grid stays hidden even when the user declines
    // the journal.
    DBGrid1->hide();
    if (!dialogs().confirm(requests::journalQuestion(from, to)))
        return;
    const QString folder = tables::workTableFolder(s.local_db_dir);
    // The source's query was opened on zdoc, which is made anew just below, so it is closed before
    // the table is touched.
    DataSource4()->close();
    {
        // The inner block ends the table's life once it is filled; the query after it opens the
        // same zdoc from disk.
        dbf::Table zdoc = tables::makeWorkTable(folder, QStringLiteral("zdoc"), tables::reportDocuments);
        requests::collectJournal(s.db_path, zdoc, from, to);
    }
    sql::Query qvs(folder, QStringLiteral("select * from zdoc order by np"));
    requests::writeWholeFile(files::join(folder, QStringLiteral("journal.txt")), requests::journalText(qvs));
    // The journal text was built from this same query, so the cursor goes back to the first row
    // before the report reads it.
    qvs.first();
    ui::QueryRows rows(qvs);
    dialogs().preview(report::buildDocument(requests::journalLayout(from, to, text::now()), rows));
}

// Rebuilds zdoc with the documents of the chosen period and kind, then lists its departments in
// the grid. Any answer but Yes leaves the previous zdoc and the open list as they were.
void Twnd_z::Button5Click()
{
    auto* sel = qobject_cast<Twnd_sel*>(ws.window(u"wnd_sel"));
    if (!sel)
        return;
    const ui::WorkingState& s = ws.state;
    const QDate from = dp1->date(), to = dp2->date();
    // Shown before the dialog, so the button is there even after a cancel; Button20Click()
    // therefore checks for itself that a list is open.
    Button20->show();
    sel->Memo1->setPlainText(requests::departmentQuestion(from, to));
    if (sel->showModal() != ui::ModalResult::Yes)
        return;
    const QString folder = tables::workTableFolder(s.local_db_dir);
    DataSource4()->close();
    {
        dbf::Table zdoc = tables::makeWorkTable(folder, QStringLiteral("zdoc"), tables::reportDocuments);
        requests::collectDepartments(s.db_path, zdoc, from, to, sel->receipts(), s.dorn_mode, sel->cb1->isChecked());
    }
    showDepartments(0);
}

// Reads the list from zdoc again and puts the cursor on the wanted row, held to the last one. In a
// list of 5 departments, a caller coming from row 4 asks for row 5 and gets min(5, 4) = 4, so it
// stays on the last.
void Twnd_z::showDepartments(int row)
{
    const QString folder = tables::workTableFolder(ws.state.local_db_dir);
    // DISTINCT gives one row for each FIOZ value, however many documents of that department zdoc
    // holds.
    DataSource4()->open(
        std::make_unique<ui::QueryCursor>(sql::Query(folder, QStringLiteral("select distinct fioz from zdoc"))));
    DBGrid1->show();
    // With no rows the bound would be 0 - 1 = -1, so an empty list is not positioned at all.
    if (!DataSource4()->isEmpty())
        DataSource4()->moveTo(std::min(row, DataSource4()->rowCount() - 1));
}

// Stores the current row and the sums of its department for the handlers to use. Returns false,
// leaving the earlier selection unchanged, when no list is open or no row is current.
bool Twnd_z::sel_dep()
{
    DepartmentLists& l = lists(this);
    if (!l.source->active() || l.source->currentRow() < 0)
        return false;
    l.dep_grid_row = l.source->currentRow();
    l.selected = requests::departmentSums(tables::workTableFolder(ws.state.local_db_dir),
                                          l.source->value(QStringLiteral("FIOZ")).toString());
    return true;
}

// Prints the statement of the department under the cursor, then moves on to the next one, so
// repeated double-clicks walk down the list. It works on the zdoc that Button5Click() filled.
void Twnd_z::DBGrid1DblClick()
{
    auto* sel = qobject_cast<Twnd_sel*>(ws.window(u"wnd_sel"));
    if (!sel || !sel_dep())
        return;
    const ui::WorkingState& s = ws.state;
    const QDate from = dp1->date(), to = dp2->date();
    const QString folder = tables::workTableFolder(s.local_db_dir);
    const requests::DepartmentSums sums = departmentSelection();
    {
        // The name goes in as a parameter, so quotes in a department's name can't break the query.
        // The block closes the query before showDepartments() opens zdoc again.
        sql::Query qvr(folder, requests::departmentRowsQuery(), sql::Params().set(QStringLiteral("dep"), sums.name));
        requests::writeWholeFile(files::join(folder, QStringLiteral("depart.txt")),
                                 requests::departText(qvr, sums, from, to, s.user_fio));
        // departText() was given the same query, so it is put back on the first row for the
        // report.
        qvr.first();
        ui::QueryRows rows(qvr);
        dialogs().preview(report::buildDocument(
            requests::departmentLayout(sums, from, to, sel->receipts(), s.user_fio, text::now()), rows));
    }
    showDepartments(lists(this).dep_grid_row + 1);
}

void Twnd_z::Button20Click()
{
    auto* sel = qobject_cast<Twnd_sel*>(ws.window(u"wnd_sel"));
    if (!sel || !DataSource4()->active() || DataSource4()->currentRow() < 0)
        return;
    const ui::WorkingState& s = ws.state;
    const QDate from = dp1->date(), to = dp2->date();
    // Read once, so that the template, the eighth column, the title and the file name all follow
    // the same choice.
    const bool receipts = sel->receipts();
    dialogs().message(QStringLiteral("Сначала закройте все таблицы в EXCEL !"));
    const QString department = DataSource4()->value(QStringLiteral("FIOZ")).toString();
    if (!dialogs().confirm(QStringLiteral("ФОРМИРУЕМ перечень заявок ДЕПАРТАМЕНТА в формате EXCEL-файла ") +
                           department + QStringLiteral(" ?")))
        return;
    // The result isn't tested because an open list and a current row were already required above.
    // It is called only after the confirmation, so declining keeps the earlier selection.
    sel_dep();
    const requests::DepartmentSums sums = departmentSelection();
    const QString templateName = receipts ? QStringLiteral("depp.xls") : QStringLiteral("dep.xls");
    // Optional because the workbook is opened inside the try block but filled and saved after it.
    std::optional<sheet::Workbook> book;
    try {
        book.emplace(sheet::Workbook::openTemplate(files::join(s.db_path, templateName)));
    } catch (const std::exception& e) {
        dialogs().message(QStringLiteral("Нет шаблона ") + templateName + u'\n' + QString::fromUtf8(e.what()),
                          ui::MessageKind::Warning);
        return;
    }
    sheet::Sheet& sh = book->sheet(1);
    const QString folder = tables::workTableFolder(s.local_db_dir);
    sql::Query qvr(folder, requests::departmentRowsQuery(), sql::Params().set(QStringLiteral("dep"), sums.name));
    // Documents start at row 5, below the heading cells set in rows 1 and 2. After the loop row is
    // the first free one: 3 documents fill rows 5 to 7 and leave 8, so the totals go to rows 10 to
    // 12 and the signature to row 14.
    int row = 5;
    const auto t = [&](const char* f) { return qvr.field(QString::fromLatin1(f)).asString().trimmed(); };
    for (qvr.first(); !qvr.eof(); qvr.next(), ++row) {
        sh.set(row, 1, t("N") + QStringLiteral("  ") + t("D1"));
        sh.set(row, 2, t("NMBAL"));
        sh.set(row, 3, t("NP") + QStringLiteral("  ") + t("D4"));
        // Stored as a number, unlike the neighbouring cells, which are trimmed text.
        sh.set(row, 4, qvr.field(QStringLiteral("SUM")).asDouble());
        sh.set(row, 5, t("VAL"));
        sh.set(row, 6, t("INNPOL") + u' ' + t("ACCPOL") + u' ' + t("NMPOL") + u' ' + t("BNKPOL"));
        sh.set(row, 7, t("OSN"));
        // R1 is written for payments only; the receipts sheet ends at column 7.
        if (!receipts)
            sh.set(row, 8, t("R1"));
    }
    sh.set(1, 4, QStringLiteral(" В ") + sums.name);
    sh.set(2, 1, text::formatDateTime(text::now(), u"hh:nn:ss dd/mm/yyyy"));
    sh.set(2, 2,
           requests::departmentTitle(receipts) + text::formatDate(from) + QStringLiteral(" - ") + text::formatDate(to));
    const QString totals[][2] = {{QStringLiteral("Итого RUR "), sums.rur},
                                 {QStringLiteral("Итого USD "), sums.usd},
                                 {QStringLiteral("Итого EUR "), sums.eur}};
    for (int i = 0; i < 3; ++i) {
        sh.set(row + 2 + i, 1, totals[i][0]);
        sh.set(row + 2 + i, 2, totals[i][1]);
        sh.format(sheet::Range(row + 2 + i, 1, row + 2 + i, 2), [](sheet::Style& st) { st.bold = true; });
    }
    sh.set(row + 6, 1,
           QStringLiteral("Казначейство. Исполнитель ") + s.user_fio + QStringLiteral(" ___________________ "));
    sh.format(sheet::Range(row + 6, 1), [](sheet::Style& st) { st.bold = true; });
    const QString excel = files::join(s.db_path, QStringLiteral("excel"));
    // Creates the folder when it is missing and does nothing when it exists.
    QDir().mkpath(excel);
    book->save(files::join(excel, requests::departmentSheetName(to, receipts, sums.name)));
    showDepartments(lists(this).dep_grid_row + 1);
}
