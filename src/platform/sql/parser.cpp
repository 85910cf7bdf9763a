// Recursive-descent parser of filters and of the SELECT subset; every fault names its place in the text.
#include "platform/sql/ast.h"
#include "platform/sql/error.h"
#include "platform/sql/tokenizer.h"

#include "platform/text/codepage.h"

namespace sql {
namespace {

// Builds expression trees from a token list, for a filter or a whole SELECT. Each precedence level
// has its own method that calls the next tighter one, from expr (OR) through conjunction,
// negation, predicate, additive, multiplicative and unary down to primary. They share the cursor
// at_, which accept advances only on a match, while the expect methods throw instead. Nodes come
// from node(), which enforces the size limit, and both entry points insist that the text is used
// up.
const char* const kReserved[] = {"select", "from", "where", "and", "or", "not", "like", "in", "between", "is",
    "null", "as", "distinct", "group", "by", "order", "asc", "desc"};

struct AggName {
    const char* name;
    Agg agg;
};
// These names are not reserved: primary treats them as aggregates only before "(", so a field may
// be called count. CountAll is absent because aggregate() picks it on seeing the star.
const AggName kAggregates[] = {{"count", Agg::Count}, {"sum", Agg::Sum}, {"min", Agg::Min}, {"max", Agg::Max},
    {"avg", Agg::Avg}};

// Bounds that keep the recursive parser and evaluator far from the end of the stack, whatever the text.
constexpr int kMaxNesting = 200;
// Also bounds depth where nesting_ does not: the loops turn 1+1+1+... into a tree that leans ever
// deeper to the left without any recursion in the parser.
constexpr int kMaxNodes = 5000;

struct Comparison {
    Tok tok;
    Op op;
};
const Comparison kComparisons[] = {{Tok::Eq, Op::Eq}, {Tok::Ne, Op::Ne}, {Tok::Lt, Op::Lt}, {Tok::Le, Op::Le},
    {Tok::Gt, Op::Gt}, {Tok::Ge, Op::Ge}};

class Parser {
public:
    explicit Parser(const QString& text) : text_(text), toks_(tokenize(text)) {}

    Select select()
    {
        Select s;
        expectKeyword("select");
        s.distinct = accept("distinct");
        do
            s.items.push_back(selectItem());
        while (accept(Tok::Comma));
        expectKeyword("from");
        tableName(s);
        if (accept("where"))
            s.where = expr();
        if (accept("group")) {
            expectKeyword("by");
            // Grouping and sorting terms are parsed from additive down, so a bare comparison is
            // not accepted here, though a parenthesized one parses.
            do
                s.groupBy.push_back(additive());
            while (accept(Tok::Comma));
        }
        if (accept("order")) {
            expectKeyword("by");
            do {
                OrderTerm t{additive(), false};
                if (accept("desc"))
                    t.descending = true;
                else
                    accept("asc");
                s.orderBy.push_back(std::move(t));
            } while (accept(Tok::Comma));
        }
        expectEnd();
        return s;
    }

    ExprPtr filter()
    {
        if (peek().kind == Tok::End)
            return nullptr;
        auto e = expr();
        expectEnd();
        return e;
    }

private:
    // Held by reference, so the text must outlive the parser.
    const QString& text_;
    std::vector<Token> toks_;
    size_t at_ = 0;
    int nesting_ = 0;
    int nodes_ = 0;

    // Counts one level of nesting for as long as it lives.
    struct Nested {
        Parser& p;
        explicit Nested(Parser& parser, int pos) : p(parser)
        {
            // Level 200 passes and level 201 throws. A parenthesis costs two levels, one in unary
            // and one in primary, so a plain value may stand in 99 pairs (199 levels) but not in
            // 100 (201).
            if (++p.nesting_ > kMaxNesting)
                throw Error(QStringLiteral("Слишком глубокая вложенность"), p.text_, pos);
        }
        ~Nested() { --p.nesting_; }
    };

    // Looking past the end gives the last token, and take() stays on it. The list must not be
    // empty, or size() - 1 would wrap around.
    const Token& peek(size_t ahead = 0) const { return toks_[std::min(at_ + ahead, toks_.size() - 1)]; }
    // toks_ does not change after construction, so a returned reference stays good while the
    // cursor moves on.
    const Token& take() { return toks_[at_ < toks_.size() - 1 ? at_++ : at_]; }
    bool accept(Tok k) { return peek().kind == k ? (take(), true) : false; }
    bool accept(const char* kw) { return peek().is(kw) ? (take(), true) : false; }

    // Being noreturn lets primary() end in a call to it without returning a value.
    [[noreturn]] void fail(const QString& what, const Token& t) const
    {
        const QString found = t.kind == Tok::End ? QStringLiteral("конец текста") : QStringLiteral("«%1»").arg(t.text);
        throw Error(QStringLiteral("Ожидается %1, а найдено %2").arg(what, found), text_, t.pos);
    }
    void expect(Tok k, const char* what)
    {
        if (!accept(k))
            fail(QString::fromUtf8(what), peek());
    }
    void expectKeyword(const char* kw)
    {
        if (!accept(kw))
            fail(QString::fromLatin1(kw).toUpper(), peek());
    }
    void expectEnd()
    {
        if (peek().kind != Tok::End)
            fail(QStringLiteral("конец текста"), peek());
    }
    bool isReserved(const Token& t) const
    {
        return std::any_of(std::begin(kReserved), std::end(kReserved), [&](const char* k) { return t.is(k); });
    }
    // An identifier that can serve as a name: not a keyword of the language.
    bool isName(const Token& t) const { return t.kind == Tok::QuotedIdent || (t.kind == Tok::Ident && !isReserved(t)); }

    ExprPtr node(Op op, int pos)
    {
        if (++nodes_ > kMaxNodes)
            throw Error(QStringLiteral("Слишком длинное выражение"), text_, pos);
        auto e = std::make_unique<Expr>();
        e->op = op;
        e->pos = pos;
        return e;
    }
    ExprPtr node(Op op, int pos, ExprPtr a, ExprPtr b = nullptr)
    {
        auto e = node(op, pos);
        e->args.push_back(std::move(a));
        if (b)
            e->args.push_back(std::move(b));
        return e;
    }

    SelectItem selectItem()
    {
        SelectItem item;
        item.pos = peek().pos;
        // A star leaves item.expr null, which tells it apart from an expression item.
        if (accept(Tok::Star))
            return item;
        item.expr = additive();
        if (accept("as")) {
            if (!isName(peek()))
                fail(QStringLiteral("имя столбца"), peek());
            // After "as" a name is required; without it a following name is still taken as the
            // alias. Reserved words are no names, so "from" ends the item instead.
            item.alias = take().text;
        } else if (isName(peek())) {
            item.alias = take().text;
        }
        return item;
    }

    void tableName(Select& s)
    {
        s.tablePos = peek().pos;
        if (!isName(peek()))
            fail(QStringLiteral("имя таблицы"), peek());
        s.table = take().text;
        // Both parts become one table name: the tokens a, dot, b give "a.b".
        if (peek().kind == Tok::Dot && peek(1).kind == Tok::Ident) {
            take();
            s.table += u'.' + take().text;
        }
        if (accept("as") || isName(peek())) {
            if (!isName(peek()))
                fail(QStringLiteral("имя таблицы"), peek());
            s.tableAlias = take().text;
        }
    }

    ExprPtr expr()
    {
        auto left = conjunction();
        while (peek().is("or")) {
            // Taken in a statement of its own, since function arguments are evaluated in no fixed
            // order and the operator must be consumed before the right operand is parsed.
            const int pos = take().pos;
            left = node(Op::Or, pos, std::move(left), conjunction());
        }
        return left;
    }

    ExprPtr conjunction()
    {
        auto left = negation();
        while (peek().is("and")) {
            const int pos = take().pos;
            left = node(Op::And, pos, std::move(left), negation());
        }
        return left;
    }

    ExprPtr negation()
    {
        if (peek().is("not")) {
            const int pos = take().pos;
            const Nested nested(*this, pos);
            // Recursing here and not into unary makes NOT looser than comparison: not a = 1 is not
            // (a = 1).
            return node(Op::Not, pos, negation());
        }
        return predicate();
    }

    ExprPtr predicate()
    {
        auto left = additive();
        const Token& t = peek();
        // Comparisons do not chain: in a = b = c the second sign is left unread, and the caller
        // reports it.
        for (const auto& c : kComparisons)
            if (t.kind == c.tok) {
                const int pos = take().pos;
                return node(c.op, pos, std::move(left), additive());
            }
        if (t.is("is")) {
            auto e = node(Op::IsNull, take().pos, std::move(left));
            e->negated = accept("not");
            expectKeyword("null");
            return e;
        }
        // Looks one token further before consuming "not"; if none of the three words follows, it
        // stays for the caller to reject.
        const bool negated = t.is("not") && (peek(1).is("like") || peek(1).is("in") || peek(1).is("between"));
        if (negated)
            take();
        const Token& k = peek();
        ExprPtr e;
        if (k.is("like")) {
            const int pos = take().pos;
            e = node(Op::Like, pos, std::move(left), additive());
        } else if (k.is("in")) {
            // args[0] is the tested value and the list follows it; the loop demands at least one
            // list item.
            e = node(Op::In, take().pos, std::move(left));
            expect(Tok::LParen, "«(»");
            do
                e->args.push_back(additive());
            while (accept(Tok::Comma));
            expect(Tok::RParen, "«)»");
        } else if (k.is("between")) {
            const int pos = take().pos;
            // Bounds are additive, so they stop at "and". In a between 1 and 2 and b = 3 the first
            // "and" belongs here, the second to conjunction().
            e = node(Op::Between, pos, std::move(left), additive());
            expectKeyword("and");
            e->args.push_back(additive());
        } else {
            // An operand alone is also a condition, such as a logical field or a parenthesized
            // expression.
            return left;
        }
        e->negated = negated;
        return e;
    }

    ExprPtr additive()
    {
        auto left = multiplicative();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const Token& t = take();
            const Op op = t.kind == Tok::Plus ? Op::Add : Op::Sub;
            // Folding into `left` makes operators of equal rank group leftwards: 10 - 4 - 3 is (10
            // - 4) - 3 = 3.
            left = node(op, t.pos, std::move(left), multiplicative());
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        auto left = unary();
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            const Token& t = take();
            const Op op = t.kind == Tok::Star ? Op::Mul : Op::Div;
            left = node(op, t.pos, std::move(left), unary());
        }
        return left;
    }

    ExprPtr unary()
    {
        // Signs recurse, so a long run of them has to count as nesting even without parentheses.
        const Nested nested(*this, peek().pos);
        if (peek().kind == Tok::Minus) {
            const int pos = take().pos;
            return node(Op::Neg, pos, unary());
        }
        // A plus sign adds no node but still costs a nesting level.
        if (accept(Tok::Plus))
            return unary();
        return primary();
    }

    ExprPtr primary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::String: {
            auto e = node(Op::Literal, take().pos);
            e->value.type = Type::Text;
            e->value.text = text::encode(t.text).toStdString();
            return e;
        }
        case Tok::Number: {
            auto e = node(Op::Literal, take().pos);
            e->value.type = Type::Number;
            e->value.number = t.text.toDouble();
            // The spelling is kept beside the double, which cannot hold every decimal fraction
            // exactly, 0.1 for one.
            e->source = t.text;
            return e;
        }
        case Tok::Param: {
            auto e = node(Op::Param, take().pos);
            e->source = t.text;
            return e;
        }
        case Tok::LParen: {
            const Nested nested(*this, take().pos);
            auto e = expr();
            expect(Tok::RParen, "«)»");
            return e;
        }
        case Tok::Ident:
            // Has to come before the name check, which would refuse null as a reserved word.
            if (t.is("null"))
                return node(Op::Literal, take().pos);
            if (peek(1).kind == Tok::LParen)
                for (const auto& a : kAggregates)
                    if (t.is(a.name))
                        return aggregate(a.agg);
            [[fallthrough]];
        case Tok::QuotedIdent:
            if (isName(t))
                return column();
            break;
        default:
            break;
        }
        fail(QStringLiteral("значение или имя поля"), t);
    }

    ExprPtr column()
    {
        auto e = node(Op::Column, peek().pos);
        e->source = take().text;
        // The dot is consumed only when a name follows. For a.b the first part moves to qualifier
        // before source is overwritten with b.
        if (peek().kind == Tok::Dot && isName(peek(1))) {
            take();
            e->qualifier = e->source;
            e->source = take().text;
        }
        return e;
    }

    ExprPtr aggregate(Agg agg)
    {
        // primary() has already seen the name and the parenthesis, so both are taken unchecked.
        auto e = node(Op::Aggregate, take().pos);
        take(); // (
        // Only count accepts a star; sum(*) goes on to additive(), where primary() rejects it.
        if (agg == Agg::Count && accept(Tok::Star)) {
            e->agg = Agg::CountAll;
        } else {
            e->agg = agg;
            e->args.push_back(additive());
        }
        expect(Tok::RParen, "«)»");
        return e;
    }
};

} // namespace

Select parseSelect(const QString& text) { return Parser(text).select(); }

ExprPtr parseFilter(const QString& text) { return Parser(text).filter(); }

} // namespace sql
