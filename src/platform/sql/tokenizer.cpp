// Hand-written scanner in the manner of SQLite's: one switch on the first character of each token.
#include "platform/sql/tokenizer.h"

#include "platform/sql/error.h"

namespace sql {
namespace {

// Cuts query text into tokens in one pass from left to right. tokenize() calls Scanner::next()
// until it returns Tok::End; next() skips blanks and chooses by the first character, leaving
// longer tokens to quoted(), number() and word(). They share the offset i, which must stand just
// past the token on return, or the next call would read the same text again. Keywords come out as
// plain identifiers, to be told apart with Token::is().
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$' || c == u'#'; }
bool isIdentPart(QChar c) { return isIdentStart(c) || c.isDigit(); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

struct Scanner {
    const QString& s;
    int i = 0;

    // Past the end this gives a null character, neither digit nor letter, so the loops in number()
    // and word() stop there without a bounds check of their own.
    QChar at(int k) const { return k < s.size() ? s[k] : QChar(); }

    Token quoted(int start, QChar quote, Tok kind)
    {
        QString out;
        for (int k = start + 1; k < s.size(); ++k) {
            if (s[k] != quote) {
                out += s[k];
            } else if (at(k + 1) == quote) {
                // Of a doubled quote one is kept and both are skipped, so 'O''Brien' gives
                // O'Brien; otherwise the second would close the string.
                out += quote;
                ++k;
            } else {
                i = k + 1;
                return {kind, start, out};
            }
        }
        throw Error(kind == Tok::String ? QStringLiteral("Не закрыта строка") : QStringLiteral("Не закрыто имя"), s,
            start);
    }

    Token number(int start)
    {
        int k = start;
        while (isDigit(at(k)))
            ++k;
        // The point belongs to the number only if a digit follows: "1." is a number and then a
        // dot. For ".5" the loop above takes nothing and the point is taken here.
        if (at(k) == u'.' && isDigit(at(k + 1))) {
            ++k;
            while (isDigit(at(k)))
                ++k;
        }
        i = k;
        return {Tok::Number, start, s.mid(start, k - start)};
    }

    // start is the place reported in errors, from the first character of the text: for ":name" the
    // token stands at the colon but holds "name".
    Token word(int start, Tok kind, int from)
    {
        int k = from;
        while (isIdentPart(at(k)))
            ++k;
        i = k;
        return {kind, start, s.mid(from, k - from)};
    }

    Token next()
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
        const int start = i;
        if (i >= s.size())
            return {Tok::End, start, {}};
        const QChar c = s[i];
        auto one = [&](Tok kind, int len = 1) {
            i += len;
            return Token{kind, start, s.mid(start, len)};
        };
        switch (c.unicode()) {
        case u'(': return one(Tok::LParen);
        case u')': return one(Tok::RParen);
        case u',': return one(Tok::Comma);
        case u'*': return one(Tok::Star);
        case u'+': return one(Tok::Plus);
        case u'-': return one(Tok::Minus);
        case u'/': return one(Tok::Slash);
        case u'=': return one(Tok::Eq, at(i + 1) == u'=' ? 2 : 1);
        case u'<':
            if (at(i + 1) == u'>')
                return one(Tok::Ne, 2);
            return at(i + 1) == u'=' ? one(Tok::Le, 2) : one(Tok::Lt);
        case u'>': return at(i + 1) == u'=' ? one(Tok::Ge, 2) : one(Tok::Gt);
        case u'!':
            if (at(i + 1) == u'=')
                return one(Tok::Ne, 2);
            break;
        case u'\'': return quoted(start, c, Tok::String);
        case u'"': return quoted(start, c, Tok::QuotedIdent);
        case u'.':
            if (isDigit(at(i + 1)))
                return number(start);
            return one(Tok::Dot);
        case u':':
            if (isIdentStart(at(i + 1)) || isDigit(at(i + 1)))
                return word(start, Tok::Param, i + 1);
            break;
        default:
            if (isDigit(c))
                return number(start);
            if (isIdentStart(c))
                return word(start, Tok::Ident, i);
        }
        throw Error(QStringLiteral("Недопустимый символ «%1»").arg(c), s, start);
    }
};

} // namespace

bool Token::is(const char* keyword) const
{
    // A name in double quotes has another kind, so it never counts as a keyword.
    return kind == Tok::Ident && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

std::vector<Token> tokenize(const QString& text)
{
    Scanner sc{text};
    std::vector<Token> out;
    do
        out.push_back(sc.next());
    while (out.back().kind != Tok::End);
    return out;
}

} // namespace sql
