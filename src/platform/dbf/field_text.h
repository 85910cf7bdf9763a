// The text of a character field of the current record without its padding: how the operations compare states,
// numbers and codes.
#pragma once

#include "platform/dbf/table.h"

namespace dbf {

inline QString fieldText(Table& t, const char* field)
{
    return t.field(field).asString().trimmed();
}

} // namespace dbf
