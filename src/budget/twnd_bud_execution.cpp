// The budget window's execution from the archives: the selection period, the work table of documents, the
// calculation into bartmp ("Бюджет"), the difference against the archives ("Разница "), the normalising of empty
// amounts ("Погрешность") and the columns "Редактируемые" hides.
#include "budget/budget_views.h"
#include "budget/execution.h"
#include "budget/twnd_bud.h"

#include "platform/dbf/transaction.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

// Fills the budget with execution figures taken from the document archives. Button22Click turns
// the chosen period item into a type for arbd, which sets period_, loads documents_ through
// getstr, computes the rows in memory, writes them to bartmp and points the window at that table.
// Button19Click loads documents the same way but stores its sums in S11 of the table on view, and
// Button20Click replaces blank amounts there with zeros; both write through rewriteRows. period_
// must be set before getstr, getdofin or executionRules is called, and sourceTable_ remembers
// which budget bartmp was made from.
QString shortDate(const QDate& d)
{
    return text::formatDate(d);
}

// True while the window shows a calculated result. The name bartmp carries no year or quarter, so
// callers then have to use sourceTable_.
bool isWorkCopy(const QString& table)
{
    return table.compare(budget::kExecutionTable, Qt::CaseInsensitive) == 0;
}

} // namespace

QString Twnd_bud::stex(int column)
{
    return budget::columnLetters(column);
}

// The budget on view: the central view in the central mode, else the receipts or the classic view.
ui::DataSource* Twnd_bud::budgetView() const
{
    return central() ? Qvm1 : ws.state.bud_receipts ? Qv11 : Qve1;
}

// Keys are upper-cased, so a lookup has to use upper case too. Blank fields are left out of the
// map, which keeps a missing amount distinguishable from a stored zero.
budget::BudgetValues Twnd_bud::rowValues(const ui::DataSource& view, int row) const
{
    budget::BudgetValues values;
    const QList<ui::CursorField>& fields = view.fields();
    for (int f = 0; f < fields.size(); ++f) {
        const QVariant v = view.value(row, f);
        if (v.isValid())
            values[fields[f].name.toUpper()] = v;
    }
    return values;
}

// Derives period_ from the budget's year and quarter and checks the report date in dtp1 against
// it. Returns false after a warning if either step fails. period_ is assigned before the date
// check, so after a failed check it already holds the new period.
bool Twnd_bud::getdates(int type)
{
    auto& st = ws.state;
    dtp1->setDate(dtp1->date());
    // After a calculation the window shows bartmp; year and quarter come from the table it was made from.
    const bool workCopy = isWorkCopy(st.bud_table_work);
    const QString table = workCopy ? sourceTable_ : st.bud_table_work;
    // The receipts prefix has two characters, the other prefix one. In "bp20243" the year is read
    // from position 2 as 2024 and the quarter from position 6 as 3.
    const int at = st.bud_receipts ? 2 : 1;
    const int year = table.mid(at, 4).toInt();
    int quarter = table.mid(at + 4, 1).toInt();
    // On a source budget the KV field of the current row overrides the digit from the table name;
    // an empty or closed view leaves the digit in force.
    if (!workCopy) {
        ui::DataSource* view = budgetView();
        if (view->active() && !view->isEmpty())
            quarter = view->value(QStringLiteral("KV")).toString().trimmed().toInt();
    }
    // toInt gives 0 for text that is not a number, so a name of another shape ends here as well.
    if (year < 1900 || quarter < 1 || quarter > 4) {
        dialogs().message(QStringLiteral("Не удалось определить год и квартал бюджета ") + table,
                          ui::MessageKind::Warning);
        return false;
    }
    period_ = budget::selectionPeriod(year, quarter, type);
    dialogs().message(QStringLiteral("Период отбора документов ") + shortDate(period_.start) + u' ' +
                      shortDate(period_.end));
    if (!budget::reportDateFits(dtp1->date(), period_)) {
        dialogs().message(QStringLiteral("Период отбора документов указан неверно .Дата ") + shortDate(dtp1->date()) +
                              QStringLiteral(" не соответствует выбранному периоду ") + shortDate(period_.start) +
                              QStringLiteral(" - ") + shortDate(period_.end),
                          ui::MessageKind::Warning);
        return false;
    }
    return true;
}

// Rebuilds tmpdoc for the selection period: every document for the calculation, or, with an article, the
// documents of the current row's article for its statement.
bool Twnd_bud::getstr(const QString& article)
{
    const auto& st = ws.state;
    budget::ExecutionSource source;
    if (!article.isEmpty()) {
        // Strips trailing spaces only, so leading spaces stay significant, and encodes the text to
        // bytes like the strings held in the document rows.
        const auto stored = [](const QString& s) {
            QString t = s;
            while (t.endsWith(u' '))
                t.chop(1);
            return text::encode(t).toStdString();
        };
        ui::DataSource* view = budgetView();
        // Without an open, non-empty view the value is an empty string.
        const auto current = [&](const char* field) {
            return view->active() && !view->isEmpty() ? stored(view->value(QString::fromLatin1(field)).toString())
                                                      : std::string();
        };
        budget::ArticleFilter filter;
        filter.article = stored(article);
        // The unit narrows the statement in the classic view only. The central view narrows by
        // dimensions instead, and takes the unit among them just in the branch mode.
        if (!central() && !st.bud_receipts)
            filter.unit = current("DEP");
        if (central() && st.right_budget_dims) {
            budget::ArticleFilter::Dimensions d{current("ZFO"), current("PROEKT"), current("VIDDT"), {}};
            if (st.vayn_mode)
                d.unit = current("DEP");
            filter.dimensions = d;
        }
        source.article = filter;
    }
    source.dbPath = st.db_path;
    source.workFolder = tables::workTableFolder(st.local_db_dir);
    source.receipts = st.bud_receipts;
    source.workDocuments = workDocuments;
    source.period = period_;
    const auto kind = st.bud_receipts ? tables::ArchiveKind::Receipts : tables::ArchiveKind::Payments;
    // The list of archives starts three months before the period: for a period from 1 July it
    // begins with April.
    const QString list = tables::archiveList(kind, text::addMonths(period_.start, -3), period_.end,
                                             [&](const QString& base) {
                                                 tables::ensureArchiveTable(st.db_path, tables::archiveTemplate(kind),
                                                                            base);
                                             });
    source.archives = tables::archiveListNames(list);
    // Replaces the previously loaded documents. arbd and Button19Click read this member, so getstr
    // has to run again after period_ or workDocuments changes.
    documents_ = budget::loadExecutionDocuments(source);
    return true;
}

// Dofinancing paid in the earlier months of the quarter, by article and business unit (types 2 and 3 only).
budget::UnitSums Twnd_bud::getdofin(int type) const
{
    if (ws.state.bud_receipts || central() || (type != 2 && type != 3))
        return {};
    // For type 3 with a period starting on 1 September this gives 1 July to 31 August, and for
    // type 2 starting on 1 August it gives 1 to 31 July. Type 3 therefore needs a second archive,
    // the one for the start date.
    const QDate from = text::addMonths(period_.start, -(type - 1));
    const QDate to = period_.start.addDays(-1);
    QStringList archives;
    if (type == 3)
        archives << tables::paymentArchiveName(from);
    archives << tables::paymentArchiveName(to);
    return budget::paidDofinancing(ws.state.db_path, archives, from, to);
}

// Plan of a single central row under the current quarter and debt boxes. Type 0 is passed because
// no archive period is being calculated.
double Twnd_bud::getplandorn(const budget::BudgetValues& row) const
{
    return budget::centralPlan(row, executionRules(0));
}

// Snapshot of the modes, period_ and the check boxes for one calculation; later clicks do not
// affect a snapshot already taken.
budget::ExecutionRules Twnd_bud::executionRules(int type) const
{
    const auto& st = ws.state;
    budget::ExecutionRules rules;
    rules.receipts = st.bud_receipts;
    rules.central = central();
    rules.branch = st.vayn_mode;
    rules.type = type;
    rules.period = period_;
    // The quarter comes from the current row of the central view. If that view is closed or empty,
    // rules.quarter keeps its initial value.
    if (Qvm1->active() && !Qvm1->isEmpty())
        rules.quarter = Qvm1->value(QStringLiteral("KV")).toString().trimmed().toInt();
    // The first four boxes are quarters 1 to 4 at indexes 0 to 3; the fifth is the debt box.
    for (int q = 0; q < 4; ++q)
        rules.quarters[q] = quarterChecks[size_t(q)]->isChecked();
    rules.debt = quarterChecks[4]->isChecked();
    return rules;
}

// Brings the view to the level that shows every row. Signals are blocked while the item changes,
// and rg1Click is then called once directly, so the view is reloaded even if that level was
// already chosen.
void Twnd_bud::setLevelEveryRow()
{
    for (int pass = 0; pass < 2; ++pass) {
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(-1);
        rg1->setItemIndex(budget::kEveryRowItem);
    }
    rg1Click();
}

// Calculates the execution for one period type and shows it. Returns false when the user or a
// check stops it before anything is written. A failure during the calculation restores the level
// group and is thrown on to the caller.
bool Twnd_bud::arbd(int type)
{
    auto& st = ws.state;
    // Calculating from bartmp would use an earlier result as the source and put its name into
    // sourceTable_, losing the real budget's name.
    if (isWorkCopy(st.bud_table_work)) {
        dialogs().message(
            QStringLiteral("Операция не может быть выполнена. Предварительно выберите исходный бюджет за этот квартал"),
            ui::MessageKind::Warning);
        return false;
    }
    // Type 6 takes both dates from the pickers and needs no year or quarter from the table name.
    if (type == 6)
        period_ = {dts1->date(), dtp1->date()};
    else if (!getdates(type))
        return false;

    // Types count from 1 and the group's items from 0, so type 3 reads item 2. An index outside
    // the list gives an empty text.
    const QString item = rb1->items().value(type - 1);
    const QString question =
        type == 6 ? QStringLiteral("ФОРМИРУЕМ  БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА  за период  . Выбор заявок c ") +
                        shortDate(dts1->date()) + QStringLiteral(" по - ") + shortDate(dtp1->date()) +
                        QStringLiteral(" .ВЫ УВЕРЕНЫ? ") + QStringLiteral("Все данные записываются в текущую часть бюджета")
                  : QStringLiteral("ФОРМИРУЕМ БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА ") + item + QStringLiteral("  месяц ") +
                        st.bud_table_work + QStringLiteral(" квартала.ВЫ УВЕРЕНЫ?");
    if (!dialogs().confirm(question))
        return false;

    // Another copy working with bartmp keeps it: nothing is read or changed then.
    if (dbf::Table::exists(st.db_path, budget::kExecutionTable)) {
        try {
            // Only a probe: the table object is a temporary, destroyed at the end of this
            // statement.
            dbf::Table::open(st.db_path, budget::kExecutionTable, dbf::OpenMode::Exclusive);
        } catch (const dbf::Error&) {
            dialogs().message(budget::kExecutionBusyText, ui::MessageKind::Warning);
            return false;
        }
    }

    const int levelBefore = rg1->itemIndex();
    try {
        // Has to come before the rows are read, because the loop below takes whatever rows the
        // view holds at its current level.
        setLevelEveryRow();
        ui::DataSource* view = budgetView();
        getstr();
        const budget::UnitSums dofinancing = getdofin(type);
        const budget::ExecutionRules rules = executionRules(type);
        // Every row is computed before bartmp is written, so an error in the calculation leaves
        // the old table alone.
        std::vector<budget::BudgetValues> rows;
        rows.reserve(size_t(view->rowCount()));
        for (int row = 0; row < view->rowCount(); ++row)
            rows.push_back(budget::executionRow(rowValues(*view, row), rules, documents_, dofinancing));
        budget::writeExecutionTable(st.db_path, rows);

        // Copied before bud_table_work is overwritten, because sourceTable_ and the panel caption
        // need the original name.
        const QString source = st.bud_table_work;
        sourceTable_ = source;
        st.bud_table_work = budget::kExecutionTable;
        const budget::ViewQuery all{QStringLiteral("select * from ") + budget::kExecutionTable +
                                        QStringLiteral(" order by tpb"),
                                    {}};
        // All three views get the bartmp query, but only the one on show is opened here.
        for (ui::DataSource* v : {Qvm1, Qve1, Qv11})
            queries_[v] = all;
        openView(view, all);
        reportCaption_ = QStringLiteral("   Отчет по данным архива заявок за ") + item + QStringLiteral(" месяц по ") +
                         shortDate(period_.end);
        Panel1->setText(QStringLiteral("Справочник статей бюджета ") + source + reportCaption_);
    } catch (...) {
        // The previous bartmp stays; the window goes back to the level it showed.
        if (rg1->itemIndex() != levelBefore) {
            const QSignalBlocker quiet(rg1);
            rg1->setItemIndex(levelBefore);
        }
        // The level is reloaded only while the window still points at the source budget. If the
        // failure came after the switch to bartmp, no reload is tried.
        if (!isWorkCopy(st.bud_table_work)) {
            try {
                rg1Click();
            } catch (...) {
                // the failure being reported is the calculation's
            }
        }
        // The inner handler has ended by now, so this rethrows the calculation's own exception.
        throw;
    }
    return true;
}

void Twnd_bud::Button22Click()
{
    dts1->setDate(dts1->date().addDays(-1));
    // The central mode works with free dates only, so item 5 is forced, which becomes type 6 in
    // the call to arbd.
    if (central())
        rb1->setItemIndex(5);
    if (rb1->itemIndex() < 0) {
        dialogs().message(QStringLiteral("Предварительно укажите период"));
        return;
    }
    if (!ws.state.bud_receipts)
        dialogs().message(
            QStringLiteral("примечание - План по ЗАЧЕТАМ - значения за весь квартал (разбивка по месяцам не ведется)"));
    arbd(rb1->itemIndex() + 1);
}

bool Twnd_bud::mayEditBudget()
{
    if (ws.state.right_edit_budget)
        return true;
    dialogs().message(QStringLiteral("Нет права на изменение бюджета"), ui::MessageKind::Warning);
    return false;
}

// Writes new values into rows of `view` (row -> field -> value, rows as the view showed them), all of them or none:
// a row another copy holds leaves the table as it was. The row being edited is left first (a new row nobody typed
// into is dropped; a new row has no record to write into). The view reads its rows again afterwards.
void Twnd_bud::rewriteRows(ui::DataSource& view, const std::map<int, budget::BudgetValues>& values)
{
    // If the cursor is not a query cursor this is null, every row is skipped and nothing is
    // written.
    const auto* cursor = dynamic_cast<const ui::QueryCursor*>(view.cursor());
    // Below a new row the view shows each record one row further down than the query holds it.
    const int newRow = view.state() == ui::EditState::Insert ? view.currentRow() : -1;
    std::vector<qint64> recs;
    std::map<qint64, const budget::BudgetValues*> byRec;
    for (const auto& [row, fields] : values) {
        if (!cursor || row == newRow)
            continue;
        // With a new row at position 4, shown row 3 is query row 3 and shown row 5 is query row 4;
        // row 4 itself was skipped above.
        const qint64 rec = cursor->query().recNo(newRow >= 0 && row > newRow ? row - 1 : row);
        recs.push_back(rec);
        byRec[rec] = &fields;
    }
    // Record numbers must be taken before this call, since dropping a new row shifts the rows
    // below it and the indexes in `values` would no longer fit.
    view.settle();
    if (recs.empty())
        return;
    dbf::Table table = dbf::Table::open(viewFolder_, ws.state.bud_table_work);
    try {
        dbf::rewriteRecords(table, recs, [&](qint64 rec) {
            for (const auto& [name, v] : *byRec.at(rec)) {
                // Names the table does not have are passed over, and an invalid value blanks its
                // field.
                if (table.fieldIndex(name) < 0)
                    continue;
                if (v.isValid())
                    table.field(name).set(v);
                else
                    table.field(name).setBlank();
            }
        });
    } catch (...) {
        // The edited row has already been settled, so the view is read again even when the write
        // failed.
        view.refresh();
        throw;
    }
    view.refresh();
}

// Stores the paid amount of each row in S11 and reports how far the budget differs from the
// archives. Rows with a non-zero "t" take S11 from their own paid columns; the others sum the
// matching documents and contribute to the difference.
void Twnd_bud::Button19Click()
{
    auto& st = ws.state;
    if (!mayEditBudget())
        return;
    setLevelEveryRow();
    const QDate business = text::parseDate(st.work_date);
    // The date has to be set before getdates, which checks it against the period. An unreadable
    // work date falls back to today.
    dtp1->setDate(business.isValid() ? business : text::today());
    rb1->setItemIndex(4);
    if (!getdates(5))
        return;
    // Switched off for this one load and put back on both paths, because the member also steers
    // the loads made by arbd.
    workDocuments = false;
    try {
        getstr();
    } catch (...) {
        workDocuments = true;
        throw;
    }
    workDocuments = true;

    ui::DataSource* view = budgetView();
    const budget::View kind = central()          ? budget::View::Central
                              : st.bud_receipts ? budget::View::Receipts
                                                : budget::View::Classic;
    // Documents keep their dates as integers, so the period's ends are turned into Julian day
    // numbers for the comparison.
    const int start = int(period_.start.toJulianDay()), end = int(period_.end.toJulianDay());
    std::map<int, budget::BudgetValues> writes;
    double total = 0;
    for (int row = 0; row < view->rowCount(); ++row) {
        budget::BudgetValues values = rowValues(*view, row);
        // Reads `values` by reference, so viewRow sees the S11 that is put into the map further
        // down.
        const auto amount = [&values](const char* field) {
            const auto it = values.find(QString::fromLatin1(field).toUpper());
            return it == values.end() ? 0.0 : it->second.toDouble();
        };
        budget::ViewRow viewRow{amount, st.budget_scale, st.bud_receipts};
        double s11 = 0;
        if (amount("t") != 0) {
            if (central())
                s11 = amount("S2TR");
            else if (st.bud_receipts)
                s11 = budget::calculatedValue(kind, QStringLiteral("s2"), viewRow).toDouble();
            else
                s11 = budget::calculatedValue(kind, QStringLiteral("s2"), viewRow).toDouble() +
                      budget::calculatedValue(kind, QStringLiteral("zi"), viewRow).toDouble();
        } else {
            // A field missing from the map reads as empty text, so it matches documents whose own
            // field is empty.
            const auto textOf = [&values](const char* field) {
                QString s = values[QString::fromLatin1(field)].toString();
                while (s.endsWith(u' '))
                    s.chop(1);
                return text::encode(s).toStdString();
            };
            const std::string dep = textOf("DEP"), zfo = textOf("ZFO"), proekt = textOf("PROEKT");
            const std::string viddt = textOf("VIDDT");
            for (size_t i : documents_.ofArticle(textOf("TPB"))) {
                const budget::ExecutionRow& d = documents_.rows[i];
                // Receipts are dated by d1, other documents by d5; both ends of the period count
                // as inside.
                const int day = st.bud_receipts ? d.d1 : d.d5;
                if (day < start || day > end)
                    continue;
                if (!central() && !st.bud_receipts && d.vayn != dep)
                    continue;
                if (central() && st.right_budget_dims && (d.zfo != zfo || d.proekt != proekt || d.viddt != viddt))
                    continue;
                if (central() && st.vayn_mode && d.vayn != dep)
                    continue;
                s11 += d.sp;
            }
            // Must precede the calculation of the difference, which reads its amounts from this
            // map through viewRow.
            values[QStringLiteral("S11")] = s11;
            const QString rz = budget::calculatedValue(kind, central() ? QStringLiteral("rz") : QStringLiteral("RZ"),
                                                       viewRow)
                                   .toString();
            // Absolute values are added so that opposite differences do not cancel: 5 and -3 give
            // 8, not 2. Text that is not a number counts as 0.
            total += std::abs(text::parseNumber(rz).value_or(0));
        }
        writes[row][QStringLiteral("S11")] = s11;
    }
    // Written after the loop, because rewriteRows refreshes the view that the loop is reading.
    rewriteRows(*view, writes);
    dialogs().message(QStringLiteral("Разница составляет ") + text::formatNumber(total, u"0.00"));
    // rb1 was moved to item 4 above; the central mode goes back to its free-date item.
    if (central())
        rb1->setItemIndex(5);
}

void Twnd_bud::Button20Click()
{
    if (!mayEditBudget())
        return;
    const bool receipts = ws.state.bud_receipts;
    ui::DataSource* view = budgetView();
    if (!view->active())
        return;
    static const char* const receiptColumns[] = {"SO",   "SB",   "SB1",  "S1T",  "S1Z",  "S2DR", "S2DV",
                                                 "S2ZV", "SM1T", "SM1Z", "SM2T", "SM2Z", "SM3T", "SM3Z",
                                                 "S1D",  "S2ZR", "SB2",  "S11"};
    // Repeats the receipts columns and adds those of expense budgets, so a column common to both
    // has to be kept in both lists.
    static const char* const expenseColumns[] = {
        "SO",   "SB",   "SB1",  "S1T",  "S1Z",  "S2DR", "S2DV", "S2ZV", "SM1T", "SM1Z", "SM2T",
        "SM2Z", "SM3T", "SM3Z", "S1D",  "S2ZR", "SB2",  "S11",  "S2TR", "S2TV", "STT",  "STZ",
        "zpd",  "zod",  "zid",  "zpt",  "zot",  "zit",  "zpz",  "zoz",  "ziz"};
    std::map<int, budget::BudgetValues> writes;
    for (int row = 0; row < view->rowCount(); ++row) {
        const auto fill = [&](const auto& columns) {
            for (const char* c : columns) {
                const QString name = QString::fromLatin1(c);
                const int f = view->fieldIndex(name);
                if (f < 0)
                    continue;   // calculated columns keep no value of their own
                // Stored values, zeros included, are left alone. A row without blanks gets no
                // entry, and with no entries at all rewriteRows writes nothing.
                if (!view->value(row, f).isValid())
                    writes[row][name] = 0.0;
            }
        };
        if (receipts)
            fill(receiptColumns);
        else
            fill(expenseColumns);
    }
    rewriteRows(*view, writes);
}

// The columns are rebuilt at once only if the classic view is on show; otherwise the flag waits
// until its columns are next built.
void Twnd_bud::CheckBox1Click()
{
    hideEditable_ = CheckBox1->isChecked();
    if (shown_ == Qve1)
        setColumnsFor(Qve1);
}
