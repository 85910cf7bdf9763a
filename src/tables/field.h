// Field definitions of the shared record layouts: a logical type per field and the one mapping to dBase types.
#pragma once

#include <span>
#include <string_view>

namespace tables {

// The logical types the layouts are written in; `physicalOf` is the only place that turns them into dBase types.
// A memo holds text longer than a dBase text field; its width is the most the code writes into it.
enum class Kind { Text, Float, SmallInt, Integer, Logical, Date, Memo };

struct Field {
    std::string_view name;
    Kind kind;
    int width = 0; // characters; Text: the field's width, Memo: the most characters written
};

// A dBase field type letter with its width and decimals.
struct Physical {
    char type;
    int width;
    int decimals;
    bool operator==(const Physical&) const = default;
};

// text -> C(width), float -> F(20,4), small integer -> N(6,0), integer -> N(11,0), logical -> L, date -> D,
// memo -> M(10) with its text in the .dbt beside the table.
constexpr Physical physicalOf(const Field& f)
{
    switch (f.kind) {
    case Kind::Text: return {'C', f.width, 0};
    case Kind::Float: return {'F', 20, 4};
    case Kind::SmallInt: return {'N', 6, 0};
    case Kind::Integer: return {'N', 11, 0};
    case Kind::Logical: return {'L', 1, 0};
    case Kind::Date: return {'D', 8, 0};
    case Kind::Memo: return {'M', 10, 0};
    }
    return {'C', 0, 0};
}

// One record layout: its name as the code knows it and its fields in stored order.
struct Layout {
    std::string_view name;
    std::span<const Field> fields;

    // Position of the field (names compare without regard to letter case, as dBase does), or -1.
    int indexOf(std::string_view fieldName) const;
};

// Shorthands that keep the layout tables readable.
constexpr Field text(std::string_view name, int width) { return {name, Kind::Text, width}; }
constexpr Field real(std::string_view name) { return {name, Kind::Float}; }
constexpr Field small(std::string_view name) { return {name, Kind::SmallInt}; }
constexpr Field integer(std::string_view name) { return {name, Kind::Integer}; }
constexpr Field logical(std::string_view name) { return {name, Kind::Logical}; }
constexpr Field date(std::string_view name) { return {name, Kind::Date}; }
constexpr Field memo(std::string_view name, int limit) { return {name, Kind::Memo, limit}; }

} // namespace tables
