// Binder and evaluator of the expression language: three-valued logic, dBase-style coercions, NULL handling.
#include "platform/sql/expr.h"

#include "platform/sql/error.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <QDate>
#include <cmath>

namespace sql {
namespace {

// Relies on the enum keeping Eq to Ge together and in this order.
bool isComparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }
bool isConstant(const Expr& e) { return e.op == Op::Literal; }

// The words are in the case the message in coerceLiteral needs. A conversion to text does not fail
// there, so number is the only type left for the last branch.
const char* typeName(Type t) { return t == Type::Date ? "датой" : t == Type::Bool ? "логическим" : "числом"; }

// A literal compared with a field takes the field's type, once, here: the scan then compares like with like.
void coerceLiteral(Expr& lit, Type to, const QString& text)
{
    Cell& v = lit.value;
    if (v.type == to || v.type == Type::Null)
        return;
    // Uses the number as it was written, so a text field compared with 007 is matched against
    // "007" and not "7".
    if (to == Type::Text && v.type == Type::Number) {
        v = Cell{Type::Text, false, 0, text::encode(lit.source).toStdString()};
        return;
    }
    // Other mismatches, such as a date literal against a number field, keep their type and are
    // left to the comparison.
    if (v.type != Type::Text)
        return;
    if (trimRight(v.text).empty() && (to == Type::Number || to == Type::Date)) {
        v = Cell{}; // '' against a number or a date means blank, that is NULL
        return;
    }
    std::optional<double> n;
    if (to == Type::Number)
        n = parseNumber(v.text);
    else if (to == Type::Date) {
        if (const auto jd = parseDate(v.text))
            n = double(*jd);
    } else if (to == Type::Bool) {
        // Only the first character counts, in either case: T, Y or 1 is true, F, N or 0 is false.
        // Empty text becomes a space, which is in neither list and leads to the error below.
        const auto c = v.text.empty() ? ' ' : char(upper1251(static_cast<unsigned char>(v.text[0])));
        if (std::string_view("TY1").find(c) != std::string_view::npos)
            n = 1;
        else if (std::string_view("FN0").find(c) != std::string_view::npos)
            n = 0;
    }
    if (!n)
        throw Error(QStringLiteral("Значение «%1» не является %2")
                        .arg(text::decode(v.text), QString::fromUtf8(typeName(to))),
            text, lit.pos);
    // Dates are held as a Julian day in the number member, so a date and a number differ here only
    // in their type.
    v = to == Type::Bool ? Cell{Type::Bool, *n != 0, 0, {}} : Cell{to, false, *n, {}};
}

// In a comparison, IN or BETWEEN the first argument that is a field gives its type to the literals.
void coerceArguments(Expr& e, const Columns& columns, const QString& text)
{
    const bool applies = isComparison(e.op) || e.op == Op::In || e.op == Op::Between;
    if (!applies)
        return;
    // The field may stand on either side, so 10 < SUMZ works like SUMZ > 10. Its column index must
    // be set already, which holds because bindNode binds the arguments first.
    const auto field = std::find_if(e.args.begin(), e.args.end(), [](const ExprPtr& a) { return a->op == Op::Column; });
    if (field == e.args.end())
        return;
    const Type to = columns[size_t((*field)->column)].type;
    for (auto& a : e.args)
        if (isConstant(*a))
            coerceLiteral(*a, to, text);
}

// "x = NULL" is "x is null", "x <> NULL" is "x is not null"; a filter's 'abc*' is a prefix match.
void rewrite(Expr& e, const Columns& columns, const BindOptions& options)
{
    if (e.op != Op::Eq && e.op != Op::Ne)
        return;
    // The literal may be on either side, so both are tried. The operand ends up as the first
    // argument, where eval expects it for IsNull and Prefix.
    for (size_t i = 0; i < 2; ++i) {
        const Expr& lit = *e.args[i];
        const Expr& other = *e.args[1 - i];
        if (lit.op != Op::Literal)
            continue;
        const bool isNull = lit.value.type == Type::Null;
        const bool isPrefix = options.partialCompare && lit.value.type == Type::Text && !lit.value.text.empty()
            && lit.value.text.back() == '*' && other.op == Op::Column
            && columns[size_t(other.column)].type == Type::Text;
        if (!isNull && !isPrefix)
            continue;
        // Both pointers are taken out before the clear, which would otherwise destroy the nodes.
        ExprPtr operand = std::move(e.args[1 - i]);
        ExprPtr literal = std::move(e.args[i]);
        e.args.clear();
        e.args.push_back(std::move(operand));
        if (isPrefix) {
            // The asterisk is only a mark: 'abc*' leaves abc as the prefix.
            literal->value.text.pop_back();
            e.args.push_back(std::move(literal));
        }
        // Has to come before the next line, which overwrites the operator it reads.
        e.negated = e.op == Op::Ne;
        e.op = isPrefix ? Op::Prefix : Op::IsNull;
        // The argument list has changed, possibly to a single element, so the loop must not go on.
        return;
    }
}

void bindNode(Expr& e, const Columns& columns, const Params& params, const BindOptions& options,
    const QString& text, bool aggregatesAllowed)
{
    // Binding goes from the leaves up: when a comparison is handled, its fields have their index
    // and its parameters are already literals. Nodes are changed in place.
    if (e.op == Op::Column) {
        if (!e.qualifier.isEmpty()
            && !std::any_of(options.tableNames.begin(), options.tableNames.end(),
                [&](const QString& t) { return t.compare(e.qualifier, Qt::CaseInsensitive) == 0; }))
            throw Error(QStringLiteral("Неизвестная таблица «%1»").arg(e.qualifier), text, e.pos);
        e.column = columnIndex(columns, e.source);
        if (e.column < 0)
            throw Error(QStringLiteral("Неизвестное поле «%1»").arg(e.source), text, e.pos);
        return;
    }
    if (e.op == Op::Param) {
        const QVariant* v = params.find(e.source);
        if (!v)
            throw Error(QStringLiteral("Не задан параметр «:%1»").arg(e.source), text, e.pos);
        // From here on the parameter is an ordinary literal, so a null one turns "x = :p" into "x
        // is null". The name is overwritten too, so the tree stays tied to these values.
        e.op = Op::Literal;
        e.value = cellFromVariant(*v);
        // A number keeps its text because coerceLiteral needs it when the other side is a text
        // field.
        e.source = e.value.type == Type::Number ? v->toString() : QString();
        return;
    }
    if (e.op == Op::Aggregate && !aggregatesAllowed)
        throw Error(QStringLiteral("Здесь не допускается итоговая функция"), text, e.pos);
    // Aggregates are not allowed inside an aggregate, so SUM(MAX(X)) is refused even where SUM(X)
    // is accepted.
    for (auto& a : e.args)
        bindNode(*a, columns, params, options, text, aggregatesAllowed && e.op != Op::Aggregate);
    // Coercion must precede the rewrite: '' against a number field first becomes NULL, and only
    // then can "SUMZ = ''" turn into "SUMZ is null".
    coerceArguments(e, columns, text);
    rewrite(e, columns, options);
}

Value logical(std::optional<bool> b) { return b ? Value::boolean(*b) : Value::null(); }

// Only a Bool has a truth value. Everything else counts as unknown, so the number 1 is not true.
std::optional<bool> truth(const Value& v)
{
    if (v.type == Type::Bool)
        return v.flag;
    return std::nullopt;
}

// A date is a day of the calendar a dBase date field can hold (years 1 to 9999); a date plus or minus a number
// beyond it is an error, not a wrapped-around or blank date.
Value dateResult(double julianDay, const Expr& e, const EvalContext& ctx)
{
    static const double first = double(QDate(1, 1, 1).toJulianDay());
    static const double last = double(QDate(9999, 12, 31).toJulianDay());
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(julianDay >= first && julianDay <= last))
        throw Error(QStringLiteral("Дата выходит за пределы календаря"), ctx.text, e.pos);
    // The fraction is cut off: a date plus 1.5 is the next day.
    return Value::date(qint64(julianDay));
}

Value arithmetic(const Expr& e, Op op, const Value& a, const Value& b, const EvalContext& ctx)
{
    // Text takes part if it parses as a number, and a date as its Julian day. NULL, a Bool or
    // other text has no number, which makes the whole result NULL.
    auto number = [](const Value& v) -> std::optional<double> {
        if (v.type == Type::Number || v.type == Type::Date)
            return v.number;
        if (v.type == Type::Text)
            return parseNumber(v.text);
        return std::nullopt;
    };
    const auto x = number(a), y = number(b);
    if (!x || !y)
        return Value::null();
    switch (op) {
    case Op::Add:
        return a.type == Type::Date || b.type == Type::Date ? dateResult(*x + *y, e, ctx) : Value::num(*x + *y);
    case Op::Sub:
        // A date minus a number is a date, but a date minus a date is a count of days: 31 January
        // less 1 January gives 30.
        if (a.type == Type::Date && b.type != Type::Date)
            return dateResult(*x - *y, e, ctx);
        return Value::num(*x - *y);
    case Op::Mul: return Value::num(*x * *y);
    // Division by zero gives NULL instead of an error, so one such record does not stop the query.
    default: return *y == 0 ? Value::null() : Value::num(*x / *y);
    }
}

// Text of a value for LIKE: a number as written in a text field would be ("12.5"), a date as "dd.mm.yyyy".
std::string likeText(const Value& v)
{
    if (v.type == Type::Text)
        return std::string(v.text);
    if (v.type == Type::Number)
        return QString::number(v.number, 'g', 15).toStdString();
    if (v.type == Type::Date)
        return text::formatDate(QDate::fromJulianDay(qint64(v.number))).toStdString();
    return v.flag ? "T" : "F";
}

} // namespace

int columnIndex(const Columns& columns, QStringView name)
{
    // Case is ignored and the first match wins; -1 means no such column, which bindNode reports as
    // an error.
    for (size_t i = 0; i < columns.size(); ++i)
        if (QStringView(columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Params& Params::set(const QString& name, const QVariant& value)
{
    // Names are stored in lower case and looked up the same way, so :Name and :NAME are one
    // parameter; setting it again replaces the value.
    values_.insert(name.toLower(), value);
    return *this;
}

const QVariant* Params::find(const QString& name) const
{
    // The result points into the stored map, so it must not be kept across a later set.
    const auto it = values_.constFind(name.toLower());
    return it == values_.constEnd() ? nullptr : &*it;
}

Cell cellFromVariant(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return {Type::Bool, v.toBool(), 0, {}};
    case QMetaType::QDate: return {Type::Date, false, double(v.toDate().toJulianDay()), {}};
    // Bytes are taken as they are, without the encoding step that strings go through below.
    case QMetaType::QByteArray: return {Type::Text, false, 0, v.toByteArray().toStdString()};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    // Integers pass through double too, which is exact up to 2^53.
    case QMetaType::Float: return {Type::Number, false, v.toDouble(), {}};
    default: return {Type::Text, false, 0, text::encode(v.toString()).toStdString()};
    }
}

void bind(Expr& e, const Columns& columns, const Params& params, const BindOptions& options, const QString& text,
    bool aggregatesAllowed)
{
    bindNode(e, columns, params, options, text, aggregatesAllowed);
    // Done after binding so that parameter values and numbers turned into text are put in upper
    // case as well. It changes literals only, not the fields' values.
    if (options.caseInsensitive)
        walk(e, [](Expr& n) {
            if (n.op == Op::Literal && n.value.type == Type::Text)
                for (char& c : n.value.text)
                    c = char(upper1251(static_cast<unsigned char>(c)));
        });
}

Value eval(const Expr& e, const Row& row, const EvalContext& ctx)
{
    // Evaluates an argument only when called, which lets AND and OR skip their right side.
    auto arg = [&](size_t i) { return eval(*e.args[i], row, ctx); };
    switch (e.op) {
    case Op::Literal: return e.value.view();
    case Op::Column: return row.value(e.column);
    case Op::Param: return Value::null(); // bound away before evaluation
    // The slot is the index checkGrouping gave the node. While records are being scanned there are
    // no finished aggregates and the result is NULL.
    case Op::Aggregate: return ctx.aggregates ? (*ctx.aggregates)[size_t(e.slot)].view() : Value::null();
    case Op::Not: {
        const auto t = truth(arg(0));
        return logical(t ? std::optional<bool>(!*t) : std::nullopt);
    }
    case Op::And: {
        const auto a = truth(arg(0));
        // A false side decides the result even if the other is unknown: NULL AND FALSE is false,
        // TRUE AND NULL is NULL. An empty optional equals neither true nor false, so unknown
        // passes both tests.
        if (a == false)
            return Value::boolean(false);
        const auto b = truth(arg(1));
        if (b == false)
            return Value::boolean(false);
        return logical(a && b ? std::optional<bool>(true) : std::nullopt);
    }
    case Op::Or: {
        // The mirror of AND: one true side is enough, and two known sides that get past both tests
        // must both be false.
        const auto a = truth(arg(0));
        if (a == true)
            return Value::boolean(true);
        const auto b = truth(arg(1));
        if (b == true)
            return Value::boolean(true);
        return logical(a && b ? std::optional<bool>(false) : std::nullopt);
    }
    case Op::Neg: {
        const Value v = arg(0);
        // Anything but a number is subtracted from zero, so text '5' gives -5 and NULL stays NULL.
        return v.type == Type::Number ? Value::num(-v.number) : arithmetic(e, Op::Sub, Value::num(0), v, ctx);
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: return arithmetic(e, e.op, arg(0), arg(1), ctx);
    // Always true or false, unlike the comparisons: here NULL is the answer and not an unknown.
    case Op::IsNull: return Value::boolean(arg(0).isNull() != e.negated);
    case Op::Prefix: {
        const Value v = arg(0);
        if (v.isNull())
            return Value::null();
        // The prefix is read straight from its node: rewrite makes this operator only from a text
        // field and a text literal, in that order.
        return Value::boolean(startsWith(v.text, e.args[1]->value.text, ctx.fold) != e.negated);
    }
    case Op::Like: {
        const Value v = arg(0), p = arg(1);
        if (v.isNull() || p.isNull())
            return Value::null();
        // Two texts are matched directly; any other pair is first turned into strings by likeText,
        // so a number can be matched with '12%'.
        const bool m = v.type == Type::Text && p.type == Type::Text ? like(v.text, p.text, ctx.fold)
                                                                     : like(likeText(v), likeText(p), ctx.fold);
        return Value::boolean(m != e.negated);
    }
    case Op::In: {
        const Value v = arg(0);
        if (v.isNull())
            return Value::null();
        // Remembers an element that could not be compared. A match still wins, but without one the
        // answer is open: if 5 is tested against 3 and such an element, both IN and NOT IN give
        // NULL.
        bool unknown = false;
        for (size_t i = 1; i < e.args.size(); ++i) {
            const auto c = compare(v, arg(i), ctx.fold);
            if (c == 0)
                return Value::boolean(!e.negated);
            unknown = unknown || !c;
        }
        return unknown ? Value::null() : Value::boolean(e.negated);
    }
    case Op::Between: {
        const Value v = arg(0);
        const auto lo = compare(v, arg(1), ctx.fold), hi = compare(v, arg(2), ctx.fold);
        // Both bounds must be comparable, even if one alone would settle the answer. Negation
        // applies to a known result only, so NOT BETWEEN does not turn an unknown into true.
        if (!lo || !hi)
            return Value::null();
        return Value::boolean((*lo >= 0 && *hi <= 0) != e.negated);
    }
    default: break;
    }
    // The six comparisons arrive here through the default branch and share one three-way result:
    // negative, zero or positive, or nothing when the values cannot be compared.
    const auto c = compare(arg(0), arg(1), ctx.fold);
    if (!c)
        return Value::null();
    switch (e.op) {
    case Op::Eq: return Value::boolean(*c == 0);
    case Op::Ne: return Value::boolean(*c != 0);
    case Op::Lt: return Value::boolean(*c < 0);
    case Op::Le: return Value::boolean(*c <= 0);
    case Op::Gt: return Value::boolean(*c > 0);
    default: return Value::boolean(*c >= 0);
    }
}

// Only a definite true lets a row through; false and unknown both reject it. A condition that
// gives NULL therefore drops the row, and so does its NOT.
bool test(const Expr& e, const Row& row, const EvalContext& ctx) { return truth(eval(e, row, ctx)) == true; }

} // namespace sql
