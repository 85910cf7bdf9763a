// Splits query and filter text into tokens, each with its place in the text for error messages.
#pragma once

#include <QString>
#include <vector>

namespace sql {

enum class Tok {
    End, Ident, QuotedIdent, String, Number, Param,
    LParen, RParen, Comma, Dot, Star, Plus, Minus, Slash,
    Eq, Ne, Lt, Le, Gt, Ge,
};

struct Token {
    Tok kind = Tok::End;
    int pos = 0;   // offset of the first character in the text
    QString text;  // identifier, parameter name, number as written, or string with '' undone

    // True for an identifier equal to the keyword (given in lower case), whatever its case.
    bool is(const char* keyword) const;
};

// The tokens of `text`, ending with one Tok::End. Throws sql::Error on an unterminated string or a stray character.
std::vector<Token> tokenize(const QString& text);

} // namespace sql
