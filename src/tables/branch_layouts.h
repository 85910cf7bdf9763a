// Layouts of the regional branch's budget reporting: the indicators whose balances it keeps.
#pragma once

#include "tables/layouts.h"

namespace tables {

extern const Layout indicatorBalances; // vayn: the branch's indicators and their quarter balances (database folder)

} // namespace tables
