// Binding an expression tree to a row layout (names to field indexes, literals to the field's type) and
// evaluating it over rows fetched by index, so a table adapter can decode straight from its record bytes.
#pragma once

#include "platform/sql/ast.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace sql {

struct ColumnInfo {
    QString name;
    Type type = Type::Text;
    int width = 0;
    int decimals = 0;
};
using Columns = std::vector<ColumnInfo>;

// Index of the column named `name` (letter case ignored), or -1.
int columnIndex(const Columns& columns, QStringView name);

// One row as the evaluator sees it. Text values must stay valid until the next row.
class Row {
public:
    virtual ~Row() = default;
    virtual Value value(int column) const = 0;
};

// Named values for :name placeholders (names compared whatever their letter case). A QString is text, any
// number a number, a QDate a date, a bool a logical, a null QVariant NULL.
class Params {
public:
    Params& set(const QString& name, const QVariant& value);
    const QVariant* find(const QString& name) const;
    bool isEmpty() const { return values_.isEmpty(); }

private:
    QHash<QString, QVariant> values_;
};

Cell cellFromVariant(const QVariant& v);

struct BindOptions {
    bool caseInsensitive = false; // filters: compare text by its upper case
    bool partialCompare = false;  // filters: 'abc*' is a prefix match
    QStringList tableNames;       // names a qualified column may use (table name, alias)
};

// Resolves columns and parameters, converts literals compared with a field to that field's type and rewrites
// the "= NULL" forms. Throws sql::Error (with `text` and the place) on an unknown field or parameter, a literal
// that cannot be read as the field's type, or an aggregate where none may stand.
void bind(Expr& e, const Columns& columns, const Params& params, const BindOptions& options, const QString& text,
    bool aggregatesAllowed = false);

struct EvalContext {
    bool fold = false;                               // case-insensitive text comparison
    const std::vector<Cell>* aggregates = nullptr;   // finished aggregates, by slot, for a group's output
    QString text;                                    // the expression's text, for errors found while evaluating
};

// Throws sql::Error (naming ctx.text and the place) when date arithmetic leaves the calendar.
Value eval(const Expr& e, const Row& row, const EvalContext& ctx);
// True only for a logical true: NULL and false both reject the row.
bool test(const Expr& e, const Row& row, const EvalContext& ctx);

} // namespace sql
