// The budget window's exports: the view into a workbook or budget.txt ("В
// EXCEL"), the special-format workbook
// ("EXCEL-ЖУВ"), the departments' planned requests of the current article
// ("Заявки"), and the period group that presets the date pickers.
#include "budget/budget_exports.h"
#include "budget/budget_reports.h"
#include "budget/tw_pb.h"
#include "budget/twnd_bud.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

namespace {

// Sends the budget out to files and keeps the date pickers in step with the period group.
// Button17Click writes the view on show to a workbook or a text file, Button33Click fills the
// special-format workbook, and Button45Click collects planned requests for the current article and
// opens the resulting sheet. The workbooks are opened from templates, filled on sheet 1 and saved
// under a different path, so the templates stay unchanged. periodTable supplies the name from
// which year and quarter are read, also while a calculated result is on view.
const QString kCloseWorkbooks = QStringLiteral("Сначала закройте все таблицы в EXCEL !");

} // namespace

// While bartmp is shown the name of the budget it was made from is returned, because year and
// quarter are cut out of the name by position.
QString Twnd_bud::periodTable() const
{
    return ws.state.bud_table_work.compare(budget::kExecutionTable, Qt::CaseInsensitive) == 0 ? sourceTable_
                                                                                              : ws.state.bud_table_work;
}

void Twnd_bud::Button17Click()
{
    const auto& st = ws.state;
    dialogs().message(kCloseWorkbooks);
    budget::CodeNames names{unitNames_, cfoNames_, projectNames_, activityNames_};
    // Answering no does not cancel the export: it writes budget.txt instead of the workbook.
    if (!dialogs().confirm(QStringLiteral("Выгружаем бюджет в виде EXCEL-файла ?"))) {
        // The text form takes the central view; outside the central mode it has no
        // rows to give.
        std::vector<budget::BudgetValues> rows;
        if (central())
            rows = viewRows(*Qvm1);
        files::saveFile(QDir(st.db_path).filePath(QStringLiteral("budget.txt")),
                        budget::centralViewText(rows, st.bud_receipts, names));
        dialogs().message(QStringLiteral("Выгрузка завершена"));
        return;
    }
    sheet::Workbook book = sheet::Workbook::openTemplate(
        QDir(st.db_path).filePath(st.bud_receipts ? QStringLiteral("budp.xls") : QStringLiteral("bud.xls")));
    const budget::View kind = central()         ? budget::View::Central
                              : st.bud_receipts ? budget::View::Receipts
                                                : budget::View::Classic;
    ui::DataSource* view = budgetView();
    // Reopens the classic view itself without zero rows, so viewRows below reads the reduced set
    // and the window shows it too.
    if (kind == budget::View::Classic && noZerosBox->isChecked() && !Edit7->text().trimmed().isEmpty()) {
        openView(Qve1, budget::withoutZeroRows(queries_.value(Qve1)));
        dialogs().message(budget::kZeroRowsNotice);
    }
    // The hideEditable_ flag is passed on, so the choice of exported columns takes it into
    // account.
    budget::writeViewSheet(book.sheet(1), kind, budget::exportColumns(kind, st.bud_receipts, hideEditable_),
                           viewRows(*view), names);
    const QString folder = QDir(st.db_path).filePath(QStringLiteral("excel"));
    QDir().mkpath(folder);
    book.save(QDir(folder).filePath(budget::exportFileName(text::today(), st.bud_receipts, false)));
    dialogs().message(QStringLiteral("Выгрузка завершена"));
}

void Twnd_bud::Button33Click()
{
    const auto& st = ws.state;
    dialogs().message(kCloseWorkbooks);
    if (!dialogs().confirm(QStringLiteral("Выгружаем бюджет в виде EXCEL-файла спец.формата?")))
        return;
    // Items 0 to 3 raise the question about using the plan of the chosen period only. For other
    // items, or with none chosen (-1), monthsOnly stays false.
    const int item = rb1->itemIndex();
    bool monthsOnly = false;
    if (item >= 0 && item <= 3)
        monthsOnly = dialogs().confirm(QStringLiteral("Применяем плановые данные бюджета только ЗА ") +
                                       rb1->items().value(item) + QStringLiteral(" мес.ВЫ УВЕРЕНЫ? "));
    const bool skipZeros = noZerosBox->isChecked();
    if (!central() && skipZeros)
        dialogs().message(QStringLiteral("Из формы БЮДЖЕТА в отчете EXCEL будут исключены статьи с НУЛЕВЫМ "
                                         "ЗНАЧЕНИЕМ в плане и оплате . После получения отчета ВЫЙДИТЕ из окна "
                                         "БЮДЖЕТ"));
    sheet::Workbook book = sheet::Workbook::openTemplate(
        QDir(st.db_path).filePath(st.bud_receipts ? QStringLiteral("budqelp.xls") : QStringLiteral("budqel.xls")));
    sheet::Sheet& sheet = book.sheet(1);
    const budget::MonthsTaken months = budget::monthsTaken(item, monthsOnly);
    // The zero test takes its months from the item alone, so the answer about the plan months does
    // not change which rows are dropped.
    const budget::MonthsTaken zeroMonths = budget::zeroTestMonths(item);
    int line = budget::kSpecialFirstRow;
    // Reads the receipts or classic view directly, not budgetView(), so the central view is not
    // the source even in the central mode.
    for (const budget::BudgetValues& row : viewRows(*(st.bud_receipts ? Qv11 : Qve1))) {
        // Skipped before `line` advances, so dropped rows leave no gaps in the sheet.
        if (skipZeros && budget::zeroRow(row, st.bud_receipts, zeroMonths))
            continue;
        const std::vector<sheet::Value> values = budget::specialLine(row, st.bud_receipts, months);
        // Sheet columns count from 1, so value 0 goes into column 1.
        for (size_t c = 0; c < values.size(); ++c)
            sheet.set(line, int(c) + 1, values[c]);
        ++line;
    }
    const QString folder = QDir(st.db_path).filePath(QStringLiteral("excel"));
    QDir().mkpath(folder);
    book.save(QDir(folder).filePath(budget::exportFileName(text::today(), st.bud_receipts, true)));
    dialogs().message(QStringLiteral("Отчет по бюджету ЖУВ сформирован"));
}

void Twnd_bud::Button45Click()
{
    const auto& st = ws.state;
    const QString table = periodTable();
    // "bp", four digits of year and one of quarter make 7 characters, as in "bp20243". The table's
    // name decides here, not the receipts mode.
    const bool receiptsTable = table.startsWith(QStringLiteral("bp"), Qt::CaseInsensitive) && table.size() == 7;
    ui::DataSource* view = receiptsTable ? Qv11 : Qve1;
    // The answer is taken before settleRows, and the rows are settled even if there is no record
    // to report on.
    const bool onRow = view->settleOnRecord();
    settleRows();
    if (!onRow)
        return;
    TW_pb& range = ws.create(ws.W_pb);
    if (range.showModal() != ui::ModalResult::Ok)
        return;
    const int first = range.firstMonth(), last = range.lastMonth();
    const QString tpb = view->value(QStringLiteral("TPB")).toString().trimmed();
    const QString nmb = view->value(QStringLiteral("NMB")).toString().trimmed();
    const QString dep = view->value(QStringLiteral("DEP")).toString().trimmed();
    const int year = table.mid(receiptsTable ? 2 : 1, 4).toInt();

    const budget::PlannedRequests planned =
        budget::readPlannedRequests(st.inplan_dir, year, first, last, tpb, dep == u"2", departmentNames_);
    // The entries found are stored in the work folder even when a month is missing; only the
    // workbook is not made then.
    budget::writePlannedRequests(tables::workTableFolder(st.local_db_dir), planned.entries);
    if (planned.missingMonth) {
        dialogs().message(QStringLiteral("ОШИБКА : за период нет БД плановых заявок"), ui::MessageKind::Warning);
        return;
    }
    sheet::Workbook book = sheet::Workbook::openTemplate(QDir(st.inplan_dir).filePath(QStringLiteral("planz.xls")));
    budget::fillPlannedSheet(book.sheet(1), planned.entries, tpb, nmb, year, first, last, st.post_viddt == u"2");
    // The name is fixed, so each run writes to the same local file.
    const QString output = files::join(files::localFolder(), QStringLiteral("planz.xlsx"));
    QDir().mkpath(files::localFolder());
    book.save(output);
    dialogs().showFile(output);
}

void Twnd_bud::rb1Click()
{
    const int item = rb1->itemIndex();
    // The central mode works from a date only; its start date stays shown.
    if (central())
        return;
    // The start date can be seen only for item 5, the free period; the other items derive it from
    // the budget's quarter.
    dts1->setVisible(item == 5);
    const QString table = periodTable();
    const int quarter = table.right(1).toInt();
    // Counted from the end, so the length of the prefix does not matter: "bp20243" has 7
    // characters, position 2 gives 2024 and the last digit is quarter 3.
    const int year = table.mid(table.size() - 5, 4).toInt();
    // If the name yields no valid year and quarter, both pickers keep their dates.
    if (quarter < 1 || quarter > 4 || year < 1900)
        return;
    const budget::SelectionPeriod p = budget::periodOfItem(year, quarter, item);
    dtp1->setDate(p.end);
    dts1->setDate(p.start);
}
