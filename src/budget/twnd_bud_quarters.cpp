// The budget window's quarter tables: a new quarter from the one on view ("Новый"), opening another quarter
// ("Открыть"), the dofinancing carried from an earlier quarter ("Дофин"), the year's earlier quarter into the
// central groups ("Загрузка"), and the service operations "0 доф", "Доходн.бюджет ДОРН" and "Фильтр".
// Every change is computed first and written all or nothing.
#include "budget/twnd_bud.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// Creates, opens and fills quarter tables named from the number in the quarter box, and holds the
// row writer that the plan loads use too. Operations on another quarter get the number from
// quarterBoxValue and the name from quarterTableName; openQuarter then makes a table current for
// the whole window through bud_table_work. Carrying data between quarters reads the source table
// into BudgetValues maps, matches leaves by article code and further fields, and collects the
// results by row number. Those go to rewriteRows, and new rows to appendRows. Maps are keyed by
// upper-case field names, and an absent field reads as zero or as empty text.
double amount(const budget::BudgetValues& row, const char* field)
{
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    return it == row.end() ? 0.0 : it->second.toDouble();
}

// An absent field and a blank one both give an empty string, so they compare as equal when rows
// are matched.
QString textOf(const budget::BudgetValues& row, const char* field)
{
    const auto it = row.find(QString::fromLatin1(field).toUpper());
    return it == row.end() ? QString() : it->second.toString().trimmed();
}

// Types 0 and 9 both count as leaves. A row without a type reads as 0 and is taken for a leaf too.
bool isLeaf(const budget::BudgetValues& row)
{
    const double t = amount(row, "t");
    return t == 0 || t == 9;
}

// Every row of a table as values by field name, in file order.
std::vector<budget::BudgetValues> tableRows(const QString& folder, const QString& name)
{
    std::vector<budget::BudgetValues> rows;
    const dbf::Scan scan(folder, name);
    const dbf::Layout& l = scan.layout();
    scan.forEach([&](const dbf::RecordView& r) {
        budget::BudgetValues v;
        for (int f = 0; f < l.fieldCount(); ++f) {
            // Blank fields are left out of the map, so amount gives 0 and textOf an empty string
            // for them. This also comes before the number is dereferenced below.
            if (r.isBlank(f))
                continue;
            const char type = l.field(f).type;
            // Whatever is not a character field is read as a number, so the table may hold only
            // character and numeric columns.
            v[l.field(f).name] = type == 'C' ? QVariant(r.string(f)) : QVariant(*r.number(f));
        }
        rows.push_back(std::move(v));
    });
    return rows;
}

// The three-decimal value "0.000" gives, never below zero.
double carried(double v)
{
    // Rounds half away from zero to three decimals, then cuts off at zero: 12.3456 gives 12.346,
    // and an overspent -5 gives 0.
    return std::max(0.0, text::roundHalfAway(v, 3));
}

// One line per archived quarter, 1 to 3, indexed by quarter minus one. The order inside a line
// matters: Button26Click pairs these six columns by position with the source quarter's own
// columns.
const char* const kGroups[3][6] = {{"SK1", "zpd", "zpt", "zpz", "SP1", "SO1"},
                                   {"SK2", "zod", "zot", "zoz", "SP2", "SO2"},
                                   {"SK3", "zid", "zit", "ziz", "SP3", "SO3"}};

} // namespace

// The quarter box holds a year and a quarter digit 1..4 ("20263"); anything else is told and refused.
std::optional<int> Twnd_bud::quarterBoxValue()
{
    // The number is later split by arithmetic: 20263 / 10 is the year 2026 and 20263 % 10 the
    // quarter 3. The pattern guarantees five digits with a last digit of 1 to 4, so "20265" and
    // "2026" are refused.
    static const QRegularExpression form(QStringLiteral("^(19|20)\\d\\d[1-4]$"));
    const QString text = quarterEdit->text().trimmed();
    if (form.match(text).hasMatch())
        return text.toInt();
    dialogs().message(QStringLiteral("Квартал указывается годом и номером квартала (например 20263): ") + text,
                      ui::MessageKind::Warning);
    // The quarter asked for is typed at once into the box, over what it held.
    quarterEdit->setFocus();
    quarterEdit->selectAll();
    return std::nullopt;
}

// Box 20263 gives b20263 for expenses and bp20263 for receipts. printbud cuts the year out of the
// name by position, after one letter or two, so a change of prefix must be made there as well.
QString Twnd_bud::quarterTableName(int quarterBox) const
{
    return (ws.state.bud_receipts ? QStringLiteral("bp") : QStringLiteral("b")) + QString::number(quarterBox);
}

void Twnd_bud::openQuarter(const QString& table)
{
    auto& st = ws.state;
    // Set before the view is opened, since appending, printing and article creation all take their
    // table from this name.
    st.bud_table_work = table;
    const budget::ViewQuery all{QStringLiteral("select * from ") + table + QStringLiteral(" order by tpb"), {}};
    // The query is stored for all three views but only the current one is opened, so a later
    // switch of view finds the same quarter.
    for (ui::DataSource* v : {Qvm1, Qve1, Qv11})
        queries_[v] = all;
    openView(budgetView(), all);
    setTitle();
}

// "Новый" (classic and central): the quarter box's table made from the rows on view, articles without amounts.
void Twnd_bud::Button6Click()
{
    // Takes its rows from the view, not from the table file, and writes a new table only after the
    // user confirms and the name proves free.
    if (!mayEditBudget())
        return;
    const std::optional<int> box = quarterBoxValue();
    if (!box)
        return;
    const QString boxText = QString::number(*box);
    if (!dialogs().confirm((central() ? QStringLiteral("ФОРМИРУЕМ НОВЫЙ БЮДЖЕТ ДОРН ")
                                      : QStringLiteral("ФОРМИРУЕМ НОВЫЙ БЮДЖЕТ ")) +
                           boxText + QStringLiteral(".ВЫ УВЕРЕНЫ?")))
        return;
    const QString table = quarterTableName(*box);
    if (dbf::Table::exists(ws.state.db_path, table)) {
        dialogs().message(QStringLiteral("Такой бюджет уже есть.Операция отменяется"), ui::MessageKind::Warning);
        return;
    }
    // Must precede the loop: the rows are taken as the view lists them, and a level still selected
    // would leave articles out of the new quarter.
    setLevelEveryRow();
    ui::DataSource* view = budgetView();
    std::vector<budget::BudgetValues> rows;
    for (int row = 0; row < view->rowCount(); ++row) {
        const budget::BudgetValues source = rowValues(*view, row);
        budget::BudgetValues out;
        // Copies the named fields the source row has and skips the absent ones, so they stay unset
        // in the new row.
        const auto copy = [&](std::initializer_list<const char*> fields) {
            for (const char* f : fields)
                if (const auto it = source.find(QString::fromLatin1(f).toUpper()); it != source.end())
                    out[it->first] = it->second;
        };
        // What is not named here does not pass into the new quarter. The central budget adds its
        // classification and SB.
        copy({"t", "TPB", "NMB", "DEP", "VAYN"});
        if (central())
            copy({"ZFO", "PROEKT", "VIDDT", "SB"});
        // The quarter is the last digit of the box, "3" for 20263, and replaces the one in the
        // source row.
        out[QStringLiteral("KV")] = boxText.right(1);
        rows.push_back(std::move(out));
    }
    budget::writeBudgetTable(ws.state.db_path, table, rows, QStringLiteral("Такой бюджет уже есть.Операция отменяется"));
    openQuarter(table);
    if (central())
        dialogs().message(
            ws.state.vayn_mode
                ? QStringLiteral("Справочник статей бюджета ВАЙН сформирован. Для формирования нарастающего итога по "
                                 "году выполните операцию ЗАГРУЗКА (получить данные предыдущих кварталов в таблицу "
                                 "текущего квартала)")
                : QStringLiteral("Справочник статей бюджета КАЗНАЧЕЙСТВА сформирован. Для формирования статей "
                                 "ФИНАНСОВОГО ПОДРАЗДЕЛЕНИЯ выберите кнопки ПЛАН и ФИН.СТ."));
}

void Twnd_bud::Button25Click()
{
    // Nothing differs between the two buttons; Button6Click itself tells the budgets apart by
    // central().
    Button6Click();
}

// "Открыть": the quarter box's table on view, with the dictionaries of its year here and in the request window.
void Twnd_bud::Button5Click()
{
    const std::optional<int> box = quarterBoxValue();
    if (!box)
        return;
    rb1->setItemIndex(-1);
    // 20263 gives 2026. The year has to be set before loadNames, and it also decides which folder
    // "ФинДеп" reads and rebuilds.
    dictionaryYear_ = *box / 10;
    // The shell is optional: without one, only this window changes its dictionaries.
    if (shell_)
        shell_->dictionaryYear(dictionaryYear_);
    loadNames();
    openQuarter(quarterTableName(*box));
}

// "Дофин": the unspent plan of the quarter box's table becomes the dofinancing plan of the quarter on view.
void Twnd_bud::Button2Click()
{
    auto& st = ws.state;
    if (!mayEditBudget())
        return;
    const std::optional<int> box = quarterBoxValue();
    if (!box)
        return;
    if (!dialogs().confirm(QStringLiteral("Загружаем ДОФИНАСИРОВАНИЕ из БЮДЖЕТА ") + QString::number(*box) +
                           QStringLiteral(".ВЫ УВЕРЕНЫ?")))
        return;
    const QString source = quarterTableName(*box);
    if (!dbf::Table::exists(st.db_path, source)) {
        dialogs().message(QStringLiteral("Такой бюджет не найден.Операция отменяется"), ui::MessageKind::Warning);
        return;
    }
    // As with a new quarter, all rows have to be on view first, or leaves hidden by a level would
    // get no carried plan.
    setLevelEveryRow();
    // The source rows by code, in file order: the first with the target's business unit counts.
    QHash<QString, std::vector<budget::BudgetValues>> byCode;
    // Grouping by code keeps file order inside each group, which the choice of the first matching
    // row below relies on.
    for (budget::BudgetValues& row : tableRows(st.db_path, source))
        byCode[textOf(row, "TPB")].push_back(std::move(row));
    ui::DataSource* view = budgetView();
    std::map<int, budget::BudgetValues> writes;
    for (int row = 0; row < view->rowCount(); ++row) {
        const budget::BudgetValues target = rowValues(*view, row);
        // Totals are skipped; only leaves receive a carried amount.
        if (!isLeaf(target))
            continue;
        const auto it = byCode.constFind(textOf(target, "TPB"));
        if (it == byCode.cend())
            continue;
        const budget::BudgetValues* from = nullptr;
        for (const budget::BudgetValues& s : *it)
            if (textOf(s, "DEP") == textOf(target, "DEP")) {
                from = &s;
                break;
            }
        // A leaf with no counterpart gets no entry in writes, so its present plan is kept rather
        // than zeroed.
        if (!from)
            continue;
        const auto sum = [from](std::initializer_list<const char*> fields) {
            double s = 0;
            for (const char* f : fields)
                s += amount(*from, f);
            return s;
        };
        if (st.bud_receipts) {
            // The S2 columns are divided by 1000 to bring them to the unit of the plan. With SB
            // 10, three monthly plans of 5 and receipts of 12000 and 3000, the result is 25 - 15 =
            // 10.
            writes[row][QStringLiteral("SB")] =
                carried(sum({"SB", "SM1T", "SM2T", "SM3T"}) - sum({"S2DR", "S2DV"}) / 1000);
            writes[row][QStringLiteral("SB1")] = carried(sum({"SB1", "SM1Z", "SM2Z", "SM3Z"}) - sum({"S2ZV"}) / 1000);
        } else {
            // Expenses have one dofinancing column, so both the T and the Z plans are added up. A
            // plan of 160 with 150500 spent leaves 9.5; with 170000 spent it is held at 0.
            writes[row][QStringLiteral("SO")] =
                carried(sum({"SO", "SM1T", "SM1Z", "SM2T", "SM2Z", "SM3T", "SM3Z"}) -
                        sum({"S2ZR", "S2ZV", "S2TR", "S2TV", "S2DR", "S2DV"}) / 1000);
        }
    }
    rewriteRows(*view, writes);
}

// "Загрузка": the plans and execution of the quarter box's quarter into its group of the central view's rows.
void Twnd_bud::Button26Click()
{
    auto& st = ws.state;
    if (!mayEditBudget())
        return;
    const std::optional<int> box = quarterBoxValue();
    if (!box)
        return;
    const int q = *box % 10;
    // There are only three archive groups, so a fourth quarter has no place to go and would index
    // past kGroups.
    if (q == 4) {
        dialogs().message(QStringLiteral("Данные четвертого квартала в архивные кварталы не загружаются.Операция "
                                         "отменяется"),
                          ui::MessageKind::Warning);
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Загружаем данные в архивные кварталы в ") + Panel1->text() +
                           QStringLiteral(" из ") + QString::number(*box) + QStringLiteral(".ВЫ УВЕРЕНЫ?") +
                           QStringLiteral(" НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?")))
        return;
    const std::vector<budget::BudgetValues> source = tableRows(st.db_path, quarterTableName(*box));
    ui::DataSource* view = Qvm1;
    // One step for each view row and one for each source row, matching the two loops that advance
    // the bar.
    pb1->setRange(0, int(source.size()) + view->rowCount());
    pb1->setValue(0);
    pb1->show();
    DBGrid1->hide();
    // Brings the grid back and hides the bar on every way out, including an exception thrown by a
    // write.
    const auto done = qScopeGuard([this] {
        DBGrid1->show();
        pb1->hide();
    });

    // The target rows as they will be: group q cleared everywhere, then filled from the source.
    std::vector<budget::BudgetValues> target;
    QHash<QString, std::vector<size_t>> byCode;
    for (int row = 0; row < view->rowCount(); ++row) {
        target.push_back(rowValues(*view, row));
        // Group q is cleared in totals as well as leaves, so an article absent from the source
        // does not keep amounts of an earlier load.
        for (const char* c : kGroups[q - 1])
            target.back()[QString::fromLatin1(c).toUpper()] = 0.0;
        byCode[textOf(target.back(), "TPB")].push_back(target.size() - 1);
        pb1->setValue(pb1->value() + 1);
    }
    // Indexes below this are row numbers of the view and get rewritten; those from here on are new
    // rows to append.
    const size_t existing = target.size();
    int added = 0;
    for (const budget::BudgetValues& s : source) {
        pb1->setValue(pb1->value() + 1);
        if (!isLeaf(s))
            continue;
        const QString code = textOf(s, "TPB");
        // The size of target stands for "not found", and is also the index a new row will get.
        size_t at = target.size();
        // The code alone is not unique in the central table, so centre, project, activity kind and
        // business unit must agree too. The first match wins.
        for (size_t i : byCode.value(code))
            if (textOf(target[i], "ZFO") == textOf(s, "ZFO") && textOf(target[i], "PROEKT") == textOf(s, "PROEKT") &&
                textOf(target[i], "VIDDT") == textOf(s, "VIDDT") && textOf(target[i], "DEP") == textOf(s, "DEP")) {
                at = i;
                break;
            }
        if (at == target.size()) {
            budget::BudgetValues row;
            for (const char* f : {"TPB", "ZFO", "PROEKT", "VIDDT", "DEP", "NMB"})
                if (const auto it = s.find(QString::fromLatin1(f)); it != s.end())
                    row[it->first] = it->second;
            // A new row is always type 0, even from a source leaf of type 9. Its quarter is one
            // after the source's: "2" gives "3".
            row[QStringLiteral("T")] = 0;
            row[QStringLiteral("KV")] = QString::number(textOf(s, "KV").toInt() + 1);
            target.push_back(std::move(row));
            // Registering the new row lets a later source row with the same key find it instead of
            // adding a second one.
            byCode[code].push_back(at);
            ++added;
        }
        // Taken only after the push_back above, which may move the vector's contents and leave an
        // earlier reference dangling.
        budget::BudgetValues& row = target[at];
        // Copies the source's own archive first, so quarters before it come along: loading quarter
        // 2 brings its SK1 to SO1 too. Values are assigned, not added, so of two source rows with
        // one key the later counts.
        for (const auto& group : kGroups)
            for (const char* c : group)
                row[QString::fromLatin1(c).toUpper()] = amount(s, c);
        const char* const own[6] = {"SO", "SM1T", "SM2T", "SM3T", "S1T", "S2TR"};
        // Overwrites group q with the source's current columns, pair by pair. For quarter 2, SK2
        // takes SO, zod takes SM1T and SO2 takes S2TR. It must follow the copy above, which would
        // otherwise put the source's archive values back.
        for (int k = 0; k < 6; ++k)
            row[QString::fromLatin1(kGroups[q - 1][k]).toUpper()] = amount(s, own[k]);
    }

    std::map<int, budget::BudgetValues> writes;
    // Existing rows get just the 18 group columns, so plans and names of the current quarter are
    // not touched. A column with no value in the row is passed as an empty QVariant.
    for (size_t i = 0; i < existing; ++i)
        for (const auto& group : kGroups)
            for (const char* c : group) {
                const QString name = QString::fromLatin1(c).toUpper();
                const auto it = target[i].find(name);
                writes[int(i)][name] = it == target[i].end() ? QVariant() : it->second;
            }
    // Rewrites first, while row numbers still fit the view; appendRows refreshes it and could
    // place new rows between old ones.
    rewriteRows(*view, writes);
    appendRows(std::vector<budget::BudgetValues>(target.begin() + qsizetype(existing), target.end()));
    view->first();
    dialogs().message(QStringLiteral("загрузка завершена , добавлено статей ") + QString::number(added));
}

// Appends rows to the table on view and shows them.
void Twnd_bud::appendRows(const std::vector<budget::BudgetValues>& rows)
{
    // With no rows the table is not even opened and the view is not refreshed.
    if (rows.empty())
        return;
    dbf::Table table = dbf::Table::open(viewFolder_, ws.state.bud_table_work);
    for (const budget::BudgetValues& row : rows) {
        table.append();
        // A column the table lacks and an empty value are passed over without an error, so callers
        // can give one set of fields to tables of different layout.
        for (const auto& [name, v] : row)
            if (table.fieldIndex(name) >= 0 && v.isValid())
                table.field(name).set(v);
        table.post();
    }
    if (ui::DataSource* view = budgetView(); view->active())
        view->refresh();
}

// "0 доф": the dofinancing plan cleared in every row.
void Twnd_bud::Button42Click()
{
    if (!mayEditBudget())
        return;
    ui::DataSource* view = ws.state.bud_receipts ? Qv11 : Qve1;
    std::map<int, budget::BudgetValues> writes;
    // Clears the same column that "Дофин" fills, SB for receipts and SO for expenses, in the rows
    // the view lists. A closed view gives no writes.
    for (int row = 0; view->active() && row < view->rowCount(); ++row)
        writes[row][ws.state.bud_receipts ? QStringLiteral("SB") : QStringLiteral("SO")] = 0.0;
    rewriteRows(*view, writes);
}

// "Доходн.бюджет ДОРН": money, bills and offsets received into the one paid column of the central view.
void Twnd_bud::Button28Click()
{
    if (!mayEditBudget())
        return;
    std::map<int, budget::BudgetValues> writes;
    for (int row = 0; Qvm1->active() && row < Qvm1->rowCount(); ++row) {
        const budget::BudgetValues v = rowValues(*Qvm1, row);
        // Computed afresh from the three sources and never added to S2TR, so repeating it gives
        // the same result: 100, 20 and 5 make 125. "Загрузка" later takes S2TR as the paid column
        // of the quarter.
        writes[row][QStringLiteral("S2TR")] = amount(v, "S2DR") + amount(v, "S2DV") + amount(v, "S2ZV");
    }
    rewriteRows(*Qvm1, writes);
}

// "Фильтр": the same level chosen again, with the department typed now.
void Twnd_bud::Button27Click()
{
    const int item = rg1->itemIndex();
    // Keeps the two index changes from reaching rg1's listeners, so the level is applied once, by
    // the direct call at the end.
    const QSignalBlocker quiet(rg1);
    rg1->setItemIndex(-1);
    rg1->setItemIndex(item);
    rg1Click();
}
