// Filter text to a dbf::Predicate: parsed and bound once, evaluated on each raw record.
#include "platform/sql/filter.h"

#include "platform/sql/record_row.h"

#include <memory>

namespace sql {

// Turns filter text into a record predicate and installs it on a table. The text is parsed, bound
// to the layout's columns, then captured with its evaluation context in a closure that wraps the
// record it is given in a row and tests it. Blank text yields an empty predicate, which makes
// setFilter clear the table's filter.
dbf::Predicate compileFilter(const dbf::Layout& layout, const QString& text, const FilterOptions& options,
    const Params& params)
{
    ExprPtr e = parseFilter(text);
    if (!e)
        return {};
    BindOptions bindOptions;
    bindOptions.caseInsensitive = options.caseInsensitive;
    bindOptions.partialCompare = options.partialCompare;
    const Columns columns = columnsOf(layout);
    sql::bind(*e, columns, params, bindOptions, text);
    // A unique_ptr capture would make the closure move-only; with shared ownership its copies use
    // one bound tree, const from here on.
    std::shared_ptr<const Expr> expr = std::move(e);
    const EvalContext ctx{options.caseInsensitive, nullptr, text};
    return [expr, ctx](const dbf::RecordView& record) {
        RecordRow row(record.layout());
        row.setRecord(&record);
        return test(*expr, row, ctx);
    };
}

void setFilter(dbf::Table& table, const QString& text, const FilterOptions& options, const Params& params)
{
    dbf::Predicate p = compileFilter(table.layout(), text, options, params);
    if (p)
        table.setFilter(std::move(p));
    else
        table.clearFilter();
}

} // namespace sql
