// Values of the expression language (text as code page 1251 bytes, numbers, dates, logicals, NULL) and the
// comparisons a dBase engine's local SQL makes between them.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

namespace sql {

enum class Type : quint8 { Null, Bool, Number, Text, Date };

// A value seen by the evaluator. Text is a view (into a record or a literal) and lives as long as its owner;
// a date is its Julian day in `number`.
struct Value {
    Type type = Type::Null;
    bool flag = false;
    double number = 0;
    std::string_view text;

    static Value null() { return {}; }
    static Value boolean(bool b) { return {Type::Bool, b, 0, {}}; }
    static Value num(double d) { return {Type::Number, false, d, {}}; }
    static Value date(qint64 julianDay) { return {Type::Date, false, double(julianDay), {}}; }
    static Value str(std::string_view s) { return {Type::Text, false, 0, s}; }
    bool isNull() const { return type == Type::Null; }
};

// A value that owns its text: a cell of a result row, a group key, a bound parameter.
struct Cell {
    Type type = Type::Null;
    bool flag = false;
    double number = 0;
    std::string text;

    // Trailing blanks never count, so a cell keeps its text without them.
    static Cell of(const Value& v);
    Value view() const { return {type, flag, number, text}; }
};

std::string_view trimRight(std::string_view s);
// Leading blanks and trailing blanks (and NULs) cut.
std::string_view trimBoth(std::string_view s);

// Upper case of one 1251 byte, as text::upperByte.
unsigned char upper1251(unsigned char c);

// Text order: binary 1251 bytes with trailing blanks ignored; `fold` compares upper cases.
int compareText(std::string_view a, std::string_view b, bool fold);
bool startsWith(std::string_view value, std::string_view prefix, bool fold);
// SQL LIKE with % and _ over 1251 bytes, trailing blanks of both sides ignored.
bool like(std::string_view value, std::string_view pattern, bool fold);

// Text read as a number ("12", "-1.5", "0,25"; blanks around allowed); nullopt when it is not one.
std::optional<double> parseNumber(std::string_view s);
// "dd.mm.yyyy", "dd/mm/yyyy" or "yyyy-mm-dd" to a Julian day; nullopt when it is not a valid date.
std::optional<qint64> parseDate(std::string_view s);

// -1/0/1, or nullopt when either side is NULL or the two cannot be compared. Text against a number or a date is
// read as one (a quoted literal against a number field has been converted before this; this is the fallback for
// computed values).
std::optional<int> compare(const Value& a, const Value& b, bool fold);

// Total order for sorting and grouping: NULL first, then by type, then by value.
int sortCompare(const Value& a, const Value& b);
// The same order for cells, whose text is already without trailing blanks.
int sortCompare(const Cell& a, const Cell& b);

} // namespace sql
