// "Сформировать": the checks, the period collection, the work table for a
// quarter or a year, and the workbook. Everything is computed before anything
// is written: a missing or damaged table leaves the previous work table and no
// report file.
#include "budget/period_collection.h"
#include "budget_reports/execution_sheet.h"
#include "budget_reports/tw_bqel.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "shell/main_window.h"
#include "tables/classifier_rows.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/progress.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QPlainTextEdit>
#include <QProgressBar>

using namespace budget_reports;

// Carries one report run from the window's choices to a saved workbook. Button2Click checks the
// input, frees the work table and has getdoc collect the documents, which readFacts then loads.
// quarterRun or annualRun sets the plan tables against these facts, and writeReport fills the
// template, replaces the work table and shows both results. An empty result from either run means
// the user has been told why, and writeReport is not reached.
ExecutionParams Tw_bqel::params() const
{
    ExecutionParams p;
    p.receipts = cb10->currentIndex() == 1;
    // The result is not tested, because keepIndicators also comes here while the period may still
    // be incomplete. Button2Click tests it before a run.
    parsePeriod(edit2->currentText(), p.year, p.quarter);
    p.months = edit3->currentText();
    // Indexes 0 to 4 are months of a quarter and 5 is "год"; an empty selection, -1, counts as not
    // annual.
    p.annual = edit3->currentIndex() > 4;
    p.dropZeros = cb1->isChecked();
    p.cfoText = cb1000->currentText();
    p.projectText = cb1001->currentText();
    p.activityText = cb1002->currentText();
    return p;
}

void Tw_bqel::Button2Click()
{
    Memo1->clear();
    // Reset at once, so that a run that stops early does not leave the value of the previous one
    // for later readers.
    bqel_classified = false;
    pb1->setValue(0);
    int year = 0, quarter = 0;
    if (cb10->currentIndex() < 0 || !parsePeriod(edit2->currentText(), year, quarter)) {
        dialogs().message(QStringLiteral("Укажите параметры отчета - бюджет доходов или расходов , год"));
        return;
    }
    if (edit3->currentText().isEmpty()) {
        dialogs().message(QStringLiteral("Укажите параметры отчета - плановый месяц"));
        return;
    }
    if (rg1->itemIndex() == 2 && edit1->currentText().isEmpty()) {
        dialogs().message(QStringLiteral("Укажите требуемую бизнес-единицу"));
        return;
    }
    // Another copy working on the table is told before anything is collected.
    files::makeLocalFolders();
    const QString local = files::localDbFolder();
    // After a run DataSource1 holds this table exclusively, so it must be closed first or the
    // exclusive opening below would meet the window's own hold on it. The opened table is a
    // temporary that goes at the end of its statement: opening it is the whole test.
    DataSource1->close();
    if (dbf::Table::exists(local, kWorkTable))
        dbf::Table::open(local, kWorkTable, dbf::OpenMode::Exclusive);
    files::removeFile(files::join(local, QStringLiteral("zbqel.mdx")));

    // Must precede getdoc, since a collection of kind 3 takes the indicator codes from the working
    // state.
    keepIndicators();
    // The bar follows the collection's tables, then the output's rows.
    ws.wnd_main->getdoc(3, dt1->date(), dt2->date(), {}, ui::barProgress(pb1));
    const Facts facts = readFacts(budget::collectionFolder(ws.state));
    const ExecutionParams p = params();
    bqel_annual = p.annual;
    std::optional<ExecutionResult> result = p.annual ? annualRun(p, facts) : quarterRun(p, facts);
    if (!result) {
        // The source was closed above, so when an annual run stops, the previous work table is
        // opened again.
        if (p.annual)
            openWorkTable();
        return;
    }
    for (const QString& line : result->memo)
        log(line);
    for (const QString& line : result->factErrors)
        dialogs().message(line);
    bqel_classified = result->classified;
    writeReport(*result, p);
}

std::optional<ExecutionResult> Tw_bqel::quarterRun(const ExecutionParams& p, const Facts& facts)
{
    const QString name = quarterTableName(p.receipts, p.year, p.quarter);
    if (!dbf::Table::exists(ws.state.db_path, name)) {
        dialogs().message(QStringLiteral("Ошибка подготовки данных для отчета. Повторите операцию"));
        return std::nullopt;
    }
    // The rows are read from a copy in the local folder, and the calculation does not touch the
    // plan table itself.
    const QString tmp = files::localTmpFolder();
    dbf::Table::copy(ws.state.db_path, name, tmp, name);
    return quarterReport(p, readQuarterRows(tmp, name), facts);
}

std::optional<ExecutionResult> Tw_bqel::annualRun(const ExecutionParams& p, const Facts& facts)
{
    const QString tmp = files::localTmpFolder();
    std::vector<std::vector<WorkRow>> quarters;
    // The period's quarter is the last one included: with quarter 3 the tables of quarters 1, 2
    // and 3 are read, in that order. One missing table stops the whole report.
    for (int q = 1; q <= p.quarter; ++q) {
        const QString name = quarterTableName(p.receipts, p.year, q);
        if (!dbf::Table::exists(ws.state.db_path, name)) {
            dialogs().message(QStringLiteral("Не найден бюджет ") + name);
            dialogs().message(QStringLiteral("Ошибка подготовки данных для ГОДОВОГО отчета. Повторите операцию"));
            return std::nullopt;
        }
        dbf::Table::copy(ws.state.db_path, name, tmp, name);
        quarters.push_back(readQuarterRows(tmp, name));
    }
    return annualReport(p, quarters, facts);
}

void Tw_bqel::writeReport(ExecutionResult& result, const ExecutionParams& p)
{
    const int count = int(result.rows.size());
    // With 10 rows the range is 15. The bar is set to its maximum after the sheet is written,
    // whatever step it has reached.
    pb1->setRange(0, count + count / 2);
    pb1->setValue(0);
    QHash<QString, QString> units;
    for (const tables::ClassifierRow& row : tables::classifierRows(ws.state.db_path, QStringLiteral("bizp")))
        units.insert(row.code.trimmed(), row.name);
    // A unit code missing from the classifier gets an empty name, as QHash returns a default value
    // for an unknown key.
    setUnitNames(result.rows, [&](const QString& be) { return units.value(be); });

    SheetParams s;
    s.report = p;
    s.annual = p.annual;
    s.classified = result.classified;
    s.central = ws.state.dorn_mode || ws.state.luma_mode;
    s.groupTree = cb4->isChecked();
    s.budgetText = cb10->currentText();
    s.department = cbdep->currentText().section(u'=', 0, 0);
    // The item "05 North" gives the unit "05" and stays whole in unitItem. For the other kinds
    // both stay empty, and so does bqel_unit.
    if (rg1->itemIndex() == 2) {
        s.unitItem = edit1->currentText();
        s.unit = s.unitItem.section(u' ', 0, 0);
    }
    bqel_unit = s.unit;
    s.from = dt1->date();
    s.to = dt2->date();

    // The template is opened and filled before the work table is replaced, so a failure up to here
    // leaves the table of the previous run.
    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(ws.state.db_path, QStringLiteral("zbqel.xls")));
    writeExecutionSheet(book, result.rows, s, ui::barStep(pb1));
    pb1->setValue(pb1->maximum());
    writeWorkTable(files::localDbFolder(), result.rows);
    // The name holds only the day, for example 050324 for 5 March 2024, so a second run on that
    // day saves to the same path.
    const QString path = sheet::xlsxPath(
        files::join(files::localFolder(), text::formatDate(text::today(), u"ddmmyy") + QStringLiteral("_zbqel.xls")));
    book.save(path);
    pb1->setValue(0);
    openWorkTable();
    showWorkbook(path);
}

void Tw_bqel::openWorkTable()
{
    DataSource1->close();
    const QString local = files::localDbFolder();
    if (!dbf::Table::exists(local, kWorkTable))
        return;
    // Opened exclusively and kept so until the next run or the destructor closes it.
    DataSource1->open(std::make_unique<ui::TableCursor>(dbf::Table::open(local, kWorkTable, dbf::OpenMode::Exclusive)));
    DBGrid1->setDataSource(DataSource1);
}
