// Syntax tree of a filter or a SELECT, as the parser builds it and the binder completes it.
#pragma once

#include "platform/sql/value.h"

#include <QString>
#include <memory>
#include <vector>

namespace sql {

enum class Op : quint8 {
    Literal, Column, Param,
    Not, Neg, And, Or,
    Eq, Ne, Lt, Le, Gt, Ge,
    Add, Sub, Mul, Div,
    Like, In, Between, IsNull,
    Prefix,    // a filter's 'abc*': the value begins with the literal (negated for <>)
    Aggregate,
};

enum class Agg : quint8 { CountAll, Count, Sum, Min, Max, Avg };

struct Expr {
    Op op = Op::Literal;
    int pos = 0;             // place in the text, for errors
    bool negated = false;    // NOT LIKE, NOT IN, NOT BETWEEN, IS NOT NULL, <> 'abc*'
    std::vector<std::unique_ptr<Expr>> args;

    Cell value;              // Literal
    QString source;          // Literal: the number as written; Column, Param: the name
    QString qualifier;       // Column: the table name before the dot, if any
    int column = -1;         // Column: field index, set by the binder
    Agg agg = Agg::CountAll; // Aggregate
    int slot = -1;           // Aggregate: its accumulator in a group, set by the query

    bool isBareNumber() const { return op == Op::Literal && value.type == Type::Number && !source.isEmpty(); }
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;    // null for *
    QString alias;
    int pos = 0;
};

struct OrderTerm {
    ExprPtr expr;
    bool descending = false;
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    QString table;
    QString tableAlias;
    int tablePos = 0;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    std::vector<OrderTerm> orderBy;
};

// Both throw sql::Error with the text and the place of the first fault.
Select parseSelect(const QString& text);
// An empty or blank filter is no filter: nullptr.
ExprPtr parseFilter(const QString& text);

// Calls f on every node of the tree, parents first.
template <class F> void walk(Expr& e, F&& f)
{
    f(e);
    for (auto& a : e.args)
        walk(*a, f);
}

} // namespace sql
